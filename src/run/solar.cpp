#include "run/solar.h"

#include "numeric/elementary.h"

namespace vexlo::run {
namespace {

using numeric::arctangent;
using numeric::cosine;
using numeric::sine;
using numeric::squareRoot;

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

float single(double v) { return static_cast<float>(v); }
double wide(float v) { return static_cast<double>(v); }

}  // namespace

FirstTableRow computeDay(SolarYear& year, std::int32_t DOY) {
  const float PHI = single((kPi * wide(year.LATITUDE)) / kHalfCircle);

  const float x = single((DOY * kTwoPiDistance) / year.N);
  const float DR = single(kEccentricity * wide(cosine(x)) + kOne);

  const float y = single(((DOY + kDeclinationDayOffset) * kTwoPiDeclination) / year.N);
  const float DELTA = single(kObliquity * wide(sine(y)));

  // The functions are called in the order cos(x), sin(y), sin(PHI),
  // cos(PHI), sin(DELTA), cos(DELTA), sqrt(q), atan(r), sin(OMEGA), so the
  // first rejected argument decides which diagnostic is raised. A repeated
  // call with the same argument gives the same result and is not made again.
  if (!year.phiFunctionsKnown) {
    year.sinPhi = sine(PHI);
    year.cosPhi = cosine(PHI);
    year.phiFunctionsKnown = true;
  }
  const double sinPhi = year.sinPhi;
  const double cosPhi = year.cosPhi;
  const numeric::SineCosine delta = numeric::sineAndCosine(DELTA);
  const double sinDelta = delta.sine;
  const double cosDelta = delta.cosine;
  const float A = single(-((sinPhi / cosPhi) * (sinDelta / cosDelta)));

  const float q = single(kOne - wide(A) * wide(A));
  const float s = squareRoot(q);
  const float r = single(wide(A) / wide(s));
  const float OMEGA = single(kHalfPi - wide(arctangent(r)));

  year.H[DOY] = single((kHoursPerDay * wide(OMEGA)) / kPi);
  year.SUMH = single(wide(year.H[DOY]) + wide(year.SUMH));

  const double sinOmega = sine(OMEGA);
  const float B = single(((sinPhi * wide(OMEGA)) * sinDelta) + ((cosPhi * cosDelta) * sinOmega));

  year.RA[DOY] = single((kRadiationConstant * wide(DR)) * wide(B));

  return {DOY, year.RA[DOY], year.LATITUDE, DR, DELTA, A, OMEGA, year.H[DOY], year.SUMH, B};
}

void firstPass(SolarYear& year, RowWriter& writer) {
  const std::int32_t trips = year.N;
  for (std::int32_t DOY = 1; DOY <= trips; ++DOY) writer.writeFirstTableRow(computeDay(year, DOY));
}

void secondPass(SolarYear& year, RowWriter& writer) {
  const std::int32_t trips = year.N;
  for (std::int32_t DOY = 1; DOY <= trips; ++DOY) {
    year.P[DOY] = single((wide(year.H[DOY]) / wide(year.SUMH)) * kPercent);
    writer.writeSecondTableRow({DOY, year.H[DOY], year.SUMH, year.P[DOY]});
  }
}

}  // namespace vexlo::run
