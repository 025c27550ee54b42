#pragma once
// vexlo/solar.h: the daily extraterrestrial solar radiation of one station
// over a 365-day year, the very computation behind vexlo's report file, and
// over calendar years and dated days.
//
// Every quantity is an IEEE binary32 value. Inside each formula the operands
// are widened exactly to binary64 and every operation is done in binary64;
// the result is rounded once, on assignment. The elementary functions are
// evaluated in binary64 from the exact binary32 argument and rounded once. So
// the same latitude gives the same bits on every machine, in every program
// that uses this library, and in vexlo's report.
//
// The quantities of day DOY (1 to 365; to 366 in a leap calendar year):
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
// Calendar years: J = DOY is the day of the Gregorian calendar year
// (1 January is 1, 29 February 60, a leap year's 31 December 366), and the
// day angles keep 365 in their denominators, as FAO-56 does: x = J 6.283185 /
// 365, y = (J + 284) 6.28318 / 365. Days 1 to 365 give the report's bits;
// day 366 is the same formulas at J = 366. SUMH runs from 1 January of each
// day's own year, and P is the share of that whole calendar year's total.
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
#include <string_view>

// The quantities of a day beside DOY, each named once, in the order of the
// report's first table: X(NAME, key, long name, unit, kind). The key is the
// quantity's name in vexlo-table's header and in Python; the unit is written
// as CF writes it (RA's is that of the units asked for, so none here); kind
// says whether a value depends on its day alone (`day`), on the days of its
// year up to it (`running`: SUMH) or on the whole calendar year (`year`: P
// needs the year's total). The column structs below,
// vexlo-table's columns and the Python module are all made from this list.
#define VEXLO_DAILY_QUANTITIES(X)                                 \
  X(RA, "ra", "extraterrestrial radiation", "", day)              \
  X(DR, "dr", "inverse relative Earth-Sun distance", "1", day)    \
  X(DELTA, "delta", "solar declination", "radian", day)           \
  X(A, "a", "cosine of the sunset hour angle", "1", day)          \
  X(OMEGA, "omega", "sunset hour angle", "radian", day)           \
  X(H, "h", "daylight hours", "h", day)                           \
  X(SUMH, "sumh", "daylight hours since 1 January", "h", running) \
  X(B, "b", "geometric daily radiation factor", "1", day)         \
  X(P, "p", "share of the calendar year's daylight hours", "percent", year)

namespace vexlo {

inline constexpr int kDaysInYear = 365;
// The days of a leap calendar year.
inline constexpr int kMostDaysInYear = 366;

// What a day without sunrise (A > 1, polar night) or without sunset (A < -1,
// midnight sun) gets. On every day where |A| < 1 the three give the same
// bits.
enum class PolarPolicy {
  // OMEGA is clipped, as FAO-56 does: +0 for A >= 1, and 3.14159 (the
  // binary32 nearest to the literal, twice the 1.570795 used for pi/2) for
  // A <= -1. H, SUMH, B, RA and P follow from that OMEGA by the same
  // formulas, so H is exactly 0 or exactly 24. (A of exactly 1 or -1 is
  // clipped too: the arc tangent of the infinite A / 0 would give an OMEGA a
  // little below 0 or above 3.14159, and so a negative H.)
  clip,
  // The square root of 1 - A*A is refused and gives a quiet NaN, as in
  // vexlo's ignore mode (|A| of exactly 1 goes through the arc tangent): OMEGA, H, B and RA are NaN
  // on those days, SUMH from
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

// The solar declination DELTA of day J:
enum class Declination : std::uint8_t {
  // Cooper's form, the report's: 0.4093 sin(y), y = (J + 284) 6.28318 / 365.
  cooper,
  // FAO-56 eq. 24: 0.409 sin(z), z = J 6.283185 / 365 - 1.39, the whole of z
  // formed in binary64 and rounded once, like y.
  fao56,
};

// How a calendar year or dated days are computed; the defaults are the
// report's formulas with clipped polar days.
struct SolarOptions {
  PolarPolicy polar = PolarPolicy::clip;
  Declination declination = Declination::cooper;
};

// The most refused calls a year can have: the sine and cosine of the
// latitude, then the square root and the sine of OMEGA on every day.
inline constexpr int kMaxRejections = 2 + 2 * kDaysInYear;
// The same for a leap calendar year.
inline constexpr int kMaxCalendarRejections = 2 + 2 * kMostDaysInYear;

// Which kind of day a year stopped at.
enum class PolarSide : std::uint8_t {
  none,       // it did not stop
  noSunrise,  // polar night: A > 1
  noSunset,   // midnight sun: A < -1
};

struct YearOutcome {
  // Under PolarPolicy::stop: 1 + the index of the element that holds the
  // first day without sunrise or sunset, 0 if there is none; for a year,
  // whose element DOY-1 holds day DOY, that is its DOY. 0 under the other
  // policies.
  std::int32_t stopDay = 0;
  // What that day lacks; none when stopDay is 0.
  PolarSide stoppedAt = PolarSide::none;
  // Every refused call of the year, also those beyond the room given for
  // them.
  std::int32_t rejectionCount = 0;
};

// Where a year goes: each pointer addresses kDaysInYear consecutive elements,
// day 1 first; the columns do not overlap. A null pointer means the column
// is not wanted.
struct YearColumns {
  std::int32_t* DOY = nullptr;
#define VEXLO_COLUMN_POINTER(NAME, key, longName, unit, kind) float* NAME = nullptr;
  VEXLO_DAILY_QUANTITIES(VEXLO_COLUMN_POINTER)
#undef VEXLO_COLUMN_POINTER
};

// The columns of row `row` of (latitude x daysPerRow) arrays whose row 0 is
// `grid`.
YearColumns gridRow(const YearColumns& grid, std::size_t row,
                    std::size_t daysPerRow = kDaysInYear) noexcept;

// Computes the 365 days at LATITUDE (degrees, north positive) into `out`.
// The refused calls are stored, in the order they were made, into
// `rejections` as far as it has room; YearOutcome counts them all.
YearOutcome computeYear(float LATITUDE, PolarPolicy polar, const YearColumns& out,
                        std::span<Rejection> rejections = {}) noexcept;

// A whole year as a value (about 15 KB); element DOY-1 holds day DOY.
struct SolarYear {
  float LATITUDE = 0.0f;
  std::array<std::int32_t, kDaysInYear> DOY{};
#define VEXLO_YEAR_ARRAY(NAME, key, longName, unit, kind) std::array<float, kDaysInYear> NAME{};
  VEXLO_DAILY_QUANTITIES(VEXLO_YEAR_ARRAY)
#undef VEXLO_YEAR_ARRAY
  YearOutcome outcome;
};

SolarYear computeYear(float LATITUDE, PolarPolicy polar) noexcept;

// The 365 days of a year with the options' declination and policy: with
// Declination::cooper exactly computeYear(LATITUDE, options.polar, ...).
YearOutcome computeYear(float LATITUDE, const SolarOptions& options, const YearColumns& out,
                        std::span<Rejection> rejections = {}) noexcept;

// --- The Gregorian calendar, proleptic for every year (year 0 is 1 BC). ---

struct CalendarDate {
  std::int32_t year = 1;
  std::int32_t month = 1;  // 1 to 12
  std::int32_t day = 1;    // 1 to the month's length
  bool operator==(const CalendarDate&) const = default;
  auto operator<=>(const CalendarDate&) const = default;
};

// A day given by its year and its day of that year (1 to daysInYear(year)).
struct CalendarDay {
  std::int32_t year = 1;
  std::int32_t DOY = 1;
  bool operator==(const CalendarDay&) const = default;
  auto operator<=>(const CalendarDay&) const = default;
};

bool isLeapYear(std::int32_t year) noexcept;
std::int32_t daysInYear(std::int32_t year) noexcept;  // 365 or 366
// 0 for a month outside 1 to 12.
std::int32_t daysInMonth(std::int32_t year, std::int32_t month) noexcept;
bool isValidDate(const CalendarDate& date) noexcept;
// The date must be valid.
CalendarDay calendarDay(const CalendarDate& date) noexcept;
// The day must be valid: DOY from 1 to daysInYear(year).
CalendarDate calendarDate(const CalendarDay& day) noexcept;

// --- Calendar years and dated days. ---

// The daysInYear(year) days of a calendar year at LATITUDE into `out`, whose
// pointers each address that many elements, day 1 first (gridRow with
// kMostDaysInYear picks rows of (latitude x 366) arrays). Otherwise as
// computeYear: a 365-day year with Declination::cooper is computeYear's.
YearOutcome computeCalendarYear(float LATITUDE, std::int32_t year, const SolarOptions& options,
                                const YearColumns& out,
                                std::span<Rejection> rejections = {}) noexcept;

// A calendar year as a value (about 15 KB); element DOY-1 holds day DOY,
// elements from `days` on are 0.
struct SolarCalendarYear {
  float LATITUDE = 0.0f;
  std::int32_t year = 1;
  std::int32_t days = kDaysInYear;
  std::array<std::int32_t, kMostDaysInYear> DOY{};
#define VEXLO_CALENDAR_ARRAY(NAME, key, longName, unit, kind) \
  std::array<float, kMostDaysInYear> NAME{};
  VEXLO_DAILY_QUANTITIES(VEXLO_CALENDAR_ARRAY)
#undef VEXLO_CALENDAR_ARRAY
  YearOutcome outcome;
};

// What a daily quantity's value depends on besides the latitude.
enum class QuantityKind : std::uint8_t { day, running, year };

// One entry of VEXLO_DAILY_QUANTITIES, with its place in each column struct.
struct DailyQuantity {
  std::string_view name;  // "RA"
  std::string_view key;   // "ra"
  std::string_view longName;
  std::string_view unit;
  QuantityKind kind;
  float* YearColumns::*column;
  std::array<float, kDaysInYear> SolarYear::*inYear;
  std::array<float, kMostDaysInYear> SolarCalendarYear::*inCalendarYear;
};

inline constexpr DailyQuantity kDailyQuantities[] = {
#define VEXLO_QUANTITY_ENTRY(NAME, key, longName, unit, kind) \
  {#NAME,                                                     \
   key,                                                       \
   longName,                                                  \
   unit,                                                      \
   QuantityKind::kind,                                        \
   &YearColumns::NAME,                                        \
   &SolarYear::NAME,                                          \
   &SolarCalendarYear::NAME},
    VEXLO_DAILY_QUANTITIES(VEXLO_QUANTITY_ENTRY)
#undef VEXLO_QUANTITY_ENTRY
};
inline constexpr std::size_t kDailyQuantityCount = std::size(kDailyQuantities);

// The columns of a year kept as a value, every quantity wanted.
YearColumns columnsOf(SolarYear& year) noexcept;
YearColumns columnsOf(SolarCalendarYear& year) noexcept;

SolarCalendarYear computeCalendarYear(float LATITUDE, std::int32_t year,
                                      const SolarOptions& options) noexcept;

// The same into a year the caller keeps (one per thread, say), which spares
// clearing the 15 KB of a new one on every call: `into` ends as the function
// above would return it.
void computeCalendarYear(float LATITUDE, std::int32_t year, const SolarOptions& options,
                         SolarCalendarYear& into) noexcept;

// The given days, in any order and of any years, at LATITUDE: element i of
// each column of `out` (days.size() elements each) is the value of days[i]
// within its whole calendar year, so SUMH counts from 1 January of its year
// and P is the share of that year's total. Each day must be valid. Under
// PolarPolicy::stop, stopDay is 1 + the index of the first day (in the
// order given) without sunrise or sunset: that element and those before it
// hold what nan gives them, the later ones are not written. Refused calls are not
// reported (rejectionCount is 0). Days of the same year given one after the
// other compute that year once.
YearOutcome computeDays(float LATITUDE, std::span<const CalendarDay> days,
                        const SolarOptions& options, const YearColumns& out) noexcept;

}  // namespace vexlo
