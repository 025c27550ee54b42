#pragma once
// Days counted from 1970-01-01 (numpy's datetime64[D]) as civil dates and
// days of the year, proleptic Gregorian.
#include <cstdint>

#include "vexlo/solar.h"

namespace vexlo::python {

// The civil date of a day counted from 1970-01-01.
inline CalendarDate dateOfDay(std::int64_t days) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t dayOfEra = days - era * 146097;
  const std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t m = (5 * dayOfYear + 2) / 153;
  const auto day = static_cast<std::int32_t>(dayOfYear - (153 * m + 2) / 5 + 1);
  const auto month = static_cast<std::int32_t>(m < 10 ? m + 3 : m - 9);
  const auto year = static_cast<std::int32_t>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
  return {year, month, day};
}

// 0001-01-01 and 9999-12-31, counted from 1970-01-01.
inline constexpr std::int64_t kFirstDay = -719162;
inline constexpr std::int64_t kLastDay = 2932896;

// Days as years and days of the year, the day after the one before taken
// from it without the division of the calendar.
class DayReader {
 public:
  CalendarDay operator()(std::int64_t day) {
    if (read_ && day == day_ + 1 && calendarDay_.DOY < yearDays_) {
      ++calendarDay_.DOY;
    } else if (!read_ || day != day_) {
      calendarDay_ = calendarDay(dateOfDay(day));
      yearDays_ = daysInYear(calendarDay_.year);
    }
    day_ = day;
    read_ = true;
    return calendarDay_;
  }

 private:
  bool read_ = false;
  std::int64_t day_ = 0;
  CalendarDay calendarDay_{0, 0};
  // The days of calendarDay_'s year, taken once a year.
  std::int32_t yearDays_ = 0;
};

}  // namespace vexlo::python
