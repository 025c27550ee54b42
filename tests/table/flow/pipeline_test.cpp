// Rows come out in the order the latitudes went in, whatever the number of
// jobs and however they are gathered into batches, and nothing follows the
// end of a table. Most cases make each latitude a batch of its own, so that
// what the sink takes is one latitude's rows.
#include "table/flow/pipeline.h"

#include "table/rows/table_jobs.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vexlo::table {
namespace {

const RowStyle kCsv{Format::csv, Units::MJ};

class CollectingSink : public RowSink {
 public:
  explicit CollectingSink(int failAt = -1, bool slow = false) : failAt_(failAt), slow_(slow) {}
  bool take(std::string_view rows) override {
    if (static_cast<int>(taken.size()) == failAt_) {
      failed = true;
      return false;
    }
    EXPECT_FALSE(failed) << "rows offered after a failure";
    if (slow_) std::this_thread::sleep_for(std::chrono::microseconds(200));
    taken.emplace_back(rows);
    return true;
  }
  std::vector<std::string> taken;
  bool failed = false;

 private:
  int failAt_;
  bool slow_;
};

std::string expectedRows(float latitude, PolarPolicy polar) {
  const SolarCalendarYear year = computeCalendarYear(latitude, 2023, {polar});
  YearText text;
  const std::int32_t stop = year.outcome.stopDay;
  text.writeRows(RowPlan(kCsv), year, 1, stop ? stop - 1 : kDaysInYear, stop == 0);
  return std::string(text.text());
}

using RowPipeline = OrderedPipeline<TableJobs>;

TableJobs work(PolarPolicy polar) { return TableJobs({kCsv, {polar}}); }

std::string joined(const std::vector<std::string>& texts) {
  std::string all;
  for (const std::string& text : texts) all += text;
  return all;
}

TableJob job(float latitude, std::string text = "", std::string place = "") {
  TableJob j;
  j.latitude = latitude;
  j.text = text.empty() ? std::to_string(latitude) : text;
  j.place = std::move(place);
  return j;
}

TEST(Pipeline, RowsInInputOrderWithAnyNumberOfJobs) {
  std::vector<float> latitudes;
  std::vector<std::string> expected;
  for (int i = 0; i < 400; ++i) {
    latitudes.push_back(-89.5f + static_cast<float>(i) * 0.447f);
    expected.push_back(expectedRows(latitudes.back(), PolarPolicy::clip));
  }
  for (int jobs : {1, 2, 3, 8, 32, 1024}) {
    for (bool slow : {false, true}) {
      SCOPED_TRACE("jobs " + std::to_string(jobs) + (slow ? ", slow sink" : ""));
      CollectingSink sink(-1, slow);
      {
        RowPipeline pipeline(work(PolarPolicy::clip), jobs, sink, 1);
        for (float latitude : latitudes) ASSERT_TRUE(pipeline.submit(job(latitude)));
        ASSERT_TRUE(pipeline.drain());
        EXPECT_FALSE(pipeline.stopped());
      }
      ASSERT_EQ(sink.taken.size(), latitudes.size());
      for (std::size_t i = 0; i < latitudes.size(); ++i)
        ASSERT_EQ(sink.taken[i], expected[i]) << "latitude " << i;
    }
  }
}

TEST(Pipeline, APolarDayEndsTheTableUnderTheStopPolicy) {
  for (int jobs : {1, 4}) {
    SCOPED_TRACE(jobs);
    CollectingSink sink;
    RowPipeline pipeline(work(PolarPolicy::stop), jobs, sink, 1);
    bool going = true;
    for (float latitude : {45.0f, 66.5f, 66.6f, 10.0f, 20.0f, 75.0f})
      going =
          going && pipeline.submit(job(latitude, "lat " + std::to_string(latitude), "line 7: "));
    EXPECT_FALSE(pipeline.drain());
    ASSERT_EQ(sink.taken.size(), 3u);
    EXPECT_EQ(sink.taken[0], expectedRows(45.0f, PolarPolicy::stop));
    EXPECT_EQ(sink.taken[1], expectedRows(66.5f, PolarPolicy::stop));
    EXPECT_EQ(sink.taken[2], expectedRows(66.6f, PolarPolicy::stop));  // days 1 to 168
    ASSERT_TRUE(pipeline.stopped());
    EXPECT_EQ(pipeline.stopped()->job.text, "lat " + std::to_string(66.6f));
    EXPECT_EQ(pipeline.stopped()->job.place, "line 7: ");
    EXPECT_EQ(pipeline.stopped()->stop.day, 169);
    EXPECT_EQ(pipeline.stopped()->stop.side, PolarSide::noSunset);
    EXPECT_FALSE(pipeline.submit(job(0.0f)));
  }
}

TEST(Pipeline, PolarNightIsToldFromMidnightSun) {
  CollectingSink sink;
  RowPipeline pipeline(work(PolarPolicy::stop), 1, sink, 1);
  pipeline.submit(job(75.0f));
  EXPECT_FALSE(pipeline.drain());
  ASSERT_TRUE(pipeline.stopped());
  EXPECT_EQ(pipeline.stopped()->stop.day, 1);
  EXPECT_EQ(pipeline.stopped()->stop.side, PolarSide::noSunrise);
  EXPECT_EQ(sink.taken, std::vector<std::string>{""});
}

// A job of dated days stops at the first polar day among its own days,
// whatever the days of its year before them: at 70 degrees days 1 to 21
// have no sunrise, day 141 none of sunset.
TEST(Pipeline, DatedDaysStopAtTheirOwnFirstPolarDay) {
  RowStyle dated = kCsv;
  dated.columns.insert(dated.columns.begin() + 1, Column{Quantity::date, Column::kNoStation});
  CollectingSink sink;
  RowPipeline pipeline(TableJobs({dated, {PolarPolicy::stop}}), 1, sink, 1);
  TableJob days = job(70.0f);
  days.year = 2024;
  days.firstDOY = 100;
  days.lastDOY = 200;
  pipeline.submit(days);
  EXPECT_FALSE(pipeline.drain());
  ASSERT_TRUE(pipeline.stopped());
  EXPECT_EQ(pipeline.stopped()->stop.day, 141);
  EXPECT_EQ(pipeline.stopped()->stop.side, PolarSide::noSunset);
  ASSERT_EQ(sink.taken.size(), 1u);
  EXPECT_TRUE(sink.taken[0].starts_with("70,2024-04-09,100,")) << sink.taken[0].substr(0, 40);
  EXPECT_EQ(std::count(sink.taken[0].begin(), sink.taken[0].end(), '\n'), 41);
  // The same days of a 2024 computed under nan, but without shares.
  const SolarCalendarYear nan = computeCalendarYear(70.0f, 2024, {PolarPolicy::nan});
  YearText text;
  text.writeRows(RowPlan(dated), nan, 100, 140, false);
  EXPECT_EQ(sink.taken[0], text.text());
}

TEST(Pipeline, NothingIsOfferedAfterTheSinkFails) {
  for (int jobs : {1, 2, 16}) {
    SCOPED_TRACE(jobs);
    CollectingSink sink(5);
    RowPipeline pipeline(work(PolarPolicy::clip), jobs, sink, 1);
    int accepted = 0;
    for (int i = 0; i < 200 && pipeline.submit(job(static_cast<float>(i % 90))); ++i) ++accepted;
    EXPECT_FALSE(pipeline.drain());
    EXPECT_TRUE(sink.failed);
    EXPECT_EQ(sink.taken.size(), 5u);
    EXPECT_LT(accepted, 200);
    EXPECT_FALSE(pipeline.stopped());
  }
}

// Latitudes gathered into large batches: the rows are the same bytes in the
// same order, a batch holds many latitudes, and none exceeds its size by more
// than one latitude's rows.
TEST(Pipeline, BatchesHoldManyLatitudesInOrder) {
  std::vector<std::string> expected;
  for (int i = 0; i < 300; ++i)
    expected.push_back(expectedRows(-89.0f + static_cast<float>(i) * 0.59f, PolarPolicy::clip));
  const std::size_t kBatch = 256 * 1024;
  for (int jobs : {1, 3, 16}) {
    SCOPED_TRACE(jobs);
    CollectingSink sink;
    {
      RowPipeline pipeline(work(PolarPolicy::clip), jobs, sink, kBatch);
      for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(pipeline.submit(job(-89.0f + static_cast<float>(i) * 0.59f)));
      ASSERT_TRUE(pipeline.drain());
    }
    EXPECT_EQ(joined(sink.taken), joined(expected));
    EXPECT_LT(sink.taken.size(), 60u);
    for (const std::string& rows : sink.taken) EXPECT_LT(rows.size(), kBatch + 64 * 1024);
  }
}

// drain() writes the batch gathered so far, however small: the rows of a
// latitude read from a pipe go out before the next one is there.
TEST(Pipeline, DrainWritesAPartialBatch) {
  for (int jobs : {1, 4}) {
    SCOPED_TRACE(jobs);
    CollectingSink sink;
    RowPipeline pipeline(work(PolarPolicy::clip), jobs, sink, kBatchBytes);
    ASSERT_TRUE(pipeline.submit(job(10.0f)));
    ASSERT_TRUE(pipeline.drain());
    EXPECT_EQ(joined(sink.taken), expectedRows(10.0f, PolarPolicy::clip));
    ASSERT_TRUE(pipeline.submit(job(20.0f)));
    ASSERT_TRUE(pipeline.submit(job(30.0f)));
    ASSERT_TRUE(pipeline.drain());
    EXPECT_EQ(joined(sink.taken), expectedRows(10.0f, PolarPolicy::clip) +
                                      expectedRows(20.0f, PolarPolicy::clip) +
                                      expectedRows(30.0f, PolarPolicy::clip));
    EXPECT_TRUE(pipeline.drain());  // nothing more to write
  }
}

// A year that stops in the middle of a batch ends the batch there: the
// latitudes gathered behind it are never written.
TEST(Pipeline, APolarDayEndsItsBatch) {
  for (int jobs : {1, 4}) {
    SCOPED_TRACE(jobs);
    CollectingSink sink;
    RowPipeline pipeline(work(PolarPolicy::stop), jobs, sink, kBatchBytes);
    for (float latitude : {45.0f, 66.6f, 10.0f}) ASSERT_TRUE(pipeline.submit(job(latitude)));
    EXPECT_FALSE(pipeline.drain());
    EXPECT_EQ(joined(sink.taken),
              expectedRows(45.0f, PolarPolicy::stop) + expectedRows(66.6f, PolarPolicy::stop));
    ASSERT_TRUE(pipeline.stopped());
    EXPECT_EQ(pipeline.stopped()->stop.day, 169);
    EXPECT_FALSE(pipeline.submit(job(0.0f)));
  }
}

// The rows of the latitudes, all in one text, and what the pipeline said
// about the threads it started.
class ThreadCountingSink : public RowSink {
 public:
  bool take(std::string_view rows) override {
    all.append(rows);
    return true;
  }
  void startedThreads(std::size_t started, std::size_t wanted) override {
    ++calls;
    lastStarted = started;
    lastWanted = wanted;
  }
  std::string all;
  int calls = 0;
  std::size_t lastStarted = 0, lastWanted = 0;
};

// Threads the system refuses (RLIMIT_NPROC of a user with no other process
// than this one, in a child that became that user): the pipeline says once
// how many it started and gives the same rows with those, with none at all
// too.
TEST(Pipeline, RefusedThreadsGiveTheSameRows) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to become the user 65534";
  std::vector<float> latitudes;
  std::string expected;
  for (int i = 0; i < 120; ++i) {
    latitudes.push_back(-60.0f + static_cast<float>(i));
    expected += expectedRows(latitudes.back(), PolarPolicy::clip);
  }
  const struct {
    rlim_t processes;
    int jobs;
    std::size_t batchBytes;
  } cases[] = {{1, 1, 1}, {1, 4, 1}, {2, 4, 1}, {3, 4, 1}, {3, 8, kBatchBytes}, {2, 2, 1}};
  enum Verdict { kSame = 0, kNoUser = 10, kOtherRows, kNotToldOnce, kToldWrong, kDrainFailed };
  for (const auto& c : cases) {
    SCOPED_TRACE("RLIMIT_NPROC " + std::to_string(c.processes) + ", jobs " +
                 std::to_string(c.jobs));
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      const rlimit limit{c.processes, c.processes};
      if (setrlimit(RLIMIT_NPROC, &limit) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
        _exit(kNoUser);
      ThreadCountingSink sink;
      bool drained = false;
      {
        RowPipeline pipeline(work(PolarPolicy::clip), c.jobs, sink, c.batchBytes);
        for (float latitude : latitudes) pipeline.submit(job(latitude));
        drained = pipeline.drain();
      }
      const std::size_t wanted = c.jobs == 1 ? 1 : static_cast<std::size_t>(c.jobs) + 1;
      if (!drained) _exit(kDrainFailed);
      if (sink.all != expected) _exit(kOtherRows);
      if (sink.calls != 1) _exit(kNotToldOnce);
      if (sink.lastWanted != wanted || sink.lastStarted >= c.processes) _exit(kToldWrong);
      _exit(kSame);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), kSame);
  }
}

// A work of the pipeline's own, without suns: a job is `lines` lines of
// its number, cut into pieces of as many lines as fit the bytes asked for,
// and a job may say the pipeline ends after one of its lines.
struct LineJob {
  int number = 0;
  int first = 0, last = 0;  // the lines, from 0
  int stopAt = -1;          // the line after which the pipeline ends; -1 for none
};
struct LineWork {
  using Job = LineJob;
  using Stop = int;  // the line it ended after
  struct Scratch {};
  static constexpr std::size_t kLineBytes = 1000;
  std::size_t estimatedBytes(const LineJob& job) const {
    return static_cast<std::size_t>(job.last - job.first + 1) * kLineBytes;
  }
  std::size_t writingRoom(const LineJob&) const { return 0; }
  std::size_t mostWritingRoom() const { return 0; }
  std::size_t aloneBytes() const { return kLineBytes; }
  template <class Each>
  bool cut(LineJob job, std::size_t bytes, Each&& each) const {
    const int lines = std::max(1, static_cast<int>(bytes / kLineBytes));
    for (int first = job.first; first <= job.last; first += lines) {
      LineJob piece = job;
      piece.first = first;
      piece.last = std::min(job.last, first + lines - 1);
      if (!each(piece)) return false;
    }
    return true;
  }
  std::optional<int> compute(const LineJob& job, Scratch&, TextBuffer& out) const {
    for (int line = job.first; line <= job.last; ++line) {
      std::string text = std::to_string(job.number) + ":" + std::to_string(line) + " ";
      text.resize(kLineBytes - 1, '.');
      text += '\n';
      char* room = out.room(text.size());
      std::copy(text.begin(), text.end(), room);
      out.grew(room + text.size());
      if (line == job.stopAt) return line;
    }
    return std::nullopt;
  }
};
static_assert(BatchWork<LineWork>);

std::string lineRows(int number, int first, int last) {
  TextBuffer out;
  LineWork::Scratch scratch;
  LineWork{}.compute({number, first, last}, scratch, out);
  return std::string(out.text());
}

// Jobs far larger than a batch are cut: what the sink takes at once stays
// about a batch (a batch ends once its text reaches the bytes, so within
// one piece more), whatever the jobs, and the text is the jobs' in order.
// A job that stops ends the pipeline within its piece.
TEST(Pipeline, LargeJobsAreCutIntoBatchesOfTheirBytes) {
  constexpr std::size_t kBatch = 256 * 1024;  // the least a batch is cut to
  const int sizes[] = {1, 5000, 3, 2000, 700};
  for (int jobs : {1, 2, 8}) {
    for (int stopJob : {-1, 1, 3}) {
      SCOPED_TRACE("jobs " + std::to_string(jobs) + ", stop in job " + std::to_string(stopJob));
      CollectingSink sink;
      std::string expected;
      bool drained = false;
      {
        OrderedPipeline<LineWork> pipeline(LineWork{}, jobs, sink, kBatch);
        bool going = true;
        for (int i = 0; i < static_cast<int>(std::size(sizes)) && going; ++i) {
          const int stopAt = i == stopJob ? sizes[i] - 2 : -1;
          going = pipeline.submit({i, 0, sizes[i] - 1, stopAt});
          expected += lineRows(i, 0, i == stopJob ? stopAt : sizes[i] - 1);
          if (i == stopJob) break;
        }
        drained = pipeline.drain();
        EXPECT_EQ(pipeline.stopped().has_value(), stopJob >= 0);
        if (pipeline.stopped()) {
          EXPECT_EQ(pipeline.stopped()->job.number, stopJob);
          EXPECT_EQ(pipeline.stopped()->stop, sizes[stopJob] - 2);
        }
      }
      EXPECT_EQ(drained, stopJob < 0);
      EXPECT_TRUE(joined(sink.taken) == expected);
      for (const std::string& rows : sink.taken) EXPECT_LT(rows.size(), 2 * kBatch);
    }
  }
}

}  // namespace
}  // namespace vexlo::table
