/*
 * Runs one program per Scenario in a fresh temporary directory and gathers into a Result what it
 * wrote, how it ended and what it left behind. run() prepares the directory, the descriptors and
 * the command line before it forks; the child then applies limits and signal settings and executes
 * the program. In the parent, Session alternates script steps, reaping and polling until the
 * program is reaped and its output streams are closed. Plumbing is shared between these stages,
 * and a descriptor of -1 in it means closed or not used. The remaining functions probe what the
 * machine permits, start further runs, and format results.
 */
#include "e2e/harness.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace e2e {

// The step builders only describe; a step takes effect when Session::advanceScript reaches it. The
// number holds milliseconds, a signal number or seconds, depending on the kind.
Step waitFor(std::string bytes, Step::Stream stream) {
  return {Step::Kind::waitFor, std::move(bytes), 0, stream};
}
Step type(std::string bytes) { return {Step::Kind::type, std::move(bytes)}; }
// Takes effect once everything typed earlier has been written. It has no effect on a terminal,
// whose master side must stay open for output.
Step closeInput() { return {Step::Kind::closeInput, {}}; }
// Records in runningChecks whether the program was still alive, true or false. A program that has
// ended is not a script failure here, so the test must check the recorded value.
Step expectRunning(int milliseconds) { return {Step::Kind::expectRunning, {}, milliseconds}; }
Step snapshot() { return {Step::Kind::snapshot, {}}; }
Step sendSignal(int signalNumber) { return {Step::Kind::signal, {}, signalNumber}; }
// An empty beginning matches at once, even while there is no report.
Step waitForReport(std::string beginning) {
  return {Step::Kind::waitForReport, std::move(beginning)};
}
Step waitForTrace(std::string bytes) { return {Step::Kind::waitForTrace, std::move(bytes)}; }
Step startBeside(std::string inputBytes) {
  return {Step::Kind::startBeside, std::move(inputBytes)};
}
Step awaitBeside() { return {Step::Kind::awaitBeside, {}}; }
Step limitCpuTime(int seconds) { return {Step::Kind::limitCpuTime, {}, seconds}; }

namespace {

using Clock = std::chrono::steady_clock;

// Exit codes of the child when it could not get as far as the program.
constexpr int kExecFailed = 127;
// A program that itself exits with 126 or 127 cannot be told apart from these failures, which is
// why statusText words them as questions.
constexpr int kSetupFailed = 126;

// Takes the reason from errno, so call it directly after the failed call. A function that returns
// its error number must have that stored in errno first, as startInDirectory does.
[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// An empty TMPDIR counts as unset. mkdtemp replaces the X characters in place, so the pattern
// itself becomes the path that is returned.
std::string makeTempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/vexlo-e2e-XXXXXX";
  if (!mkdtemp(pattern.data())) fail("mkdtemp");
  return pattern;
}

// Works as far as it can and reports nothing, because it also runs while an exception from run()
// is on its way out.
void removeTree(const std::string& root) {
  std::error_code ignored;
  // A directory without write permission must be made writable again
  // before its entries can go when the tests do not run as root.
  for (auto it = std::filesystem::recursive_directory_iterator(root, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // This happens before the iterator moves on and opens the directory. is_directory follows
    // links, so without the symlink test a link would have the mode of its target changed,
    // possibly outside the tree.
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
      // The target need not exist: symlink() stores the text unchecked.
      if (symlink(existing.target.c_str(), path.c_str()) != 0) fail("symlink " + path);
      break;
    case ExistingReport::Kind::fifo:
      // mkfifo applies the umask to the mode; the chmod afterwards sets exactly the bits asked
      // for.
      if (mkfifo(path.c_str(), existing.mode) != 0 || chmod(path.c_str(), existing.mode) != 0)
        fail("mkfifo " + path);
      break;
  }
}

// stat follows links, so a symlink is reported as what it points to, and a dangling one leaves the
// report as constructed, just like a missing file.
ReportAfter inspectFile(const std::string& path) {
  ReportAfter report;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return report;
  report.mode = st.st_mode & 07777;
  if (S_ISDIR(st.st_mode)) {
    report.kind = ReportAfter::Kind::directory;
  } else if (S_ISREG(st.st_mode)) {
    report.kind = ReportAfter::Kind::file;
    report.bytes = readWholeFile(path);
  } else {
    // Such objects are not read: opening a FIFO without a writer would block, and a device such as
    // /dev/full delivers bytes without end.
    report.kind = ReportAfter::Kind::other;
  }
  return report;
}

void setCloseOnExec(int fd) { fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC); }
// The flag belongs to the open file description. Both ends of a pipe or terminal have their own,
// so the program's end stays blocking when the parent's end is changed.
void setNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Also catches descriptors that the test process holds without the close-on-exec flag, which the
// program would otherwise inherit.
void closeDescriptorsFrom(int first) {
#ifdef SYS_close_range
  if (syscall(SYS_close_range, first, ~0U, 0) == 0) return;
#endif
  // Fallback for a kernel without the call. The limit may be unknown or huge, so the loop stops at
  // 65536 and descriptors above that are not visited.
  long last = sysconf(_SC_OPEN_MAX);
  if (last < 0 || last > 65536) last = 65536;
  for (int fd = first; fd < last; ++fd) close(fd);
}

// Root is exempt from permission bits through CAP_DAC_OVERRIDE and
// CAP_DAC_READ_SEARCH. Dropping them from the bounding set keeps them out of
// the program after exec; clearing them here covers the rest of this child.
bool dropOverrideCapabilities() {
  // Another user has no such exemption, so there is nothing to drop.
  if (geteuid() != 0) return true;
  for (int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
    if (prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0) return false;
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  // Version 3 of the interface passes 64 capability bits as two 32-bit halves, so the kernel fills
  // two elements even though only the first is changed here.
  __user_cap_data_struct data[2]{};
  if (syscall(SYS_capget, &header, data) != 0) return false;
  // The capabilities are numbers 1 and 2, so the mask is 2 | 4 = 6 and lies wholly in data[0].
  const unsigned mask = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
  data[0].effective &= ~mask;
  data[0].permitted &= ~mask;
  data[0].inheritable &= ~mask;
  if (syscall(SYS_capset, &header, data) != 0) return false;
  // The result is not checked: a kernel that does not know the ambient set has nothing in it to
  // clear.
  prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
  return true;
}

// Bind-mounts the directory onto itself read-only, in a mount namespace
// that only this process and its children see.
bool mountReadOnly(const std::string& directory) {
  const char* path = directory.c_str();
  // The order matters. Making the mounts private keeps the later ones from spreading to the
  // parent's namespace, the bind turns the directory into a mount point, and the read-only flag
  // takes effect on a bind mount only through the remount.
  return unshare(CLONE_NEWNS) == 0 &&
         mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         mount(path, path, nullptr, MS_BIND, nullptr) == 0 &&
         mount(nullptr, path, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

// The terminal keeps line editing (the program reads whole lines) but
// neither echoes what is typed nor rewrites output, so the captured bytes
// are exactly those the program wrote.
void configureTerminal(int slave) {
  termios settings{};
  if (tcgetattr(slave, &settings) != 0) fail("tcgetattr");
  settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  // ECHONL is cleared as well because in line-editing mode it echoes the line end even when ECHO
  // is off.
  settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ECHOE | ECHOK);
  settings.c_lflag |= ICANON;
  if (tcsetattr(slave, TCSANOW, &settings) != 0) fail("tcsetattr");
}

// Descriptors of one run: what the child gets as 0, 1, 2, and the parent's ends.
struct Plumbing {
  // A -1 makes childMain close that descriptor, so the program starts without it.
  int childSide[3] = {-1, -1, -1};
  int inputWriter = -1;  // Pipe and LivePipe
  int outReader = -1;
  int errReader = -1;
  int master = -1;
  int slave = -1;
  // If the parent kept its copy of a write end, it would never see the end of that stream. The
  // slave is entered once, by plumb(), although it may serve as several of 0, 1 and 2.
  std::vector<int> childOnly;  // closed in the parent after fork
};

bool usesTerminal(const Scenario& scenario) {
  return scenario.input == Input::terminal || scenario.out == Output::terminal ||
         scenario.err == Output::terminal;
}

// The close-on-exec flag stays on this descriptor only; the copy that dup2 makes in the child does
// not carry it and survives the exec.
int openChecked(const std::string& path, int flags) {
  int fd = open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) fail("open " + path);
  return fd;
}

void makePipe(int& reader, int& writer) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) fail("pipe");
  reader = ends[0];
  writer = ends[1];
}

void plumbInput(const Scenario& scenario, const std::string& root, Plumbing& p) {
  int& child = p.childSide[0];
  switch (scenario.input) {
    case Input::pipe:
    case Input::livePipe:
      makePipe(child, p.inputWriter);
      p.childOnly.push_back(child);
      break;
    case Input::file:
      // Written beside the working directory, not in it, so the program finds nothing there that
      // the scenario did not ask for.
      writeFile(root + "/stdin.txt", scenario.inputBytes, 0644);
      child = openChecked(root + "/stdin.txt", O_RDONLY);
      p.childOnly.push_back(child);
      break;
    case Input::devNull:
      child = openChecked("/dev/null", O_RDONLY);
      p.childOnly.push_back(child);
      break;
    case Input::directory:
      // The open succeeds, and the failure comes when the program reads: read() on a directory
      // gives EISDIR.
      child = openChecked(root, O_RDONLY | O_DIRECTORY);
      p.childOnly.push_back(child);
      break;
    case Input::terminal:
      // Not added to childOnly, since plumb() has already done so and a second close could hit an
      // unrelated descriptor.
      child = p.slave;
      break;
    case Input::closed:
      break;
  }
}

// Standard output and standard error on pipes get one each and are captured apart. On the terminal
// both arrive at the one master and appear in the order written.
void plumbOutput(Output kind, int& child, int& reader, Plumbing& p) {
  switch (kind) {
    case Output::pipe:
      makePipe(reader, child);
      p.childOnly.push_back(child);
      break;
    case Output::terminal:
      child = p.slave;
      break;
    case Output::closed:
      break;
    case Output::devFull:
      child = openChecked("/dev/full", O_WRONLY);
      p.childOnly.push_back(child);
      break;
  }
}

Plumbing plumb(const Scenario& scenario, const std::string& root) {
  Plumbing p;
  // The terminal must exist before the streams are plumbed, because plumbInput and plumbOutput
  // copy p.slave.
  if (usesTerminal(scenario)) {
    winsize size{24, 80, 0, 0};
    if (openpty(&p.master, &p.slave, nullptr, nullptr, &size) != 0) fail("openpty");
    setCloseOnExec(p.master);
    setCloseOnExec(p.slave);
    configureTerminal(p.slave);
    p.childOnly.push_back(p.slave);
  }
  plumbInput(scenario, root, p);
  plumbOutput(scenario.out, p.childSide[1], p.outReader, p);
  plumbOutput(scenario.err, p.childSide[2], p.errReader, p);
  return p;
}

// Everything the child needs, built before fork so that the child only
// makes system calls.
struct ChildLaunch {
  std::string program;  // what is executed: the program or its wrapper
  std::vector<std::string> argStrings;
  std::vector<std::string> envStrings;
  // These point into the strings above, which must not be changed or added to afterwards. Moving
  // the whole struct keeps the pointers valid, copying it would not.
  std::vector<char*> argv;
  std::vector<char*> envp;
  std::string workDir;
};

// Shared with canRunAsOtherUser, so that the probe tries exactly the change of user that a run
// makes.
constexpr const char* kOtherUser[] = {"--reuid=65534", "--regid=65534", "--clear-groups"};

// Looks in fixed directories rather than in PATH. When nothing is found the result is empty, and
// as the first word of a command line that makes execve fail, so the child exits with kExecFailed.
std::string toolPath(const char* name) {
  for (const char* directory : {"/usr/bin/", "/bin/", "/usr/sbin/", "/sbin/"}) {
    std::string path = std::string(directory) + name;
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  return "";
}

// What strace will call the object behind a descriptor of the child.
std::string descriptorName(int fd) {
  if (fd < 0) return "";
  char target[256];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t size = readlink(link.c_str(), target, sizeof target);
  return size > 0 ? std::string(target, static_cast<size_t>(size)) : "";
}

// Each search starts again at the front, so a value must not contain its own placeholder. With
// standard error closed the value for {stderr} is empty and the placeholder simply disappears.
std::string substituted(std::string option, const std::string& report, const std::string& err) {
  for (const auto& [placeholder, value] : {std::pair{"{report}", report}, {"{stderr}", err}}) {
    for (size_t at; (at = option.find(placeholder)) != std::string::npos;)
      option.replace(at, std::string_view(placeholder).size(), value);
  }
  return option;
}

// The command line: [setpriv ...] [strace ...] program args.
ChildLaunch prepareLaunch(const Scenario& scenario, const std::string& workDir,
                          const std::string& program, const std::string& tracePath,
                          const Plumbing& p) {
  ChildLaunch launch;
  launch.workDir = workDir;
  if (scenario.otherUser) {
    launch.argStrings.push_back(toolPath("setpriv"));
    for (const char* option : kOtherUser) launch.argStrings.push_back(option);
  }
  if (!scenario.straceOptions.empty()) {
    // The messages named in --quiet would otherwise go to standard error, which strace shares with
    // the program, and end up in the captured text.
    launch.argStrings.insert(launch.argStrings.end(),
                             {toolPath("strace"), "-o", tracePath,
                              "--quiet=attach,exit,path-resolution,personality,thread-execve"});
    for (const auto& option : scenario.straceOptions)
      launch.argStrings.push_back(
          substituted(option, workDir + "/VEXLO.OUT", descriptorName(p.childSide[2])));
  }
  launch.argStrings.push_back(program);
  // Whichever command comes first is what gets executed; the others travel as its arguments and
  // are executed in turn.
  launch.program = launch.argStrings.front();
  for (const auto& arg : scenario.args) launch.argStrings.push_back(arg);
  // The environment is built from nothing, so variables set in the shell that runs the tests do
  // not reach the program.
  launch.envStrings.push_back("PATH=/usr/bin:/bin");
  // LeakSanitizer cannot work under ptrace and would fail the run.
  if (kProgramIsSanitized && !scenario.straceOptions.empty())
    launch.envStrings.push_back("ASAN_OPTIONS=detect_leaks=0");
  for (const auto& [name, value] : scenario.env) launch.envStrings.push_back(name + "=" + value);
  // The pointers are taken only now that both lists are complete: a later push_back could move the
  // strings.
  for (auto& s : launch.argStrings) launch.argv.push_back(s.data());
  launch.argv.push_back(nullptr);
  for (auto& s : launch.envStrings) launch.envp.push_back(s.data());
  launch.envp.push_back(nullptr);
  return launch;
}

[[noreturn]] void childMain(const Scenario& scenario, const Plumbing& p,
                            const ChildLaunch& launch) {
  // A session (or at least a process group) of its own, so that a hung run
  // can be killed together with anything it started.
  if (usesTerminal(scenario)) {
    // Only a session leader can take a controlling terminal, so setsid must come first. As with
    // setpgid below, the new group's number equals the child's pid, which killGroup relies on.
    setsid();
    ioctl(p.slave, TIOCSCTTY, 0);
  } else {
    setpgid(0, 0);
  }
  // This expects 0, 1 and 2 to be open in the test process, so that the plumbed descriptors lie
  // above them. Otherwise an early dup2 or close could destroy the source of a later one.
  for (int target = 0; target < 3; ++target) {
    if (p.childSide[target] >= 0)
      dup2(p.childSide[target], target);
    else
      close(target);
  }
  // Must follow the loop above, which still needs the originals. Afterwards the child holds no
  // copy of the writing end of its own input, which would keep it from ever seeing the end of it.
  closeDescriptorsFrom(3);
  // run() ignores SIGPIPE, and both an ignored signal and the signal mask survive exec, so the
  // program would start with the test process's settings.
  signal(SIGPIPE, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  // Set in the child, so that it does not affect the files the harness creates for itself.
  umask(scenario.umask);
  // AddressSanitizer reserves terabytes of shadow memory at start-up, so a
  // sanitized program cannot run under an address-space limit.
  if (scenario.addressSpaceLimit != 0 && !kProgramIsSanitized) {
    rlimit limit{scenario.addressSpaceLimit, scenario.addressSpaceLimit};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(kSetupFailed);
  }
  if (scenario.fileSizeLimit != 0) {
    // The program itself must keep the limit from killing it.
    signal(SIGXFSZ, SIG_DFL);
    rlimit limit{scenario.fileSizeLimit, scenario.fileSizeLimit};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(kSetupFailed);
  }
  if (scenario.noCoreDump) {
    rlimit none{0, 0};
    if (setrlimit(RLIMIT_CORE, &none) != 0) _exit(kSetupFailed);
  }
  // Has to come before the chdir: a working directory entered earlier would still refer to the
  // writable mount underneath.
  if (scenario.readOnlyFileSystem && !mountReadOnly(launch.workDir)) _exit(kSetupFailed);
  if (scenario.unwritableDirectory && !dropOverrideCapabilities()) _exit(kSetupFailed);
  if (chdir(launch.workDir.c_str()) != 0) _exit(kSetupFailed);
  // Done after the chdir, so the program starts inside a directory that no longer has a name.
  // rmdir needs it to be empty, so this cannot be combined with an existing report.
  if (scenario.removeWorkingDirectory && rmdir(launch.workDir.c_str()) != 0) _exit(kSetupFailed);
  execve(launch.program.c_str(), launch.argv.data(), launch.envp.data());
  // _exit instead of exit, so that output buffers and exit handlers copied from the test process
  // are not run a second time here.
  _exit(kExecFailed);
}

// The bytes still to be written to standard input, handed out a chunk at a
// time so that a generated input is never held whole.
class InputFeed {
 public:
  // Empty parts are never queued: refill divides by the part's size, and next() promises at least
  // one byte while empty() is false.
  void add(std::string bytes, std::uint64_t times = 1) {
    if (!bytes.empty() && times > 0) parts_.push_back({std::move(bytes), times});
  }
  bool empty() const { return used_ == chunk_.size() && parts_.empty(); }
  void clear() {
    parts_.clear();
    chunk_.clear();
    used_ = 0;
  }

  // The next bytes to write: at least one unless empty().
  std::string_view next() {
    if (used_ == chunk_.size()) refill();
    return std::string_view(chunk_).substr(used_);
  }
  // The count must not exceed what next() returned; a partial write simply leaves the rest for the
  // next call.
  void consume(std::size_t count) { used_ += count; }

 private:
  static constexpr std::size_t kChunkBytes = std::size_t{1} << 20;

  void refill() {
    chunk_.clear();
    used_ = 0;
    while (chunk_.size() < kChunkBytes && !parts_.empty()) {
      InputPart& part = parts_.front();
      const std::uint64_t room = (kChunkBytes - chunk_.size()) / part.bytes.size();
      // At least one copy is taken, or the loop would not advance. For a 3-byte part repeated
      // 1000000 times the first pass takes 349525 copies, 1048575 bytes; one byte of room is left,
      // so the second pass takes one more and the chunk ends at 1048578. A part larger than the
      // chunk size is likewise taken whole.
      const std::uint64_t copies = std::max<std::uint64_t>(1, std::min(room, part.times));
      appendCopies(part.bytes, static_cast<std::size_t>(copies));
      part.times -= copies;
      if (part.times == 0) parts_.pop_front();
    }
  }

  // Doubles what is there already, so the cost is a copy per byte even
  // for a part of one byte.
  void appendCopies(const std::string& bytes, std::size_t copies) {
    const std::size_t start = chunk_.size();
    const std::size_t total = bytes.size() * copies;
    chunk_ += bytes;
    // Five copies of "ab" grow as 2, 4, 8 and then 10 bytes, the last step being cut to the 2
    // still needed. What is copied starts at a part boundary, so the pattern continues unbroken.
    while (chunk_.size() - start < total) {
      const std::size_t done = chunk_.size() - start;
      chunk_.append(chunk_, start, std::min(done, total - done));
    }
  }

  std::deque<InputPart> parts_;
  std::string chunk_;
  std::size_t used_ = 0;
};

// The parent's side of a run: feeds input, follows the script, collects output.
class Session {
 public:
  // Scenario, Plumbing and Result are held by reference and must outlive the session. The time
  // limit starts here, after the fork.
  Session(const Scenario& scenario, Plumbing& p, pid_t pid, std::string root, std::string workDir,
          Result& result)
      : scenario_(scenario),
        p_(p),
        pid_(pid),
        root_(std::move(root)),
        workDir_(std::move(workDir)),
        reportPath_(workDir_ + "/VEXLO.OUT"),
        result_(result),
        deadline_(Clock::now() + scenario.timeout) {
    // Only this kind gets its whole input in advance and is then closed. A live pipe or a terminal
    // receives what the script types.
    if (scenario.input == Input::pipe) {
      pendingInput_.add(scenario.inputBytes);
      for (const InputPart& part : scenario.generatedInput)
        pendingInput_.add(part.bytes, part.times);
      closeInputWhenDrained_ = true;
    }
    // A blocking write of a large input could hang while the program itself waits for its full
    // output pipe to be read; neither side would then move.
    for (int fd : {p_.inputWriter, p_.outReader, p_.errReader, p_.master})
      if (fd >= 0) setNonBlocking(fd);
        // Readable once the program has ended, so that the wait for its end
        // takes no longer than the end itself (-1 where the kernel has none).
#ifdef SYS_pidfd_open
    exitFd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
#endif
  }

  ~Session() { closeIfOpen(exitFd_); }

  // Ending takes both the reaped program and closed streams, so output written just before the
  // exit is still collected. Even after a kill the loop goes on until pump() has seen the streams
  // close or has given them up.
  void runToEnd() {
    while (true) {
      advanceScript();
      reapIfExited();
      if (Clock::now() >= deadline_ && !killed_) {
        killGroup();
        result_.timedOut = true;
      }
      if (reaped_ && streamsClosed()) break;
      pump(10);
    }
    // A wait that was never satisfied surfaces here, together with the steps behind it.
    for (size_t i = step_; i < scenario_.script.size(); ++i)
      result_.scriptFailures.push_back(describeStep(i) + ": not reached before the program ended");
    closeIfOpen(p_.inputWriter);
    while (!besideEnded() && Clock::now() < deadline_) pump(10);
    // Whatever is still running at the deadline is killed and then waited for without WNOHANG, so
    // no zombie is left and the error files read below are final.
    for (Beside& beside : beside_) {
      if (beside.reaped) continue;
      kill(beside.pid, SIGKILL);
      reapBeside(beside, 0);
      result_.scriptFailures.push_back("a run beside did not end in time");
    }
    for (Beside& beside : beside_) result_.besideRuns[beside.index].err = readWholeFile(beside.err);
  }

 private:
  int inputFd() const { return scenario_.input == Input::terminal ? p_.master : p_.inputWriter; }

  std::string& streamText(Step::Stream stream) {
    switch (stream) {
      case Step::Stream::standardOutput:
        return result_.out;
      case Step::Stream::standardError:
        return result_.err;
      case Step::Stream::terminal:
        break;
    }
    return result_.terminal;
  }

  std::string describeStep(size_t index) const {
    const Step& s = scenario_.script[index];
    std::ostringstream text;
    text << "step " << index + 1 << " (";
    switch (s.kind) {
      case Step::Kind::waitFor:
        text << "wait for \"" << printable(s.bytes) << "\"";
        break;
      case Step::Kind::type:
        text << "type \"" << printable(s.bytes) << "\"";
        break;
      case Step::Kind::closeInput:
        text << "close input";
        break;
      case Step::Kind::expectRunning:
        text << "still running after " << s.number << " ms";
        break;
      case Step::Kind::snapshot:
        text << "snapshot";
        break;
      case Step::Kind::signal:
        text << "send signal " << s.number;
        break;
      case Step::Kind::waitForReport:
        text << "wait for VEXLO.OUT to begin with \"" << printable(s.bytes.substr(0, 40)) << "\"";
        break;
      case Step::Kind::waitForTrace:
        text << "wait for strace to show \"" << printable(s.bytes) << "\"";
        break;
      case Step::Kind::startBeside:
        text << "start a run beside with input \"" << printable(s.bytes) << "\"";
        break;
      case Step::Kind::awaitBeside:
        text << "wait for the runs beside";
        break;
      case Step::Kind::limitCpuTime:
        text << "limit the processor time to " << s.number << " s";
        break;
    }
    text << ")";
    return text.str();
  }

  // A return leaves step_ where it is, and the same step is tried again on the next round of
  // runToEnd; a break finishes the step and goes straight on to the next.
  void advanceScript() {
    while (step_ < scenario_.script.size()) {
      const Step& s = scenario_.script[step_];
      switch (s.kind) {
        case Step::Kind::waitFor: {
          const std::string& text = streamText(s.stream);
          // Each stream remembers where its last match ended, so waiting twice for the same text
          // needs two occurrences of it.
          size_t& from = searchFrom_[static_cast<int>(s.stream)];
          size_t at = text.find(s.bytes, from);
          if (at == std::string::npos) return;  // runToEnd reports it if it never comes
          from = at + s.bytes.size();
          break;
        }
        case Step::Kind::type:
          // Typing after the program has gone is lost, as on a real terminal.
          if (scenario_.input != Input::terminal && scenario_.input != Input::livePipe)
            result_.scriptFailures.push_back(describeStep(step_) + ": no input to type into");
          pendingInput_.add(s.bytes);
          break;
        case Step::Kind::closeInput:
          closeInputWhenDrained_ = true;
          break;
        case Step::Kind::expectRunning:
          // The first visit only sets the time; later visits return until it has come.
          if (!stepDue_) {
            stepDue_ = Clock::now() + std::chrono::milliseconds(s.number);
            return;
          }
          if (Clock::now() < *stepDue_) return;
          stepDue_.reset();
          // Asked once more at this moment, since the program may have ended after the check made
          // in the last round.
          reapIfExited();
          result_.runningChecks.push_back(!reaped_);
          break;
        case Step::Kind::snapshot:
          // Holds what pump() has read up to now; bytes still waiting in a pipe are not included.
          result_.terminalSnapshots.push_back(result_.terminal);
          result_.stdoutSnapshots.push_back(result_.out);
          result_.reportSnapshots.push_back(inspectFile(reportPath_));
          break;
        case Step::Kind::signal:
          // After reaping, the pid may belong to another process, so nothing is sent then.
          if (!reaped_) kill(programPid(), s.number);
          break;
        case Step::Kind::waitForReport:
          if (!inspectFile(reportPath_).bytes.starts_with(s.bytes)) return;
          break;
        case Step::Kind::waitForTrace:
          if (readWholeFile(root_ + "/strace.log").find(s.bytes) == std::string::npos) return;
          break;
        case Step::Kind::startBeside:
          startBesideRun(s.bytes);
          break;
        case Step::Kind::awaitBeside:
          if (!besideEnded()) return;
          break;
        case Step::Kind::limitCpuTime:
          if (!reaped_ && !limitCpuTime(s.number)) return;
          break;
      }
      ++step_;
    }
  }

  // The processor time the program has used, in clock ticks (utime and
  // stime of /proc/PID/stat, after the command name in parentheses).
  long cpuTicks(pid_t pid) const {
    const std::string stat = readWholeFile("/proc/" + std::to_string(pid) + "/stat");
    // The last parenthesis is searched for because the command name may contain some itself. Two
    // characters on begins the state, field 3, which is why the count below starts at 3.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
      if (i == 14) utime = std::atol(field.c_str());
      if (i == 15) stime = std::atol(field.c_str());
    }
    return utime + stime;
  }

  bool limitCpuTime(int seconds) {
    const pid_t pid = programPid();
    // Waits until the program has used more than the given time and only then sets the limit, so
    // it is already exceeded and SIGXCPU follows promptly. With 100 ticks a second and a limit of
    // 1, that means more than 100 ticks. The unlimited hard limit keeps SIGKILL out of it.
    if (cpuTicks(pid) <= seconds * sysconf(_SC_CLK_TCK)) return false;
    const rlimit limit{static_cast<rlim_t>(seconds), RLIM_INFINITY};
    if (prlimit(pid, RLIMIT_CPU, &limit, nullptr) != 0)
      result_.scriptFailures.push_back(describeStep(step_) + ": " + std::strerror(errno));
    return true;
  }

  // Under strace the program is strace's only child.
  pid_t programPid() const {
    if (scenario_.straceOptions.empty()) return pid_;
    const std::string children = readWholeFile("/proc/" + std::to_string(pid_) + "/task/" +
                                               std::to_string(pid_) + "/children");
    // The file lists pids separated by spaces and atol reads the first. An empty list gives 0, as
    // before strace has started the program, and then strace's own pid is returned.
    const pid_t child = static_cast<pid_t>(std::atol(children.c_str()));
    return child > 0 ? child : pid_;
  }

  struct Beside {
    pid_t pid;
    // Position in result_.besideRuns. An index rather than a pointer, because that vector can grow
    // and move its elements.
    size_t index;
    std::string err;
    bool reaped = false;
  };

  // Shares the working directory, and so VEXLO.OUT, with the program under test, while its own
  // input and error files stay outside it.
  void startBesideRun(const std::string& input) {
    const std::string stem = root_ + "/beside-" + std::to_string(beside_.size());
    writeFile(stem + ".in", input);
    const int inputFd = open((stem + ".in").c_str(), O_RDONLY | O_CLOEXEC);
    if (inputFd < 0) fail("open " + stem + ".in");
    const pid_t pid = startInDirectory(workDir_, inputFd, stem + ".err");
    close(inputFd);
    beside_.push_back({pid, result_.besideRuns.size(), stem + ".err"});
    result_.besideRuns.emplace_back();
  }

  void reapBeside(Beside& beside, int options) {
    int status = 0;
    // With WNOHANG a run that is still going returns 0 and nothing is changed.
    if (waitpid(beside.pid, &status, options) != beside.pid) return;
    beside.reaped = true;
    BesideRun& run = result_.besideRuns[beside.index];
    run.exited = WIFEXITED(status);
    run.exitCode = run.exited ? WEXITSTATUS(status) : -1;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  }

  // Visits every run instead of stopping at the first live one, so that all which have ended get
  // reaped. Without any runs the answer is true.
  bool besideEnded() {
    bool ended = true;
    for (Beside& beside : beside_) {
      if (!beside.reaped) reapBeside(beside, WNOHANG);
      ended = ended && beside.reaped;
    }
    return ended;
  }

  // The group outlives the program only while one of its members is
  // alive, so its number cannot have been reused here.
  void killGroup() {
    kill(-pid_, SIGKILL);
    // Covers a child that has not yet made its own group, when the kill above finds none.
    if (!reaped_) kill(pid_, SIGKILL);
    killed_ = true;
    giveUpAt_ = Clock::now() + std::chrono::seconds(2);
  }

  void reapIfExited() {
    if (reaped_) return;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return;
    reaped_ = true;
    if (WIFEXITED(status)) {
      result_.exited = true;
      result_.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
      result_.signal = WTERMSIG(status);
    }
  }

  bool streamsClosed() const { return p_.outReader < 0 && p_.errReader < 0 && p_.master < 0; }

  // Resets the caller's variable, which makes a second call harmless and is how streamsClosed()
  // and pump() learn that the stream is gone.
  static void closeIfOpen(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
  }

  // Reads what is there; after the program has ended a stream that stays
  // quiet is given up, so a descriptor leaked to some other process cannot
  // hold the run open.
  void drain(int& fd, std::string& into) {
    char buffer[4096];
    while (fd >= 0) {
      ssize_t n = read(fd, buffer, sizeof buffer);
      if (n > 0) {
        into.append(buffer, static_cast<size_t>(n));
        continue;
      }
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
      closeIfOpen(fd);  // end of file, or EIO once the terminal's last user is gone
    }
  }

  void feedInput() {
    int fd = inputFd();
    if (fd < 0) return;
    while (!pendingInput_.empty()) {
      const std::string_view bytes = pendingInput_.next();
      ssize_t n = write(fd, bytes.data(), bytes.size());
      if (n < 0) {
        // The pipe is full or the call was interrupted. What is left stays queued, and returning
        // here also keeps the input from being closed too early.
        if (errno == EAGAIN || errno == EINTR) return;
        // A vanished reader shows up as a failed write rather than as a fatal signal because run()
        // ignores SIGPIPE.
        pendingInput_.clear();  // the program has gone: nothing more to say
        break;
      }
      pendingInput_.consume(static_cast<size_t>(n));
    }
    // Closing the writer is what lets the program see the end of its input.
    if (closeInputWhenDrained_ && scenario_.input != Input::terminal) closeIfOpen(p_.inputWriter);
  }

  void pump(int milliseconds) {
    feedInput();
    std::vector<pollfd> fds;
    for (int fd : {p_.outReader, p_.errReader, p_.master})
      if (fd >= 0) fds.push_back({fd, POLLIN, 0});
    // Wakes as soon as the program has taken some input, so that a large
    // input does not wait out the poll interval for every pipe's worth.
    if (p_.inputWriter >= 0 && !pendingInput_.empty() && scenario_.input != Input::terminal)
      fds.push_back({p_.inputWriter, POLLOUT, 0});
    if (exitFd_ >= 0 && !reaped_) fds.push_back({exitFd_, POLLIN, 0});
    if (poll(fds.data(), fds.size(), milliseconds) < 0 && errno != EINTR) fail("poll");
    for (const pollfd& entry : fds) {
      // The input writer and the exit descriptor are polled just to wake up early; feedInput and
      // reapIfExited do the work on the next round. A hangup also sets revents, so drain gets to
      // see the end of a stream.
      if (entry.revents == 0 || entry.fd == p_.inputWriter || entry.fd == exitFd_) continue;
      if (entry.fd == p_.outReader)
        drain(p_.outReader, result_.out);
      else if (entry.fd == p_.errReader)
        drain(p_.errReader, result_.err);
      else
        drain(p_.master, result_.terminal);
    }
    // Something the program started still holds a stream open.
    if (reaped_ && !killed_ && !streamsClosed()) {
      // The group gets one second after the program was reaped, then it is killed, and two seconds
      // later the streams are closed regardless. A process outside the group that holds a stream
      // thus delays the run by about three seconds.
      if (!reapedAt_) reapedAt_ = Clock::now();
      if (Clock::now() >= *reapedAt_ + std::chrono::seconds(1)) killGroup();
    }
    if (killed_ && Clock::now() >= giveUpAt_) {
      closeIfOpen(p_.outReader);
      closeIfOpen(p_.errReader);
      closeIfOpen(p_.master);
    }
  }

  const Scenario& scenario_;
  Plumbing& p_;
  pid_t pid_;
  std::string root_;
  std::string workDir_;
  std::string reportPath_;
  Result& result_;
  std::vector<Beside> beside_;
  Clock::time_point deadline_;
  InputFeed pendingInput_;
  bool closeInputWhenDrained_ = false;
  size_t step_ = 0;
  // Indexed by the value of Step::Stream, so a further stream needs a further element.
  size_t searchFrom_[3] = {0, 0, 0};
  std::optional<Clock::time_point> stepDue_;
  bool reaped_ = false;
  bool killed_ = false;
  int exitFd_ = -1;
  std::optional<Clock::time_point> reapedAt_;
  // Has a meaning only once killed_ is set.
  Clock::time_point giveUpAt_;
};

std::string statusText(const Result& r) {
  std::ostringstream text;
  // Tested first because a run killed at the limit normally also carries the number of the signal
  // that ended it.
  if (r.timedOut)
    text << "killed after the time limit";
  else if (r.exited && r.exitCode == kExecFailed)
    text << "exit 127 (could not start the program?)";
  else if (r.exited && r.exitCode == kSetupFailed)
    text << "exit 126 (child scenario failed?)";
  else if (r.exited)
    text << "exit " << r.exitCode;
  else
    text << "signal " << r.signal << " (" << strsignal(r.signal) << ")";
  return text.str();
}

std::string reportText(const ReportAfter& report) {
  switch (report.kind) {
    case ReportAfter::Kind::absent:
      return "absent";
    case ReportAfter::Kind::directory:
      return "a directory";
    case ReportAfter::Kind::other:
      return "not a regular file";
    case ReportAfter::Kind::file:
      break;
  }
  return std::to_string(report.bytes.size()) + " bytes";
}

}  // namespace

void writeFile(const std::string& path, const std::string& bytes, mode_t mode) {
  // The mode given here applies only to a new file and passes through the umask; the fchmod at the
  // end sets the exact one in either case.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) fail("create " + path);
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) fail("write " + path);
    done += static_cast<size_t>(n);
  }
  if (fchmod(fd, mode) != 0) fail("chmod " + path);
  close(fd);
}

// A file that is missing or cannot be opened gives the same empty string as an empty one, which
// lets the script steps poll for files that do not exist yet. It reads to the end instead of
// asking for the size, since files under /proc report a size of 0.
std::string readWholeFile(const std::string& path) {
  std::string bytes;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return bytes;
  char buffer[65536];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<size_t>(n));
  close(fd);
  return bytes;
}

std::string programPath() {
  if (const char* path = std::getenv("VEXLO_BINARY"); path && *path) return path;
  std::error_code error;
  // Without the variable the program is found relative to the test executable: /b/tests/t leads to
  // /b/src/vexlo.
  auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  return (self.parent_path().parent_path() / "src" / "vexlo").string();
}

std::string tableProgramPath() {
  if (const char* path = std::getenv("VEXLO_TABLE_BINARY"); path && *path) return path;
  // Sought beside the main program, so setting VEXLO_BINARY moves this default too.
  return (std::filesystem::path(programPath()).parent_path() / "vexlo-table").string();
}

TableCommandLine::TableCommandLine(const std::vector<std::string>& args)
    : words_{tableProgramPath()} {
  words_.insert(words_.end(), args.begin(), args.end());
  // The pointers refer to the strings in words_, so all words must be in place before the first
  // one is taken.
  for (std::string& word : words_) argv_.push_back(word.data());
  argv_.push_back(nullptr);
}

Result run(const Scenario& scenario) {
  // Applies to the whole test process and stays in force after the run.
  signal(SIGPIPE, SIG_IGN);
  const std::string root = makeTempDir();
  // The program gets a directory of its own below the root, so the trace and input files of the
  // harness do not appear in it.
  const std::string work = root + "/work";
  Result result;
  result.program = scenario.program.empty() ? programPath() : scenario.program;
  try {
    if (mkdir(work.c_str(), 0755) != 0) fail("mkdir " + work);
    // Must come before the directory loses its write permission, or a user other than root could
    // not create the report.
    prepareExisting(work + "/VEXLO.OUT", scenario.existing);
    if (scenario.unwritableDirectory && chmod(work.c_str(), 0555) != 0) fail("chmod " + work);
    std::string program = result.program;
    if (scenario.otherUser) {
      // The other user reaches a copy of the program, nothing else of ours.
      if (chmod(root.c_str(), 0711) != 0) fail("chmod " + root);
      const std::string copy = root + "/" + std::filesystem::path(program).filename().string();
      std::filesystem::copy_file(program, copy);
      program = copy;
    }
    Plumbing p = plumb(scenario, root);
    // Needs the finished plumbing, since descriptorName looks up the descriptor meant for standard
    // error.
    ChildLaunch launch = prepareLaunch(scenario, work, program, root + "/strace.log", p);
    pid_t pid = fork();
    if (pid < 0) fail("fork");
    if (pid == 0) childMain(scenario, p, launch);
    for (int fd : p.childOnly) close(fd);
    Session(scenario, p, pid, root, work, result).runToEnd();
    result.report = inspectFile(work + "/VEXLO.OUT");
    for (const auto& name : scenario.collect) {
      ReportAfter file = inspectFile(work + "/" + name);
      // Names that are missing or are not regular files get no entry in the map.
      if (file.kind == ReportAfter::Kind::file) result.files[name] = file.bytes;
    }
  } catch (...) {
    removeTree(root);
    throw;
  }
  removeTree(root);
  return result;
}

// The probe runs in a child because dropped capabilities cannot be regained. Only exit status 0, a
// create refused with EACCES, counts; a failed setup or a successful create both give false.
bool canDenyDirectoryWrites() {
  const std::string root = makeTempDir();
  const std::string locked = root + "/locked";
  bool denied = false;
  if (mkdir(locked.c_str(), 0555) == 0) {
    pid_t pid = fork();
    if (pid == 0) {
      if (!dropOverrideCapabilities()) _exit(2);
      int fd = open((locked + "/probe").c_str(), O_WRONLY | O_CREAT, 0644);
      _exit(fd < 0 && errno == EACCES ? 0 : 1);
    }
    int status = 0;
    denied =
        pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  removeTree(root);
  return denied;
}

bool haveStrace() { return !toolPath("strace").empty(); }

// setpriv can drop to the other user, and that user is refused a file that
// is not its own.
bool canRunAsOtherUser() {
  const std::string setpriv = toolPath("setpriv");
  if (setpriv.empty() || geteuid() != 0) return false;
  const std::string root = makeTempDir();
  const std::string secret = root + "/secret";
  bool refused = false;
  if (chmod(root.c_str(), 0711) == 0) {
    writeFile(secret, "", 0600);
    pid_t pid = fork();
    if (pid == 0) {
      const int devNull = open("/dev/null", O_WRONLY);
      dup2(devNull, 1);
      dup2(devNull, 2);
      std::vector<std::string> args = {setpriv};
      args.insert(args.end(), std::begin(kOtherUser), std::end(kOtherUser));
      // The argument after the command text becomes $0, here the path of the secret file. If the
      // shell cannot open it, the redirection fails and the ! turns that into status 0, so success
      // means the file was refused.
      args.insert(args.end(), {"/bin/sh", "-c", "! true <\"$0\"", secret});
      std::vector<char*> argv;
      for (auto& arg : args) argv.push_back(arg.data());
      argv.push_back(nullptr);
      execv(setpriv.c_str(), argv.data());
      _exit(kExecFailed);
    }
    int status = 0;
    refused =
        pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  removeTree(root);
  return refused;
}

// The mount lives in the child's own namespace and goes away with it, so the directory can be
// removed normally afterwards. EROFS is demanded so that a refusal for some other reason is not
// taken for a read-only mount.
bool canMountReadOnly() {
  const std::string root = makeTempDir();
  bool refused = false;
  pid_t pid = fork();
  if (pid == 0) {
    if (!mountReadOnly(root)) _exit(2);
    const int fd = open((root + "/probe").c_str(), O_WRONLY | O_CREAT, 0644);
    _exit(fd < 0 && errno == EROFS ? 0 : 1);
  }
  int status = 0;
  refused =
      pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  removeTree(root);
  return refused;
}

ScratchDirectory::ScratchDirectory() : path_(makeTempDir()) {}
ScratchDirectory::~ScratchDirectory() { removeTree(path_); }

// The caller keeps ownership of inputFd and has to wait for the returned pid. The child gets no
// process group of its own, unlike the program started by run().
pid_t startInDirectory(const std::string& directory, int inputFd, const std::string& errPath) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, inputFd, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  // File actions run in the order they were added, so a relative errPath is resolved before the
  // directory changes.
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  // Without these flags the mask and the default signals set above would be ignored.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  std::string program = programPath();
  std::string path = "PATH=/usr/bin:/bin";
  char* argv[] = {program.data(), nullptr};
  char* envp[] = {path.data(), nullptr};
  pid_t pid = -1;
  const int error = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, envp);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    // posix_spawn returns its error number and need not set errno, which fail() reads.
    errno = error;
    fail("posix_spawn " + program);
  }
  return pid;
}

// False as well for a process that has gone and for a zombie. In "123 (vexlo) S 1" the S stands
// two characters after the parenthesis.
bool isSleeping(pid_t pid) {
  const std::string stat = readWholeFile("/proc/" + std::to_string(pid) + "/stat");
  // The state follows the command name, which is in parentheses.
  const size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'S';
}

// Puts both outcomes into one number: an exit status as it is, a signal negated, so SIGKILL gives
// -9. The value -1000 lies outside both ranges and means the wait itself failed.
int waitForExit(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) != pid) {
    if (errno != EINTR) return -1000;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return WIFSIGNALED(status) ? -WTERMSIG(status) : -1000;
}

// Says nothing about the exit code: a program that ended by itself with status 12 also passes.
bool Result::finishedCleanly() const { return exited && !timedOut && scriptFailures.empty(); }

std::string Result::describe() const {
  std::ostringstream text;
  text << "program " << (program.empty() ? programPath() : program) << ": " << statusText(*this)
       << "\n"
       << "stdout: \"" << printable(out) << "\"\n"
       << "stderr: \"" << printable(err) << "\"\n";
  if (!terminal.empty()) text << "terminal: \"" << printable(terminal) << "\"\n";
  text << "VEXLO.OUT: " << reportText(report) << "\n";
  for (const auto& failure : scriptFailures) text << failure << "\n";
  return text.str();
}

// With "\r\n" as terminator, "a\r\nb" gives the lines a and b and is marked incomplete, while
// "a\r\n" gives just a, with no empty line after it. The terminator must not be empty, or the
// search would not advance.
Records splitRecords(const std::string& bytes, const std::string& terminator) {
  Records records;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find(terminator, start);
    if (end == std::string::npos) {
      records.lines.push_back(bytes.substr(start));
      records.complete = false;
      break;
    }
    records.lines.push_back(bytes.substr(start, end - start));
    start = end + terminator.size();
  }
  return records;
}

std::string printable(const std::string& bytes) {
  // Counts bytes of the input, not of the result, which can be longer because of the escapes.
  constexpr size_t kShown = 3000;
  std::string text;
  for (size_t i = 0; i < bytes.size() && i < kShown; ++i) {
    // A plain char may be negative, and would then be printed by %02x with more than two digits.
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    switch (c) {
      case '\r':
        text += "\\r";
        break;
      case '\n':
        text += "\\n";
        break;
      case '\t':
        text += "\\t";
        break;
      case '"':
        text += "\\\"";
        break;
      case '\\':
        text += "\\\\";
        break;
      default:
        if (c < 0x20 || c >= 0x7f) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\x%02x", c);
          text += escape;
        } else {
          text += static_cast<char>(c);
        }
    }
  }
  if (bytes.size() > kShown) text += "... (" + std::to_string(bytes.size()) + " bytes)";
  return text;
}

}  // namespace e2e
