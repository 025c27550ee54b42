#pragma once
// Sends one descriptor (standard error or output) to a temporary file for
// the lifetime of the object, so that a test can read back the exact bytes
// the program wrote there.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/standard_streams.h"

namespace vexlo::testing_support {

class CapturedStream {
 public:
  explicit CapturedStream(int fd) : fd_(fd) {
    std::string path = testing::TempDir() + "vexlo_captured_XXXXXX";
    file_ = mkstemp(path.data());
    unlink(path.c_str());
    flushStreams();
    saved_ = dup(fd_);
    dup2(file_, fd_);
  }
  ~CapturedStream() {
    flushStreams();
    dup2(saved_, fd_);
    close(saved_);
    close(file_);
  }
  CapturedStream(const CapturedStream&) = delete;
  CapturedStream& operator=(const CapturedStream&) = delete;

  std::string text() const {
    flushStreams();
    std::string bytes;
    char buffer[4096];
    off_t offset = 0;
    for (ssize_t got; (got = pread(file_, buffer, sizeof buffer, offset)) > 0; offset += got)
      bytes.append(buffer, static_cast<std::size_t>(got));
    return bytes;
  }

 private:
  static void flushStreams() {
    std::fflush(stdout);
    platform::standardOutput().flush();
    platform::standardError().flush();
  }
  int fd_;
  int file_ = -1;
  int saved_ = -1;
};

}  // namespace vexlo::testing_support
