#pragma once
// Which NaN an operation gives when it meets one is left open by IEEE 754:
// the processor passes on the NaN of whichever operand the compiler happened
// to put first, so a Debug build, a clang build and a release build could
// print different signs. The formulas decide it instead, by one rule:
//   - an operation with a NaN operand gives the first NaN operand in the
//     order the formula is written, as a quiet NaN of its sign;
//   - an invalid operation on numbers (0 x infinity, infinity - infinity)
//     gives the negative quiet NaN, the one x86 processors make;
//   - a negation flips the sign, a NaN's too, and rounding to single
//     precision keeps it.
// So under a refused latitude, where sin(PHI) and cos(PHI) are the positive
// corrective NaN, A = -((sin PHI / cos PHI) x tan DELTA) is -NaN, OMEGA =
// 1.570795 - atan(A / s) is -NaN, and B = (sin PHI x OMEGA) x sin DELTA + ...
// is +NaN, the sign of sin(PHI), which is written first.
//
// A formula is computed once on plain doubles; only when its result is a NaN
// (which no operation can lose again) is it taken once more on DecidedNaN
// operands, which follow the rule step by step. The formula is written once,
// as a generic lambda, for both.
#include <bit>
#include <cmath>
#include <cstdint>

namespace vexlo::solar {

class DecidedNaN {
 public:
  constexpr DecidedNaN(double value) : value_(value) {}  // NOLINT: a formula's constants
  DecidedNaN(float value)                                // NOLINT
      : value_(std::isnan(value) ? quietNaN(std::signbit(value)) : static_cast<double>(value)) {}

  friend DecidedNaN operator+(DecidedNaN a, DecidedNaN b) {
    return decide(a, b, a.value_ + b.value_);
  }
  friend DecidedNaN operator-(DecidedNaN a, DecidedNaN b) {
    return decide(a, b, a.value_ - b.value_);
  }
  friend DecidedNaN operator*(DecidedNaN a, DecidedNaN b) {
    return decide(a, b, a.value_ * b.value_);
  }
  friend DecidedNaN operator/(DecidedNaN a, DecidedNaN b) {
    return decide(a, b, a.value_ / b.value_);
  }
  friend DecidedNaN operator-(DecidedNaN a) {
    return DecidedNaN(std::bit_cast<double>(std::bit_cast<std::uint64_t>(a.value_) ^ kSignBit));
  }

  float single() const {
    if (!std::isnan(value_)) return static_cast<float>(value_);
    return std::bit_cast<float>(std::signbit(value_) ? 0xFFC00000u : 0x7FC00000u);
  }

 private:
  static constexpr std::uint64_t kSignBit = std::uint64_t{1} << 63;

  static double quietNaN(bool negative) {
    return std::bit_cast<double>(negative ? 0xFFF8000000000000u : 0x7FF8000000000000u);
  }

  static DecidedNaN decide(DecidedNaN a, DecidedNaN b, double result) {
    if (std::isnan(a.value_)) return quietNaN(std::signbit(a.value_));
    if (std::isnan(b.value_)) return quietNaN(std::signbit(b.value_));
    if (std::isnan(result)) return quietNaN(true);
    return result;
  }

  double value_;
};

inline double widened(float v) { return static_cast<double>(v); }
inline double widened(double v) { return v; }

// The formula f of the operands, rounded once to single precision, with a
// NaN result of the sign the rule above decides.
template <class Formula, class... Operands>
[[gnu::always_inline]] inline float formula(Formula f, Operands... operands) {
  const double result = f(widened(operands)...);
  if (!std::isnan(result)) [[likely]]
    return static_cast<float>(result);
  return f(DecidedNaN(operands)...).single();
}

}  // namespace vexlo::solar
