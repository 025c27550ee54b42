// Starting the program: its standard streams (pipes, a pseudo-terminal,
// files), its limits, its user and mounts, strace around it; and the
// machine's offers that scenarios need.
#include <fcntl.h>
#include <linux/capability.h>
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

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "e2e/harness.h"
#include "e2e/harness_launch.h"
#include "e2e/harness_sandbox.h"

namespace e2e {
namespace detail {
namespace {

// openpty takes no close-on-exec flag, so plumb sets it afterwards on both ends; openChecked and
// makePipe ask for it when they create a descriptor.
void setCloseOnExec(int fd) { fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC); }

// Keeps descriptors that happen to be open in the harness, but lack the close-on-exec flag, from
// reaching the program.
void closeDescriptorsFrom(int first) {
#ifdef SYS_close_range
  if (syscall(SYS_close_range, first, ~0U, 0) == 0) return;
#endif
  long last = sysconf(_SC_OPEN_MAX);
  // sysconf gives -1 when there is no fixed limit. The fallback makes one close call per number,
  // so the cap bounds it: from 3 that is at most 65533 calls.
  if (last < 0 || last > 65536) last = 65536;
  for (int fd = first; fd < last; ++fd) close(fd);
}

// Root is exempt from permission bits through CAP_DAC_OVERRIDE and
// CAP_DAC_READ_SEARCH. Dropping them from the bounding set keeps them out of
// the program after exec; clearing them here covers the rest of this child.
bool dropOverrideCapabilities() {
  // For an effective user other than root nothing is dropped and the call still reports success.
  if (geteuid() != 0) return true;
  for (int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
    if (prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0) return false;
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};
  // Reads the current sets first, so that clearing the two bits leaves the other capabilities as
  // they were. Version 3 spreads the sets over two 32-bit words; the capabilities are numbers 1
  // and 2, so the mask is 6 and lies in data[0].
  if (syscall(SYS_capget, &header, data) != 0) return false;
  const unsigned mask = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
  data[0].effective &= ~mask;
  data[0].permitted &= ~mask;
  // When root executes a program, inheritable capabilities are granted as well as those in the
  // bounding set, so a bit left here would survive the drop above.
  data[0].inheritable &= ~mask;
  if (syscall(SYS_capset, &header, data) != 0) return false;
  prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
  return true;
}

// Bind-mounts the directory onto itself read-only, in a mount namespace
// that only this process and its children see.
bool mountReadOnly(const std::string& directory) {
  const char* path = directory.c_str();
  // The order matters. Making the mounts private stops the later ones from spreading to the
  // parent's namespace. The bind gives the directory a mount of its own, and a second call is
  // needed because a plain bind ignores the read-only flag. The filesystem around it stays
  // writable.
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
  // With OPOST on, a newline from the program would reach the master as carriage return and
  // newline.
  settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ECHOE | ECHOK);
  settings.c_lflag |= ICANON;
  if (tcsetattr(slave, TCSANOW, &settings) != 0) fail("tcsetattr");
}

int openChecked(const std::string& path, int flags) {
  int fd = open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) fail("open " + path);
  return fd;
}

// plumbInput passes the child's end as reader, plumbOutput passes it as writer.
void makePipe(int& reader, int& writer) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) fail("pipe");
  reader = ends[0];
  writer = ends[1];
}

// Fills childSide[0] and lists descriptors opened for the child in childOnly. The terminal case
// adds nothing there because plumb has already listed the slave. For a closed input nothing is
// assigned: childMain closes a standard descriptor whose entry is negative.
void plumbInput(const Scenario& scenario, const std::string& root, Plumbing& p) {
  int& child = p.childSide[0];
  switch (scenario.input) {
    case Input::pipe:
    case Input::livePipe:
      // Only the pipe is made here; its bytes are written later through inputWriter, which stays
      // out of childOnly.
      makePipe(child, p.inputWriter);
      p.childOnly.push_back(child);
      break;
    case Input::file:
      writeFile(root + "/stdin.txt", scenario.inputBytes, 0644);
      child = openChecked(root + "/stdin.txt", O_RDONLY);
      p.childOnly.push_back(child);
      break;
    case Input::devNull:
      child = openChecked("/dev/null", O_RDONLY);
      p.childOnly.push_back(child);
      break;
    case Input::directory:
      // Opening a directory for reading succeeds; it is the program's read that then fails, with
      // EISDIR.
      child = openChecked(root, O_RDONLY | O_DIRECTORY);
      p.childOnly.push_back(child);
      break;
    case Input::terminal:
      child = p.slave;
      break;
    case Input::closed:
      break;
  }
}

// Sets `reader` only for a pipe. If standard output and standard error both go to the terminal
// they share the slave, so their bytes arrive in one stream.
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

// Shared by prepareLaunch and canRunAsOtherUser, so the probe tests the same switch the scenarios
// use. Without --clear-groups the process would keep root's supplementary groups and the access
// they give.
constexpr const char* kOtherUser[] = {"--reuid=65534", "--regid=65534", "--clear-groups"};

// Looks in fixed directories, not in PATH; the first executable match wins. An empty result means
// the tool was not found, which haveStrace and canRunAsOtherUser test for.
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

// Replaces each occurrence, searching again from the start every time: "-P{report}" with report
// "/w/VEXLO.OUT" becomes "-P/w/VEXLO.OUT".
std::string substituted(std::string option, const std::string& report, const std::string& err) {
  for (const auto& [placeholder, value] : {std::pair{"{report}", report}, {"{stderr}", err}}) {
    for (size_t at; (at = option.find(placeholder)) != std::string::npos;)
      option.replace(at, std::string_view(placeholder).size(), value);
  }
  return option;
}

}  // namespace

void setNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

Plumbing plumb(const Scenario& scenario, const std::string& root) {
  Plumbing p;
  // Must come before the plumbing of the streams, which copies p.slave into childSide. The slave
  // is listed in childOnly once, however many streams use it.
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

// Builds the command from the outside in: setpriv, strace, then the program with its arguments. So
// strace itself already runs as the other user, and must be able to write tracePath as that user.
// Call this while childSide[2] is still open here, since its name is looked up for "{stderr}".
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
    launch.argStrings.insert(launch.argStrings.end(),
                             {toolPath("strace"), "-o", tracePath,
                              "--quiet=attach,exit,path-resolution,personality,thread-execve"});
    for (const auto& option : scenario.straceOptions)
      launch.argStrings.push_back(
          substituted(option, workDir + "/VEXLO.OUT", descriptorName(p.childSide[2])));
  }
  launch.argStrings.push_back(program);
  // The outermost command is what gets executed: setpriv, strace or the program itself.
  launch.program = launch.argStrings.front();
  for (const auto& arg : scenario.args) launch.argStrings.push_back(arg);
  launch.envStrings.push_back("PATH=/usr/bin:/bin");
  // LeakSanitizer cannot work under ptrace and would fail the run.
  if (kProgramIsSanitized && !scenario.straceOptions.empty())
    launch.envStrings.push_back("ASAN_OPTIONS=detect_leaks=0");
  for (const auto& [name, value] : scenario.env) launch.envStrings.push_back(name + "=" + value);
  // Pointers are taken only once all strings are in place, since a growing vector moves its
  // strings. For the same reason a copy of the ChildLaunch would still point into the original.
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
    // Only a session leader without a controlling terminal can acquire one, so setsid comes before
    // TIOCSCTTY. It also creates the process group that the other branch makes with setpgid.
    setsid();
    ioctl(p.slave, TIOCSCTTY, 0);
  } else {
    setpgid(0, 0);
  }
  for (int target = 0; target < 3; ++target) {
    if (p.childSide[target] >= 0)
      dup2(p.childSide[target], target);
    else
      close(target);
  }
  closeDescriptorsFrom(3);
  // Ignored signals and the signal mask survive exec, so whatever the harness or its caller set
  // would otherwise change how the program behaves.
  signal(SIGPIPE, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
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
  // Mounting must precede chdir: a directory entered earlier would still belong to the writable
  // mount underneath.
  if (scenario.readOnlyFileSystem && !mountReadOnly(launch.workDir)) _exit(kSetupFailed);
  if (scenario.unwritableDirectory && !dropOverrideCapabilities()) _exit(kSetupFailed);
  if (chdir(launch.workDir.c_str()) != 0) _exit(kSetupFailed);
  // Removed only after it was entered, so the program starts in a directory that no longer has a
  // name. rmdir demands an empty directory, so this cannot be combined with an existing report.
  if (scenario.removeWorkingDirectory && rmdir(launch.workDir.c_str()) != 0) _exit(kSetupFailed);
  execve(launch.program.c_str(), launch.argv.data(), launch.envp.data());
  // Reached only if execve fails. _exit skips the exit handlers and stream buffers inherited from
  // the harness.
  _exit(kExecFailed);
}

}  // namespace detail

using detail::dropOverrideCapabilities;
using detail::fail;
using detail::kExecFailed;
using detail::kOtherUser;
using detail::makeTempDir;
using detail::mountReadOnly;
using detail::removeTree;
using detail::toolPath;

// An empty variable counts as unset. Otherwise the path comes from the test binary: /b/tests/t
// gives /b/src/vexlo.
std::string programPath() {
  if (const char* path = std::getenv("VEXLO_BINARY"); path && *path) return path;
  std::error_code error;
  auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  return (self.parent_path().parent_path() / "src" / "vexlo").string();
}

std::string tableProgramPath() {
  if (const char* path = std::getenv("VEXLO_TABLE_BINARY"); path && *path) return path;
  return (std::filesystem::path(programPath()).parent_path() / "vexlo-table").string();
}

TableCommandLine::TableCommandLine(const std::vector<std::string>& args)
    : words_{tableProgramPath()} {
  words_.insert(words_.end(), args.begin(), args.end());
  // Taken after the last insert, which could have moved the strings.
  for (std::string& word : words_) argv_.push_back(word.data());
  argv_.push_back(nullptr);
}

// The probe runs in a child because the dropped capabilities could not be regained here. Only a
// refusal with EACCES exits with 0; a file created or another error gives 1, a failed drop 2.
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
    // Testing pid first matters: after a failed fork, waitpid(-1) would wait for any child.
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
  // Mode 0711 lets the other user pass through the directory, so a refusal comes from the file's
  // own mode 0600.
  if (chmod(root.c_str(), 0711) == 0) {
    writeFile(secret, "", 0600);
    pid_t pid = fork();
    if (pid == 0) {
      const int devNull = open("/dev/null", O_WRONLY);
      dup2(devNull, 1);
      dup2(devNull, 2);
      std::vector<std::string> args = {setpriv};
      args.insert(args.end(), std::begin(kOtherUser), std::end(kOtherUser));
      // The path is passed as $0, so it needs no quoting inside the script. If the shell cannot
      // open the file, the redirection fails and "!" turns that into exit status 0.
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

// The mount namespace ends with the child, so removeTree finds the directory writable again. The
// check is for EROFS, which root meets too, unlike a permission refusal.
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

pid_t startInDirectory(const std::string& directory, int inputFd, const std::string& errPath) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, inputFd, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  // File actions run in the order added, so a relative errPath is resolved against the caller's
  // directory, not `directory`.
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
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
    // posix_spawn returns its error number instead of setting errno.
    errno = error;
    fail("posix_spawn " + program);
  }
  return pid;
}

bool isSleeping(pid_t pid) {
  const std::string stat = readWholeFile("/proc/" + std::to_string(pid) + "/stat");
  // The state follows the command name, which is in parentheses.
  const size_t close = stat.rfind(')');
  // The last parenthesis is sought because a command name may contain some itself. In "42 (vexlo)
  // S 1" it is at 9 and the state at 11. Uninterruptible sleep, state D, does not count.
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'S';
}

// Exit status 3 gives 3, an end by SIGTERM gives -15. A wait interrupted by a signal is repeated;
// -1000 marks any other failure and lies outside both ranges.
int waitForExit(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) != pid) {
    if (errno != EINTR) return -1000;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return WIFSIGNALED(status) ? -WTERMSIG(status) : -1000;
}

}  // namespace e2e
