// The formulas of the daily solar quantities, in the order they are taken.
// Every named quantity is stored in single precision; inside a formula the
// operands are widened exactly, every operation is done in double precision,
// and the result is rounded once on assignment.
#include <array>
#include <cmath>

#include "solar/elementary.h"
#include "vexlo/solar.h"

namespace vexlo {
namespace {

// Each constant is the single nearest to its literal, widened exactly.
constexpr double kPi = 3.14159f;
constexpr double kHalfCircle = 180.0f;
constexpr double kTwoPiDistance = 6.283185f;
constexpr double kEccentricity = 0.033f;
constexpr double kTwoPiDeclination = 6.28318f;
constexpr std::int32_t kDeclinationDayOffset = 284;
constexpr double kObliquity = 0.4093f;
constexpr double kOne = 1.0f;
constexpr double kHalfPi = 1.570795f;
constexpr double kHoursPerDay = 24.0f;
constexpr double kRadiationConstant = 37.586f;
constexpr double kPercent = 100.0f;
constexpr std::int32_t N = kDaysInYear;

// The sunset hour angle of a day without sunrise, and of one without sunset.
constexpr float kNoSunrise = 0.0f;
constexpr float kNoSunset = 3.14159f;

float single(double v) { return static_cast<float>(v); }
double wide(float v) { return static_cast<double>(v); }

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

}  // namespace

YearOutcome computeYear(float LATITUDE, PolarPolicy polar, const YearColumns& out,
                        std::span<Rejection> rejections) noexcept {
  using solar::arctangent;
  using solar::cosine;
  using solar::sine;
  using solar::squareRoot;

  // H is read again for the shares; a column nobody wants goes to `unwanted`.
  std::array<float, kDaysInYear> ownH;
  std::array<float, kDaysInYear> unwanted;
  const auto column = [&](float* wanted) { return wanted ? wanted : unwanted.data(); };
  const YearColumns to{out.DOY,
                       column(out.RA),
                       column(out.DR),
                       column(out.DELTA),
                       column(out.A),
                       column(out.OMEGA),
                       out.H ? out.H : ownH.data(),
                       column(out.SUMH),
                       column(out.B),
                       column(out.P)};

  YearOutcome outcome;
  Refusals refuse(rejections);

  // PHI, and so its sine and cosine, are the same every day: taken once, as
  // day 1 takes them.
  const float PHI = single((kPi * wide(LATITUDE)) / kHalfCircle);
  const double sinPhi = sine(PHI, refuse);
  const double cosPhi = cosine(PHI, refuse);

  float SUMH = 0.0f;
  for (std::int32_t DOY = 1; DOY <= N; ++DOY) {
    refuse.day = DOY;

    const float x = single((DOY * kTwoPiDistance) / N);
    const float DR = single(kEccentricity * wide(cosine(x, refuse)) + kOne);

    const float y = single(((DOY + kDeclinationDayOffset) * kTwoPiDeclination) / N);
    const float DELTA = single(kObliquity * wide(sine(y, refuse)));

    const solar::SineCosine delta = solar::sineAndCosine(DELTA, refuse);
    const double sinDelta = delta.sine;
    const double cosDelta = delta.cosine;
    const float A = single(-((sinPhi / cosPhi) * (sinDelta / cosDelta)));

    // The arc cosine of A, as pi/2 minus the arc sine.
    const float q = single(kOne - wide(A) * wide(A));
    const bool polarDay = q < 0.0f;  // |A| > 1
    float OMEGA;
    if (polarDay && polar == PolarPolicy::clip) {
      OMEGA = A > 0.0f ? kNoSunrise : kNoSunset;
    } else {
      const float s = squareRoot(q, refuse);
      const float r = single(wide(A) / wide(s));
      OMEGA = single(kHalfPi - wide(arctangent(r)));
    }

    const float H = single((kHoursPerDay * wide(OMEGA)) / kPi);
    SUMH = single(wide(H) + wide(SUMH));

    // When the latitude was refused, sin(PHI) and OMEGA are NaNs of opposite
    // signs; the product carries the NaN of its left operand, as written,
    // whatever order the compiler gives the operands.
    const double sinOmega = sine(OMEGA, refuse);
    const double sinPhiOmega = std::isnan(sinPhi) ? sinPhi : sinPhi * wide(OMEGA);
    const float B = single((sinPhiOmega * sinDelta) + ((cosPhi * cosDelta) * sinOmega));

    const float RA = single((kRadiationConstant * wide(DR)) * wide(B));

    const std::size_t d = static_cast<std::size_t>(DOY - 1);
    if (to.DOY) to.DOY[d] = DOY;
    to.RA[d] = RA;
    to.DR[d] = DR;
    to.DELTA[d] = DELTA;
    to.A[d] = A;
    to.OMEGA[d] = OMEGA;
    to.H[d] = H;
    to.SUMH[d] = SUMH;
    to.B[d] = B;

    // The year ends here, without shares, as vexlo's report run does.
    if (polarDay && polar == PolarPolicy::stop) {
      outcome.stopDay = DOY;
      outcome.rejectionCount = refuse.count();
      return outcome;
    }
  }

  // The shares of the year's total.
  for (std::size_t d = 0; d < static_cast<std::size_t>(N); ++d)
    to.P[d] = single((wide(to.H[d]) / wide(SUMH)) * kPercent);

  outcome.rejectionCount = refuse.count();
  return outcome;
}

YearColumns gridRow(const YearColumns& grid, std::size_t row) noexcept {
  const std::size_t offset = row * static_cast<std::size_t>(kDaysInYear);
  const auto at = [offset](auto* first) { return first ? first + offset : nullptr; };
  return {at(grid.DOY),   at(grid.RA), at(grid.DR),   at(grid.DELTA), at(grid.A),
          at(grid.OMEGA), at(grid.H),  at(grid.SUMH), at(grid.B),     at(grid.P)};
}

SolarYear computeYear(float LATITUDE, PolarPolicy polar) noexcept {
  SolarYear year;
  year.LATITUDE = LATITUDE;
  const YearColumns columns{year.DOY.data(), year.RA.data(),    year.DR.data(), year.DELTA.data(),
                            year.A.data(),   year.OMEGA.data(), year.H.data(),  year.SUMH.data(),
                            year.B.data(),   year.P.data()};
  year.outcome = computeYear(LATITUDE, polar, columns, {});
  return year;
}

}  // namespace vexlo
