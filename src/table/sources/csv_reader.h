#pragma once
// The records of a delimited file (RFC 4180 with a choice of delimiter), one
// at a time, as a station file holds them: fields separated by a comma, a
// semicolon or a tab; a field in double quotes may hold delimiters, line
// breaks and doubled quotes (each one quote). Lines end with a line feed or
// a carriage return and a line feed, and a line break inside quotes is kept
// as it was written. A leading UTF-8 byte-order mark is dropped, empty lines
// are skipped (and counted), and an unquoted field is taken as it stands (a
// quote inside it too).
//   name,lat            -> "name", "lat"
//   "Uccle, BE",50.8    -> "Uccle, BE", "50.8"
//   "say ""hi""",1      -> "say \"hi\"", "1"
//   name;lat / Uccle;50,8  (semicolons) -> "Uccle", "50,8"
// Without a delimiter given, the first record's first line tells it: of the
// comma, the semicolon and the tab, the one that stands most often outside
// quotes there (so gives the most fields), the earlier of these three on a
// tie, and the comma when none stands there:
//   id;name;lat        -> ';'      "a,b";c;d  -> ';'      lat -> ','
// The text is UTF-8: a line with a byte that is not (an overlong form, a
// surrogate, a value beyond U+10FFFF, a lone continuation byte, a cut
// sequence) is refused by its line and the byte's place in it. Or it is
// Latin-1 (ISO 8859-1), each byte the character of its value, and the fields
// come out in UTF-8:
//   Z\xFCrich (Latin-1) -> "Z\xC3\xBCrich"
// A record holds at most kLongestRecord bytes as the file has them (its
// delimiters, quotes and the line breaks inside quotes counted, not the one
// that ends it), the bound of a line: one longer is refused as soon as that
// is known, with the column it was in, and its rest is never read. So
// memory stays within one record (twice that for Latin-1), whatever the
// input, and a record has at most kLongestRecord + 1 fields.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "table/sources/line_reader.h"
#include "table/text/parsed.h"

namespace vexlo::table {

inline constexpr std::size_t kLongestRecord = kLongestLine;

enum class Encoding { utf8, latin1 };

struct CsvDialect {
  // ',', ';' or '\t'; none: told from the first record's first line.
  std::optional<char> delimiter = ',';
  Encoding encoding = Encoding::utf8;
};

// The delimiter the first line of a file tells, as the header explains.
char toldDelimiter(std::string_view line);

// How messages name a delimiter: "','", "';'", "tab".
std::string delimiterName(char delimiter);

// The place (from 0) of the first byte of `text` that is not UTF-8, if any.
std::optional<std::size_t> firstNonUtf8(std::string_view text);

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
  explicit CsvReader(int fd, CsvDialect dialect = {})
      : lines_(fd), delimiter_(dialect.delimiter.value_or('\0')), encoding_(dialect.encoding) {}

  // Reads the next record into `record`: true, or false at the end of the
  // input or on a read error (error() is then not 0). A malformed record is
  // a failure whose message starts with its line ("line 7: ...", "line 7,
  // column 3: ...", "line 7, byte 12: ...").
  Parsed<bool> next(CsvRecord& record);

  int error() const { return lines_.error(); }
  // The next line is there: next() can begin without waiting for input.
  bool ready() const { return lines_.ready(); }
  // The delimiter given or told; '\0' before the first record is read.
  char delimiter() const { return delimiter_; }
  // The empty lines skipped so far.
  std::int64_t emptyLines() const { return emptyLines_; }

 private:
  // Takes a line's bytes, or the first of them, into the record.
  Parsed<bool> take(std::string_view text, CsvRecord& record);
  // The line checked as UTF-8 or made UTF-8 from Latin-1.
  Parsed<std::string_view> decoded(std::string_view line);
  Failure tooLong(const CsvRecord& record) const;

  LineReader lines_;
  char delimiter_;
  Encoding encoding_;
  std::string converted_;  // a Latin-1 line in UTF-8
  std::int64_t emptyLines_ = 0;
  bool quoted_ = false;     // inside quotes
  bool wasQuoted_ = false;  // the field began with a quote
};

}  // namespace vexlo::table
