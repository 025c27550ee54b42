/*
 * Builds each record from the lines LineReader delivers, walking them byte by byte with a flag for
 * being inside quotes. While a quote is open at the end of a line, next() fetches another line and
 * carries on with the same field. Both the end of input and a read error come back as false, and
 * error() tells them apart.
 */
#include "table/csv_reader.h"

#include <string_view>

#include "table/quoting.h"

namespace vexlo::table {
namespace {

std::string at(std::int64_t line) { return "line " + std::to_string(line) + ": "; }

}  // namespace

Parsed<bool> CsvReader::nextLine(std::string_view& line) {
  switch (lines_.next(line)) {
    case LineReader::Status::line:
      return true;
    case LineReader::Status::tooLong:
      return failed(at(lines_.lineNumber()) + "line longer than " + std::to_string(kLongestLine) +
                    " bytes, beginning " + inQuotes(lines_.head()));
    case LineReader::Status::end:
    case LineReader::Status::error:
      break;
  }
  return false;
}

Parsed<bool> CsvReader::next(CsvRecord& record) {
  record.fields.clear();
  std::string_view line;
  do {
    Parsed<bool> read = nextLine(line);
    if (!read || !*read) return read;
  } while (line.empty());
  record.line = lines_.lineNumber();

  std::size_t size = 0;
  std::string field;
  bool quoted = false;     // inside quotes
  bool wasQuoted = false;  // the field began with a quote
  for (;;) {
    std::size_t i = 0;
    while (i < line.size()) {
      const char c = line[i++];
      if (quoted) {
        if (c != '"') {
          field += c;
        } else if (i < line.size() && line[i] == '"') {
          field += '"';
          ++i;
        } else {
          quoted = false;
          if (i < line.size() && line[i] != ',')
            return failed(at(lines_.lineNumber()) + "text after the closing quote of a field");
        }
      } else if (c == ',') {
        size += field.size();
        record.fields.push_back(std::move(field));
        field.clear();
        wasQuoted = false;
      } else if (c == '"' && field.empty() && !wasQuoted) {
        quoted = wasQuoted = true;
      } else {
        field += c;
      }
    }
    // Tested once per line, so a record can pass the limit by about one line before it is refused.
    // Separators and enclosing quotes are not counted.
    if (size + field.size() > kLongestRecord)
      return failed(at(record.line) + "a record longer than " + std::to_string(kLongestRecord) +
                    " bytes");
    if (!quoted) break;
    // A line break inside quotes belongs to the field.
    const bool crLf = lines_.endedWithCrLf();
    // This call replaces the line-ending flag, which is why crLf is taken before it.
    Parsed<bool> read = nextLine(line);
    if (!read) return read;
    if (!*read) {
      // A failed read also yields false and must not be reported as an open quote.
      if (lines_.error() != 0) return false;
      return failed(at(record.line) + "a quoted field is not closed");
    }
    field += crLf ? "\r\n" : "\n";
  }
  // No comma follows the last field, so it is added here: a line "a," gives "a" and an empty
  // field.
  record.fields.push_back(std::move(field));
  return true;
}

}  // namespace vexlo::table
