#include "run/report_passes.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "diagnostics/diagnostics.h"
#include "run/refused_calls.h"

namespace vexlo::run {
namespace {

std::int32_t tripCount(const ReportYear& year) { return std::clamp(year.N, 0, kDaysInYear); }

constexpr float kPole = 90.0f;

}  // namespace

void endRunOnLatitudeBeyondThePoles(float LATITUDE) {
  if (!std::isfinite(LATITUDE) || std::fabs(LATITUDE) <= kPole) return;
  // A latitude whose sine the library refuses is left to that diagnostic.
  // The library tells: with clipped polar days the sine and cosine of the
  // latitude are the only calls a year can have refused. Only a latitude
  // beyond the poles costs this year.
  if (computeYear(LATITUDE, PolarPolicy::clip, YearColumns{}).rejectionCount > 0) return;
  diagnostics::endRunOn({diagnostics::Diagnostic::kLatitudeBeyondPoles,
                         {diagnostics::Parameter::ofReal(LATITUDE)},
                         std::nullopt,
                         diagnostics::Statement::kNone});
}

void firstPass(ReportYear& year, RowWriter& writer) {
  const std::int32_t trips = tripCount(year);
  if (trips == 0) return;

  SolarYear& d = year.days;
  std::array<Rejection, kMaxRejections> refused;
  const YearColumns columns{nullptr,        d.RA.data(), d.DR.data(),   d.DELTA.data(), d.A.data(),
                            d.OMEGA.data(), d.H.data(),  d.SUMH.data(), d.B.data(),     d.P.data()};
  // Without sunrise or sunset the square root is refused, as the report has
  // always had it. Its diagnostic ends the run, so the year need not go past
  // that day, except in the ignore mode, which carries its NaN on.
  const PolarPolicy polar = diagnostics::ignoreMode() ? PolarPolicy::nan : PolarPolicy::stop;
  d.outcome = computeYear(d.LATITUDE, polar, columns, refused);
  const std::size_t refusals = static_cast<std::size_t>(d.outcome.rejectionCount);

  // A refused call is raised before the row of its day, which may end the
  // run there; the days between refused calls go out as one run of rows.
  std::size_t next = 0;
  for (std::int32_t DOY = 1; DOY <= trips;) {
    while (next < refusals && refused[next].day == DOY) endRunOnRejection(refused[next++]);
    std::int32_t last = trips;
    if (next < refusals) last = std::clamp(refused[next].day - 1, DOY, trips);
    const std::size_t k = static_cast<std::size_t>(DOY - 1);
    writer.writeFirstTableRows(DOY, last - DOY + 1,
                               {&d.RA[k], d.LATITUDE, &d.DR[k], &d.DELTA[k], &d.A[k], &d.OMEGA[k],
                                &d.H[k], &d.SUMH[k], &d.B[k]});
    year.SUMH = d.SUMH[static_cast<std::size_t>(last - 1)];
    DOY = last + 1;
  }
}

void secondPass(ReportYear& year, RowWriter& writer) {
  const std::int32_t trips = tripCount(year);
  if (trips > 0)
    writer.writeSecondTableRows(1, trips, {year.days.H.data(), year.SUMH, year.days.P.data()});
}

}  // namespace vexlo::run
