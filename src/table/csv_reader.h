#pragma once
// The records of a CSV file (RFC 4180), one at a time, as a station file
// holds them: fields separated by commas; a field in double quotes may hold
// commas, line breaks and doubled quotes (each one quote). Lines end with a
// line feed or a carriage return and a line feed, and a line break inside
// quotes is kept as it was written. A leading UTF-8 byte-order mark is
// dropped, empty lines are skipped, and an unquoted field is taken as it
// stands (a quote inside it too). Memory stays within one record, which
// may hold at most kLongestRecord bytes.
//   name,lat            -> "name", "lat"
//   "Uccle, BE",50.8    -> "Uccle, BE", "50.8"
//   "say ""hi""",1      -> "say \"hi\"", "1"
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "table/line_reader.h"
#include "table/parsed.h"

namespace vexlo::table {

inline constexpr std::size_t kLongestRecord = 64 * 1024;

struct CsvRecord {
  std::vector<std::string> fields;
  std::int64_t line = 0;  // where the record starts
};

class CsvReader {
 public:
  explicit CsvReader(int fd) : lines_(fd) {}

  // Reads the next record into `record`: true, or false at the end of the
  // input or on a read error (error() is then not 0). A malformed record is
  // a failure whose message starts with its line ("line 7: ...").
  Parsed<bool> next(CsvRecord& record);

  int error() const { return lines_.error(); }
  // The next line is there: next() can begin without waiting for input.
  bool ready() const { return lines_.ready(); }

 private:
  // The next line: false at the end or on a read error, a failure for a
  // line longer than the line reader takes.
  Parsed<bool> nextLine(std::string_view& line);

  LineReader lines_;
};

}  // namespace vexlo::table
