#pragma once
// The daily solar quantities of the report: the year is computed by the
// library behind vexlo/solar.h, and the two passes write its rows. Every call
// the computation found refused is raised as its diagnostic at the place of
// the call, before the row of its day, so the run ends where it always has.
#include <array>
#include <cstdint>

#include "report/table_rows.h"

namespace vexlo::run {

inline constexpr int kDaysInYear = 365;

struct FirstTableRow {
  std::int32_t DOY;
  float RA, LATITUDE, DR, DELTA, A, OMEGA, H, SUMH, B;
};

struct SecondTableRow {
  std::int32_t DOY;
  float H, SUMH, P;
};

// The values that live for the whole run.
struct SolarYear {
  std::int32_t N = kDaysInYear;
  float LATITUDE = 0.0f;
  float SUMH = 0.0f;
  std::array<float, kDaysInYear + 1> H{};  // elements 1 to N
  std::array<float, kDaysInYear + 1> RA{};
  std::array<float, kDaysInYear + 1> P{};
};

// The values of a run of days, column by column, as the tables show them:
// element k of each column holds the k-th day of the run.
using FirstTableColumns = report::FirstTableColumns;
using SecondTableColumns = report::SecondTableColumns;

class RowWriter {
 public:
  virtual ~RowWriter() = default;
  virtual void writeFirstTableRow(const FirstTableRow& row) = 0;
  virtual void writeSecondTableRow(const SecondTableRow& row) = 0;
  // The rows of `days` days from firstDay on; by default one row at a time.
  virtual void writeFirstTableRows(std::int32_t firstDay, std::int32_t days,
                                   const FirstTableColumns& columns);
  virtual void writeSecondTableRows(std::int32_t firstDay, std::int32_t days,
                                    const SecondTableColumns& columns);
};

// A finite latitude beyond the poles names no place on Earth: diagnostic
// 300 ends the run (in the ignore mode the year is computed as for any
// other latitude). NaN, the infinities and latitudes too large for the sine
// are left to the sine's own diagnostic.
void endRunOnLatitudeBeyondThePoles(float LATITUDE);

// Both passes take their trip count from N once; the year has at most 365
// days.
void firstPass(SolarYear& year, RowWriter& writer);
void secondPass(SolarYear& year, RowWriter& writer);

}  // namespace vexlo::run
