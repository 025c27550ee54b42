// The formulas of the daily solar quantities, in the order they are taken.
// Every named quantity is stored in single precision; inside a formula the
// operands are widened exactly, every operation is done in double precision,
// and the result is rounded once on assignment, a NaN with the sign that
// decided_nan.h gives it. What does not depend on the latitude comes from
// the table of the days of the year.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

#include "solar/constants.h"
#include "solar/day_at_latitude.h"
#include "solar/day_columns.h"
#include "solar/days_of_year.h"
#include "solar/decided_nan.h"
#include "solar/elementary.h"
#include "vexlo/solar.h"

namespace vexlo {
namespace {

// The sunset hour angle of a day without sunrise, and of one without sunset.
constexpr float kNoSunrise = 0.0f;
constexpr float kNoSunset = 3.14159f;

using solar::DayOfYear;
#include "solar/days_of_year_table.inc"

// The same tables a column for each quantity, as the lanes read them.
constexpr solar::DayColumns kCooperColumns = solar::dayColumns(kCooperDays);
constexpr solar::DayColumns kFao56Columns = solar::dayColumns(kFao56Days);

// The days of a year, from the first one computed on.
struct DaysOfYear {
  const DayOfYear* rows;
  solar::DaySeries columns;
};

DaysOfYear daysOf(Declination declination, std::int32_t firstDOY = 1) {
  const auto first = static_cast<std::size_t>(firstDOY - 1);
  if (declination == Declination::fao56) return {kFao56Days + first, {&kFao56Columns, first}};
  return {kCooperDays + first, {&kCooperColumns, first}};
}

// Keeps the refused calls in order, as far as there is room, and gives the
// corrective result so that the formulas go on.
class Refusals {
 public:
  explicit Refusals(std::span<Rejection> room) : room_(room) {}

  float operator()(GuardedFunction function, float argument) {
    if (static_cast<std::size_t>(count_) < room_.size())
      room_[static_cast<std::size_t>(count_)] = {function, day, argument};
    ++count_;
    return solar::correctiveResult();
  }

  std::int32_t count() const { return count_; }
  std::int32_t day = 1;

 private:
  std::span<Rejection> room_;
  std::int32_t count_ = 0;
};

// H + SUMH. The sum of two singles taken in binary64 and rounded once is
// their sum in binary32: binary64 has more than twice binary32's digits plus
// two, so the double rounding never shows. Only a NaN takes the formula, for
// the NaN it decides. The running sum is a chain through the whole year;
// the single addition keeps each link short.
float daylightSum(float H, float SUMH) {
  const float sum = H + SUMH;
  if (sum == sum) [[likely]]
    return sum;
  return solar::formula([](auto h, auto total) { return h + total; }, H, SUMH);
}

// Days 1 to `days` of a year whose days are `daysOfYear`.
YearOutcome computeDays(float LATITUDE, const DaysOfYear& daysOfYear, std::int32_t days,
                        PolarPolicy polar, const YearColumns& out,
                        std::span<Rejection> rejections) noexcept {
  using namespace solar;

  // H is read again for the shares; a column nobody wants goes to `unwanted`.
  std::array<float, kMostDaysInYear> ownH;
  std::array<float, kMostDaysInYear> unwanted;
  YearColumns to = out;
  for (const DailyQuantity& quantity : kDailyQuantities)
    if (!(to.*quantity.column)) to.*quantity.column = unwanted.data();
  if (!out.H) to.H = ownH.data();

  YearOutcome outcome;
  Refusals refuse(rejections);

  // PHI, and so its sine and cosine, are the same every day: taken once, as
  // day 1 takes them.
  const float PHI = formula([](auto L) { return (kPi * L) / kHalfCircle; }, LATITUDE);
  const float sinPhi = sine(PHI, refuse);
  const float cosPhi = cosine(PHI, refuse);

  // Most days are computed four or eight at a time, in the vector
  // registers, with the very bits of the formulas below; those the lanes
  // leave out are computed here one by one, in order, and every day's SUMH
  // too. The year takes one target throughout.
  const LaneTarget& target = laneTargetInUse();
  const DaysInLanes lanes =
      target.computeDays({sinPhi, cosPhi, polar == PolarPolicy::clip}, daysOfYear.columns, days,
                         polar == PolarPolicy::stop, to);

  // Each quantity goes to its column as soon as it is known, so that few
  // values are held across the calls of the elementary functions.
  float SUMH = 0.0f;
  for (std::int32_t DOY = 1; DOY <= days; ++DOY) {
    refuse.day = DOY;
    const std::size_t d = static_cast<std::size_t>(DOY - 1);
    if (lanes.computed(d)) {  // the first day of a group of them
      for (std::size_t i = d; i < d + kGroupDays; ++i) {
        SUMH = daylightSum(to.H[i], SUMH);
        to.SUMH[i] = SUMH;
      }
      DOY += kGroupDays - 1;
      continue;
    }
    const DayOfYear& day = daysOfYear.rows[d];
    if (to.DOY) to.DOY[d] = DOY;
    to.DR[d] = day.DR;
    to.DELTA[d] = day.DELTA;

    const float A = formula([](auto sp, auto cp, auto td) { return -((sp / cp) * td); }, sinPhi,
                            cosPhi, day.tanDelta);
    to.A[d] = A;

    // The arc cosine of A, as pi/2 minus the arc sine.
    const float q = formula([](auto a) { return kOne - a * a; }, A);
    const bool polarDay = q < 0.0f;  // |A| > 1
    float OMEGA;
    // Clipped from |A| = 1 on (q = 0), where A / 0 is infinite and the arc
    // tangent would put OMEGA just outside 0 to 3.14159.
    if (polar == PolarPolicy::clip && q <= 0.0f) {
      OMEGA = A > 0.0f ? kNoSunrise : kNoSunset;
    } else {
      const float s = squareRoot(q, refuse);
      const float r = formula([](auto a, auto root) { return a / root; }, A, s);
      OMEGA = formula([](auto t) { return kHalfPi - t; }, arctangent(r));
    }
    to.OMEGA[d] = OMEGA;

    const float H = formula([](auto w) { return (kHoursPerDay * w) / kPi; }, OMEGA);
    SUMH = daylightSum(H, SUMH);
    to.H[d] = H;
    to.SUMH[d] = SUMH;

    const float sinOmega = sine(OMEGA, refuse);
    const float B = formula([](auto sp, auto w, auto sd, auto cp, auto cd,
                               auto sw) { return ((sp * w) * sd) + ((cp * cd) * sw); },
                            sinPhi, OMEGA, day.sinDelta, cosPhi, day.cosDelta, sinOmega);
    to.B[d] = B;
    to.RA[d] = formula([](auto factor, auto b) { return factor * b; }, day.radiationFactor, B);

    // The year ends here, without shares, as vexlo's report run does.
    if (polarDay && polar == PolarPolicy::stop) {
      outcome.stopDay = DOY;
      outcome.stoppedAt = A > 0.0f ? PolarSide::noSunrise : PolarSide::noSunset;
      outcome.rejectionCount = refuse.count();
      return outcome;
    }
  }

  // The shares of the year's total.
  if (!target.computeShares(to.H, SUMH, to.P, days))
    for (std::size_t d = 0; d < static_cast<std::size_t>(days); ++d)
      to.P[d] = formula([](auto h, auto sum) { return (h / sum) * kPercent; }, to.H[d], SUMH);

  outcome.rejectionCount = refuse.count();
  return outcome;
}

}  // namespace

// The name of the lanes in use, for a binding to show (vexlo._core.LANES);
// declared where it is used, as the lanes are no part of the public header.
const char* laneNameInUse() noexcept { return solar::laneTargetInUse().name(); }

const solar::DayOfYear& solar::dayOfYear(std::int32_t DOY, Declination declination) {
  return daysOf(declination, DOY).rows[0];
}

// The year's loop over the one day: the table's entry for DOY is its first.
solar::DayAtLatitude solar::dayAtLatitude(float LATITUDE, std::int32_t DOY,
                                          const SolarOptions& options) noexcept {
  DayAtLatitude day{};
  YearColumns one;
  one.A = &day.A;
  one.OMEGA = &day.OMEGA;
  computeDays(LATITUDE, daysOf(options.declination, DOY), 1, options.polar, one, {});
  return day;
}

YearOutcome computeYear(float LATITUDE, PolarPolicy polar, const YearColumns& out,
                        std::span<Rejection> rejections) noexcept {
  return computeDays(LATITUDE, daysOf(Declination::cooper), kDaysInYear, polar, out, rejections);
}

YearOutcome computeYear(float LATITUDE, const SolarOptions& options, const YearColumns& out,
                        std::span<Rejection> rejections) noexcept {
  return computeDays(LATITUDE, daysOf(options.declination), kDaysInYear, options.polar, out,
                     rejections);
}

YearOutcome computeCalendarYear(float LATITUDE, std::int32_t year, const SolarOptions& options,
                                const YearColumns& out, std::span<Rejection> rejections) noexcept {
  return computeDays(LATITUDE, daysOf(options.declination), daysInYear(year), options.polar, out,
                     rejections);
}

YearColumns gridRow(const YearColumns& grid, std::size_t row, std::size_t daysPerRow) noexcept {
  const std::size_t offset = row * daysPerRow;
  const auto at = [offset](auto* first) { return first ? first + offset : nullptr; };
  YearColumns columns;
  columns.DOY = at(grid.DOY);
  for (const DailyQuantity& quantity : kDailyQuantities)
    columns.*quantity.column = at(grid.*quantity.column);
  return columns;
}

SolarYear computeYear(float LATITUDE, PolarPolicy polar) noexcept {
  SolarYear year;
  year.LATITUDE = LATITUDE;
  year.outcome = computeYear(LATITUDE, polar, columnsOf(year), {});
  return year;
}

namespace {

// The columns of a year held as arrays, the arrays reached through `member`.
template <class Year, class Member>
YearColumns arraysOf(Year& year, Member DailyQuantity::*member) {
  YearColumns columns;
  columns.DOY = year.DOY.data();
  for (const DailyQuantity& quantity : kDailyQuantities)
    columns.*quantity.column = (year.*(quantity.*member)).data();
  return columns;
}

}  // namespace

YearColumns columnsOf(SolarYear& year) noexcept { return arraysOf(year, &DailyQuantity::inYear); }

YearColumns columnsOf(SolarCalendarYear& year) noexcept {
  return arraysOf(year, &DailyQuantity::inCalendarYear);
}

SolarCalendarYear computeCalendarYear(float LATITUDE, std::int32_t year,
                                      const SolarOptions& options) noexcept {
  SolarCalendarYear calendarYear;
  calendarYear.LATITUDE = LATITUDE;
  calendarYear.year = year;
  calendarYear.days = daysInYear(year);
  calendarYear.outcome = computeCalendarYear(LATITUDE, year, options, columnsOf(calendarYear));
  return calendarYear;
}

void computeCalendarYear(float LATITUDE, std::int32_t year, const SolarOptions& options,
                         SolarCalendarYear& into) noexcept {
  into.LATITUDE = LATITUDE;
  into.year = year;
  into.days = daysInYear(year);
  // A new year's elements are 0 where the days are not written: the days
  // after the last (day 366 of a common year), and those after a stop day.
  const YearColumns columns = columnsOf(into);
  into.outcome = computeCalendarYear(LATITUDE, year, options, columns);
  const std::size_t written =
      static_cast<std::size_t>(into.outcome.stopDay != 0 ? into.outcome.stopDay : into.days);
  const auto clearFrom = [](auto& column, std::size_t first) {
    std::fill(column.begin() + static_cast<std::ptrdiff_t>(first), column.end(), 0);
  };
  // A stopped year has no shares of the year at all.
  clearFrom(into.DOY, written);
  for (const DailyQuantity& quantity : kDailyQuantities) {
    const bool ofTheYear = quantity.kind == QuantityKind::year;
    clearFrom(into.*quantity.inCalendarYear, ofTheYear && into.outcome.stopDay != 0 ? 0 : written);
  }
}

YearOutcome computeDays(float LATITUDE, std::span<const CalendarDay> days,
                        const SolarOptions& options, const YearColumns& out) noexcept {
  // Each year is computed whole, for its totals; under stop as under nan,
  // and the first day without sunrise or sunset among those given ends it.
  // The days go in runs of one year's consecutive days: a whole year, 1
  // January to 31 December, is computed straight into its place (except
  // under stop, which must not write past its stop day), any other run is
  // copied a column at a time from its year.
  SolarOptions whole = options;
  if (whole.polar == PolarPolicy::stop) whole.polar = PolarPolicy::nan;
  // The year the other runs are copied from, made in `room` only when one
  // needs it: a whole year's arrays, zeroed, cost a good part of computing
  // a year (and std::optional zeroes its room at once).
  static_assert(std::is_trivially_destructible_v<SolarCalendarYear>);
  alignas(SolarCalendarYear) std::byte room[sizeof(SolarCalendarYear)];
  SolarCalendarYear* year = nullptr;
  YearOutcome outcome;
  for (std::size_t i = 0; i < days.size();) {
    const CalendarDay& first = days[i];
    std::size_t run = 1;
    while (i + run < days.size() && days[i + run].year == first.year &&
           days[i + run].DOY == first.DOY + static_cast<std::int32_t>(run))
      ++run;
    const std::int32_t inYear = daysInYear(first.year);
    if (first.DOY == 1 && run == static_cast<std::size_t>(inYear) &&
        options.polar != PolarPolicy::stop) {
      computeCalendarYear(LATITUDE, first.year, whole, gridRow(out, i, 1));
      i += run;
      continue;
    }
    if (!year || year->year != first.year) {
      if (!year) year = new (room) SolarCalendarYear;
      year->year = first.year;
      year->days = inYear;
      computeCalendarYear(LATITUDE, first.year, whole, columnsOf(*year));
    }
    const std::size_t d = static_cast<std::size_t>(first.DOY - 1);
    std::size_t copied = run;
    if (options.polar == PolarPolicy::stop) {
      for (std::size_t k = 0; k < run; ++k)
        if (std::fabs(year->A[d + k]) > 1.0f) {
          copied = k + 1;
          outcome.stopDay = static_cast<std::int32_t>(i + k + 1);
          outcome.stoppedAt = year->A[d + k] > 1.0f ? PolarSide::noSunrise : PolarSide::noSunset;
          break;
        }
    }
    const auto from = static_cast<std::ptrdiff_t>(d);
    const auto count = static_cast<std::ptrdiff_t>(copied);
    if (out.DOY) std::copy_n(year->DOY.begin() + from, count, out.DOY + i);
    for (const DailyQuantity& quantity : kDailyQuantities)
      if (float* to = out.*quantity.column)
        std::copy_n(((*year).*quantity.inCalendarYear).begin() + from, count, to + i);
    if (outcome.stopDay != 0) return outcome;
    i += run;
  }
  return outcome;
}

}  // namespace vexlo
