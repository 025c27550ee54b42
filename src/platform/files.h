#pragma once
// The file operations the report file needs, over POSIX calls. Each failure
// comes back as a value naming the operation the way the program's
// diagnostics name it, with the errno.
#include <cstddef>
#include <cstdint>
#include <string>

namespace vexlo::platform {

struct FileFailure {
  const char* operation = "";  // "open", "close", "CreateFile", "WriteFile", ...
  bool lowLevel = false;       // a low-level call (open, close) rather than a file service
  int error = 0;               // errno
};

struct FileResult {
  bool ok = true;
  FileFailure failure;
};

struct PathStatus {
  bool exists = false;
  bool isDirectory = false;
  bool ownerMayWrite = true;  // the owner's write bit
};

PathStatus lookUp(const char* path);

// Creates an empty ordinary file (mode 0664, the umask applies) and closes it.
FileResult createEmpty(const char* path);

struct OpenResult {
  int fd = -1;
  FileFailure failure;
};
// Opens without truncating (creating it if it has vanished): read and write,
// else read only, else write only. readOnly asks for read access alone.
OpenResult openExisting(const char* path, bool readOnly);

// Writes all bytes at the current position, looping over short writes.
// On failure, written holds how many bytes did reach the file.
FileResult writeBytes(int fd, const char* data, std::size_t size, std::size_t& written);

// Cuts the file back to size when it is a longer regular file.
FileResult cutBack(int fd, std::uint64_t size);

FileResult closeFile(int fd);

}  // namespace vexlo::platform
