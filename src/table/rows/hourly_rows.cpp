/*
 * Turns one station's run of days into text rows, one per period. appendRows does the work and
 * writeRows is the same on the object's own buffer. The steps and the repeated texts are prepared
 * first, then computePeriods fills one array per quantity, and the rows are written from these by
 * index. The arrays and texts are members reused from call to call, so one object serves one call
 * at a time.
 */
#include "table/rows/hourly_rows.h"

#include <cstring>

#include "numbers/number_format.h"
#include "table/text/calendar_text.h"
#include "table/text/period_text.h"

namespace vexlo::table {

using numbers::writeInteger;
using numbers::writeSingle;
namespace {

// The longest row of computed columns in any style is below 250 bytes; the
// rest is room for the block copies. The station columns come on top.

}  // namespace

// The same columns in the same order as choosePeriodColumns offers in columns.cpp; a change to one
// list belongs in the other too.
std::vector<Column> periodColumns() {
  std::vector<Column> columns;
  using enum Quantity;
  for (Quantity q : {latitude, longitude, time, doy, RA, OMEGA, omega1, omega2})
    columns.push_back({q, Column::kNoStation});
  return columns;
}

// The steps of a row, the texts of the run's dates and of the clock times.
void PeriodText::prepare(const RowPlan& plan, const PeriodOptions& options, const PeriodRun& run) {
  const bool json = plan.style().format == Format::jsonl;
  // The steps keep pointers into `plan`, so they are good only while it lives and are made anew on
  // each call.
  planRowSteps(plan, run.stationTexts, run.latitude, run.longitude, steps_, sameText_);

  // "2024-10-01T" and "14:00Z"; in JSON the quotes go around the two.
  const std::int32_t periods = kMinutesPerDay / options.minutes;
  // Kept from run to run while the period length, offset and format stay the same. With 30 minutes
  // there are 48 texts, and k = 29 is minute 870, 14:30.
  if (clockTimes_.empty() || clockMinutes_ != options.minutes ||
      clockOffset_ != options.utcOffset || clockJson_ != json) {
    clockTimes_.assign(static_cast<std::size_t>(periods), NumberText{});
    for (std::int32_t k = 0; k < periods; ++k) {
      NumberText& t = clockTimes_[static_cast<std::size_t>(k)];
      char* out = writeUtcOffset(writeClockTime(t.bytes, k * options.minutes), options.utcOffset);
      if (json) *out++ = '"';
      t.length = static_cast<std::size_t>(out - t.bytes);
    }
    clockMinutes_ = options.minutes;
    clockOffset_ = options.utcOffset;
    clockJson_ = json;
  }
  // Written for each run, as nothing records which year and first day the old texts were for.
  dates_.resize(static_cast<std::size_t>(run.lastDOY - run.firstDOY + 1));
  for (std::int32_t DOY = run.firstDOY; DOY <= run.lastDOY; ++DOY) {
    NumberText& date = dates_[static_cast<std::size_t>(DOY - run.firstDOY)];
    char* out = date.bytes;
    if (json) *out++ = '"';
    writeDate(out, calendarDate({run.year, DOY}));
    out += kDateLength;
    *out++ = 'T';
    date.length = static_cast<std::size_t>(out - date.bytes);
  }
}

// Latitude and longitude never get here, since planRowSteps puts them into the same text. `i`
// picks the computed values, `dayIndex` and `period` the two halves of the time.
[[gnu::always_inline]] inline char* PeriodText::writeValue(char* out, Quantity quantity,
                                                           std::size_t i, std::size_t dayIndex,
                                                           std::size_t period, bool json) {
  const NonFinite nonFinite = json ? NonFinite::null : NonFinite::words;
  switch (quantity) {
    case Quantity::time:
      out = put(out, dates_[dayIndex]);
      return put(out, clockTimes_[period]);
    case Quantity::doy:
      return writeInteger(out, DOY_[i]);
    case Quantity::RA:
      return writeSingle(out, convertedRadiation(RA_[i], units_, secondsPerPeriod_), nonFinite);
    case Quantity::OMEGA:
      return writeSingle(out, OMEGA_[i], nonFinite);
    case Quantity::omega1:
      return writeSingle(out, OMEGA1_[i], nonFinite);
    case Quantity::omega2:
      return writeSingle(out, OMEGA2_[i], nonFinite);
    default:  // the same texts, and no quantity of days
      return out;
  }
}

PeriodsOutcome PeriodText::writeRows(const RowPlan& plan, const PeriodOptions& options,
                                     const PeriodRun& run) {
  // appendRows writes behind what the buffer holds, so the last run's rows must go first.
  own_.clear();
  return appendRows(own_, plan, options, run);
}

PeriodsOutcome PeriodText::appendRows(TextBuffer& text, const RowPlan& plan,
                                      const PeriodOptions& options, const PeriodRun& run) {
  prepare(plan, options, run);
  const std::size_t periods = static_cast<std::size_t>(kMinutesPerDay / options.minutes);
  const std::size_t days =
      run.lastDOY < run.firstDOY ? 0 : static_cast<std::size_t>(run.lastDOY - run.firstDOY + 1);
  const std::size_t n = days * periods;
  // Day by day, periods in order: the row loop relies on this to get day and period back from the
  // index.
  starts_.resize(n);
  for (std::size_t d = 0; d < days; ++d)
    for (std::size_t k = 0; k < periods; ++k)
      starts_[d * periods + k] = {{run.year, run.firstDOY + static_cast<std::int32_t>(d)},
                                  static_cast<std::int32_t>(k) * options.minutes};
  for (auto* column : {&RA_, &OMEGA_, &OMEGA1_, &OMEGA2_}) column->resize(n);
  DOY_.resize(n);
  const PeriodsOutcome outcome =
      computePeriods(run.latitude, run.longitude, starts_, options,
                     {DOY_.data(), RA_.data(), OMEGA_.data(), OMEGA1_.data(), OMEGA2_.data()});
  // stopPeriod counts from 1, and 0 means no stop. With hourly periods, 49 leaves 48 rows, two
  // whole days.
  const std::size_t rows = outcome.stopPeriod != 0 ? outcome.stopPeriod - 1 : n;

  units_ = plan.style().units;
  secondsPerPeriod_ = 60.0 * options.minutes;
  const bool json = plan.style().format == Format::jsonl;
  // Room for all rows is taken at once, because the loop writes without checking for space; this
  // needs the sameText_ that prepare made.
  char* out = text.room(rows * (sameText_.size() + kRowRoom) + kRowRoom);
  for (std::size_t i = 0; i < rows; ++i) {
    const std::size_t dayIndex = i / periods;
    // With 24 periods a day, row 50 is day index 2, period 2.
    const std::size_t period = i - dayIndex * periods;
    out = writeRowSteps(out, steps_, sameText_, [&](char* at, Quantity quantity) {
      return writeValue(at, quantity, i, dayIndex, period, json);
    });
    out = put(out, plan.end());
  }
  text.grew(out);
  return outcome;
}

}  // namespace vexlo::table
