#include "run/solar.h"

#include <algorithm>

#include "diagnostics/diagnostics.h"
#include "numeric/elementary.h"
#include "vexlo/solar.h"

namespace vexlo::run {
namespace {

static_assert(kDaysInYear == vexlo::kDaysInYear);

std::int32_t tripCount(const SolarYear& year) { return std::clamp(year.N, 0, kDaysInYear); }

}  // namespace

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

  std::size_t next = 0;
  for (std::int32_t DOY = 1; DOY <= trips; ++DOY) {
    while (next < refusals && refused[next].day == DOY) numeric::endRunOnRejection(refused[next++]);
    const std::size_t d = static_cast<std::size_t>(DOY - 1);
    year.SUMH = SUMH[d];
    writer.writeFirstTableRow({DOY, year.RA[d + 1], year.LATITUDE, DR[d], DELTA[d], A[d], OMEGA[d],
                               year.H[d + 1], year.SUMH, B[d]});
  }
}

void secondPass(SolarYear& year, RowWriter& writer) {
  const std::int32_t trips = tripCount(year);
  for (std::int32_t DOY = 1; DOY <= trips; ++DOY)
    writer.writeSecondTableRow({DOY, year.H[DOY], year.SUMH, year.P[DOY]});
}

}  // namespace vexlo::run
