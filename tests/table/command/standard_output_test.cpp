#include "table/command/standard_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vexlo::table {
namespace {

class StandardOutputFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vexlo-standard-output.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    path_ = (directory_ / "table.csv").string();
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }

  void writeExisting(const std::string& bytes) const {
    std::ofstream(path_, std::ios::binary) << bytes;
  }
  std::string bytes() const {
    std::ifstream file(path_, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  }
  // The file's blocks, once its writes have been given their places on
  // disk, in bytes.
  std::uint64_t allocatedBytes() const {
    const int fd = open(path_.c_str(), O_RDONLY);
    EXPECT_GE(fd, 0);
    fsync(fd);
    struct stat status {};
    EXPECT_EQ(fstat(fd, &status), 0);
    close(fd);
    return static_cast<std::uint64_t>(status.st_blocks) * 512;
  }
  // What `size` bytes take at most: their blocks and a few of the file
  // system's own. A write's blocks taken twice, or past the end, are more.
  static std::uint64_t mostAllocated(std::uint64_t size) {
    constexpr std::uint64_t kBlock = 4096;
    return (size + kBlock - 1) / kBlock * kBlock + 4 * kBlock;
  }

  std::filesystem::path directory_;
  std::string path_;
};

// Blocks large enough to have their blocks taken ahead, each of its own
// bytes.
std::vector<std::string> tableWrites() {
  std::vector<std::string> writes{"latitude,doy\n"};
  for (int k = 0; k < 3; ++k) {
    std::string block(200 << 10, static_cast<char>('a' + k));
    block.back() = '\n';
    writes.push_back(block);
  }
  return writes;
}

TEST_F(StandardOutputFile, BytesLandWhereTheDescriptorPointsAndNoBlocksBeyond) {
  const std::string existing(300 << 10, 'x');
  const std::string longer(1 << 20, 'x');
  const struct {
    const char* what;
    std::string before;  // the file's bytes beforehand
    int flags;
    off_t seek;  // where the descriptor points before the first write
  } cases[] = {
      {"a new file", "", O_WRONLY | O_TRUNC, 0},
      {"appended to", existing, O_WRONLY | O_APPEND, 0},
      // The writes end before the old end: blocks taken from there instead
      // of the descriptor's place would be more than the file has.
      {"from the middle", longer, O_WRONLY, 1000},
  };
  const std::vector<std::string> writes = tableWrites();
  std::string written;
  for (const std::string& w : writes) written += w;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeExisting(c.before);
    const int fd = open(path_.c_str(), c.flags);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(lseek(fd, c.seek, SEEK_SET), c.seek);
    StandardOutput out(fd);
    for (const std::string& w : writes) ASSERT_TRUE(out.write(w));
    ASSERT_TRUE(out.close());

    std::string expected = c.before;
    const std::size_t at = (c.flags & O_APPEND) != 0 ? c.before.size() : c.seek;
    expected.resize(std::max(expected.size(), at + written.size()));
    expected.replace(at, written.size(), written);
    const std::string got = bytes();
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected);
    EXPECT_LE(allocatedBytes(), mostAllocated(expected.size()));
  }
}

// Under a limit on the size of files the writes stop at the limit, and no
// block is taken past it, whether the limit's signal ends the process or
// is ignored.
TEST_F(StandardOutputFile, ALimitOnFileSizeTakesNoBlocksPastIt) {
  constexpr rlim_t kLimit = 150 << 10;
  for (const bool ignored : {false, true}) {
    SCOPED_TRACE(ignored ? "SIGXFSZ ignored" : "SIGXFSZ at its default");
    writeExisting("");
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      const rlimit limit{kLimit, kLimit};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(3);
      signal(SIGXFSZ, ignored ? SIG_IGN : SIG_DFL);
      const int fd = open(path_.c_str(), O_WRONLY);
      if (fd < 0) _exit(3);
      StandardOutput out(fd);
      const std::string block(300 << 10, 'r');
      const bool wrote = out.write(block);
      _exit(!wrote && out.error() == EFBIG ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    if (ignored) {
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 0);
    } else {
      ASSERT_TRUE(WIFSIGNALED(status));
      EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    }
    EXPECT_EQ(bytes(), std::string(kLimit, 'r'));
    EXPECT_LE(allocatedBytes(), mostAllocated(kLimit));
  }
}

}  // namespace
}  // namespace vexlo::table
