#pragma once
// How a message shows the text it is about: in single quotes, with control
// characters, DEL and the backslash escaped, so the message stays one
// readable line whatever the text holds:
//   45x      -> '45x'
//   45<CR>   -> '45\r'
//   a<NUL>b  -> 'a\x00b'
// Other bytes, UTF-8 included, are shown as they are.
#include <string>
#include <string_view>

namespace vexlo::table {

std::string inQuotes(std::string_view text);

}  // namespace vexlo::table
