// The times of weather rows: the forms read, their order across offsets,
// and the period a --time-label=end time closes.
#include "table/text/weather_time.h"

#include <gtest/gtest.h>

#include <string>

namespace vexlo::table {
namespace {

// writeWeatherTime() returns the end of the text, and its distance from the start is the length;
// no terminating zero is relied on.
std::string written(const WeatherTime& time) {
  char text[kLongestTime];
  return {text, static_cast<std::size_t>(writeWeatherTime(text, time) - text)};
}

TEST(WeatherTime, FormsReadAndWrittenBack) {
  // The written form is uniform: a blank between date and time becomes a T, and seconds of zero
  // are dropped. The offset is kept as read, not converted to UTC.
  const struct {
    std::string text;
    std::optional<std::int32_t> offset;
    std::string written;
  } cases[] = {
      {"2024-10-01T14:00Z", std::nullopt, "2024-10-01T14:00Z"},
      {"2024-10-01T14:00:00Z", std::nullopt, "2024-10-01T14:00Z"},
      {"2024-10-01 14:00+01:00", std::nullopt, "2024-10-01T14:00+01:00"},
      {"2024-10-01T14:00-05:30", std::nullopt, "2024-10-01T14:00-05:30"},
      {"2024-10-01T14:00", 60, "2024-10-01T14:00+01:00"},
      {"2024-10-01T14:00Z", 60, "2024-10-01T14:00Z"},  // its own offset wins
  };
  for (const auto& c : cases) {
    // The offset passed in is a fallback for a text that has none of its own: with 60, a bare
    // 14:00 becomes 14:00+01:00.
    Parsed<WeatherTime> time = parseWeatherTime(c.text, c.offset);
    ASSERT_TRUE(time) << c.text << ": " << time.problem();
    EXPECT_EQ(written(*time), c.written);
  }
}

TEST(WeatherTime, RefusedWithTheReason) {
  const struct {
    std::string text, problem;
  } cases[] = {
      {"2024-10-01T14:00",
       "invalid time '2024-10-01T14:00': no offset from UTC (give Z, +HH:MM, "
       "or --utc-offset)"},
      {"2024-10-01T24:00Z", "invalid time '2024-10-01T24:00Z': no such time of day"},
      {"2024-10-01T14:00:30Z", "invalid time '2024-10-01T14:00:30Z': not on a whole minute"},
      {"2023-02-29T14:00Z", "invalid time '2023-02-29T14:00Z': February 2023 has 28 days"},
      {"14:00",
       "invalid time '14:00': expected YYYY-MM-DDTHH:MM with Z, an offset (+01:00) or "
       "--utc-offset"},
  };
  for (const auto& c : cases) {
    // No fallback offset is given, so the first case, which is otherwise good, fails for want of
    // one.
    Parsed<WeatherTime> time = parseWeatherTime(c.text, std::nullopt);
    ASSERT_FALSE(time) << c.text;
    EXPECT_EQ(time.problem(), c.problem);
  }
}

TEST(WeatherTime, InstantsOrderAcrossOffsets) {
  const WeatherTime utc = *parseWeatherTime("2024-10-01T14:00Z", std::nullopt);
  const WeatherTime paris = *parseWeatherTime("2024-10-01T15:00+01:00", std::nullopt);
  const WeatherTime later = *parseWeatherTime("2024-10-01T15:01+01:00", std::nullopt);
  // 15:00 at +01:00 is 14:00 UTC, so both are one instant though their fields differ. One minute
  // more must already order after it.
  EXPECT_EQ(instantOf(utc), instantOf(paris));
  EXPECT_LT(instantOf(paris), instantOf(later));
  // Days count across years and leap days.
  EXPECT_EQ(dayNumber({2024, 3, 1}) - dayNumber({2024, 2, 28}), 2);
  EXPECT_EQ(dayNumber({2024, 1, 1}) - dayNumber({2023, 12, 31}), 1);
  // Fixes where the count begins; the differences above would hold for any first day.
  EXPECT_EQ(dayNumber({1, 1, 1}), 0);
}

TEST(WeatherTime, AnEndLabelClosesThePeriodAnHourBefore) {
  // With an end label the period starts 60 minutes earlier. From midnight that goes back over the
  // year's end, to 23:00 on day 365 of 2023.
  const WeatherTime midnight = *parseWeatherTime("2024-01-01T00:00Z", std::nullopt);
  EXPECT_EQ(periodStartOf(midnight, false), (PeriodStart{{2024, 1}, 0}));
  EXPECT_EQ(periodStartOf(midnight, true), (PeriodStart{{2023, 365}, 23 * 60}));
  const WeatherTime leap = *parseWeatherTime("2025-01-01T00:30Z", std::nullopt);
  // 00:30 less an hour is 30 minutes before midnight, minute 1410 of the day before, and 2024 is a
  // leap year, so that day is number 366.
  EXPECT_EQ(periodStartOf(leap, true), (PeriodStart{{2024, 366}, 23 * 60 + 30}));
  const WeatherTime afternoon = *parseWeatherTime("2024-10-01T15:00Z", std::nullopt);
  // 1 October is day 275 of a leap year: 274 days come before it. Here the hour is taken off
  // within the same day.
  EXPECT_EQ(periodStartOf(afternoon, true), (PeriodStart{{2024, 275}, 14 * 60}));
}

}  // namespace
}  // namespace vexlo::table
