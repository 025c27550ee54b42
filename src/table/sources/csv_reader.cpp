#include "table/sources/csv_reader.h"

#include <string_view>

#include "table/text/quoting.h"

namespace vexlo::table {
namespace {

std::string at(std::int64_t line) { return "line " + std::to_string(line) + ": "; }

}  // namespace

Parsed<bool> CsvReader::next(CsvRecord& record) {
  record.clear();
  quoted_ = wasQuoted_ = false;
  std::string_view line;
  do {
    switch (lines_.next(line)) {
      case LineReader::Status::line:
        break;
      case LineReader::Status::tooLong:
        return failed(at(lines_.lineNumber()) + "line longer than " + std::to_string(kLongestLine) +
                      " bytes, beginning " + inQuotes(lines_.head()));
      case LineReader::Status::end:
      case LineReader::Status::error:
        return false;
    }
  } while (line.empty());
  record.line = lines_.lineNumber();

  std::size_t used = 0;  // of the record's bytes
  for (;;) {
    Parsed<bool> taken = take(line, record);
    if (!taken) return taken;
    used += line.size();
    if (!quoted_) break;
    // The input ended inside quotes: there is no line break to count.
    if (!lines_.endedWithLineFeed())
      return failed(at(record.line) + "a quoted field is not closed");
    // A line break inside quotes belongs to the field, and to the record's
    // bytes: the next line may have only what is left.
    const std::string_view lineBreak = lines_.endedWithCrLf() ? "\r\n" : "\n";
    record.text_ += lineBreak;
    used += lineBreak.size();
    if (used > kLongestRecord) return tooLong(record);
    switch (lines_.next(line, kLongestRecord - used)) {
      case LineReader::Status::line:
        continue;
      case LineReader::Status::tooLong:
        // The line up to the byte that passes the bound tells its column.
        if (Parsed<bool> rest = take(lines_.taken().substr(0, kLongestRecord - used), record);
            !rest)
          return rest;
        return tooLong(record);
      case LineReader::Status::end:
        return failed(at(record.line) + "a quoted field is not closed");
      case LineReader::Status::error:
        return false;
    }
  }
  record.endField();
  return true;
}

Parsed<bool> CsvReader::take(std::string_view text, CsvRecord& record) {
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i++];
    if (quoted_) {
      if (c != '"') {
        record.text_ += c;
      } else if (i < text.size() && text[i] == '"') {
        record.text_ += '"';
        ++i;
      } else {
        quoted_ = false;
        if (i < text.size() && text[i] != ',')
          return failed(at(lines_.lineNumber()) + "text after the closing quote of a field");
      }
    } else if (c == ',') {
      record.endField();
      wasQuoted_ = false;
    } else if (c == '"' && !wasQuoted_ && record.fieldIsEmpty()) {
      quoted_ = wasQuoted_ = true;
    } else {
      record.text_ += c;
    }
  }
  return true;
}

Failure CsvReader::tooLong(const CsvRecord& record) const {
  return failed("line " + std::to_string(record.line) + ", column " +
                std::to_string(record.size() + 1) + ": a record longer than " +
                std::to_string(kLongestRecord) + " bytes");
}

}  // namespace vexlo::table
