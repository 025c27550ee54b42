/*
 * Checks the fault guard by letting forked children fail for real and reading what they leave in
 * files. Each child prepares its descriptors, installs the guard with a diagnostic and a copy
 * descriptor, and then runs one of the fault functions; the parent checks the exit status and
 * compares the files with expectedReport. Preparation comes before installFaultGuard and the fault
 * comes last, since the child does not get past it. An exit status of 240 means that the fault was
 * reported on a console, and 16 that none could be written.
 */
#include "diagnostics/fault_guard.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer with a macro and Clang through __has_feature. The Clang test is
// nested because a compiler without __has_feature could not parse the call in a combined
// condition.
#define VEXLO_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VEXLO_ADDRESS_SANITIZER 1
#endif
#endif

namespace vexlo::diagnostics {
namespace {

// Stands for SIGSEGV and SIGBUS alike; the report does not tell the two apart.
constexpr std::string_view kAccessViolation =
    "jwe0019i-u The program was terminated abnormally with Exception Code "
    "EXCEPTION_ACCESS_VIOLATION.";
constexpr std::string_view kStackOverflow =
    "jwe0019i-u The program was terminated abnormally with Exception Code "
    "EXCEPTION_STACK_OVERFLOW.";
constexpr std::string_view kIllegalInstruction =
    "jwe0019i-u The program was terminated abnormally with Exception Code "
    "EXCEPTION_ILLIGAL_INSTRUCTION.";

// Everything the guard writes after the message line of the fault.
std::string expectedReport(std::string_view messageLine) {
  // The counts are 1 because the fault is the one diagnostic raised in the child. Each line ends
  // in CR LF, and the comparison covers the file to its last byte.
  return std::string(messageLine) + "\r\n" +
         " Error occurs at _MAIN__   \r\n"
         "error summary (C++)\r\n"
         "error number  error level  error count\r\n"
         "  jwe0019i         u           1      \r\n"
         "total error count = 1\r\n";
}

// --- Faults, each a real one where the processor can produce it. ---

void writeToUnmappedPage() {
  // The page is reserved without access rights, so the store raises SIGSEGV at an address that no
  // other mapping can occupy. The volatile access keeps the compiler from dropping the store.
  void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  *static_cast<volatile char*>(page) = 1;
}

// A page mapped beyond the end of an empty file: touching it is SIGBUS.
void readBeyondEndOfFile() {
  std::string path = testing::TempDir() + "vexlo_fault_empty_" + std::to_string(getpid());
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  // The name can go at once because the open descriptor keeps the file alive. Nothing is left to
  // remove after the child has died.
  unlink(path.c_str());
  // Mapping a page of an empty file succeeds. It is the read below that fails, because no part of
  // the file backs the page.
  void* page = mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0);
  static_cast<void>(*static_cast<volatile char*>(page));
}

// Called through a volatile pointer so that the compiler can neither see the
// recursion nor turn it into a loop; the frame is written at both ends and
// used after the call.
void recurse(int depth);
void (*volatile recurseCall)(int) = recurse;
void recurse(int depth) {
  // At 16 KB a frame, the 8 MB set by boundTheStack are used up after about 512 calls, long before
  // depth could overflow.
  volatile char frame[16 * 1024];
  frame[0] = static_cast<char>(depth);
  frame[sizeof frame - 1] = frame[0];
  recurseCall(depth + 1);
  frame[1] = frame[sizeof frame - 1];
}
void overflowStack() { recurseCall(0); }

// An unlimited stack would grow until memory runs out instead of
// overflowing; the guard must see the limit the overflow will hit.
void boundTheStack() {
  constexpr rlim_t kBound = 8 << 20;
  rlimit limit{};
  getrlimit(RLIMIT_STACK, &limit);
  // Only the soft limit is lowered, and a smaller one is left as it is. This is called in the
  // child, so the test program keeps its own limit.
  if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > kBound) {
    limit.rlim_cur = kBound;
    setrlimit(RLIMIT_STACK, &limit);
  }
}

// On x86 this compiles to an undefined instruction, which raises SIGILL. The tables below rely on
// that signal.
void executeIllegalInstruction() { __builtin_trap(); }
// A signal that is sent comes without a faulting instruction, so nothing would fault again if the
// handler simply returned. The guard has to report it and end the process all the same.
void killWithSegv() { kill(getpid(), SIGSEGV); }
void raiseSegv() { raise(SIGSEGV); }
void raiseBus() { raise(SIGBUS); }

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// The descriptor belongs to the caller, and the children leave it open until they exit. Truncating
// matters where a test loops over several cases with the same path, because the text of the round
// before must not remain.
int openFresh(const std::string& path) {
  return open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
}

class FaultGuardTest : public testing::Test {
 protected:
  // The child of a "fast" death test is a fork of this process, so the files
  // it writes have names known here.
  void SetUp() override {
    // The flag is global to the test program, so the former value is kept and put back in
    // TearDown. The threadsafe style would run the program anew, and the process id in the file
    // names would then differ between parent and child.
    deathTestStyle_ = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "fast");
    const std::string stem = testing::TempDir() + "vexlo_fault_" + std::to_string(getpid()) + "_" +
                             testing::UnitTest::GetInstance()->current_test_info()->name();
    diagnosticPath_ = stem + ".diag";
    copyPath_ = stem + ".copy";
    consolePath_ = stem + ".console";
  }
  void TearDown() override {
    GTEST_FLAG_SET(death_test_style, deathTestStyle_);
    // Not every test creates all three files. For a missing one, unlink just fails, and the result
    // is not looked at.
    unlink(diagnosticPath_.c_str());
    unlink(copyPath_.c_str());
    unlink(consolePath_.c_str());
  }

  std::string deathTestStyle_;
  std::string diagnosticPath_, copyPath_, consolePath_;
};

struct FaultCase {
  const char* name;
  void (*fault)();
  std::string_view message;
};

const FaultCase kFaultCases[] = {
    {"write to an unmapped page", writeToUnmappedPage, kAccessViolation},
    {"read beyond the end of a mapped file (SIGBUS)", readBeyondEndOfFile, kAccessViolation},
    {"unbounded recursion", overflowStack, kStackOverflow},
    {"trap instruction", executeIllegalInstruction, kIllegalInstruction},
    {"SIGSEGV sent with kill", killWithSegv, kAccessViolation},
    {"SIGSEGV sent with raise", raiseSegv, kAccessViolation},
    {"SIGBUS sent with raise", raiseBus, kAccessViolation},
};

// boundTheStack comes before installFaultGuard because the guard has to know the limit to tell a
// stack overflow from another access violation; both arrive as SIGSEGV. The two files must hold
// the same report.
TEST_F(FaultGuardTest, ReportsEachFaultOnTheDiagnosticUnitAndTheCopyFile) {
  for (const FaultCase& c : kFaultCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(
        {
          boundTheStack();
          installFaultGuard(openFresh(diagnosticPath_), openFresh(copyPath_));
          c.fault();
        },
        testing::ExitedWithCode(240), "");
    EXPECT_EQ(readFile(diagnosticPath_), expectedReport(c.message));
    EXPECT_EQ(readFile(copyPath_), expectedReport(c.message));
  }
}

// Passing -1 as the second descriptor means that there is no copy file. Standard error is
// redirected to a file first, so the parent can read what the guard wrote there.
TEST_F(FaultGuardTest, WritesOnStandardErrorWhenThatIsTheDiagnosticUnit) {
  EXPECT_EXIT(
      {
        dup2(openFresh(diagnosticPath_), STDERR_FILENO);
        installFaultGuard(STDERR_FILENO, -1);
        writeToUnmappedPage();
      },
      testing::ExitedWithCode(240), "");
  EXPECT_EQ(readFile(diagnosticPath_), expectedReport(kAccessViolation));
}

// The descriptor to fail is opened last and closed right away. Opening the copy after the close
// would hand it the same number, and the guard would then write to the copy instead of failing.
TEST_F(FaultGuardTest, FallsBackToStandardErrorWhenTheDiagnosticUnitFails) {
  EXPECT_EXIT(
      {
        dup2(openFresh(consolePath_), STDERR_FILENO);
        const int copy = openFresh(copyPath_);
        const int closed = openFresh(diagnosticPath_);
        close(closed);
        installFaultGuard(closed, copy);
        writeToUnmappedPage();
      },
      testing::ExitedWithCode(240), "");
  EXPECT_EQ(readFile(consolePath_), expectedReport(kAccessViolation));
  EXPECT_EQ(readFile(copyPath_), expectedReport(kAccessViolation));
}

// The console file is created up front, as a terminal device would exist already. With descriptor
// 2 both the diagnostic unit and closed, the guard has to open this path itself.
TEST_F(FaultGuardTest, FallsBackToTheTerminalWhenStandardErrorIsTheFailingUnit) {
  EXPECT_EXIT(
      {
        close(openFresh(consolePath_));
        setConsoleDeviceForTesting(consolePath_.c_str());
        close(STDERR_FILENO);
        installFaultGuard(STDERR_FILENO, -1);
        executeIllegalInstruction();
      },
      testing::ExitedWithCode(240), "");
  EXPECT_EQ(readFile(consolePath_), expectedReport(kIllegalInstruction));
}

// The copy is opened before standard error is closed; otherwise it would receive the free number 2
// and serve as the console. The status is 16 instead of 240, yet the copy file still gets the full
// report.
TEST_F(FaultGuardTest, ExitsWithSixteenWhenNoConsoleCanBeWritten) {
  EXPECT_EXIT(
      {
        setConsoleDeviceForTesting(consolePath_.c_str());  // never created
        const int copy = openFresh(copyPath_);
        close(STDERR_FILENO);
        installFaultGuard(STDERR_FILENO, copy);
        writeToUnmappedPage();
      },
      testing::ExitedWithCode(16), "");
  EXPECT_EQ(readFile(copyPath_), expectedReport(kAccessViolation));
}

// The hook runs inside the handler, before any report is written: the diagnostic file stays empty
// and the message about the second fault goes to standard error. The status remains 240.
TEST_F(FaultGuardTest, ReportsAFaultInsideTheHandlerAsASecondFault) {
  struct SecondFaultCase {
    const char* name;
    void (*first)();
    void (*second)();
  };
  // The same signal again is the case that needs the handler to stay
  // unblocked while it runs.
  const SecondFaultCase cases[] = {
      {"access violation, then another", writeToUnmappedPage, writeToUnmappedPage},
      {"illegal instruction, then an access violation", executeIllegalInstruction,
       writeToUnmappedPage},
      {"access violation, then an illegal instruction", writeToUnmappedPage,
       executeIllegalInstruction},
  };
  for (const SecondFaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(
        {
          dup2(openFresh(consolePath_), STDERR_FILENO);
          setFaultHookForTesting(c.second);
          installFaultGuard(openFresh(diagnosticPath_), -1);
          c.first();
        },
        testing::ExitedWithCode(240), "");
    EXPECT_EQ(readFile(consolePath_),
              "jwe0020i-u An error was detected during an abnormal termination process.\r\n");
    EXPECT_EQ(readFile(diagnosticPath_), "");
  }
}

// Without the guard the platform's own handling applies: the kernel's
// default action, or AddressSanitizer's report where that is linked in.
// Either way none of the guard's exit statuses.
TEST_F(FaultGuardTest, FaultsAreNotCaughtWithoutTheGuard) {
  struct UnguardedCase {
    const char* name;
    void (*fault)();
    // The signal that should kill the child when nothing catches it. It is used in the build
    // without AddressSanitizer, which handles these signals itself.
    int signal;
  };
  const UnguardedCase cases[] = {
      {"write to an unmapped page", writeToUnmappedPage, SIGSEGV},
      {"read beyond the end of a mapped file", readBeyondEndOfFile, SIGBUS},
      {"trap instruction", executeIllegalInstruction, SIGILL},
  };
  for (const UnguardedCase& c : cases) {
    SCOPED_TRACE(c.name);
#ifdef VEXLO_ADDRESS_SANITIZER
    // Accepts death by a signal, or an exit status other than 240, 16 and 0. A status of 1 from
    // the sanitizer passes, while 0 would mean that the fault did not happen.
    EXPECT_EXIT(
        c.fault(),
        [](int status) {
          return !WIFEXITED(status) || (WEXITSTATUS(status) != 240 && WEXITSTATUS(status) != 16 &&
                                        WEXITSTATUS(status) != 0);
        },
        "");
#else
    EXPECT_EXIT(c.fault(), testing::KilledBySignal(c.signal), "");
#endif
  }
}

}  // namespace
}  // namespace vexlo::diagnostics
