// For 2,000 random latitudes in [-66.5, 66.5] and the 18,001 latitudes of
// --grid=-90:90:0.01, every value vexlo-table writes reads back as the very
// single the library computes, and vexlo's report for the same latitude is
// what its fields edit from the library's values: so a csv value is bit for
// bit the value vexlo's report was edited from. A run of vexlo for each of
// those latitudes is some 20,000 runs: by default every 5th random latitude
// and every 50th grid latitude stand for them, and the ctest label
// `exhaustive` (VEXLO_EXHAUSTIVE=1 ctest -L exhaustive) runs them all.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "e2e/expectations.h"
#include "e2e/harness.h"
#include "e2e/table_expectations.h"

namespace e2e {
namespace {

using vexlo::PolarPolicy;

constexpr int kRandomLatitudes = 2000;

std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

// The same texts every time: a latitude with 0 to 6 decimals.
const std::vector<std::string>& randomLatitudeTexts() {
  static const std::vector<std::string> texts = [] {
    std::mt19937 random(16);
    std::uniform_real_distribution<double> latitude(-66.5, 66.5);
    std::uniform_int_distribution<int> decimals(0, 6);
    std::vector<std::string> all;
    while (all.size() < kRandomLatitudes) {
      char text[32];
      std::snprintf(text, sizeof text, "%.*f", decimals(random), latitude(random));
      if (std::fabs(singleOf(text)) <= 66.5f) all.emplace_back(text);
    }
    return all;
  }();
  return texts;
}

// The texts --grid=-90:90:0.01 stands for.
const std::vector<std::string>& gridTexts() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> all;
    for (int i = -9000; i <= 9000; ++i) {
      char text[16];
      std::snprintf(text, sizeof text, "%s%d.%02d", i < 0 ? "-" : "", std::abs(i) / 100,
                    std::abs(i) % 100);
      std::string t = text;
      while (t.back() == '0') t.pop_back();  // "-89.90" is "-89.9", "12.00" is "12"
      if (t.back() == '.') t.pop_back();
      all.push_back(t == "-0" ? "0" : t);
    }
    return all;
  }();
  return texts;
}

// Runs vexlo-table and hands each line of its standard output to `onLine`
// as it comes, without keeping the output; returns the exit status.
int streamTable(const std::vector<std::string>& args, const std::string& input,
                const std::function<void(std::string_view)>& onLine) {
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return -1;
  TableCommandLine command(args);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    close(in[0]);
    close(in[1]);
    close(out[0]);
    close(out[1]);
    execv(command.argv()[0], command.argv());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  std::thread writer([&input, fd = in[1]] {
    std::string_view rest = input;
    while (!rest.empty()) {
      const ssize_t n = write(fd, rest.data(), rest.size());
      if (n <= 0) break;
      rest.remove_prefix(static_cast<std::size_t>(n));
    }
    close(fd);
  });
  std::string pending;
  std::vector<char> buffer(1 << 20);
  ssize_t n;
  while ((n = read(out[0], buffer.data(), buffer.size())) > 0) {
    pending.append(buffer.data(), static_cast<std::size_t>(n));
    std::size_t start = 0, end;
    while ((end = pending.find('\n', start)) != std::string::npos) {
      onLine(std::string_view(pending).substr(start, end - start));
      start = end + 1;
    }
    pending.erase(0, start);
  }
  close(out[0]);
  writer.join();
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_EQ(pending, "") << "the output ends inside a line";
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// What is wrong with one latitude's rows, or "" when each value is the
// library's single (and, on the report's own days, the report's value).
std::string checkLatitude(const std::string& text, std::string_view rows) {
  const float latitude = singleOf(text);
  const vexlo::SolarYear clip = vexlo::computeYear(latitude, PolarPolicy::clip);
  const vexlo::SolarYear report = vexlo::computeYear(latitude, PolarPolicy::stop);
  const int stop = report.outcome.stopDay;
  for (int day = 1; day <= vexlo::kDaysInYear; ++day) {
    const std::size_t end = rows.find('\n');
    const std::string_view line = rows.substr(0, end);
    rows.remove_prefix(end == std::string_view::npos ? rows.size() : end + 1);
    const auto wrong = [&](const std::string& what) {
      return "latitude '" + text + "', day " + std::to_string(day) + ": " + what + " in \"" +
             std::string(line) + "\"";
    };
    std::string_view f[11];
    std::size_t count = 0;
    for (std::string_view rest = line; count < 11; ++count) {
      const std::size_t comma = rest.find(',');
      f[count] = rest.substr(0, comma);
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
    if (count != 10) return wrong("not 11 fields");
    int doy = 0;
    const auto [doyEnd, error] = std::from_chars(f[1].data(), f[1].data() + f[1].size(), doy);
    if (error != std::errc() || doyEnd != f[1].data() + f[1].size() || doy != day)
      return wrong("day field");
    const std::size_t d = static_cast<std::size_t>(day - 1);
    const float library[] = {clip.LATITUDE, clip.RA[d], clip.DR[d],   clip.DELTA[d], clip.A[d],
                             clip.OMEGA[d], clip.H[d],  clip.SUMH[d], clip.B[d],     clip.P[d]};
    const float reported[] = {report.LATITUDE, report.RA[d],    report.DR[d], report.DELTA[d],
                              report.A[d],     report.OMEGA[d], report.H[d],  report.SUMH[d],
                              report.B[d],     report.P[d]};
    const bool inReport = stop == 0 || day < stop;
    for (std::size_t i = 0; i < 10; ++i) {
      const std::string_view field = f[i == 0 ? 0 : i + 1];
      float value = 0.0f;
      if (!readSingle(field, value)) return wrong("not a number: " + std::string(field));
      if (bits(value) != bits(library[i]))
        return wrong(std::string(field) + " is not the library's value");
      // p is in the report only when the year is complete.
      const bool shareInReport = i != 9 || stop == 0;
      if (inReport && shareInReport && bits(value) != bits(reported[i]))
        return wrong(std::string(field) + " is not the value the report is edited from");
    }
  }
  if (!rows.empty()) return "latitude '" + text + "': more rows than days";
  return "";
}

// Gathers the rows of each latitude as they stream by and checks them on a
// few threads, a latitude at a time; only a few latitudes wait at once.
class RowChecker {
 public:
  explicit RowChecker(const std::vector<std::string>& texts) : texts_(texts) {
    for (int i = 0; i < 4; ++i) workers_.emplace_back([this] { work(); });
  }

  void line(std::string_view line) {
    if (!headerSeen_) {
      headerSeen_ = true;
      EXPECT_EQ(std::string(line) + "\n", kCsvHeader);
      return;
    }
    block_.append(line);
    block_ += '\n';
    if (++lines_ % vexlo::kDaysInYear == 0) hand(std::move(block_));
  }

  void finish() {
    if (!block_.empty()) hand(std::move(block_));
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    changed_.notify_all();
    for (std::thread& w : workers_) w.join();
    EXPECT_EQ(lines_, texts_.size() * vexlo::kDaysInYear) << "rows";
    for (std::size_t i = 0; i < failures_.size() && i < 10; ++i) ADD_FAILURE() << failures_[i];
    EXPECT_EQ(failures_.size(), 0u) << "latitudes with a wrong value";
  }

 private:
  void hand(std::string block) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return waiting_.size() < 64; });
    waiting_.push_back({next_++, std::move(block)});
    changed_.notify_all();
    block_.clear();
  }

  void work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return done_ || !waiting_.empty(); });
      if (waiting_.empty()) return;
      auto [index, block] = std::move(waiting_.front());
      waiting_.erase(waiting_.begin());
      changed_.notify_all();
      lock.unlock();
      const std::string failure = index < texts_.size() ? checkLatitude(texts_[index], block)
                                                        : "rows beyond the last latitude";
      lock.lock();
      if (!failure.empty()) failures_.push_back(failure);
    }
  }

  const std::vector<std::string>& texts_;
  bool headerSeen_ = false;
  std::size_t lines_ = 0;
  std::string block_;
  std::size_t next_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::pair<std::size_t, std::string>> waiting_;
  bool done_ = false;
  std::vector<std::string> failures_;
  std::vector<std::thread> workers_;
};

TEST(TableBits, RandomLatitudesAreTheLibrarysBits) {
  std::string input;
  for (const std::string& text : randomLatitudeTexts()) input += text + "\n";
  RowChecker checker(randomLatitudeTexts());
  EXPECT_EQ(streamTable({}, input, [&](std::string_view line) { checker.line(line); }), 0);
  checker.finish();
}

TEST(TableBits, TheGridIsTheLibrarysBits) {
  RowChecker checker(gridTexts());
  EXPECT_EQ(
      streamTable({"--grid=-90:90:0.01"}, "", [&](std::string_view line) { checker.line(line); }),
      0);
  checker.finish();
}

// vexlo's report, for every one of those latitudes, is edited from the
// library's values. The runs are shared out among parallel tests. A
// sanitized vexlo takes some 75 ms to start, so there every 25th latitude
// stands for the others.
constexpr int kShards = 16;
constexpr std::size_t kLatitudesPerRun = kProgramIsSanitized ? 25 : 1;

// The ctest entries of the label `exhaustive` set VEXLO_TABLE_BITS=all.
bool everyLatitude() {
  const char* which = std::getenv("VEXLO_TABLE_BITS");
  return which != nullptr && std::string_view(which) == "all";
}

class ReportsOfTheLatitudes : public ::testing::TestWithParam<int> {};

TEST_P(ReportsOfTheLatitudes, AreEditedFromTheLibrarysValues) {
  std::vector<std::string> texts;
  const std::size_t shard = static_cast<std::size_t>(GetParam());
  const bool all = everyLatitude();
  const struct {
    const std::vector<std::string>* texts;
    std::size_t sample;  // every this many stand for the others by default
  } lists[] = {{&randomLatitudeTexts(), all ? 1u : 5u}, {&gridTexts(), all ? 1u : 50u}};
  for (const auto& list : lists) {
    const std::size_t step = kShards * kLatitudesPerRun * list.sample;
    for (std::size_t i = shard * list.sample; i < list.texts->size(); i += step)
      texts.push_back((*list.texts)[i]);
  }
  int failures = 0;
  for (const std::string& text : texts) {
    const Result r = run(pipedInput(text + "\n"));
    const bool same = r.report.kind == ReportAfter::Kind::file &&
                      r.report.bytes == reportFromLibrary(singleOf(text));
    if (!same && ++failures <= 5) ADD_FAILURE() << "latitude '" << text << "'\n" << r.describe();
  }
  EXPECT_EQ(failures, 0) << "of " << texts.size() << " latitudes";
}

INSTANTIATE_TEST_SUITE_P(TableBits, ReportsOfTheLatitudes, ::testing::Range(0, kShards));

TEST(TableBits, TheGridTextsAreThoseOfTheCommand) {
  ASSERT_EQ(gridTexts().size(), 18001u);
  EXPECT_EQ(gridTexts()[0], "-90");
  EXPECT_EQ(gridTexts()[1], "-89.99");
  EXPECT_EQ(gridTexts()[10], "-89.9");
  EXPECT_EQ(gridTexts()[9000], "0");
  EXPECT_EQ(gridTexts()[18000], "90");
}

}  // namespace
}  // namespace e2e
