#pragma once
// Standard output for a table: whole blocks written with write(2), so rows
// reach a pipe as soon as they are ready, and the first failure kept (a
// closed descriptor, a full disk, a reader gone with SIGPIPE ignored). Once a
// write has failed nothing more is written. close() at the end catches what
// a file system reports only then. A large write into a regular file has
// its blocks taken first (platform/preallocation.h), up to the bytes of that
// write and no further: the write then does little but copy, and nothing is
// left allocated behind the table's last byte.
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/preallocation.h"

namespace vexlo::table {

class StandardOutput {
 public:
  explicit StandardOutput(int fd = 1) : fd_(fd) {}

  // False once a write has failed.
  bool write(std::string_view bytes);
  bool close();

  bool failed() const { return error_ != 0; }
  int error() const { return error_; }  // the errno of the failure
  bool wroteAnything() const { return wrote_; }

 private:
  void preallocate(std::size_t bytes);

  int fd_;
  int error_ = 0;
  bool wrote_ = false;
  bool looked_ = false;  // whether fd_ is a regular file is known
  // Where the next write lands, while fd_ is a regular file whose blocks
  // can be taken ahead.
  std::optional<platform::FilePlace> place_;
};

}  // namespace vexlo::table
