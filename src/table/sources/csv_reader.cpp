/*
 * Turns the lines of a delimited file into records of UTF-8 fields. CsvReader::next fetches a
 * line, has decoded() check or convert it, settles the delimiter if none is known yet, and hands
 * the text to take(), which splits it into fields. The quoted_ flag ties these steps together:
 * while take() leaves it set, the record goes on, so next() adds the line break to the field and
 * fetches another line within what is left of the byte bound.
 */
#include "table/sources/csv_reader.h"
#include "table/text/utf8.h"

#include <string_view>

#include "table/text/quoting.h"

namespace vexlo::table {
namespace {

std::string at(std::int64_t line) { return "line " + std::to_string(line) + ": "; }

std::string hexByte(char c) {
  constexpr char kHex[] = "0123456789ABCDEF";
  // A char from 0x80 up may be negative; shifted as it stands, it would index outside kHex.
  const auto byte = static_cast<std::uint8_t>(c);
  return {'0', 'x', kHex[byte >> 4], kHex[byte & 0xF]};
}

}  // namespace

char toldDelimiter(std::string_view line) {
  constexpr char kCandidates[] = {',', ';', '\t'};
  std::size_t counts[3] = {};
  bool quoted = false;
  for (const char c : line) {
    // A doubled quote flips the state twice and so leaves it as it was.
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    for (std::size_t i = 0; i < 3; ++i)
      if (c == kCandidates[i]) ++counts[i];
  }
  std::size_t best = 0;
  // Only a strictly greater count replaces the best, so a tie keeps the earlier candidate and a
  // line without any gives the comma.
  for (std::size_t i = 1; i < 3; ++i)
    if (counts[i] > counts[best]) best = i;
  return kCandidates[best];
}

std::string delimiterName(char delimiter) {
  return delimiter == '\t' ? "tab" : std::string{'\'', delimiter, '\''};
}

std::optional<std::size_t> firstNonUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    // Plain ASCII goes by without the sequence's checks.
    if (static_cast<std::uint8_t>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const std::size_t length = utf8SequenceLength(text.substr(i));
    if (length == 0) return i;
    i += length;
  }
  return std::nullopt;
}

// The view returned points into `line` or into converted_, which the next Latin-1 line overwrites,
// so it must be used before another line is fetched or decoded.
Parsed<std::string_view> CsvReader::decoded(std::string_view line) {
  if (encoding_ == Encoding::utf8) {
    if (const std::optional<std::size_t> bad = firstNonUtf8(line))
      return failed("line " + std::to_string(lines_.lineNumber()) + ", byte " +
                    std::to_string(*bad + 1) + ": " + hexByte(line[*bad]) +
                    " is not UTF-8 (for a Latin-1 file give --encoding=latin-1)");
    return line;
  }
  converted_.clear();
  for (const char c : line) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte < 0x80) {
      converted_ += c;
    } else {
      // The top two bits go into the lead byte and the low six into the continuation byte: 0xFC
      // gives 0xC3 0xBC.
      converted_ += static_cast<char>(0xC0 | byte >> 6);
      converted_ += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return std::string_view(converted_);
}

Parsed<bool> CsvReader::next(CsvRecord& record) {
  record.clear();
  // The quote state outlives each take() call, so it has to be reset here: a record that failed
  // inside quotes would otherwise leave it set.
  quoted_ = wasQuoted_ = false;
  std::string_view line;
  for (;;) {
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
    if (!line.empty()) break;
    ++emptyLines_;
  }
  record.line = lines_.lineNumber();

  std::size_t used = 0;  // of the record's bytes, as the file has them
  for (;;) {
    Parsed<std::string_view> text = decoded(line);
    if (!text) return failed(text.problem());
    if (delimiter_ == '\0') delimiter_ = toldDelimiter(*text);
    Parsed<bool> taken = take(*text, record);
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
    // `used` is at most kLongestRecord here, so the subtraction cannot wrap around.
    switch (lines_.next(line, kLongestRecord - used)) {
      case LineReader::Status::line:
        continue;
      case LineReader::Status::tooLong: {
        // The line up to the byte that passes the bound tells its column;
        // its text is not checked, as the record is refused all the same.
        const std::string_view part = lines_.taken().substr(0, kLongestRecord - used);
        Parsed<std::string_view> partText =
            encoding_ == Encoding::latin1 ? decoded(part) : Parsed<std::string_view>(part);
        if (Parsed<bool> rest = take(*partText, record); !rest) return rest;
        return tooLong(record);
      }
      case LineReader::Status::end:
        return failed(at(record.line) + "a quoted field is not closed");
      case LineReader::Status::error:
        return false;
    }
  }
  // No delimiter follows the last field, so it is ended here; with commas, "a," gives "a" and an
  // empty field.
  record.endField();
  return true;
}

// Works through one line and leaves the field open at its end, since only next() knows whether the
// record goes on. Inside quotes, delimiters are plain text.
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
        // A closing quote must be followed by the delimiter or the end of the line: "a"b is
        // refused.
        if (i < text.size() && text[i] != delimiter_)
          return failed(at(lines_.lineNumber()) + "text after the closing quote of a field");
      }
    } else if (c == delimiter_) {
      record.endField();
      wasQuoted_ = false;
    } else if (c == '"' && !wasQuoted_ && record.fieldIsEmpty()) {
      // A quote opens a field only as its first character; in 5"x it is kept as text.
      quoted_ = wasQuoted_ = true;
    } else {
      record.text_ += c;
    }
  }
  return true;
}

Failure CsvReader::tooLong(const CsvRecord& record) const {
  // The column is one more than the fields already ended, which is the field being read.
  return failed("line " + std::to_string(record.line) + ", column " +
                std::to_string(record.size() + 1) + ": a record longer than " +
                std::to_string(kLongestRecord) + " bytes");
}

}  // namespace vexlo::table
