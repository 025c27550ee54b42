// Rows come out in the order the latitudes went in, whatever the number of
// jobs, and nothing follows the end of a table.
#include "table/pipeline.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace vexlo::table {
namespace {

// Feeds latitudes to RowPipeline with various numbers of jobs and compares what reaches the sink
// with rows computed directly, one year at a time. Latitudes go in through submit, and the rows of
// one latitude reach the sink as one string. Tests with several jobs call drain before they read
// the results, since rows may still be under way until then. When a table ends early, polarStop
// tells a polar day or night from a failing sink.
const RowStyle kCsv{Format::csv, Units::MJ};

class CollectingSink : public RowSink {
 public:
  // failAt is the number of strings taken before a refusal: 5 takes five and refuses the sixth,
  // while -1 equals no size and so never refuses.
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
  const SolarCalendarYear year =
      computeCalendarYear(latitude, 1, SolarOptions{polar, Declination::cooper});
  YearText text;
  // A stopDay of 0 means no day ended the year; otherwise the rows end the day before it, so 169
  // gives days 1 to 168 and 1 gives an empty text.
  const std::int32_t stop = year.outcome.stopDay;
  text.writeRows(RowPlan(kCsv), year, 1, stop ? stop - 1 : kDaysInYear, stop == 0);
  return std::string(text.text());
}

TableJob job(float latitude, std::string text = "", std::string place = "") {
  TableJob j;
  j.latitude = latitude;
  j.text = text.empty() ? std::to_string(latitude) : std::move(text);
  j.place = std::move(place);
  return j;
}

TableSettings settings(PolarPolicy polar) {
  return {kCsv, SolarOptions{polar, Declination::cooper}};
}

TEST(Pipeline, RowsInInputOrderWithAnyNumberOfJobs) {
  std::vector<float> latitudes;
  std::vector<std::string> expected;
  for (int i = 0; i < 400; ++i) {
    // Runs from -89.5 to about 88.85, so both polar regions are included; the clip policy keeps
    // them from ending the table.
    latitudes.push_back(-89.5f + static_cast<float>(i) * 0.447f);
    expected.push_back(expectedRows(latitudes.back(), PolarPolicy::clip));
  }
  for (int jobs : {1, 2, 3, 8, 32}) {
    for (bool slow : {false, true}) {
      SCOPED_TRACE("jobs " + std::to_string(jobs) + (slow ? ", slow sink" : ""));
      CollectingSink sink(-1, slow);
      {
        RowPipeline pipeline(settings(PolarPolicy::clip), jobs, sink);
        for (float latitude : latitudes) ASSERT_TRUE(pipeline.submit(job(latitude)));
        ASSERT_TRUE(pipeline.drain());
        EXPECT_FALSE(pipeline.polarStop());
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
    RowPipeline pipeline(settings(PolarPolicy::stop), jobs, sink);
    bool going = true;
    // Cooper's declination peaks at 23.45 degrees: 66.5 N lies 23.5 from the pole and has no polar
    // day, 66.6 N lies 23.4 from it and has. 75 N would stop too, but comes later in the input.
    for (float latitude : {45.0f, 66.5f, 66.6f, 10.0f, 20.0f, 75.0f})
      going =
          going && pipeline.submit(job(latitude, "lat " + std::to_string(latitude), "line 7: "));
    EXPECT_FALSE(pipeline.drain());
    ASSERT_EQ(sink.taken.size(), 3u);
    EXPECT_EQ(sink.taken[0], expectedRows(45.0f, PolarPolicy::stop));
    EXPECT_EQ(sink.taken[1], expectedRows(66.5f, PolarPolicy::stop));
    EXPECT_EQ(sink.taken[2], expectedRows(66.6f, PolarPolicy::stop));  // days 1 to 168
    ASSERT_TRUE(pipeline.polarStop());
    EXPECT_EQ(pipeline.polarStop()->job.text, "lat " + std::to_string(66.6f));
    EXPECT_EQ(pipeline.polarStop()->job.place, "line 7: ");
    EXPECT_EQ(pipeline.polarStop()->day, 169);
    EXPECT_FALSE(pipeline.polarStop()->noSunrise);
    EXPECT_FALSE(pipeline.submit(job(0.0f)));
  }
}

TEST(Pipeline, PolarNightIsToldFromMidnightSun) {
  CollectingSink sink;
  RowPipeline pipeline(settings(PolarPolicy::stop), 1, sink);
  // With a single job the refusal is expected from this very submit, without a drain.
  EXPECT_FALSE(pipeline.submit(job(75.0f)));
  ASSERT_TRUE(pipeline.polarStop());
  EXPECT_EQ(pipeline.polarStop()->day, 1);
  EXPECT_TRUE(pipeline.polarStop()->noSunrise);
  EXPECT_EQ(sink.taken, std::vector<std::string>{""});
}

TEST(Pipeline, NothingIsOfferedAfterTheSinkFails) {
  for (int jobs : {1, 2, 16}) {
    SCOPED_TRACE(jobs);
    CollectingSink sink(5);
    RowPipeline pipeline(settings(PolarPolicy::clip), jobs, sink);
    int accepted = 0;
    for (int i = 0; i < 200 && pipeline.submit(job(static_cast<float>(i % 90))); ++i) ++accepted;
    EXPECT_FALSE(pipeline.drain());
    EXPECT_TRUE(sink.failed);
    EXPECT_EQ(sink.taken.size(), 5u);
    // Several jobs may accept more than five latitudes before the failure is noticed, so only the
    // upper limit is fixed.
    EXPECT_LT(accepted, 200);
    EXPECT_FALSE(pipeline.polarStop());
  }
}

}  // namespace
}  // namespace vexlo::table
