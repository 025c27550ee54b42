#pragma once
// Bytes handed to a reader of a file descriptor, for the fuzz targets of
// vexlo-table's readers, which read standard input or a station file with
// read(2).
//
//   MemoryFile file(bytes);      a regular file: each read gets all it asks
//   Reader r(file.fd());         for, so where the reader stopped reading
//   ... file.offset() ...        shows how far beyond a line it looked
//
//   ChunkedFeed feed(bytes, 7);  a socket of packets of 7 bytes: each read
//   Reader r(feed.fd());         gets one packet, as from a slow pipe, but
//   ... feed.finish();           the same packets on every run
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <thread>

#include "fuzz_check.h"

namespace vexlo::fuzz {

// An anonymous file in memory holding the bytes, its offset at the start.
class MemoryFile {
 public:
  explicit MemoryFile(std::string_view bytes) : fd_(memfd_create("fuzz-input", MFD_CLOEXEC)) {
    check(fd_ >= 0);
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
      check(n > 0);
      done += static_cast<std::size_t>(n);
    }
    check(::lseek(fd_, 0, SEEK_SET) == 0);
  }
  ~MemoryFile() { ::close(fd_); }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  int fd() const { return fd_; }
  // How many bytes have been read.
  std::size_t offset() const {
    const off_t at = ::lseek(fd_, 0, SEEK_CUR);
    check(at >= 0);
    return static_cast<std::size_t>(at);
  }

 private:
  int fd_;
};

// A sequenced-packet socket pair: a thread sends the bytes in packets of
// `chunk` bytes (the last one shorter) and then ends the stream; a read of
// the other end returns one packet. finish() closes the reading end, which
// stops a sender that the reader left waiting, and joins it. Each packet
// costs a switch between the threads, so a long input gets longer packets:
// at most kMostPackets.
class ChunkedFeed {
 public:
  static constexpr std::size_t kMostPackets = 256;

  ChunkedFeed(std::string_view bytes, std::size_t chunk) {
    chunk = std::max(chunk, (bytes.size() + kMostPackets - 1) / kMostPackets);
    check(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends_) == 0);
    sender_ = std::thread([this, bytes, chunk] {
      for (std::size_t at = 0; at < bytes.size(); at += chunk) {
        const std::size_t size = std::min(chunk, bytes.size() - at);
        if (::send(ends_[1], bytes.data() + at, size, MSG_NOSIGNAL) != static_cast<ssize_t>(size))
          break;  // the reader has stopped
      }
      ::shutdown(ends_[1], SHUT_WR);
    });
  }
  ~ChunkedFeed() { finish(); }
  ChunkedFeed(const ChunkedFeed&) = delete;
  ChunkedFeed& operator=(const ChunkedFeed&) = delete;

  int fd() const { return ends_[0]; }
  void finish() {
    if (!sender_.joinable()) return;
    ::close(ends_[0]);
    sender_.join();
    ::close(ends_[1]);
  }

 private:
  int ends_[2] = {-1, -1};
  std::thread sender_;
};

}  // namespace vexlo::fuzz
