/*
 * Picks the tryThreeDecimals instance compiled for a run-time width from a table of function
 * pointers.
 */
#include "numbers/fixed_point_fast.h"

#include <array>
#include <utility>

namespace vexlo::numbers {
namespace {

constexpr int kNarrowest = 10;
constexpr int kWidest = 16;

// tryThreeDecimals for each width from the narrowest on.
template <int... Extra>
constexpr auto byWidth(std::integer_sequence<int, Extra...>) {
  return std::array{&tryThreeDecimals<kNarrowest + Extra>...};
}
// Entry 0 is width 10 and the last is width 16.
constexpr auto kByWidth = byWidth(std::make_integer_sequence<int, kWidest - kNarrowest + 1>());

}  // namespace

bool tryFastFixed(float value, int width, int decimals, char* out) {
  // This test also keeps the table index below within bounds.
  if (decimals != 3 || width < kNarrowest || width > kWidest) return false;
  return kByWidth[static_cast<std::size_t>(width - kNarrowest)](value, out);
}

}  // namespace vexlo::numbers
