#pragma once
// The texts of --hourly: the period's length, the clock's offset from UTC,
// the longitude, and a period's start as ISO 8601 writes it.
//   --period=30           30 minutes (1 to 1440, dividing 1440)
//   --utc-offset=+05:45   a clock 5 h 45 min ahead of UTC (-14:00 to +14:00)
//   --longitude=-16.25    16.25 degrees west (-180 to 180)
//   2024-10-01T14:00Z, 2024-10-01T14:00+01:00   a start in UTC, on a clock
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "table/text/parsed.h"
#include "vexlo/solar.h"

namespace vexlo::table {

Parsed<std::int32_t> parsePeriodLength(std::string_view text);
// In minutes; "Z" is UTC too.
Parsed<std::int32_t> parseUtcOffset(std::string_view text);
// A plain decimal number, converted as a latitude is.
Parsed<float> parseLongitude(std::string_view text);

// "Z", or "+01:00": six bytes at most.
inline constexpr std::size_t kLongestOffset = 6;
// The offset's text at `out`; returns its end.
char* writeUtcOffset(char* out, std::int32_t minutes);
// "14:00" for minute 840 of the day: five bytes.
char* writeClockTime(char* out, std::int32_t minute);

}  // namespace vexlo::table
