// The scripted session: the steps of a dialogue, the parent's side of a
// run (input fed through a pipe or typed at the pseudo-terminal, the
// script followed, the output collected) and a run from start to end.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <deque>
#include <filesystem>
#include <optional>
#include <string_view>

#include "e2e/harness.h"
#include "e2e/harness_launch.h"
#include "e2e/harness_sandbox.h"

namespace e2e {

Step waitFor(std::string bytes, Step::Stream stream) {
  return {Step::Kind::waitFor, std::move(bytes), 0, stream};
}
Step type(std::string bytes) { return {Step::Kind::type, std::move(bytes)}; }
Step closeInput() { return {Step::Kind::closeInput, {}}; }
// Step has a single number field: milliseconds here, the signal number in sendSignal and seconds
// in limitCpuTime.
Step expectRunning(int milliseconds) { return {Step::Kind::expectRunning, {}, milliseconds}; }
Step snapshot() { return {Step::Kind::snapshot, {}}; }
Step sendSignal(int signalNumber) { return {Step::Kind::signal, {}, signalNumber}; }
Step waitForReport(std::string beginning) {
  return {Step::Kind::waitForReport, std::move(beginning)};
}
Step waitForTrace(std::string bytes) { return {Step::Kind::waitForTrace, std::move(bytes)}; }
Step startBeside(std::string inputBytes) {
  return {Step::Kind::startBeside, std::move(inputBytes)};
}
Step awaitBeside() { return {Step::Kind::awaitBeside, {}}; }
Step limitCpuTime(int seconds) { return {Step::Kind::limitCpuTime, {}, seconds}; }

using namespace detail;

namespace {

using Clock = std::chrono::steady_clock;

// The bytes still to be written to standard input, handed out a chunk at a
// time so that a generated input is never held whole.
class InputFeed {
 public:
  // Empty parts must not get in: refill divides by the part's size, and empty() would promise
  // bytes that never come.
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
    // The view points into chunk_ and holds only until the next refill or clear. The caller writes
    // from it and then reports through consume how much was taken, which may be less than the
    // whole view.
    if (used_ == chunk_.size()) refill();
    return std::string_view(chunk_).substr(used_);
  }
  void consume(std::size_t count) { used_ += count; }

 private:
  static constexpr std::size_t kChunkBytes = std::size_t{1} << 20;

  void refill() {
    chunk_.clear();
    used_ = 0;
    while (chunk_.size() < kChunkBytes && !parts_.empty()) {
      InputPart& part = parts_.front();
      const std::uint64_t room = (kChunkBytes - chunk_.size()) / part.bytes.size();
      // At least one copy is taken even when it does not fit, so a part larger than the chunk
      // still makes progress and the chunk may exceed its limit. Three bytes times 1000000: room
      // is 1048576 / 3 = 349525 copies, which leaves one byte free, so a second pass adds one more
      // copy and 650474 remain.
      const std::uint64_t copies = std::max<std::uint64_t>(1, std::min(room, part.times));
      appendCopies(part.bytes, static_cast<std::size_t>(copies));
      part.times -= copies;
      if (part.times == 0) parts_.pop_front();
    }
  }

  // Doubles what is there already, so the cost is a copy per byte even
  // for a part of one byte.
  void appendCopies(const std::string& bytes, std::size_t copies) {
    // Bytes before start belong to earlier parts and are not copied. For "ab" five times the new
    // part grows 2, 4, 8 and then 10 bytes, the last append being cut to the 2 still wanted.
    const std::size_t start = chunk_.size();
    const std::size_t total = bytes.size() * copies;
    chunk_ += bytes;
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
    // Piped input is known in full, so it is queued now and closed once written. The other kinds
    // get their input from type steps.
    if (scenario.input == Input::pipe) {
      pendingInput_.add(scenario.inputBytes);
      for (const InputPart& part : scenario.generatedInput)
        pendingInput_.add(part.bytes, part.times);
      closeInputWhenDrained_ = true;
    }
    // Neither side may block the other: a parent stuck writing input could not empty the output
    // pipe that the program is waiting on.
    for (int fd : {p_.inputWriter, p_.outReader, p_.errReader, p_.master})
      if (fd >= 0) setNonBlocking(fd);
        // Readable once the program has ended, so that the wait for its end
        // takes no longer than the end itself (-1 where the kernel has none).
#ifdef SYS_pidfd_open
    exitFd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
#endif
  }

  // The stream descriptors are not closed here; runToEnd and the methods it calls see to them.
  ~Session() { closeIfOpen(exitFd_); }

  void runToEnd() {
    while (true) {
      // The script goes first in each pass, so it sees the output of the last pump before the loop
      // can end.
      advanceScript();
      reapIfExited();
      // Once the group has been killed for a leaked stream, reaching the deadline no longer turns
      // the run into a timeout.
      if (Clock::now() >= deadline_ && !killed_) {
        killGroup();
        result_.timedOut = true;
      }
      // The program's end alone is not enough: output may still be waiting in the pipes, so the
      // streams must be closed too.
      if (reaped_ && streamsClosed()) break;
      pump(10);
    }
    for (size_t i = step_; i < scenario_.script.size(); ++i)
      result_.scriptFailures.push_back(describeStep(i) + ": not reached before the program ended");
    closeIfOpen(p_.inputWriter);
    while (!besideEnded() && Clock::now() < deadline_) pump(10);
    // Whatever still runs at the deadline is killed, so the blocking wait that follows is short.
    for (Beside& beside : beside_) {
      if (beside.reaped) continue;
      kill(beside.pid, SIGKILL);
      reapBeside(beside, 0);
      result_.scriptFailures.push_back("a run beside did not end in time");
    }
    // Read only now that every run beside has been reaped and has written its last.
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
        // Shortened for the message only; the step itself compares all the bytes.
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

  // Carries out as many steps as can finish now. A return leaves step_ where it is, so the same
  // step is tried again on the next pass; a break from the switch marks it done.
  void advanceScript() {
    while (step_ < scenario_.script.size()) {
      const Step& s = scenario_.script[step_];
      switch (s.kind) {
        case Step::Kind::waitFor: {
          const std::string& text = streamText(s.stream);
          size_t& from = searchFrom_[static_cast<int>(s.stream)];
          size_t at = text.find(s.bytes, from);
          if (at == std::string::npos) return;  // runToEnd reports it if it never comes
          // The search resumes behind the match, so two waits for "> " need two prompts: with "> >
          // " the first leaves from at 2 and the second at 4. Each stream keeps its own position.
          from = at + s.bytes.size();
          break;
        }
        case Step::Kind::type:
          // Typing after the program has gone is lost, as on a real terminal.
          if (scenario_.input != Input::terminal && scenario_.input != Input::livePipe)
            result_.scriptFailures.push_back(describeStep(step_) + ": no input to type into");
          // This only queues the bytes. The next pump writes them, so the following step may begin
          // before the program has read anything.
          pendingInput_.add(s.bytes);
          break;
        case Step::Kind::closeInput:
          // The pipe is closed only after everything typed earlier has been written.
          closeInputWhenDrained_ = true;
          break;
        case Step::Kind::expectRunning:
          // The first visit starts the clock and later visits wait for it. It is reset afterwards
          // so that the next such step measures its own time.
          if (!stepDue_) {
            stepDue_ = Clock::now() + std::chrono::milliseconds(s.number);
            return;
          }
          if (Clock::now() < *stepDue_) return;
          stepDue_.reset();
          // The program may have ended since the last pass, so its state is refreshed before it is
          // recorded.
          reapIfExited();
          result_.runningChecks.push_back(!reaped_);
          break;
        case Step::Kind::snapshot:
          // Holds only what has been collected so far; output still in a pipe is missing, so a
          // wait for it belongs before the snapshot.
          result_.terminalSnapshots.push_back(result_.terminal);
          result_.stdoutSnapshots.push_back(result_.out);
          result_.reportSnapshots.push_back(inspectFile(reportPath_));
          break;
        case Step::Kind::signal:
          // After reaping, the process number may belong to another process, so no signal is sent.
          if (!reaped_) kill(programPid(), s.number);
          break;
        case Step::Kind::waitForReport:
          // A missing report has no bytes and keeps the step waiting, unless the expected
          // beginning is empty, which matches at once.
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
          // If the program has already ended there is nothing to limit and the step counts as
          // done.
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
    // The command name may itself contain spaces and parentheses, so the last one is searched for.
    // Skipping ") " lands on field 3, the state.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    long utime = 0, stime = 0;
    // i is the field's number counted from one, with 14 for utime and 15 for stime.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
      if (i == 14) utime = std::atol(field.c_str());
      if (i == 15) stime = std::atol(field.c_str());
    }
    return utime + stime;
  }

  bool limitCpuTime(int seconds) {
    const pid_t pid = programPid();
    // The limit is set only after the program has used more than that: for 2 seconds at 100 ticks
    // per second it waits for over 200 ticks. The new soft limit is then already exceeded and the
    // kernel can send SIGXCPU. An unreadable stat file counts as 0 ticks and keeps the step
    // waiting.
    if (cpuTicks(pid) <= seconds * sysconf(_SC_CLK_TCK)) return false;
    const rlimit limit{static_cast<rlim_t>(seconds), RLIM_INFINITY};
    // A failure is noted but the step still ends, so it is not repeated on every pass.
    if (prlimit(pid, RLIMIT_CPU, &limit, nullptr) != 0)
      result_.scriptFailures.push_back(describeStep(step_) + ": " + std::strerror(errno));
    return true;
  }

  // Under strace the program is strace's only child.
  pid_t programPid() const {
    if (scenario_.straceOptions.empty()) return pid_;
    const std::string children = readWholeFile("/proc/" + std::to_string(pid_) + "/task/" +
                                               std::to_string(pid_) + "/children");
    // atol stops at the first space and gives 0 for an empty list, in which case the number of the
    // process we forked is used.
    const pid_t child = static_cast<pid_t>(std::atol(children.c_str()));
    return child > 0 ? child : pid_;
  }

  struct Beside {
    pid_t pid;
    // A position and not a pointer, because besideRuns may move its elements as it grows.
    size_t index;
    std::string err;
    bool reaped = false;
  };

  void startBesideRun(const std::string& input) {
    // The number of earlier runs keeps the names apart: beside-0.in and beside-0.err, then
    // beside-1.in. They lie in root_, outside the directory the program works in.
    const std::string stem = root_ + "/beside-" + std::to_string(beside_.size());
    writeFile(stem + ".in", input);
    const int inputFd = open((stem + ".in").c_str(), O_RDONLY | O_CLOEXEC);
    if (inputFd < 0) fail("open " + stem + ".in");
    const pid_t pid = startInDirectory(workDir_, inputFd, stem + ".err");
    close(inputFd);
    // The index is taken before the next line adds the slot it refers to.
    beside_.push_back({pid, result_.besideRuns.size(), stem + ".err"});
    result_.besideRuns.emplace_back();
  }

  void reapBeside(Beside& beside, int options) {
    int status = 0;
    // With WNOHANG a run that is still going gives 0, and nothing is recorded.
    if (waitpid(beside.pid, &status, options) != beside.pid) return;
    beside.reaped = true;
    BesideRun& run = result_.besideRuns[beside.index];
    run.exited = WIFEXITED(status);
    run.exitCode = run.exited ? WEXITSTATUS(status) : -1;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  }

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
    // A negative number addresses the whole process group led by the program, including what it
    // started.
    kill(-pid_, SIGKILL);
    // Also reaches the child directly, in case it does not lead a group of its own yet.
    if (!reaped_) kill(pid_, SIGKILL);
    killed_ = true;
    // Streams still open after these two seconds are closed by pump, so the run ends even if a
    // process outside the group holds them.
    giveUpAt_ = Clock::now() + std::chrono::seconds(2);
  }

  void reapIfExited() {
    if (reaped_) return;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return;
    // From here on pid_ must not be signalled by itself, since reaping frees the number.
    reaped_ = true;
    if (WIFEXITED(status)) {
      result_.exited = true;
      result_.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
      result_.signal = WTERMSIG(status);
    }
  }

  bool streamsClosed() const { return p_.outReader < 0 && p_.errReader < 0 && p_.master < 0; }

  // Taking the descriptor by reference and setting it to -1 makes a second call harmless;
  // otherwise it could close a number that has been reused.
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
      // Relies on the descriptor being non-blocking: the loop reads until EAGAIN says that nothing
      // is left for now.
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
        // The pipe or terminal is full; the rest stays queued for the next pump.
        if (errno == EAGAIN || errno == EINTR) return;
        pendingInput_.clear();  // the program has gone: nothing more to say
        break;
      }
      pendingInput_.consume(static_cast<size_t>(n));
    }
    // The terminal's master also carries the output, so it is never closed to end the input.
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
    // Watched only until the program is reaped: the descriptor stays readable after the end, and
    // poll would then return at once every time.
    if (exitFd_ >= 0 && !reaped_) fds.push_back({exitFd_, POLLIN, 0});
    if (poll(fds.data(), fds.size(), milliseconds) < 0 && errno != EINTR) fail("poll");
    for (const pollfd& entry : fds) {
      // The input and exit entries only serve to wake poll. The input is written at the start of
      // the next pump, and the exit is handled by reapIfExited.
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
      if (!reapedAt_) reapedAt_ = Clock::now();
      // Leftover processes get one second after the program was reaped. This kill does not set
      // timedOut, so the run can still count as finished.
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
  // Must stay declared after workDir_, because members are initialised in that order and this one
  // is built from it.
  std::string reportPath_;
  Result& result_;
  std::vector<Beside> beside_;
  Clock::time_point deadline_;
  InputFeed pendingInput_;
  bool closeInputWhenDrained_ = false;
  size_t step_ = 0;
  // One position for each value of Step::Stream, used as the index.
  size_t searchFrom_[3] = {0, 0, 0};
  std::optional<Clock::time_point> stepDue_;
  bool reaped_ = false;
  bool killed_ = false;
  int exitFd_ = -1;
  std::optional<Clock::time_point> reapedAt_;
  // Has a meaning only once killed_ is set.
  Clock::time_point giveUpAt_;
};

}  // namespace

Result run(const Scenario& scenario) {
  // Writing to a pipe whose reader has gone then fails with EPIPE, which feedInput handles, where
  // the signal would end the whole test process. The setting stays in force after the run.
  signal(SIGPIPE, SIG_IGN);
  const std::string root = makeTempDir();
  // A directory of its own below root, so that the trace and the files of the runs beside do not
  // show up where the program works.
  const std::string work = root + "/work";
  Result result;
  result.program = scenario.program.empty() ? programPath() : scenario.program;
  try {
    if (mkdir(work.c_str(), 0755) != 0) fail("mkdir " + work);
    prepareExisting(work + "/VEXLO.OUT", scenario.existing);
    // Comes after prepareExisting, which could not create an entry in a directory without write
    // permission.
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
    ChildLaunch launch = prepareLaunch(scenario, work, program, root + "/strace.log", p);
    pid_t pid = fork();
    if (pid < 0) fail("fork");
    if (pid == 0) childMain(scenario, p, launch);
    // As long as the parent held the child's ends too, its readers would never see end of file.
    for (int fd : p.childOnly) close(fd);
    // The temporary Session is gone at the end of this statement, before the files are inspected.
    Session(scenario, p, pid, root, work, result).runToEnd();
    result.report = inspectFile(work + "/VEXLO.OUT");
    for (const auto& name : scenario.collect) {
      ReportAfter file = inspectFile(work + "/" + name);
      // A name that is missing or not a regular file gets no entry, so it can be told from an
      // empty file.
      if (file.kind == ReportAfter::Kind::file) result.files[name] = file.bytes;
    }
  } catch (...) {
    removeTree(root);
    throw;
  }
  removeTree(root);
  return result;
}

}  // namespace e2e
