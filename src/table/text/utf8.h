#pragma once
// UTF-8 as the station files and the jsonl strings need it.
#include <cstddef>
#include <string_view>

namespace vexlo::table {

// The length of the UTF-8 sequence at the start of `text` (not empty), 0
// when it is not one: overlong forms, surrogates and values beyond U+10FFFF
// are not.
std::size_t utf8SequenceLength(std::string_view text);

}  // namespace vexlo::table
