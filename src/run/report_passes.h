#pragma once
// The two passes of a report run: the year is computed by the library
// behind vexlo/solar.h, and the passes write its rows. Every call the
// computation found refused is raised as its diagnostic at the place of the
// call, before the row of its day, so the run ends where it always has.
#include <cstdint>

#include "report/table_rows.h"
#include "vexlo/solar.h"

namespace vexlo::run {

// The values that live for the whole run: the year length N, the running
// total SUMH, and the library's year (LATITUDE and the day columns, element
// DOY-1 holding day DOY).
struct ReportYear {
  std::int32_t N = kDaysInYear;
  float SUMH = 0.0f;
  SolarYear days;
};

// The values of a run of days, column by column, as the tables show them:
// element k of each column holds the k-th day of the run.
using FirstTableColumns = report::FirstTableColumns;
using SecondTableColumns = report::SecondTableColumns;

// Where the passes write their rows, a run of days at a time.
class RowWriter {
 public:
  virtual ~RowWriter() = default;
  // The rows of `days` days from firstDay on.
  virtual void writeFirstTableRows(std::int32_t firstDay, std::int32_t days,
                                   const FirstTableColumns& columns) = 0;
  virtual void writeSecondTableRows(std::int32_t firstDay, std::int32_t days,
                                    const SecondTableColumns& columns) = 0;
};

// A finite latitude beyond the poles names no place on Earth: diagnostic
// 300 ends the run (in the ignore mode the year is computed as for any
// other latitude). NaN, the infinities and latitudes too large for the sine
// are left to the sine's own diagnostic.
void endRunOnLatitudeBeyondThePoles(float LATITUDE);

// Both passes take their trip count from N once; the year has at most 365
// days.
void firstPass(ReportYear& year, RowWriter& writer);
void secondPass(ReportYear& year, RowWriter& writer);

}  // namespace vexlo::run
