/*
 * Writes numbers at the caller's pointer without a terminating null and returns the end, so calls
 * can be chained.
 */
#include "numbers/number_format.h"

#include "numbers/shortest.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace vexlo::numbers {

static_assert(kLongestNumber >= kShortestRoom);  // writeSingle

namespace {

char* copy(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

}  // namespace

char* writeNonFinite(char* out, double value, NonFinite style) {
  if (style == NonFinite::null) return copy(out, "null");
  // Must come before the sign test: a NaN compares false with 0 and would otherwise be written as
  // "inf".
  if (std::isnan(value)) return copy(out, "nan");
  return copy(out, value < 0 ? "-inf" : "inf");
}

char* writeDouble(char* out, double value, NonFinite style) {
  if (!std::isfinite(value)) return writeNonFinite(out, value, style);
  // The shortest form of a double takes at most 24 characters.
  return std::to_chars(out, out + kLongestNumber, value).ptr;
}

char* writeInteger(char* out, std::int32_t value) {
  return std::to_chars(out, out + kLongestNumber, value).ptr;
}

}  // namespace vexlo::numbers
