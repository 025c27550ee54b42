#pragma once
// The times of a weather file's rows: a date (a day's row) or a date and
// a time of day (an hour's), read from a `date` or `time` column or from
// year, month, day (and hour) columns.
//   "2023-07-06"                 the day
//   "2024-10-01T14:00Z"          an hour in UTC
//   "2024-10-01T14:00+01:00"     on a clock an hour ahead ("14:00:00" too)
//   "2024-10-01T14:00", "2024-10-01 14:00"   on the clock of --utc-offset
// A time is the start of its 60-minute period, or with --time-label=end
// its end (the start is then an hour earlier, across midnight and the
// year's end as needed).
#include <cstdint>
#include <optional>
#include <string_view>

#include "table/text/parsed.h"
#include "vexlo/hourly.h"
#include "vexlo/solar.h"

namespace vexlo::table {

struct WeatherTime {
  CalendarDate date;
  std::int32_t minute = -1;    // of the day on its clock; -1 for a day's row
  std::int32_t utcOffset = 0;  // the clock's, minutes ahead of UTC
  bool operator==(const WeatherTime&) const = default;
};

// A date and time; without an offset of its own, `utcOffset` (none: such
// a time is refused).
Parsed<WeatherTime> parseWeatherTime(std::string_view text, std::optional<std::int32_t> utcOffset);

// A whole number field of year, month, day or hour columns, from `least`
// to `most`.
Parsed<std::int32_t> parseWholeNumber(std::string_view text, std::int32_t least, std::int32_t most);

// Days from 1 January of year 1 (day 0): the order of dates.
std::int64_t dayNumber(const CalendarDate& date);

// Minutes from the start of year 1 in UTC: the order of hours; the day
// itself for a day's row.
std::int64_t instantOf(const WeatherTime& time);

// The period's start on its own clock, for --time-label=end an hour
// before the time.
PeriodStart periodStartOf(const WeatherTime& time, bool labelledByEnd);

// "2024-10-01T14:00+01:00": at most 22 bytes; a date alone is 10.
inline constexpr std::size_t kLongestTime = 22;
char* writeWeatherTime(char* out, const WeatherTime& time);

}  // namespace vexlo::table
