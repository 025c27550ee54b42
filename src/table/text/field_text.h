#pragma once
// A station file's text (a field, or a column name) as each format writes
// it, unchanged in meaning:
//   csv    as it is, or in double quotes with each quote doubled when it
//          holds a comma, a quote, a carriage return or a line feed;
//   tsv    as it is; a tab, a carriage return or a line feed cannot be
//          written, and is refused;
//   jsonl  a JSON string; the text must be UTF-8.
#include <string>
#include <string_view>

#include "table/text/parsed.h"
#include "table/text/style.h"

namespace vexlo::table {

Parsed<std::string> fieldText(std::string_view text, Format format);

}  // namespace vexlo::table
