#pragma once
// A latitude text as vexlo-table takes it, from an argument, a grid point,
// a line of standard input or a station file's field: the single the
// computation takes (latitude_text.h), or the message that says why not:
//   "45"   -> 45.0f
//   "45x"  -> "invalid latitude '45x': not a plain decimal number"
#include <string_view>

#include "table/text/parsed.h"

namespace vexlo::table {

Parsed<float> parseLatitude(std::string_view text);

}  // namespace vexlo::table
