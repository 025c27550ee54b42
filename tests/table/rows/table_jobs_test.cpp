// A table's job cut into pieces writes, piece after piece, the bytes the
// whole job writes, and stops where it stops: under --polar=stop a piece
// before the one that stops writes no shares either.
#include "table/rows/table_jobs.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vexlo::table {
namespace {

// The rows of `job` computed whole, and pieces of it no larger than
// `bytes`, with where each stopped.
struct Computed {
  std::string rows;
  std::optional<PolarStop> stop;
  std::size_t pieces = 0;
};

Computed computed(const TableJobs& jobs, const TableJob& job, std::size_t bytes) {
  Computed c;
  TableJobs::Scratch scratch;
  TextBuffer out;
  jobs.cut(job, bytes, [&](TableJob piece) {
    ++c.pieces;
    c.stop = jobs.compute(piece, scratch, out);
    return !c.stop;
  });
  c.rows = std::string(out.text());
  return c;
}

RowStyle style(Format format, bool dated) {
  RowStyle s{format, Units::MJ};
  if (dated) s.columns.insert(s.columns.begin() + 1, Column{Quantity::date, Column::kNoStation});
  return s;
}

TEST(TableJobs, PiecesWriteTheWholeJobsBytes) {
  const struct {
    const char* name;
    PolarPolicy polar;
    float latitude;
    std::int32_t year, firstDOY, lastDOY;
    std::int32_t stopDay;  // 0: none
    PolarSide side;
  } cases[] = {
      {"clip, a whole year", PolarPolicy::clip, 45.0f, 1, 1, 365, 0, PolarSide::none},
      {"nan, polar days kept", PolarPolicy::nan, 75.0f, 2024, 1, 366, 0, PolarSide::none},
      {"stop without a polar day", PolarPolicy::stop, 45.0f, 2023, 1, 365, 0, PolarSide::none},
      // The polar day late in the year: the pieces before it have no shares.
      {"stop at midnight sun", PolarPolicy::stop, 66.6f, 1, 1, 365, 169, PolarSide::noSunset},
      {"stop on the first day", PolarPolicy::stop, 75.0f, 1, 1, 365, 1, PolarSide::noSunrise},
      // Days 1 to 21 of 2024 at 70 degrees have no sunrise: days from 100 on
      // stop at their own first polar day.
      {"stop among dated days", PolarPolicy::stop, 70.0f, 2024, 100, 200, 141, PolarSide::noSunset},
      {"stop in polar night, south", PolarPolicy::stop, -70.0f, 2024, 100, 300, 141,
       PolarSide::noSunrise},
  };
  for (const auto& c : cases) {
    for (Format format : {Format::csv, Format::jsonl}) {
      SCOPED_TRACE(std::string(c.name) + (format == Format::csv ? ", csv" : ", jsonl"));
      const TableJobs jobs({style(format, c.year != 1), {c.polar}});
      TableJob job;
      job.latitude = c.latitude;
      job.year = c.year;
      job.firstDOY = c.firstDOY;
      job.lastDOY = c.lastDOY;
      const Computed whole = computed(jobs, job, std::size_t{1} << 30);
      ASSERT_EQ(whole.pieces, 1u);
      ASSERT_EQ(whole.stop.has_value(), c.stopDay != 0);
      if (whole.stop) {
        EXPECT_EQ(whole.stop->day, c.stopDay);
        EXPECT_EQ(whole.stop->side, c.side);
      }
      // A day's rows, a week's, and pieces of uneven lengths.
      for (std::size_t bytes : {std::size_t{1}, std::size_t{7 * 200}, std::size_t{4099}}) {
        SCOPED_TRACE(bytes);
        const Computed cut = computed(jobs, job, bytes);
        // Cut, unless the job stops within its first piece.
        if (c.stopDay == 0 || c.stopDay - c.firstDOY >= jobs.daysPerPiece(job, bytes)) {
          EXPECT_GT(cut.pieces, 1u);
        }
        EXPECT_TRUE(cut.rows == whole.rows)
            << cut.rows.size() << " bytes, not the whole job's " << whole.rows.size();
        ASSERT_EQ(cut.stop.has_value(), whole.stop.has_value());
        if (cut.stop) {
          EXPECT_EQ(cut.stop->day, whole.stop->day);
          EXPECT_EQ(cut.stop->side, whole.stop->side);
        }
      }
    }
  }
}

// A station whose fields make a row about a mebibyte long is cut into days;
// the pieces' estimated bytes stay within what was asked for where a day
// fits, and --hourly's within its periods too.
TEST(TableJobs, PiecesStayWithinTheirBytes) {
  RowStyle wide{Format::csv, Units::MJ};
  wide.columns.push_back(Column{Quantity::latitude, 0});
  wide.stationNames = {"notes"};
  TableJob job;
  job.stationTexts =
      std::make_shared<const std::vector<std::string>>(1, std::string(std::size_t{1} << 20, 'x'));
  const struct {
    const char* name;
    std::optional<PeriodOptions> periods;
    std::size_t bytes;
    std::int32_t days;
  } cases[] = {
      {"a mebibyte a row, a day a piece", std::nullopt, std::size_t{1} << 20, 1},
      {"four rows to a piece", std::nullopt, std::size_t{4} << 20 | std::size_t{1} << 19, 4},
      {"a year fits", std::nullopt, std::size_t{1} << 30, kMostDaysInYear},
      {"hourly, a day of rows is over the bytes", PeriodOptions{}, std::size_t{1} << 20, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TableJobs jobs({wide, {PolarPolicy::clip}, c.periods});
    EXPECT_EQ(jobs.daysPerPiece(job, c.bytes), c.days);
    std::int32_t next = job.firstDOY;
    jobs.cut(job, c.bytes, [&](TableJob piece) {
      EXPECT_EQ(piece.firstDOY, next);
      EXPECT_LE(piece.lastDOY - piece.firstDOY + 1, c.days);
      if (c.days > 1) {
        EXPECT_LE(jobs.estimatedBytes(piece), c.bytes);
      }
      next = piece.lastDOY + 1;
      return true;
    });
    EXPECT_EQ(next, job.lastDOY + 1);
  }
  // Without long fields --hourly's pieces keep to their periods.
  TableJob narrow;
  narrow.lastDOY = 366;
  const TableJobs hourly({RowStyle{}, {PolarPolicy::clip}, PeriodOptions{}});
  const std::int32_t days = hourly.daysPerPiece(narrow, std::size_t{1} << 30);
  EXPECT_LE(days * (kMinutesPerDay / PeriodOptions{}.minutes), kPeriodsPerPiece);
  EXPECT_GT((days + 1) * (kMinutesPerDay / PeriodOptions{}.minutes), kPeriodsPerPiece);
}

}  // namespace
}  // namespace vexlo::table
