// The sandbox: a fresh temporary directory, removed with everything in it,
// and the files a run finds there or leaves behind.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "e2e/harness.h"
#include "e2e/harness_sandbox.h"

namespace e2e {
namespace detail {

// Call it straight after the failing call, since another library call in between may overwrite
// errno.
[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

std::string makeTempDir() {
  const char* base = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. mkdtemp replaces the X characters in place, so pattern then
  // holds the name of the new directory.
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/vexlo-e2e-XXXXXX";
  if (!mkdtemp(pattern.data())) fail("mkdtemp");
  return pattern;
}

// Errors are swallowed because this also runs in a destructor and while another exception is being
// passed on.
void removeTree(const std::string& root) {
  std::error_code ignored;
  // A directory without write permission must be made writable again
  // before its entries can go when the tests do not run as root.
  for (auto it = std::filesystem::recursive_directory_iterator(root, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // The iterator enters a directory only on the next increment, so the mode is changed in time.
    // Links are skipped because chmod follows them and would change a target that may lie outside
    // the tree.
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) chmod(it->path().c_str(), 0755);
  }
  std::filesystem::remove_all(root, ignored);
}

void prepareExisting(const std::string& path, const ExistingReport& existing) {
  switch (existing.kind) {
    case ExistingReport::Kind::none:
      break;
    case ExistingReport::Kind::file:
      writeFile(path, existing.bytes, existing.mode);
      break;
    case ExistingReport::Kind::directory:
      if (mkdir(path.c_str(), 0755) != 0) fail("mkdir " + path);
      break;
    case ExistingReport::Kind::symlink:
      // The target is not checked, so a link to nothing can be set up as well.
      if (symlink(existing.target.c_str(), path.c_str()) != 0) fail("symlink " + path);
      break;
    case ExistingReport::Kind::fifo:
      // mkfifo cuts the mode by the umask; chmod then sets exactly the bits asked for.
      if (mkfifo(path.c_str(), existing.mode) != 0 || chmod(path.c_str(), existing.mode) != 0)
        fail("mkfifo " + path);
      break;
  }
}

ReportAfter inspectFile(const std::string& path) {
  ReportAfter report;
  struct stat st {};
  // stat follows links, so a link is reported as whatever it points to, and a dangling one like a
  // missing file.
  if (stat(path.c_str(), &st) != 0) return report;
  report.mode = st.st_mode & 07777;
  if (S_ISDIR(st.st_mode)) {
    report.kind = ReportAfter::Kind::directory;
  } else if (S_ISREG(st.st_mode)) {
    report.kind = ReportAfter::Kind::file;
    // Only regular files are opened: opening a fifo for reading would block until a writer came.
    report.bytes = readWholeFile(path);
  } else {
    report.kind = ReportAfter::Kind::other;
  }
  return report;
}

}  // namespace detail

using detail::fail;
using detail::makeTempDir;
using detail::removeTree;

void writeFile(const std::string& path, const std::string& bytes, mode_t mode) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) fail("create " + path);
  size_t done = 0;
  while (done < bytes.size()) {
    // write may take fewer bytes than offered, so the loop goes on from what is done.
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) fail("write " + path);
    done += static_cast<size_t>(n);
  }
  // Set at the end through the descriptor, so that neither the umask nor the mode of a file that
  // was already there decides the result.
  if (fchmod(fd, mode) != 0) fail("chmod " + path);
  close(fd);
}

std::string readWholeFile(const std::string& path) {
  std::string bytes;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // A file that cannot be opened reads as empty. The session relies on this when it polls for
  // files that do not exist yet.
  if (fd < 0) return bytes;
  char buffer[65536];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<size_t>(n));
  close(fd);
  return bytes;
}

ScratchDirectory::ScratchDirectory() : path_(makeTempDir()) {}
ScratchDirectory::~ScratchDirectory() { removeTree(path_); }

}  // namespace e2e
