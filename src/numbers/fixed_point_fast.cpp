#include "numbers/fixed_point_fast.h"

namespace vexlo::numbers {

bool tryFastFixed(float value, int width, int decimals, char* out) {
  if (decimals != 3) return false;
  switch (width) {
    case 10:
      return tryThreeDecimals<10>(value, out);
    case 11:
      return tryThreeDecimals<11>(value, out);
    case 12:
      return tryThreeDecimals<12>(value, out);
    case 13:
      return tryThreeDecimals<13>(value, out);
    case 14:
      return tryThreeDecimals<14>(value, out);
    case 15:
      return tryThreeDecimals<15>(value, out);
    case 16:
      return tryThreeDecimals<16>(value, out);
    default:
      return false;
  }
}

}  // namespace vexlo::numbers
