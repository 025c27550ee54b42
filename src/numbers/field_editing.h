#pragma once
// Editing of integers and single-precision reals into fixed-width fields.
//
// A fixed-point field is made in two steps: the digit procedure decides the
// digits and the decimal exponent (digit_generation.h), and the layout turns
// them into the field (field_layout.h). The fields of the report have a
// shorter way that gives the same characters (fixed_point_fast.h).
//   0.0625 in F10.3 gives "     0.062", 0.1875 gives "     0.188",
//   43.8125 gives "    43.813", 1234567.125 in F11.3 gives "1234567.130",
//   -0.0004 gives "     0.000", negative zero too.
#include <cstdint>
#include <string>

#include "numbers/exponent_form.h"
#include "numbers/field_layout.h"
#include "numbers/integer_editing.h"

namespace vexlo::numbers {

// Write exactly width characters to out (none for a width of 0 or less).
void editFixed(float value, int width, int decimals, char* out);

// The same through the step-by-step procedure alone: what every shorter way
// must agree with.
void editFixedExactly(float value, int width, int decimals, char* out);

std::string editInteger(std::int32_t value, int width);
std::string editFixed(float value, int width, int decimals);

}  // namespace vexlo::numbers
