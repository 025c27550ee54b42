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

struct Lookup {
  FileResult result;
  PathStatus status;
};

// What stands under the name. Only "no such file" means that nothing does;
// any other failure of the look-up is a failure ("stat").
Lookup lookUp(const char* path);

// Finds what stands under the name and, when nothing does, creates an empty
// ordinary file (mode 0664, the umask applies) and closes it again. Nothing
// is ever truncated: a file that appears meanwhile (another run made it) is
// taken as found. status.exists tells whether a file was found rather than
// created.
Lookup findOrCreate(const char* path);

struct OpenResult {
  int fd = -1;
  FileFailure failure;
  // When the read-write open failed and the read-only fallback succeeded:
  // the errno of the read-write open, the real cause of any write that then
  // fails on this descriptor.
  int readWriteError = 0;
};
// Opens without truncating (creating it if it has vanished): read and write,
// else read only, else write only. readOnly asks for read access alone. The
// open never blocks (a FIFO without a writer, a device); the descriptor is
// made blocking once it is open.
OpenResult openExisting(const char* path, bool readOnly);

// Opens for appending, creating the file (mode 0664, the umask applies) when
// there is none; -1 when it cannot be opened. The diagnostics' copy file.
int openForAppending(const char* path);

// Opens an existing file for reading; -1 (errno set) when it cannot be
// opened. vexlo-table's station file.
int openForReading(const char* path);

// Gives the pipe on `fd` room for at least `bytes`, as far as the system
// lets it; anything but a pipe is left as it is.
void widenPipe(int fd, std::size_t bytes);

// Waits for an advisory exclusive lock on the whole file. A file system
// that keeps no such locks is written without one. When the lock is still
// held by another after about half a second, `sayWaiting` is called once
// (unless null) and the wait goes on.
void lockExclusive(int fd, void (*sayWaiting)());

// Writes all bytes at the current position, looping over short writes and
// interrupted calls. On failure, written holds how many bytes did reach the
// file.
FileResult writeBytes(int fd, const char* data, std::size_t size, std::size_t& written);

// Cuts the file back to size when it is a longer regular file.
FileResult cutBack(int fd, std::uint64_t size);

FileResult closeFile(int fd);

}  // namespace vexlo::platform
