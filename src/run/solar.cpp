#include "run/solar.h"

#include <algorithm>
#include <cmath>

#include "diagnostics/diagnostics.h"
#include "numeric/elementary.h"
#include "solar/constants.h"
#include "solar/elementary.h"
#include "vexlo/solar.h"

namespace vexlo::run {
namespace {

static_assert(kDaysInYear == vexlo::kDaysInYear);

std::int32_t tripCount(const SolarYear& year) { return std::clamp(year.N, 0, kDaysInYear); }

constexpr float kPole = 90.0f;

}  // namespace

void endRunOnLatitudeBeyondThePoles(float LATITUDE) {
  if (!std::isfinite(LATITUDE) || std::fabs(LATITUDE) <= kPole) return;
  // PHI as the first pass takes it: a finite latitude gives a finite PHI.
  const float PHI = static_cast<float>((solar::kPi * LATITUDE) / solar::kHalfCircle);
  if (!solar::sineCosineAccepts(PHI)) return;
  diagnostics::endRunOn({diagnostics::Diagnostic::kLatitudeBeyondPoles,
                         {diagnostics::Parameter::ofReal(LATITUDE)},
                         std::nullopt,
                         diagnostics::Statement::kNone});
}

void firstPass(SolarYear& year, RowWriter& writer) {
  const std::int32_t trips = tripCount(year);
  if (trips == 0) return;

  // The quantities the rows show besides H and RA; the shares are known with
  // the year, and the second pass writes them.
  std::array<float, kDaysInYear> DR, DELTA, A, OMEGA, SUMH, B;
  std::array<Rejection, kMaxRejections> refused;
  const YearColumns columns{nullptr,      &year.RA[1], DR.data(),   DELTA.data(), A.data(),
                            OMEGA.data(), &year.H[1],  SUMH.data(), B.data(),     &year.P[1]};
  // Without sunrise or sunset the square root is refused, as the report has
  // always had it. Its diagnostic ends the run, so the year need not go past
  // that day, except in the ignore mode, which carries its NaN on.
  const PolarPolicy polar = diagnostics::ignoreMode() ? PolarPolicy::nan : PolarPolicy::stop;
  const YearOutcome outcome = computeYear(year.LATITUDE, polar, columns, refused);
  const std::size_t refusals = static_cast<std::size_t>(outcome.rejectionCount);

  // A refused call is raised before the row of its day, which may end the
  // run there; the days between refused calls go out as one run of rows.
  std::size_t next = 0;
  for (std::int32_t DOY = 1; DOY <= trips;) {
    while (next < refusals && refused[next].day == DOY) numeric::endRunOnRejection(refused[next++]);
    std::int32_t last = trips;
    if (next < refusals) last = std::clamp(refused[next].day - 1, DOY, trips);
    const std::size_t d = static_cast<std::size_t>(DOY - 1);
    writer.writeFirstTableRows(DOY, last - DOY + 1,
                               {&year.RA[d + 1], year.LATITUDE, &DR[d], &DELTA[d], &A[d], &OMEGA[d],
                                &year.H[d + 1], &SUMH[d], &B[d]});
    year.SUMH = SUMH[static_cast<std::size_t>(last - 1)];
    DOY = last + 1;
  }
}

void secondPass(SolarYear& year, RowWriter& writer) {
  const std::int32_t trips = tripCount(year);
  if (trips > 0) writer.writeSecondTableRows(1, trips, {&year.H[1], year.SUMH, &year.P[1]});
}

void RowWriter::writeFirstTableRows(std::int32_t firstDay, std::int32_t days,
                                    const FirstTableColumns& c) {
  for (std::size_t k = 0; k < static_cast<std::size_t>(days); ++k) {
    writeFirstTableRow({firstDay + static_cast<std::int32_t>(k), c.RA[k], c.LATITUDE, c.DR[k],
                        c.DELTA[k], c.A[k], c.OMEGA[k], c.H[k], c.SUMH[k], c.B[k]});
  }
}

void RowWriter::writeSecondTableRows(std::int32_t firstDay, std::int32_t days,
                                     const SecondTableColumns& c) {
  for (std::size_t k = 0; k < static_cast<std::size_t>(days); ++k)
    writeSecondTableRow({firstDay + static_cast<std::int32_t>(k), c.H[k], c.SUMH, c.P[k]});
}

}  // namespace vexlo::run
