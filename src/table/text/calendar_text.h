#pragma once
// The dates of vexlo-table: --year=YYYY and --dates=START:END, and the ISO
// 8601 text of each date in the date column.
//   "2024"                   the whole of 2024: 2024-01-01 to 2024-12-31
//   "2023-12-30:2024-01-02"  four days across the new year
// A year is 1 to 9999, written with digits alone; a date is YYYY-MM-DD
// exactly (four, two and two digits) and must exist in the Gregorian
// calendar; START is not after END.
#include <cstdint>
#include <string_view>

#include "table/text/parsed.h"
#include "vexlo/solar.h"

namespace vexlo::table {

inline constexpr std::int32_t kFirstYear = 1;
inline constexpr std::int32_t kLastYear = 9999;

// The first and last date, both included.
struct DateSpan {
  CalendarDate first;
  CalendarDate last;
  bool operator==(const DateSpan&) const = default;
};

Parsed<DateSpan> parseYear(std::string_view text);
Parsed<DateSpan> parseDates(std::string_view text);
Parsed<CalendarDate> parseDate(std::string_view text);

// "2024-02-29": ten bytes.
inline constexpr std::size_t kDateLength = 10;
void writeDate(char* out, const CalendarDate& date);

}  // namespace vexlo::table
