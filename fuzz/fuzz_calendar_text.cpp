// Arbitrary texts through the date readers of vexlo-table (--year, --dates
// and the ISO dates in them), and arbitrary days through the date writer.
//
// The first byte chooses the reader, the rest is its text:
//   0  parseDate     1  parseYear     2  parseDates
//   3  the writer: the next two bytes pick a year of 1 to 9999, the two
//      after them a day of that year.
//
// Checked on every input:
//   - a text reads as a date exactly when it is YYYY-MM-DD of a day that
//     the Gregorian calendar has (leap years by the rule of 4, 100 and
//     400, written out here), from 0001-01-01 to 9999-12-31;
//   - a date that reads is written back as the same ten bytes, and its day
//     of the year leads back to it;
//   - --year YYYY (1 to 4 digits, not 0) is 1 January to 31 December of
//     that year; --dates is two such dates around the first colon, not
//     in reverse;
//   - a refusal is one line that names the text in quotes;
//   - every day of every year is written as a date that reads back as it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "table/calendar_text.h"
#include "table/quoting.h"
#include "vexlo/solar.h"

namespace {

namespace table = vexlo::table;
using vexlo::CalendarDate;
using vexlo::fuzz::check;

bool leap(std::int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

std::int32_t monthLength(std::int32_t year, std::int32_t month) {
  static constexpr std::int32_t kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && leap(year) ? 29 : kLengths[month - 1];
}

std::optional<std::int32_t> digits(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::int32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::optional<CalendarDate> modelDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const auto year = digits(text.substr(0, 4));
  const auto month = digits(text.substr(5, 2));
  const auto day = digits(text.substr(8, 2));
  if (!year || !month || !day || *year < 1 || *month < 1 || *month > 12 || *day < 1 ||
      *day > monthLength(*year, *month))
    return std::nullopt;
  return CalendarDate{*year, *month, *day};
}

void checkRefusal(const std::string& message, std::string_view text) {
  check(message.find('\n') == std::string::npos && message.find('\r') == std::string::npos);
  check(message.find(table::inQuotes(text)) != std::string::npos);
}

std::string written(const CalendarDate& date) {
  char out[table::kDateLength];
  table::writeDate(out, date);
  return std::string(out, sizeof out);
}

// A date that reads: valid, written back as `text`, and its day of the
// year within the year and back to it.
void checkDate(const CalendarDate& date, std::string_view text) {
  check(vexlo::isValidDate(date));
  check(written(date) == text);
  const vexlo::CalendarDay day = vexlo::calendarDay(date);
  check(day.year == date.year && day.DOY >= 1 && day.DOY <= vexlo::daysInYear(date.year));
  check(vexlo::calendarDate(day) == date);
}

void readDate(std::string_view text) {
  const table::Parsed<CalendarDate> date = table::parseDate(text);
  const std::optional<CalendarDate> model = modelDate(text);
  check(static_cast<bool>(date) == model.has_value());
  if (!date) {
    check(date.problem().starts_with("invalid date " + table::inQuotes(text) + ": "));
    checkRefusal(date.problem(), text);
    return;
  }
  check(*date == *model);
  checkDate(*date, text);
}

void readYear(std::string_view text) {
  const table::Parsed<table::DateSpan> span = table::parseYear(text);
  const std::optional<std::int32_t> year = text.size() <= 4 ? digits(text) : std::nullopt;
  check(static_cast<bool>(span) == (year && *year >= 1));
  if (!span) {
    checkRefusal(span.problem(), text);
    return;
  }
  check(span->first == (CalendarDate{*year, 1, 1}) && span->last == (CalendarDate{*year, 12, 31}));
}

void readDates(std::string_view text) {
  const table::Parsed<table::DateSpan> span = table::parseDates(text);
  const std::size_t colon = text.find(':');
  std::optional<CalendarDate> first, last;
  if (colon != std::string_view::npos) {
    first = modelDate(text.substr(0, colon));
    last = modelDate(text.substr(colon + 1));
  }
  check(static_cast<bool>(span) == (first && last && !(*last < *first)));
  if (!span) {
    check(span.problem().find('\n') == std::string::npos);
    // The message names the whole text, or the half of it that is wrong.
    check(span.problem().find(table::inQuotes(text)) != std::string::npos ||
          span.problem().find(table::inQuotes(text.substr(0, colon))) != std::string::npos ||
          span.problem().find(table::inQuotes(text.substr(colon + 1))) != std::string::npos);
    return;
  }
  check(span->first == *first && span->last == *last);
  check(written(span->first) + ":" + written(span->last) == text);
}

void writeDay(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return;
  const std::int32_t year = (data[0] << 8 | data[1]) % 9999 + 1;
  const std::int32_t DOY = (data[2] << 8 | data[3]) % vexlo::daysInYear(year) + 1;
  check(vexlo::daysInYear(year) == (leap(year) ? 366 : 365));
  const CalendarDate date = vexlo::calendarDate({year, DOY});
  const std::string text = written(date);
  const table::Parsed<CalendarDate> back = table::parseDate(text);
  check(back && *back == date);
  check(vexlo::calendarDay(date) == (vexlo::CalendarDay{year, DOY}));
  checkDate(date, text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] & 3) {
    case 0:
      readDate(text);
      break;
    case 1:
      readYear(text);
      break;
    case 2:
      readDates(text);
      break;
    default:
      writeDay(data + 1, size - 1);
      break;
  }
  return 0;
}
