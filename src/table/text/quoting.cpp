/*
 * Builds the quoted form of a text byte by byte, escaping what would break or hide part of a
 * message line.
 */
#include "table/text/quoting.h"

namespace vexlo::table {

std::string inQuotes(std::string_view text) {
  constexpr char kHex[] = "0123456789abcdef";
  std::string out = "'";
  for (char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        // Tested as unsigned: where char is signed, UTF-8 bytes are negative and would wrongly
        // count as below 0x20.
        if (byte < 0x20 || byte == 0x7F) {
          out += "\\x";
          out += kHex[byte >> 4];
          out += kHex[byte & 0xF];
        } else {
          out += c;
        }
    }
  }
  out += '\'';
  return out;
}

}  // namespace vexlo::table
