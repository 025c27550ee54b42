#include "numbers/latitude_text.h"

#include <bit>
#include <cstdint>

namespace vexlo::numbers {
namespace {

constexpr std::size_t kUsedDigits = 10;
constexpr std::int64_t kLowestExponent = -45;
constexpr std::int64_t kHighestExponent = 39;
constexpr float kPole = 90.0f;

// 10^r for r from 0 to 13 (all exact), and 10^(14q - 56) for q from 0 to 7:
// 10^(e - 56) is taken as the product of the two, as vexlo's reader does.
constexpr double kPowersOfTen[14] = {1e0, 1e1, 1e2, 1e3,  1e4,  1e5,  1e6,
                                     1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13};
constexpr double kScalesByFourteen[8] = {1e-56, 1e-42, 1e-28, 1e-14, 1e0, 1e14, 1e28, 1e42};

// Beyond these a binary64 does not round to a finite nonzero binary32.
constexpr double kAboveLargest = std::bit_cast<double>(std::uint64_t{0x47EFFFFFF0000000});
constexpr double kAtMostHalfSmallest = std::bit_cast<double>(std::uint64_t{0x369FFFFFFE000000});

LatitudeReading problem(LatitudeProblem p) { return {p, 0.0f}; }

}  // namespace

LatitudeReading toSingle(const DecimalText& number) {
  if (number.hugeExponent) {
    if (number.digits.empty()) return problem(LatitudeProblem::exponentOutOfRange);
    return problem(number.exponent < 0 ? LatitudeProblem::tooSmall : LatitudeProblem::outOfRange);
  }
  // The used digits lose the zeros that the cut leaves at their end.
  std::string_view used = std::string_view(number.digits).substr(0, kUsedDigits);
  while (!used.empty() && used.back() == '0') used.remove_suffix(1);
  if (used.empty()) return {LatitudeProblem::none, 0.0f};
  const std::int64_t x = number.exponent;
  if (x > kHighestExponent) return problem(LatitudeProblem::outOfRange);
  if (x < kLowestExponent) return problem(LatitudeProblem::tooSmall);

  std::uint64_t d = 0;
  for (char c : used) d = d * 10 + static_cast<std::uint64_t>(c - '0');
  // e lies between 56 - 45 - 10 = 1 and 56 + 39 - 1 = 94.
  const std::int64_t e = x - static_cast<std::int64_t>(used.size()) + 56;
  const double scaled = static_cast<double>(d) * kPowersOfTen[e % 14];
  const double v = scaled * kScalesByFourteen[e / 14];
  if (v > kAboveLargest) return problem(LatitudeProblem::outOfRange);
  if (v <= kAtMostHalfSmallest) return problem(LatitudeProblem::tooSmall);
  return {LatitudeProblem::none, static_cast<float>(number.negative ? -v : v)};
}

LatitudeReading readLatitude(std::string_view text) {
  const std::optional<DecimalText> number = scanDecimal(text);
  if (!number) return problem(LatitudeProblem::notDecimal);
  const LatitudeReading reading = toSingle(*number);
  if (reading.problem != LatitudeProblem::none) return reading;
  if (reading.value < -kPole || reading.value > kPole) return problem(LatitudeProblem::outOfRange);
  return reading;
}

std::string_view describe(LatitudeProblem p) {
  switch (p) {
    case LatitudeProblem::none:
      break;
    case LatitudeProblem::notDecimal:
      return "not a plain decimal number";
    case LatitudeProblem::outOfRange:
      return "not between -90 and 90";
    case LatitudeProblem::tooSmall:
      return "too close to zero for a single-precision number";
    case LatitudeProblem::exponentOutOfRange:
      return "exponent out of range";
  }
  return "";
}

}  // namespace vexlo::numbers
