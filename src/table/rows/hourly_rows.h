#pragma once
// The rows of --hourly: one line per period of the days of one station, in
// the columns a table of periods has (columns.h; by default latitude,
// longitude,time,doy,ra,omega,omega1,omega2), as csv, tsv or jsonl like the
// rows of days (rows.h). time is the period's start on the table's clock
// ("2024-10-01T14:00Z", "2024-10-01T14:00+01:00"; a JSON string in jsonl);
// ra is MJ m-2 over the period, and with --units W the period's mean W m-2
// (ra x 1e6 / (60 x minutes)) or mm its equivalent evaporation (ra x 0.408),
// converted in binary64 and rounded once to binary32.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "table/rows/rows.h"
#include "vexlo/hourly.h"

namespace vexlo::table {

// The default columns of a table of periods without a station file.
std::vector<Column> periodColumns();

// One station's periods over days firstDOY to lastDOY of `year`.
struct PeriodRun {
  float latitude = 0.0f;
  float longitude = 0.0f;
  std::int32_t year = 1;
  std::int32_t firstDOY = 1;
  std::int32_t lastDOY = 1;
  // The station's fields, already written in the style's format.
  std::span<const std::string> stationTexts = {};
};

class PeriodText {
 public:
  std::string_view text() const { return own_.text(); }

  // Replaces the text with the run's rows; under --polar=stop they end
  // before the first period of a day without sunrise or sunset, which the
  // outcome names (stopPeriod counts from the run's first period).
  PeriodsOutcome writeRows(const RowPlan& plan, const PeriodOptions& options, const PeriodRun& run);
  // The same rows, put behind the text of `out` instead.
  PeriodsOutcome appendRows(TextBuffer& out, const RowPlan& plan, const PeriodOptions& options,
                            const PeriodRun& run);

 private:
  using Step = RowStep;

  void prepare(const RowPlan& plan, const PeriodOptions& options, const PeriodRun& run);
  char* writeValue(char* out, Quantity quantity, std::size_t i, std::size_t dayIndex,
                   std::size_t period, bool json);

  TextBuffer own_;
  std::vector<Step> steps_;
  std::string sameText_;
  // The clock times of a day's periods, "14:00Z", for the clock they were
  // written for.
  std::vector<NumberText> clockTimes_;
  std::int32_t clockMinutes_ = 0;
  std::int32_t clockOffset_ = 0;
  bool clockJson_ = false;
  std::vector<NumberText> dates_;  // of the run's days
  std::vector<PeriodStart> starts_;
  std::vector<std::int32_t> DOY_;
  std::vector<float> RA_, OMEGA_, OMEGA1_, OMEGA2_;
  Units units_ = Units::MJ;
  double secondsPerPeriod_ = 0.0;
};

}  // namespace vexlo::table
