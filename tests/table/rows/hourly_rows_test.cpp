// The bytes of the rows of periods in each style, with station columns, and
// a buffer that serves runs of different clocks and styles.
#include "table/rows/hourly_rows.h"

#include <gtest/gtest.h>

#include <charconv>
#include <string>
#include <string_view>
#include <vector>

namespace vexlo::table {
namespace {

// Writes runs of periods through PeriodText and checks the resulting text row by row. A PeriodRun
// gives the place, year and first and last day, PeriodOptions the length of a period and the
// clock, and a RowPlan the format and columns; writeRows joins them and reports where a polar day
// stopped it. Most checks split the text with lines, which also requires a line feed after the
// last row.
std::vector<std::string> lines(std::string_view text) {
  std::vector<std::string> all;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    EXPECT_NE(end, std::string_view::npos) << "the last line has no line feed";
    // Without this break the loop would not end: npos + 1 wraps to 0 and nothing would be removed.
    if (end == std::string_view::npos) break;
    all.emplace_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  return all;
}

PeriodOptions everyMinutes(std::int32_t minutes, std::int32_t offset = 0) {
  PeriodOptions o;
  o.minutes = minutes;
  // In minutes: -60 is written as -01:00 and 330 as +05:30.
  o.utcOffset = offset;
  return o;
}

TEST(HourlyRows, OneRowAPeriodInEachStyle) {
  const PeriodRun run{16.22f, -16.25f, 2024, 275, 275};
  // Minute 840 is 14:00, the start of row 14 when hourly rows count from 0 at midnight; day 275 of
  // the leap year 2024 is 1 October.
  const PeriodValues at14 = computePeriod(16.22f, -16.25f, {{2024, 275}, 840}, {});
  char ra[32];
  // to_chars without a precision gives the shortest digits that read back as the same float, and
  // the rows must show exactly these.
  const std::string raText(ra, std::to_chars(ra, ra + sizeof ra, at14.RA).ptr);
  const struct {
    Format format;
    std::string row14;
  } cases[] = {
      {Format::csv, "16.22,-16.25,2024-10-01T14:00Z,275," + raText + ","},
      {Format::tsv, "16.22\t-16.25\t2024-10-01T14:00Z\t275\t" + raText + "\t"},
      {Format::jsonl,
       "{\"latitude\":16.22,\"longitude\":-16.25,\"time\":\"2024-10-01T14:00Z\","
       "\"doy\":275,\"ra\":" +
           raText + ",\"omega\":"},
  };
  PeriodText text;
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.format));
    const PeriodsOutcome outcome = text.writeRows(
        RowPlan(RowStyle{c.format, Units::MJ, periodColumns()}), everyMinutes(60), run);
    EXPECT_EQ(outcome.stopPeriod, 0u);
    const std::vector<std::string> rows = lines(text.text());
    ASSERT_EQ(rows.size(), 24u);
    EXPECT_TRUE(rows[14].starts_with(c.row14)) << rows[14];
    EXPECT_EQ(rows[14].ends_with("}"), c.format == Format::jsonl);
  }
}

TEST(HourlyRows, StationColumnsAndChosenOrder) {
  // The texts are already in csv form, quotes included, and go into the row as they are;
  // {Quantity::latitude, 1} picks "dkr".
  const std::vector<std::string> fields = {"\"Dakar, SN\"", "dkr"};
  const PeriodRun run{14.72f, -17.45f, 2023, 365, 365, fields};
  std::vector<Column> columns = {{Quantity::doy, Column::kNoStation},
                                 {Quantity::latitude, 1},
                                 {Quantity::time, Column::kNoStation},
                                 {Quantity::latitude, 0},
                                 {Quantity::longitude, Column::kNoStation}};
  PeriodText text;
  text.writeRows(RowPlan(RowStyle{Format::csv, Units::MJ, columns, {"name", "id"}}),
                 everyMinutes(720, -60), run);
  EXPECT_EQ(std::string(text.text()),
            "365,dkr,2023-12-31T00:00-01:00,\"Dakar, SN\",-17.45\n"
            "365,dkr,2023-12-31T12:00-01:00,\"Dakar, SN\",-17.45\n");
}

TEST(HourlyRows, ABufferServesRunAfterRun) {
  PeriodText text;
  const RowPlan csv(RowStyle{Format::csv, Units::MJ, periodColumns()});
  const RowPlan json(RowStyle{Format::jsonl, Units::W, periodColumns()});
  // The second round writes csv after jsonl, so a leftover of either style or clock would show in
  // both directions.
  for (int round = 0; round < 2; ++round) {
    text.writeRows(csv, everyMinutes(30), {45.0f, 0.0f, 2024, 1, 3});
    std::vector<std::string> rows = lines(text.text());
    // Three days of 48 half hours make 144 rows, the last starting at 23:30 on day 3.
    ASSERT_EQ(rows.size(), 3u * 48u);
    EXPECT_TRUE(rows[3 * 48 - 1].starts_with("45,0,2024-01-03T23:30Z,3,0,")) << rows.back();
    text.writeRows(json, everyMinutes(60, 330), {45.0f, 0.0f, 2024, 366, 366});
    rows = lines(text.text());
    ASSERT_EQ(rows.size(), 24u);
    EXPECT_NE(rows[1].find("\"time\":\"2024-12-31T01:00+05:30\""), std::string::npos) << rows[1];
  }
}

TEST(HourlyRows, StopWritesTheDaysBeforeThePolarOne) {
  PeriodOptions stop = everyMinutes(60);
  stop.solar.polar = PolarPolicy::stop;
  PeriodText text;
  // At 70 N polar night begins in late November.
  const PeriodsOutcome outcome =
      text.writeRows(RowPlan(RowStyle{Format::csv, Units::MJ, periodColumns()}), stop,
                     {70.0f, 0.0f, 2024, 320, 340});
  ASSERT_NE(outcome.stopPeriod, 0u);
  EXPECT_TRUE(outcome.noSunrise);
  // stopPeriod counts from 1 and is the first period of the polar day, so whole days come before
  // it: a stop on the run's third day would give 49, after 48 rows.
  EXPECT_EQ((outcome.stopPeriod - 1) % 24, 0u);
  EXPECT_EQ(lines(text.text()).size(), outcome.stopPeriod - 1);
}

}  // namespace
}  // namespace vexlo::table
