// The Gregorian calendar of the dated computations: leap years, the length
// of the months, and the day of the year of a date and back.
#include <array>

#include "vexlo/solar.h"

namespace vexlo {
namespace {

// Days before the first of each month in a common year.
constexpr std::array<std::int32_t, 13> kDaysBeforeMonth = {0,   31,  59,  90,  120, 151, 181,
                                                           212, 243, 273, 304, 334, 365};

std::int32_t leapDay(std::int32_t year, std::int32_t month) {
  return month > 2 && isLeapYear(year) ? 1 : 0;
}

}  // namespace

bool isLeapYear(std::int32_t year) noexcept {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

std::int32_t daysInYear(std::int32_t year) noexcept {
  return isLeapYear(year) ? kMostDaysInYear : kDaysInYear;
}

std::int32_t daysInMonth(std::int32_t year, std::int32_t month) noexcept {
  if (month < 1 || month > 12) return 0;
  const std::size_t m = static_cast<std::size_t>(month);
  return kDaysBeforeMonth[m] - kDaysBeforeMonth[m - 1] + (month == 2 && isLeapYear(year) ? 1 : 0);
}

bool isValidDate(const CalendarDate& date) noexcept {
  return date.day >= 1 && date.day <= daysInMonth(date.year, date.month);
}

CalendarDay calendarDay(const CalendarDate& date) noexcept {
  const std::size_t m = static_cast<std::size_t>(date.month - 1);
  return {date.year, kDaysBeforeMonth[m] + leapDay(date.year, date.month) + date.day};
}

CalendarDate calendarDate(const CalendarDay& day) noexcept {
  std::int32_t month = 12;
  while (month > 1 &&
         kDaysBeforeMonth[static_cast<std::size_t>(month - 1)] + leapDay(day.year, month) >=
             day.DOY)
    --month;
  const std::int32_t before =
      kDaysBeforeMonth[static_cast<std::size_t>(month - 1)] + leapDay(day.year, month);
  return {day.year, month, day.DOY - before};
}

}  // namespace vexlo
