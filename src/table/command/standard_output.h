#pragma once
// Standard output for a table: whole blocks written with write(2), so rows
// reach a pipe as soon as they are ready, and the first failure kept (a
// closed descriptor, a full disk, a reader gone with SIGPIPE ignored). Once a
// write has failed nothing more is written. close() at the end catches what
// a file system reports only then.
#include <string_view>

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
  int fd_;
  int error_ = 0;
  bool wrote_ = false;
};

}  // namespace vexlo::table
