#pragma once
// Which NaN an operation gives when it meets one is left open by IEEE 754:
// the processor passes on the NaN of whichever operand the compiler happened
// to put first, so a Debug build, a clang build and a release build could
// print different signs. The formulas decide it instead, by one rule:
//   - an operation with a NaN operand gives the first NaN operand in the
//     order the formula is written, made quiet, sign and payload kept;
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
  DecidedNaN(float value) : value_(widen(value)) {}      // NOLINT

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
  friend DecidedNaN operator-(DecidedNaN a) { return fromBits(bitsOf(a.value_) ^ kSignBit); }

  // Rounded to single precision; a NaN keeps its sign and the leading bits
  // of its payload, as the conversion does on x86 processors.
  float single() const {
    if (!std::isnan(value_)) return static_cast<float>(value_);
    const std::uint64_t bits = bitsOf(value_);
    return std::bit_cast<float>(static_cast<std::uint32_t>(bits >> 32 & 0x80000000u) | 0x7FC00000u |
                                static_cast<std::uint32_t>(bits >> 29 & 0x003FFFFFu));
  }

 private:
  static constexpr std::uint64_t kSignBit = std::uint64_t{1} << 63;
  static constexpr std::uint64_t kQuietBit = std::uint64_t{1} << 51;
  static constexpr std::uint64_t kNegativeDefaultNaN = 0xFFF8000000000000u;

  static std::uint64_t bitsOf(double v) { return std::bit_cast<std::uint64_t>(v); }
  static DecidedNaN fromBits(std::uint64_t bits) { return DecidedNaN(std::bit_cast<double>(bits)); }

  // Widened exactly; a NaN keeps its sign and payload, made quiet.
  static double widen(float v) {
    if (!std::isnan(v)) return static_cast<double>(v);
    const auto bits = std::bit_cast<std::uint32_t>(v);
    return std::bit_cast<double>(std::uint64_t{bits >> 31} << 63 | 0x7FF8000000000000u |
                                 std::uint64_t{bits & 0x003FFFFFu} << 29);
  }

  static DecidedNaN decide(DecidedNaN a, DecidedNaN b, double result) {
    if (std::isnan(a.value_)) return fromBits(bitsOf(a.value_) | kQuietBit);
    if (std::isnan(b.value_)) return fromBits(bitsOf(b.value_) | kQuietBit);
    if (std::isnan(result)) return fromBits(kNegativeDefaultNaN);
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
