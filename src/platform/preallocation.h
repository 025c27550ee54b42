#pragma once
// Blocks of a regular file taken before the text that fills them is
// written. A file system with delayed allocation otherwise books the blocks
// a page at a time while each write copies its text in; taken in one call
// for the whole write, they leave the write little but the copy.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

namespace vexlo::platform {

// Where the next write to a regular file lands, and how large the process
// may make a file.
struct FilePlace {
  std::uint64_t offset = 0;  // the file's end when it is open for appending
  std::uint64_t sizeLimit = std::numeric_limits<std::uint64_t>::max();  // RLIMIT_FSIZE
};

// Nothing when `fd` is not a regular file, or the place cannot be told.
std::optional<FilePlace> regularFilePlace(int fd);

// Allocates the blocks under `length` bytes from `offset` on without
// changing the file's size: a run cut short leaves no zeros behind what it
// wrote. False when the file system does not (no such call, no room): the
// writes then book their own blocks, and meet any failure themselves.
bool preallocate(int fd, std::uint64_t offset, std::uint64_t length);

}  // namespace vexlo::platform
