#pragma once
// The records of a CSV file (RFC 4180), one at a time, as a station file
// holds them: fields separated by commas; a field in double quotes may hold
// commas, line breaks and doubled quotes (each one quote). Lines end with a
// line feed or a carriage return and a line feed, and a line break inside
// quotes is kept as it was written. A leading UTF-8 byte-order mark is
// dropped, empty lines are skipped, and an unquoted field is taken as it
// stands (a quote inside it too).
//   name,lat            -> "name", "lat"
//   "Uccle, BE",50.8    -> "Uccle, BE", "50.8"
//   "say ""hi""",1      -> "say \"hi\"", "1"
// A record holds at most kLongestRecord bytes as the file has them (its
// commas, quotes and the line breaks inside quotes counted, not the one
// that ends it), the bound of a line: one longer is refused as soon as
// that is known, with the column it was in, and its rest is never read.
// So memory stays within one record, whatever the input, and a record has
// at most kLongestRecord + 1 fields.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "table/line_reader.h"
#include "table/parsed.h"

namespace vexlo::table {

inline constexpr std::size_t kLongestRecord = kLongestLine;

// The fields of a record, one text after another and where each ends: a
// field costs its bytes and four more, however many the record has.
class CsvRecord {
 public:
  std::size_t size() const { return ends_.size(); }
  std::string_view operator[](std::size_t i) const {
    const std::size_t start = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(text_).substr(start, ends_[i] - start);
  }

  std::int64_t line = 0;  // where the record starts

 private:
  friend class CsvReader;
  void clear() {
    text_.clear();
    ends_.clear();
  }
  bool fieldIsEmpty() const { return text_.size() == (ends_.empty() ? 0 : ends_.back()); }
  void endField() { ends_.push_back(static_cast<std::uint32_t>(text_.size())); }

  std::string text_;
  std::vector<std::uint32_t> ends_;
};

class CsvReader {
 public:
  explicit CsvReader(int fd) : lines_(fd) {}

  // Reads the next record into `record`: true, or false at the end of the
  // input or on a read error (error() is then not 0). A malformed record is
  // a failure whose message starts with its line ("line 7: ...", "line 7,
  // column 3: ...").
  Parsed<bool> next(CsvRecord& record);

  int error() const { return lines_.error(); }
  // The next line is there: next() can begin without waiting for input.
  bool ready() const { return lines_.ready(); }

 private:
  // Takes a line's bytes, or the first of them, into the record.
  Parsed<bool> take(std::string_view text, CsvRecord& record);
  Failure tooLong(const CsvRecord& record) const;

  LineReader lines_;
  bool quoted_ = false;     // inside quotes
  bool wasQuoted_ = false;  // the field began with a quote
};

}  // namespace vexlo::table
