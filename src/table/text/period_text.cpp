/*
 * Converts the texts of --period, --utc-offset and the longitude into numbers, and writes offsets
 * and clock times back as text. The parsers return a message on bad input, whereas the writers
 * check nothing: they need values in range and enough room at `out`, and return the end of what
 * they wrote.
 */
#include "table/text/period_text.h"

#include <charconv>
#include <string>

#include "numbers/latitude_text.h"
#include "table/text/quoting.h"
#include "vexlo/hourly.h"

namespace vexlo::table {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The value must be from 0 to 99; anything else gives a byte that is not a digit.
char* writeTwoDigits(char* out, std::int32_t value) {
  *out++ = static_cast<char>('0' + value / 10);
  *out++ = static_cast<char>('0' + value % 10);
  return out;
}

}  // namespace

Parsed<std::int32_t> parsePeriodLength(std::string_view text) {
  std::int32_t minutes = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), minutes);
  // from_chars alone would take "-30" and stop early at "30m"; the first-digit and end tests
  // refuse these, and `error` catches a number too large for 32 bits.
  const bool number = !text.empty() && isDigit(text.front()) && error == std::errc() &&
                      end == text.data() + text.size();
  if (!number || !isPeriodLength(minutes))
    return failed("invalid value " + inQuotes(text) +
                  " for --period: expected minutes from 1 to 1440 that divide 1440 (60, 30, 15, "
                  "10, 5, 1, ...)");
  return minutes;
}

Parsed<std::int32_t> parseUtcOffset(std::string_view text) {
  const auto invalid = [&](std::string_view why) {
    return failed("invalid value " + inQuotes(text) + " for --utc-offset: " + std::string(why));
  };
  if (text == "Z") return 0;
  if (text.size() != 6 || (text[0] != '+' && text[0] != '-') || text[3] != ':' ||
      !isDigit(text[1]) || !isDigit(text[2]) || !isDigit(text[4]) || !isDigit(text[5]))
    return invalid("expected +HH:MM or -HH:MM");
  const std::int32_t hours = (text[1] - '0') * 10 + (text[2] - '0');
  const std::int32_t minutes = (text[4] - '0') * 10 + (text[5] - '0');
  if (minutes > 59) return invalid("the minutes are not from 00 to 59");
  // "-05:45" gives 5 * 60 + 45 = 345, and the sign is applied only after the range check, so one
  // bound serves both directions.
  const std::int32_t offset = hours * 60 + minutes;
  if (offset > kMostUtcOffset) return invalid("the offset is not from -14:00 to +14:00");
  return text[0] == '-' ? -offset : offset;
}

Parsed<float> parseLongitude(std::string_view text) {
  const auto invalid = [&](std::string_view why) {
    return failed("invalid longitude " + inQuotes(text) + ": " + std::string(why));
  };
  using numbers::LatitudeProblem;
  const numbers::LatitudeReading reading = numbers::readDegrees(text, 180.0f);
  // Told apart from the other problems so that the message names the longitude's own range.
  if (reading.problem == LatitudeProblem::outOfRange) return invalid("not between -180 and 180");
  if (reading.problem != LatitudeProblem::none) return invalid(numbers::describe(reading.problem));
  return reading.value;
}

char* writeUtcOffset(char* out, std::int32_t minutes) {
  if (minutes == 0) {
    *out = 'Z';
    return out + 1;
  }
  *out++ = minutes < 0 ? '-' : '+';
  // The remainder of a negative number is negative and would spoil the digits. For -345 the
  // magnitude 345 gives 5 and 45, written "-05:45".
  const std::int32_t magnitude = minutes < 0 ? -minutes : minutes;
  out = writeTwoDigits(out, magnitude / 60);
  *out++ = ':';
  return writeTwoDigits(out, magnitude % 60);
}

char* writeClockTime(char* out, std::int32_t minute) {
  out = writeTwoDigits(out, minute / 60);
  *out++ = ':';
  return writeTwoDigits(out, minute % 60);
}

}  // namespace vexlo::table
