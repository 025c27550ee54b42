/*
 * Reads times from text, turns them into sortable numbers and period starts, and writes them back.
 * A WeatherTime keeps the minute on its own clock apart from that clock's offset: instantOf
 * subtracts the offset so that hours on different clocks can be ordered, while periodStartOf stays
 * on the clock as given. A negative minute marks a day's row, for which instantOf and
 * writeWeatherTime stop after the date.
 */
#include "table/text/weather_time.h"

#include <charconv>
#include <string>

#include "table/text/calendar_text.h"
#include "table/text/period_text.h"
#include "table/text/quoting.h"

namespace vexlo::table {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::optional<std::int32_t> twoDigits(std::string_view text, std::size_t at) {
  if (at + 2 > text.size() || !isDigit(text[at]) || !isDigit(text[at + 1])) return std::nullopt;
  return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

}  // namespace

Parsed<WeatherTime> parseWeatherTime(std::string_view text, std::optional<std::int32_t> utcOffset) {
  const auto invalid = [&](const std::string& why) {
    return failed("invalid time " + inQuotes(text) + ": " + why);
  };
  const std::string_view expected =
      "expected YYYY-MM-DDTHH:MM with Z, an offset (+01:00) or --utc-offset";
  // The length check comes first: it makes the fixed positions 10 and 13, and the later
  // substr(16), valid.
  if (text.size() < 16 || (text[10] != 'T' && text[10] != ' ' && text[10] != 't') ||
      text[13] != ':')
    return invalid(std::string(expected));
  Parsed<CalendarDate> date = parseDate(text.substr(0, 10));
  if (!date) return invalid(date.problem().substr(date.problem().find(": ") + 2));
  const std::optional<std::int32_t> hour = twoDigits(text, 11);
  const std::optional<std::int32_t> minute = twoDigits(text, 14);
  if (!hour || !minute) return invalid(std::string(expected));
  if (*hour > 23 || *minute > 59) return invalid("no such time of day");
  std::string_view rest = text.substr(16);
  // Seconds are optional but must be 00; ":00" is cut off so that only the offset, if there is
  // one, remains.
  if (!rest.empty() && rest[0] == ':') {
    const std::optional<std::int32_t> seconds = twoDigits(rest, 1);
    if (!seconds) return invalid(std::string(expected));
    if (*seconds != 0) return invalid("not on a whole minute");
    rest.remove_prefix(3);
  }
  WeatherTime time{*date, *hour * 60 + *minute, 0};
  if (rest.empty()) {
    // The fallback counts only when the text ends here; an offset written in the text wins over
    // it.
    if (!utcOffset) return invalid("no offset from UTC (give Z, +HH:MM, or --utc-offset)");
    time.utcOffset = *utcOffset;
    return time;
  }
  if (rest == "z") rest = "Z";
  Parsed<std::int32_t> offset = parseUtcOffset(rest);
  if (!offset) return invalid(std::string(expected));
  time.utcOffset = *offset;
  return time;
}

Parsed<std::int32_t> parseWholeNumber(std::string_view text, std::int32_t least,
                                      std::int32_t most) {
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars would take a leading minus, so the first character must be a digit. The end check
  // refuses "12a", and a value too large for 32 bits fails through error.
  if (text.empty() || !isDigit(text.front()) || error != std::errc() ||
      end != text.data() + text.size())
    return failed("not a whole number " + inQuotes(text));
  if (value < least || value > most)
    return failed("not from " + std::to_string(least) + " to " + std::to_string(most) + " " +
                  inQuotes(text));
  return value;
}

std::int64_t dayNumber(const CalendarDate& date) {
  // Whole years before, then the day of the year.
  const std::int64_t y = date.year - 1;
  // 1 January of year 2 has y = 1 and DOY 1, which gives 365 + 0 - 0 + 0 + 1 - 1 = 365.
  return y * 365 + y / 4 - y / 100 + y / 400 + calendarDay(date).DOY - 1;
}

std::int64_t instantOf(const WeatherTime& time) {
  const std::int64_t day = dayNumber(time.date);
  if (time.minute < 0) return day;
  // 14:00+01:00 is minute 840 less 60, the same instant as 13:00Z.
  return day * kMinutesPerDay + time.minute - time.utcOffset;
}

PeriodStart periodStartOf(const WeatherTime& time, bool labelledByEnd) {
  CalendarDay day = calendarDay(time.date);
  std::int32_t minute = time.minute;
  if (labelledByEnd) {
    minute -= 60;
    // 00:30 becomes -30, then 1410 (23:30) of the day before; from 1 January that is the last day
    // of the previous year.
    if (minute < 0) {
      minute += kMinutesPerDay;
      if (--day.DOY < 1) {
        --day.year;
        day.DOY = daysInYear(day.year);
      }
    }
  }
  return {day, minute};
}

char* writeWeatherTime(char* out, const WeatherTime& time) {
  writeDate(out, time.date);
  out += kDateLength;
  if (time.minute < 0) return out;
  *out++ = 'T';
  out = writeClockTime(out, time.minute);
  return writeUtcOffset(out, time.utcOffset);
}

}  // namespace vexlo::table
