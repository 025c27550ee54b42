/*
 * Reads the arguments of --year and --dates into spans of calendar dates, and writes a date back
 * as text. parseDates() hands each half to parseDate(), which checks shape, year, month and day in
 * that order, so each message can rely on the checks before it.
 */
#include "table/text/calendar_text.h"

#include <string>

#include "table/text/quoting.h"

namespace vexlo::table {
namespace {

constexpr const char* kMonthNames[] = {"January",   "February", "March",    "April",
                                       "May",       "June",     "July",     "August",
                                       "September", "October",  "November", "December"};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The digits as a number; nothing for an empty text or any other byte.
std::optional<std::int32_t> digitsValue(std::string_view text, std::size_t most) {
  // The length limit also prevents overflow: callers ask for at most 4 digits, so the value stays
  // within 9999.
  if (text.empty() || text.size() > most) return std::nullopt;
  std::int32_t value = 0;
  for (char c : text) {
    if (!isDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Fills from the right and pads with zeros: 7 in width 2 puts '7' at out[1], then 0 at out[0],
// giving "07". The value must not be negative, and digits beyond the width are dropped.
char* writeDigits(char* out, std::int32_t value, int width) {
  for (int i = width - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return out + width;
}

}  // namespace

Parsed<DateSpan> parseYear(std::string_view text) {
  const std::optional<std::int32_t> year = digitsValue(text, 4);
  // Four digits cannot pass 9999, so only the lower bound needs a test. Shorter texts count as
  // well: "24" is the year 24.
  if (!year || *year < kFirstYear)
    return failed("invalid value " + inQuotes(text) +
                  " for --year: expected a year from 1 to 9999");
  return DateSpan{{*year, 1, 1}, {*year, 12, 31}};
}

Parsed<CalendarDate> parseDate(std::string_view text) {
  const auto notIso = [&] {
    return failed("invalid date " + inQuotes(text) + ": expected YYYY-MM-DD");
  };
  // The length is tested first, so the fixed positions below exist.
  if (text.size() != kDateLength || text[4] != '-' || text[7] != '-') return notIso();
  const std::optional<std::int32_t> year = digitsValue(text.substr(0, 4), 4);
  const std::optional<std::int32_t> month = digitsValue(text.substr(5, 2), 2);
  const std::optional<std::int32_t> day = digitsValue(text.substr(8, 2), 2);
  if (!year || !month || !day) return notIso();
  if (*year < kFirstYear)
    return failed("invalid date " + inQuotes(text) + ": the year is not from 1 to 9999");
  // Must come before the day's check, whose message uses month - 1 as an index into kMonthNames.
  if (*month < 1 || *month > 12)
    return failed("invalid date " + inQuotes(text) + ": there is no month " +
                  std::to_string(*month));
  const CalendarDate date{*year, *month, *day};
  // 2023-02-29 fails here with "February 2023 has 28 days"; a day of 00 gets the same kind of
  // message.
  if (!isValidDate(date))
    return failed("invalid date " + inQuotes(text) + ": " +
                  kMonthNames[static_cast<std::size_t>(*month - 1)] + " " + std::to_string(*year) +
                  " has " + std::to_string(daysInMonth(*year, *month)) + " days");
  return date;
}

Parsed<DateSpan> parseDates(std::string_view text) {
  // Splits at the first colon; a second one falls into END, where parseDate() refuses it.
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos)
    return failed("invalid value " + inQuotes(text) + " for --dates: expected START:END");
  Parsed<CalendarDate> first = parseDate(text.substr(0, colon));
  if (!first) return failed(first.problem() + " (START of --dates)");
  Parsed<CalendarDate> last = parseDate(text.substr(colon + 1));
  if (!last) return failed(last.problem() + " (END of --dates)");
  if (*last < *first)
    return failed("invalid value " + inQuotes(text) + " for --dates: END is before START");
  return DateSpan{*first, *last};
}

// Writes exactly kDateLength bytes and no terminating NUL, so the caller provides the room.
void writeDate(char* out, const CalendarDate& date) {
  out = writeDigits(out, date.year, 4);
  *out++ = '-';
  out = writeDigits(out, date.month, 2);
  *out++ = '-';
  writeDigits(out, date.day, 2);
}

}  // namespace vexlo::table
