// Runs the built program the way a user would: in a fresh directory, with
// chosen standard streams, environment and command line, and captures every
// byte it produces.
// The harness does four jobs, a file each: the sandbox (harness_sandbox),
// the launch (harness_launch), the scripted session (harness_session) and
// describing results (harness_results).
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

// A program built with AddressSanitizer cannot run under an address-space
// limit, and the sanitizer takes over SIGSEGV and SIGBUS where no handler of
// the program's own is installed.
#ifdef VEXLO_SANITIZED_BUILD
inline constexpr bool kProgramIsSanitized = true;
#else
inline constexpr bool kProgramIsSanitized = false;
#endif

// Where standard input comes from.
enum class Input {
  pipe,       // the given bytes, then end of file
  file,       // a regular file holding the given bytes
  devNull,    // /dev/null
  closed,     // descriptor 0 not open at all
  directory,  // a directory opened for reading: every read fails
  terminal,   // the pseudo-terminal; the script types into it
  livePipe,   // a pipe kept open; the script writes and closes it
};

// Where standard output or standard error goes.
enum class Output {
  pipe,      // captured separately
  terminal,  // the pseudo-terminal, captured as terminal output
  closed,    // descriptor not open at all
  devFull,   // /dev/full: every write fails with ENOSPC
};

// What stands in the working directory under the name VEXLO.OUT before the
// run; it belongs to the user the tests run as.
struct ExistingReport {
  enum class Kind { none, file, directory, symlink, fifo };
  Kind kind = Kind::none;
  std::string bytes;   // content of a File
  mode_t mode = 0644;  // permission bits of a File or Fifo
  std::string target;  // target of a Symlink
};

// One step of an interactive session, carried out in order.
struct Step {
  enum class Kind {
    waitFor,        // wait until `bytes` has appeared on `stream`
    type,           // write `bytes` to standard input
    closeInput,     // close a LivePipe (end of input)
    expectRunning,  // after `number` milliseconds, note whether the program still runs
    snapshot,       // note the terminal output, stdout and VEXLO.OUT as they are now
    signal,         // send signal `number` to the program
    waitForReport,  // wait until VEXLO.OUT begins with `bytes`
    waitForTrace,   // wait until strace's log of the program holds `bytes`
    startBeside,    // start another run in the same directory, `bytes` its input
    awaitBeside,    // wait until every run started beside has ended
    // wait until the program has used more than `number` seconds of
    // processor time, then give it that soft limit (RLIMIT_CPU, as
    // `prlimit --cpu` does): SIGXCPU comes at its next clock tick
    limitCpuTime,
  };
  enum class Stream { terminal, standardOutput, standardError };
  Kind kind;
  std::string bytes;
  int number = 0;  // milliseconds of ExpectRunning, signal of Signal
  Stream stream = Stream::terminal;
};

Step waitFor(std::string bytes, Step::Stream stream = Step::Stream::terminal);
Step type(std::string bytes);
Step closeInput();
Step expectRunning(int milliseconds);
Step snapshot();
Step sendSignal(int signalNumber);
Step waitForReport(std::string beginning);
Step waitForTrace(std::string bytes);
Step startBeside(std::string inputBytes);
Step awaitBeside();
Step limitCpuTime(int seconds);

// Part of a standard input too large to hold: `bytes`, `times` times over.
struct InputPart {
  std::string bytes;
  std::uint64_t times = 1;
};

struct Scenario {
  std::string program;  // the program to run; empty: vexlo (programPath())
  Input input = Input::pipe;
  std::string inputBytes;
  // Pipe only: written after inputBytes, part by part, while the program
  // runs; the whole input is never held, so it may run to gigabytes.
  std::vector<InputPart> generatedInput;
  Output out = Output::pipe;
  Output err = Output::pipe;
  std::vector<std::string> args;
  std::vector<std::pair<std::string, std::string>> env;  // added to a clean environment
  ExistingReport existing;
  std::vector<Step> script;
  bool removeWorkingDirectory = false;  // the working directory no longer exists
  bool unwritableDirectory = false;     // mode 0555, override capabilities dropped
  rlim_t addressSpaceLimit = 0;         // RLIMIT_AS of the child; 0 leaves it alone
  // RLIMIT_FSIZE of the child in bytes, SIGXFSZ at its default disposition
  // as a shell leaves it; 0 leaves the limit alone.
  rlim_t fileSizeLimit = 0;
  bool noCoreDump = false;  // RLIMIT_CORE 0, for runs that a signal is meant to kill
  mode_t umask = 022;
  std::chrono::milliseconds timeout{20000};
  std::vector<std::string> collect;  // other files of the working directory to read back
  // Run as the unprivileged user 65534 (setpriv); the files of the run
  // stay root's, the working directory is open to that user.
  bool otherUser = false;
  // The working directory is mounted read-only (a mount namespace of the
  // child's own) after VEXLO.OUT has been put there.
  bool readOnlyFileSystem = false;
  // Run the program under strace with these options (besides -o, its log
  // kept for WaitForTrace, and the quiet ones). "{report}" stands for the absolute path of
  // VEXLO.OUT, "{stderr}" for what the program's standard error is as
  // strace names it; signals of the script go to the program itself.
  std::vector<std::string> straceOptions;
};

// Another run in the same working directory, with its own input from a
// file, standard output discarded.
struct BesideRun {
  bool exited = false;
  int exitCode = -1;
  int signal = 0;
  std::string err;
};

struct ReportAfter {
  enum class Kind { absent, file, directory, other };
  Kind kind = Kind::absent;
  std::string bytes;
  mode_t mode = 0;
};

struct Result {
  std::string out;
  std::string err;
  std::string terminal;
  bool exited = false;
  int exitCode = -1;
  int signal = 0;
  bool timedOut = false;
  ReportAfter report;
  std::vector<std::string> scriptFailures;
  std::vector<bool> runningChecks;  // one per ExpectRunning step reached
  std::vector<std::string> terminalSnapshots;
  std::vector<std::string> stdoutSnapshots;
  std::vector<ReportAfter> reportSnapshots;
  std::map<std::string, std::string> files;  // the collected files that exist
  std::vector<BesideRun> besideRuns;         // in the order they were started
  std::string program;                       // the program that ran

  // True when the program ran to its own exit within the time limit and
  // every script step could be carried out.
  bool finishedCleanly() const;
  // A readable account of the run for failure messages.
  std::string describe() const;
};

// Path of the program under test: $VEXLO_BINARY, else next to the test binary.
std::string programPath();
// Path of vexlo-table: $VEXLO_TABLE_BINARY, else next to vexlo.
std::string tableProgramPath();

// vexlo-table's argument vector for execv: the program's path, then `args`.
class TableCommandLine {
 public:
  explicit TableCommandLine(const std::vector<std::string>& args);
  TableCommandLine(const TableCommandLine&) = delete;  // argv points into words_
  TableCommandLine& operator=(const TableCommandLine&) = delete;
  char* const* argv() { return argv_.data(); }

 private:
  std::vector<std::string> words_;
  std::vector<char*> argv_;
};

Result run(const Scenario& scenario);

// Whether a child with the override capabilities dropped is refused when it
// creates a file in a directory without write permission.
bool canDenyDirectoryWrites();

// What the machine offers for the scenarios that need it.
bool haveStrace();
// Skips the test where strace is missing.
#define REQUIRE_STRACE() \
  if (!::e2e::haveStrace()) GTEST_SKIP() << "strace is not installed (.ci/run installs it)"
bool canRunAsOtherUser();
bool canMountReadOnly();

// A fresh temporary directory, removed with everything in it.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Starts the program in `directory` with standard input from `inputFd`
// (left open here), standard output to /dev/null and standard error into
// `errPath`, in a clean environment. Returns its process id.
pid_t startInDirectory(const std::string& directory, int inputFd, const std::string& errPath);
// Whether a process started so is blocked, for example in its read of the
// latitude.
bool isSleeping(pid_t pid);
// Waits for a process started so: its exit status, or minus the number of
// the signal that ended it.
int waitForExit(pid_t pid);

void writeFile(const std::string& path, const std::string& bytes, mode_t mode = 0644);
std::string readWholeFile(const std::string& path);

// Splits report bytes into records at `terminator`; `complete` tells whether
// the bytes end with a terminator (or are empty).
struct Records {
  std::vector<std::string> lines;
  bool complete = true;
};
Records splitRecords(const std::string& bytes, const std::string& terminator = "\r\n");

// The bytes with control characters shown as escapes, for messages.
std::string printable(const std::string& bytes);

}  // namespace e2e
