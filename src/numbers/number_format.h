#pragma once
// Numbers as the table writes them: the shortest decimal that reads back as
// the same number (std::to_chars without a precision), so a value read from
// the table with any correct decimal reader is bit for bit the value the
// computation gave.
//   10.726008f -> "10.726008"   0.5f -> "0.5"   1e-05f -> "1e-05"   -0.0f -> "-0"
// A NaN of either sign and the infinities have no decimal: csv and tsv show
// them as "nan", "inf" and "-inf", JSON as null.
#include <cstdint>

namespace vexlo::numbers {

enum class NonFinite { words, null };

// Room enough for any of the values below.
inline constexpr int kLongestNumber = 32;

// The text of a NaN or an infinity in `style`.
char* writeNonFinite(char* out, double value, NonFinite style);

// Each writes at `out` and returns the end of what it wrote. writeSingle is
// the shortest-digits writer's own entry (shortest.cpp): its first test of
// the bits sends the non-finite values to writeNonFinite.
char* writeSingle(char* out, float value, NonFinite style);
char* writeDouble(char* out, double value, NonFinite style);
char* writeInteger(char* out, std::int32_t value);

}  // namespace vexlo::numbers
