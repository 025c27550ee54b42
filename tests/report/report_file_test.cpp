#include "report/report_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "diagnostics/causes.h"
#include "platform/fault_cut_back.h"
#include "support/recorded_diagnostics.h"

namespace vexlo::report {
namespace {

// The diagnostics the report file raised.
const std::vector<diagnostics::Request>& failures() { return testing_support::observed(); }

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

bool isBlocked(int signal) {
  sigset_t mask;
  sigprocmask(SIG_BLOCK, nullptr, &mask);
  return sigismember(&mask, signal) == 1;
}

// Whether another open file description could take the lock now.
bool lockIsFree(const char* path) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  const bool free = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
  if (fd >= 0) close(fd);
  return free;
}

// The report file's name is relative to the current directory: each test
// runs in a fresh one.
class ReportFileTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = testing::TempDir() + "vexlo_report_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(directory_);
    testing_support::recordDiagnostics(true);
  }
  void TearDown() override {
    diagnostics::resetForTesting();
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(directory_);
  }

  std::filesystem::path directory_;
  std::filesystem::path previous_;
};

TEST_F(ReportFileTest, ConnectionCreatesAMissingFileEmpty) {
  ReportFile file(false, kDefaultBufferSize);
  file.connect(10);
  EXPECT_TRUE(failures().empty());
  struct stat status;
  ASSERT_EQ(stat(kReportFileName, &status), 0);
  EXPECT_TRUE(S_ISREG(status.st_mode));
  EXPECT_EQ(status.st_size, 0);
  file.close();
}

TEST_F(ReportFileTest, ConnectionLeavesAnExistingFileAsItIs) {
  writeFile(kReportFileName, "an older report\r\n");
  ReportFile file(false, kDefaultBufferSize);
  file.connect(10);
  file.close();
  EXPECT_TRUE(failures().empty());
  EXPECT_EQ(readFile(kReportFileName), "an older report\r\n");
}

// A dangling symbolic link: the creation goes through it to its target.
TEST_F(ReportFileTest, ConnectionCreatesTheTargetOfADanglingLink) {
  ASSERT_EQ(symlink("target.out", kReportFileName), 0);
  ReportFile file(false, kDefaultBufferSize);
  file.connect(10);
  EXPECT_TRUE(failures().empty());
  EXPECT_TRUE(std::filesystem::is_regular_file("target.out"));
  file.close();
}

// From the first write until the close: the lock is held and termination
// signals wait; afterwards both are as before.
// Held back: every signal whose default action ends the process, the
// real-time ones too. Not held: the processor faults, which must reach the
// fault guard, and the signals that do not end the process.
const std::vector<int>& endingSignals() {
  static const std::vector<int> signals = {
      SIGTERM, SIGINT, SIGHUP,    SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,  SIGVTALRM, SIGPROF,
      SIGXCPU, SIGPWR, SIGSTKFLT, SIGABRT, SIGIO,   SIGPIPE, SIGRTMIN, SIGRTMAX};
  return signals;
}
constexpr int kNeverHeld[] = {SIGSEGV, SIGBUS,  SIGILL,  SIGFPE,   SIGTRAP, SIGSYS,
                              SIGCHLD, SIGTSTP, SIGCONT, SIGWINCH, SIGURG};

TEST_F(ReportFileTest, LockAndHeldSignalsLastFromTheFirstWriteToTheClose) {
  writeFile(kReportFileName, std::string(20000, 'x'));
  ReportFile file(false, 1024);
  file.connect(10);
  EXPECT_TRUE(lockIsFree(kReportFileName)) << "nothing is locked before the first write";
  EXPECT_FALSE(isBlocked(SIGTERM));
  file.putRecord("first record", true);
  EXPECT_FALSE(lockIsFree(kReportFileName));
  for (int signal : endingSignals()) EXPECT_TRUE(isBlocked(signal)) << strsignal(signal);
  for (int signal : kNeverHeld) EXPECT_FALSE(isBlocked(signal)) << strsignal(signal);
  file.close();
  EXPECT_TRUE(lockIsFree(kReportFileName));
  for (int signal : endingSignals()) EXPECT_FALSE(isBlocked(signal)) << strsignal(signal);
  EXPECT_TRUE(failures().empty());
  EXPECT_EQ(readFile(kReportFileName), "first record\r\n");
}

// A read-only report is refused at its first write: nothing is locked or
// held back for it.
TEST_F(ReportFileTest, ReadOnlyReportTakesNoLock) {
  writeFile(kReportFileName, "old\r\n");
  ASSERT_EQ(chmod(kReportFileName, 0444), 0);
  ReportFile file(false, kDefaultBufferSize);
  file.connect(10);
  // Diagnostic 22 ends the run in either mode.
  EXPECT_THROW(file.putRecord("record", true), diagnostics::RunEnd);
  ASSERT_EQ(failures().size(), 1u);
  EXPECT_EQ(failures()[0].number, diagnostics::Diagnostic::kFileFailure);
  EXPECT_EQ(failures()[0].statement, diagnostics::Statement{10});
  ASSERT_EQ(failures()[0].parameters.size(), 2u);
  EXPECT_EQ(failures()[0].parameters[0].text, diagnostics::readOnlyCause());
  EXPECT_EQ(failures()[0].parameters[1].fileName, kReportFileName);
  EXPECT_TRUE(lockIsFree(kReportFileName));
  EXPECT_FALSE(isBlocked(SIGTERM));
  file.close();
  EXPECT_EQ(readFile(kReportFileName), "old\r\n");
}

// --- The fault handler's cut-back. ---

// The file holds 8 new bytes over an older 40-byte one; the write in flight
// covered bytes 4 to 8, with complete records ending at 3 before it and at
// 7 after it.
struct CutBackCase {
  const char* what;
  bool armed;
  off_t offset;  // where the file position stands when the fault comes
  std::size_t expectedSize;
};

TEST_F(ReportFileTest, FaultCutBackKeepsTheCompleteRecordsOnDisk) {
  const CutBackCase cases[] = {
      {"nothing armed", false, 8, 40},
      {"nothing written yet", true, 0, 40},
      {"the write in flight has not reached the file", true, 4, 3},
      {"part of it has", true, 6, 3},
      {"all of it has", true, 8, 7},
  };
  for (const CutBackCase& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(kReportFileName, std::string(40, 'o'));
    const int fd = open(kReportFileName, O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(lseek(fd, c.offset, SEEK_SET), c.offset);
    if (c.armed) platform::armFaultCutBack(fd, {3, 8, 7});
    platform::cutBackAfterFault();
    platform::disarmFaultCutBack();
    struct stat status;
    ASSERT_EQ(fstat(fd, &status), 0);
    EXPECT_EQ(static_cast<std::size_t>(status.st_size), c.expectedSize);
    close(fd);
  }
}

// The writer keeps the handler's view up to date: a fault at any point
// after the first write leaves exactly the complete records on disk.
TEST_F(ReportFileTest, WriterArmsTheCutBackForEveryWrite) {
  writeFile(kReportFileName, std::string(5000, 'o'));
  ReportFile file(false, 1024);
  file.connect(10);
  std::string expected;
  for (int i = 0; i < 40; ++i) {
    const std::string record(97, static_cast<char>('a' + i % 26));
    file.putRecord(record, true);
    expected += record + "\r\n";
  }
  // 4000 bytes were built, 3072 of them written out; 31 records are whole
  // within them (31 x 99 = 3069).
  const int fd = open(kReportFileName, O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(lseek(fd, 0, SEEK_END), 5000);
  close(fd);
  platform::cutBackAfterFault();
  EXPECT_EQ(readFile(kReportFileName), expected.substr(0, 31 * 99));
  // (The handler would leave the process now.)
  file.close();
  writeFile(kReportFileName, expected + "tail");
  platform::cutBackAfterFault();  // disarmed by the close
  EXPECT_EQ(readFile(kReportFileName), expected + "tail");
}

}  // namespace
}  // namespace vexlo::report
