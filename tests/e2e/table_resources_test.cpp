// vexlo-table short of what it runs on: threads the system refuses, an
// address space too small for its batches, many jobs. Each run gives the
// table, or fails with a message and the table's beginning on standard
// output; never a signal, never other bytes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "e2e/table_expectations.h"

namespace e2e {
namespace {

constexpr const char* kPrlimit = "/usr/bin/prlimit";

std::string joined(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& arg : args) text += arg + " ";
  return text;
}

// The bytes of a run without limits, which every limited run is held to.
std::string fullTable(const std::vector<std::string>& args) {
  const Result r = run(tableRun(args));
  EXPECT_TRUE(r.finishedCleanly() && r.exitCode == 0 && r.err.empty()) << r.describe();
  return r.out;
}

// Stations whose fields make every row a few kilobytes long.
std::string wideStations(int count) {
  std::string text = "id,lat,notes\n";
  for (int i = 0; i < count; ++i)
    text += "S" + std::to_string(i) + "," + std::to_string(-60 + (i * 7) % 121) + "," +
            std::string(static_cast<std::size_t>(500 + (i * 37) % 2500), 'x') + "\n";
  return text;
}

// Threads refused by RLIMIT_NPROC, which counts the processes of the user
// 65534 (about none): the program itself runs, the writer and the workers
// it asks for do not all start. The table is the same; the message says
// once how many threads run.
TEST(TableResources, RefusedThreadsLeaveTheSameTable) {
  if (!canRunAsOtherUser()) GTEST_SKIP() << "cannot run as user 65534 here";
  if (access(kPrlimit, X_OK) != 0) GTEST_SKIP() << "prlimit (util-linux) is not installed";
  const std::regex started(
      "vexlo-table: started (none|[0-9]+) of ([0-9]+) threads?; going on with "
      "(the main thread alone|those)\n");
  const struct {
    int processes;
    std::vector<std::string> args;
  } cases[] = {
      {1, {"--jobs=4", "--grid=-60:60:0.5"}},
      {2, {"--jobs=4", "--grid=-60:60:0.5"}},
      {3, {"--jobs=4", "--grid=-60:60:0.5"}},
      {1, {"--jobs=1", "--grid=-60:60:0.5"}},
      {2, {"--jobs=8", "--format=jsonl", "--dates=2023-12-01:2024-02-29", "--grid=-80:80:2"}},
      {3, {"--jobs=4", "--polar=stop", "--grid=0:80:0.5"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("RLIMIT_NPROC " + std::to_string(c.processes) + ": " + joined(c.args));
    Scenario normal = tableRun(c.args);
    const Result expected = run(normal);
    ASSERT_TRUE(expected.finishedCleanly()) << expected.describe();
    Scenario limited = normal;
    limited.program = kPrlimit;
    limited.args = {"--nproc=" + std::to_string(c.processes), tableProgramPath()};
    limited.args.insert(limited.args.end(), c.args.begin(), c.args.end());
    limited.otherUser = true;
    // LeakSanitizer's check at exit runs in a thread of its own, which the
    // limit refuses as well.
    if (kProgramIsSanitized) limited.env.emplace_back("ASAN_OPTIONS", "detect_leaks=0");
    const Result r = run(limited);
    ASSERT_TRUE(r.finishedCleanly()) << r.describe();
    EXPECT_EQ(r.exitCode, expected.exitCode) << r.describe();
    EXPECT_TRUE(r.out == expected.out) << r.out.size() << " bytes, not the " << expected.out.size()
                                       << " of a run without the limit";
    // The polar stop's message comes after the one about the threads.
    const std::string threads = r.err.substr(0, r.err.size() - expected.err.size());
    EXPECT_EQ(r.err.substr(threads.size()), expected.err);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(threads, m, started)) << r.err;
    EXPECT_EQ(m[2],
              c.args[0] == "--jobs=1" ? "1" : std::to_string(std::stoi(c.args[0].substr(7)) + 1));
  }
}

// Under an address-space limit from a few mebibytes up, at any number of
// jobs, a run gives the whole table, or ends with status 1, the message and
// the table's beginning. The threads take what room they get; the batches
// shrink before the run gives up.
TEST(TableResources, AnAddressSpaceLimitGivesTheTableOrItsBeginning) {
  if (kProgramIsSanitized) GTEST_SKIP() << "the sanitized program cannot run under the limit";
  ScratchDirectory stations;
  const std::string stationFile = stations.path() + "/stations.csv";
  writeFile(stationFile, wideStations(400));
  const std::vector<std::vector<std::string>> tables = {
      {"--grid=-60:60:0.25"},
      {"--stations=" + stationFile},
      {"--hourly", "--longitude=10", "--year=2024", "--grid=-60:60:20"},
  };
  for (const std::vector<std::string>& table : tables) {
    const std::string full = fullTable(table);
    for (int jobs : {1, 2, 8, 1024}) {
      for (rlim_t mebibytes : {3, 6, 12, 26, 64, 300}) {
        std::vector<std::string> args = {"--jobs=" + std::to_string(jobs)};
        args.insert(args.end(), table.begin(), table.end());
        SCOPED_TRACE(std::to_string(mebibytes) + " MiB: " + joined(args));
        Scenario scenario = tableRun(args);
        scenario.addressSpaceLimit = mebibytes << 20;
        const Result r = run(scenario);
        ASSERT_TRUE(r.finishedCleanly()) << r.describe();
        ASSERT_TRUE(r.exitCode == 0 || r.exitCode == 1) << r.describe();
        if (r.exitCode == 0) {
          EXPECT_TRUE(r.out == full) << r.out.size() << " bytes, not the table's " << full.size();
          EXPECT_EQ(r.err.find("out of memory"), std::string::npos) << r.err;
        } else {
          EXPECT_NE(r.err.find("vexlo-table: out of memory"), std::string::npos) << r.err;
          EXPECT_TRUE(full.compare(0, r.out.size(), r.out) == 0 && r.out.size() <= full.size())
              << r.out.size() << " bytes that do not begin the table";
        }
      }
    }
  }
}

// Peak resident memory of a run with standard output to /dev/null.
long peakKilobytes(const std::vector<std::string>& args) {
  TableCommandLine command(args);
  const pid_t pid = fork();
  if (pid == 0) {
    const int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, 0);
    dup2(devNull, 1);
    dup2(devNull, 2);
    execv(command.argv()[0], command.argv());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << joined(args);
  return usage.ru_maxrss;
}

// The rows in flight are bounded in bytes, not per job: a thousand jobs over
// stations with long rows take about what a few do.
TEST(TableResources, MemoryDoesNotGrowWithTheJobs) {
  if (kProgramIsSanitized) GTEST_SKIP() << "the sanitizers' own memory would be measured";
  ScratchDirectory stations;
  const std::string stationFile = stations.path() + "/stations.csv";
  writeFile(stationFile, wideStations(3000));
  const long few = peakKilobytes({"--jobs=2", "--stations=" + stationFile});
  const long many = peakKilobytes({"--jobs=1024", "--stations=" + stationFile});
  EXPECT_LT(many, few + 128 * 1024) << few << " KB with 2 jobs, " << many << " KB with 1024";
}

// A station file of 65534 unnamed columns, the most a line holds beside
// the latitude: in jsonl each of its rows is about 1.2 MB, a year 440 MB.
std::string unnamedColumnStations(const std::vector<std::string>& latitudes) {
  const std::string empty(65534, ',');
  std::string text = empty + "\n";
  for (const std::string& latitude : latitudes) text += empty + latitude + "\n";
  return text;
}

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A run whose standard output is read as it comes, on a pipe; its standard
// error goes to a file.
class StreamedRun {
 public:
  StreamedRun(const std::vector<std::string>& args, rlim_t addressSpace, const std::string& err) {
    TableCommandLine command(args);
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    pid_ = fork();
    if (pid_ == 0) {
      const rlimit limit{addressSpace, addressSpace};
      const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if ((addressSpace != 0 && setrlimit(RLIMIT_AS, &limit) != 0) || errFd < 0 ||
          dup2(fds[1], 1) < 0 || dup2(errFd, 2) < 0)
        _exit(126);
      close(fds[0]);
      execv(command.argv()[0], command.argv());
      _exit(127);
    }
    close(fds[1]);
    out_ = fds[0];
  }
  ~StreamedRun() {
    if (out_ >= 0) close(out_);
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // Up to `size` bytes more of standard output; none at its end.
  std::string read(std::size_t size) {
    std::string bytes(size, '\0');
    const ssize_t got = ::read(out_, bytes.data(), size);
    bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return bytes;
  }
  // Exactly `size` bytes more, fewer only at the end.
  std::string readExactly(std::size_t size) {
    std::string bytes;
    while (bytes.size() < size) {
      const std::string more = read(size - bytes.size());
      if (more.empty()) break;
      bytes += more;
    }
    return bytes;
  }
  // The bytes left of standard output, read and counted.
  std::size_t readToEnd() {
    std::size_t count = 0;
    for (std::string bytes = read(1 << 20); !bytes.empty(); bytes = read(1 << 20))
      count += bytes.size();
    return count;
  }
  // The wait status once it has ended.
  int wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
};

// Rows of about 1.2 MB under a 512 MiB address space, at one job and at
// eight: each station's year is cut into days, so what is in flight stays
// some batches' bytes instead of a year a job (a run not cut took 450 MB
// and ran out of memory under this limit). Either the whole table with
// status 0, or status 1 with the message and the table's beginning; the
// output of a run without the limit is read alongside, gigabytes that are
// never held.
TEST(TableResources, RowsOfAMegabyteKeepWithinAnAddressSpaceLimit) {
  if (kProgramIsSanitized) GTEST_SKIP() << "the sanitized program cannot run under the limit";
  ScratchDirectory directory;
  const std::string stationFile = directory.path() + "/stations.csv";
  writeFile(stationFile, unnamedColumnStations({"45", "-9"}));
  const std::string err = directory.path() + "/err";
  for (int jobs : {1, 8}) {
    SCOPED_TRACE("jobs " + std::to_string(jobs));
    const std::vector<std::string> args = {"--jobs=" + std::to_string(jobs), "--format=jsonl",
                                           "--lat-column=column 65535",
                                           "--stations=" + stationFile};
    StreamedRun full(args, 0, err + ".full");
    StreamedRun limited(args, rlim_t{512} << 20, err);
    std::size_t written = 0;
    bool same = true;
    for (std::string bytes = limited.read(1 << 20); !bytes.empty() && same;
         bytes = limited.read(1 << 20)) {
      same = full.readExactly(bytes.size()) == bytes;
      written += bytes.size();
    }
    ASSERT_TRUE(same) << "the bytes after " << written << " are not the table's";
    const int status = limited.wait();
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status << " after " << written << " bytes";
    const std::string message = fileText(err);
    if (WEXITSTATUS(status) == 0) {
      EXPECT_TRUE(full.read(1).empty()) << "only " << written << " bytes of the table";
      EXPECT_EQ(message, "");
    } else {
      EXPECT_EQ(WEXITSTATUS(status), 1);
      EXPECT_TRUE(message.starts_with("vexlo-table: out of memory while ")) << message;
    }
    EXPECT_GT(written, std::size_t{0});
    // The run without the limit gave the whole table.
    const std::size_t rest = full.readToEnd();
    const int fullStatus = full.wait();
    EXPECT_TRUE(WIFEXITED(fullStatus) && WEXITSTATUS(fullStatus) == 0) << fileText(err + ".full");
    EXPECT_GT(written + rest, std::size_t{800} << 20);
  }
  // Nor does the memory a run touches grow with the rows' length.
  const long peak = peakKilobytes(
      {"--jobs=8", "--format=jsonl", "--lat-column=column 65535", "--stations=" + stationFile});
  EXPECT_LT(peak, 160 * 1024) << peak << " KB at its peak";
}

}  // namespace
}  // namespace e2e
