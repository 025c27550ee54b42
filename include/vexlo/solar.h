#pragma once
// vexlo/solar.h: the daily extraterrestrial solar radiation of one station
// over a 365-day year, the very computation behind vexlo's report file.
//
// Every quantity is an IEEE binary32 value. Inside each formula the operands
// are widened exactly to binary64 and every operation is done in binary64;
// the result is rounded once, on assignment. The elementary functions are
// evaluated in binary64 from the exact binary32 argument and rounded once. So
// the same latitude gives the same bits on every machine, in every program
// that uses this library, and in vexlo's report.
//
// The quantities of day DOY (1 to 365):
//   RA     extraterrestrial radiation, MJ m-2 day-1
//   DR     inverse relative Earth-Sun distance
//   DELTA  solar declination, radians
//   A      cosine of the sunset hour angle, -tan(PHI) tan(DELTA)
//   OMEGA  sunset hour angle, radians
//   H      daylight hours
//   SUMH   daylight hours of days 1 to DOY (rounded to binary32 every day)
//   B      geometric daily radiation factor
//   P      the day's share of the year's daylight hours, percent
//
// Threads: nothing here keeps state. Any number of threads may compute at
// once, as long as they write to storage of their own. A grid of latitudes
// is best filled into (latitude x 365) arrays, one row per latitude, with
// gridRow() picking a row; split the rows among the threads.
//
// Example:
//   vexlo::SolarYear year = vexlo::computeYear(45.0f, vexlo::PolarPolicy::clip);
//   year.RA[0];  // 10.726..., day 1
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace vexlo {

inline constexpr int kDaysInYear = 365;

// What a day without sunrise (A > 1, polar night) or without sunset (A < -1,
// midnight sun) gets. On every day where |A| <= 1 the three give the same
// bits.
enum class PolarPolicy {
  // OMEGA is clipped, as FAO-56 does: 0 for A > 1, and 3.14159 (the binary32
  // nearest to the literal, twice the 1.570795 used for pi/2) for A < -1.
  // H, SUMH, B, RA and P follow from that OMEGA by the same formulas, so H is
  // exactly 0 or exactly 24.
  clip,
  // The square root of 1 - A*A is refused and gives a quiet NaN, as in
  // vexlo's ignore mode: OMEGA, H, B and RA are NaN on those days, SUMH from
  // the first of them on, and P on every day.
  nan,
  // The year ends on the first such day, as vexlo's report run does there:
  // YearOutcome::stopDay names it, that day holds what nan gives it, and the
  // later days and every P are not written. Without such a day, as nan.
  stop,
};

// The elementary functions that refuse an argument. Sine and cosine refuse a
// magnitude of 823000 or more, infinities and NaNs (a latitude beyond about
// 4.7e7 degrees, or not finite); the square root refuses a negative number
// (1 - A*A on a polar day under the nan and stop policies; the sine of the
// NaN OMEGA that follows is refused too). A refused call gives the quiet NaN
// 0x7FC00000, which the formulas carry on.
enum class GuardedFunction : std::uint8_t { sine, cosine, squareRoot };

// One refused call: which function, on which day, and its argument bit for
// bit (sign included). The sine and cosine of the latitude in radians are
// taken once a year and count as day 1's.
struct Rejection {
  GuardedFunction function;
  std::int32_t day;
  float argument;
};

// The most refused calls a year can have: the sine and cosine of the
// latitude, then the square root and the sine of OMEGA on every day.
inline constexpr int kMaxRejections = 2 + 2 * kDaysInYear;

struct YearOutcome {
  // Under PolarPolicy::stop: the first day with |A| > 1, 0 if there is none.
  // 0 under the other policies.
  std::int32_t stopDay = 0;
  // Every refused call of the year, also those beyond the room given for
  // them.
  std::int32_t rejectionCount = 0;
};

// Where a year goes: each pointer addresses kDaysInYear consecutive elements,
// day 1 first; the columns do not overlap. A null pointer means the column
// is not wanted.
struct YearColumns {
  std::int32_t* DOY = nullptr;
  float* RA = nullptr;
  float* DR = nullptr;
  float* DELTA = nullptr;
  float* A = nullptr;
  float* OMEGA = nullptr;
  float* H = nullptr;
  float* SUMH = nullptr;
  float* B = nullptr;
  float* P = nullptr;
};

// The columns of row `row` of (latitude x 365) arrays whose row 0 is `grid`.
YearColumns gridRow(const YearColumns& grid, std::size_t row) noexcept;

// Computes the 365 days at LATITUDE (degrees, north positive) into `out`.
// The refused calls are stored, in the order they were made, into
// `rejections` as far as it has room; YearOutcome counts them all.
YearOutcome computeYear(float LATITUDE, PolarPolicy polar, const YearColumns& out,
                        std::span<Rejection> rejections = {}) noexcept;

// A whole year as a value (about 15 KB); element DOY-1 holds day DOY.
struct SolarYear {
  float LATITUDE = 0.0f;
  std::array<std::int32_t, kDaysInYear> DOY{};
  std::array<float, kDaysInYear> RA{}, DR{}, DELTA{}, A{}, OMEGA{}, H{}, SUMH{}, B{}, P{};
  YearOutcome outcome;
};

SolarYear computeYear(float LATITUDE, PolarPolicy polar) noexcept;

}  // namespace vexlo
