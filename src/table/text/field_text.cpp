/*
 * Encodes one text for the chosen output format: fieldText() picks the rule, and csvText() and
 * jsonText() do the quoting. Csv accepts any text, while tsv and jsonl can fail.
 */
#include "table/text/field_text.h"
#include "table/text/utf8.h"

#include <cstdint>

namespace vexlo::table {
namespace {

std::string csvText(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (char c : text) {
    // Doubles the quote: a"b becomes "a""b".
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

Parsed<std::string> jsonText(std::string_view text) {
  constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  while (!text.empty()) {
    const std::size_t length = utf8SequenceLength(text);
    // A length of 0 marks an invalid sequence; stopping here also matters because removing 0 bytes
    // would loop forever.
    if (length == 0) return failed("not valid UTF-8, which jsonl needs");
    const char c = text[0];
    const auto byte = static_cast<std::uint8_t>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      out.append(text.substr(0, length));
    }
    text.remove_prefix(length);
  }
  return out + '"';
}

}  // namespace

Parsed<std::string> fieldText(std::string_view text, Format format) {
  switch (format) {
    case Format::csv:
      break;
    case Format::tsv:
      if (text.find_first_of("\t\r\n") != std::string_view::npos)
        return failed("a tab or line break cannot be written in tsv");
      return std::string(text);
    case Format::jsonl:
      return jsonText(text);
  }
  return csvText(text);
}

}  // namespace vexlo::table
