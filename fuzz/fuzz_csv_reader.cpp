// Arbitrary bytes as a station file to the CSV reader and, under it, the
// line reader.
//
// The first byte chooses how the read runs, the rest is the input:
//   bits 0-2  the size of the packets a second read gets (0: no second read);
//   bit 3     long runs: a NUL byte, a count n and a byte c stand for
//             (n + 1) x 1024 copies of c, so that short inputs reach the
//             64 KiB bounds of a line and a record (up to kLongestInput
//             bytes in all);
//   bits 4-7  a bound of 1 to 15 bytes for a line reader read besides, and
//             for one more that asks each line for a bound of its own
//             (0: neither).
//
// Checked on every input:
//   - the lines (text, number, CR LF) and the records (fields, first line)
//     are those of a model of the format written here from csv_reader.h and
//     line_reader.h, and so is the message that ends a malformed input: a
//     line that is not UTF-8 by its first bad byte; the records are read
//     both with the comma and UTF-8 and with a second way that the input's
//     length chooses (the delimiter told from the first line, or a semicolon
//     or a tab, and UTF-8 or Latin-1, whose bytes the fields have in UTF-8);
//   - a line longer than its bound (its CR LF not counted) is refused, what
//     was taken of it its first bound + 1 bytes and its head the first 32
//     of those, having read at most one read block beyond the byte past
//     the bound, and nothing is read after it;
//   - a record longer than kLongestRecord bytes as the file has them (its
//     line breaks inside quotes counted, not the one that ends it) is
//     refused by its first line and the column of its first byte past the
//     bound (a comma in the column it ends), having read at most one read
//     block beyond that byte;
//   - the outcome does not depend on how the bytes arrive;
//   - the records written out again, each field quoted where it must be,
//     read back as the same fields, up to the first that has become too
//     long, which is refused.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "descriptor_input.h"
#include "table/sources/csv_reader.h"
#include "table/sources/line_reader.h"
#include "table/text/quoting.h"

namespace {

namespace table = vexlo::table;
using vexlo::fuzz::check;
using vexlo::fuzz::ChunkedFeed;
using vexlo::fuzz::MemoryFile;

// What the line reader asks read(2) for at a time: how far it may look
// beyond a line it then refuses.
constexpr std::size_t kReadBlock = 64 * 1024;
constexpr std::size_t kHeadBytes = 32;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t kPacketSizes[8] = {0, 1, 2, 3, 7, 64, 4095, 65536};
// Enough for a record of two lines next to the bound; the model's time
// grows with the input.
constexpr std::size_t kLongestInput = 3 * table::kLongestLine;

std::string expanded(std::string_view bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\0' || i + 2 >= bytes.size()) {
      out += bytes[i];
      continue;
    }
    const std::size_t count = (static_cast<std::uint8_t>(bytes[i + 1]) + std::size_t{1}) * 1024;
    out.append(std::min(count, kLongestInput - std::min(kLongestInput, out.size())), bytes[i + 2]);
    i += 2;
  }
  return out;
}

// --- The model. ---

struct RawLine {
  std::size_t start = 0;   // of its first byte in the input
  std::size_t length = 0;  // without its line feed
  bool terminated = false;
};

std::vector<RawLine> rawLines(std::string_view bytes) {
  std::vector<RawLine> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t feed = bytes.find('\n', start);
    if (feed == std::string_view::npos) {
      lines.push_back({start, bytes.size() - start, false});
      break;
    }
    lines.push_back({start, feed - start, true});
    start = feed + 1;
  }
  return lines;
}

struct ModelLine {
  std::string_view text;
  bool crLf = false;
  bool terminated = false;  // by a line feed
  std::size_t start = 0;    // of the text in the input
};

struct ModelLines {
  std::vector<ModelLine> lines;
  bool refused = false;    // the line after `lines` was too long
  std::string_view taken;  // of that line: one byte more than its bound
  std::size_t refusedStart = 0;
  std::size_t refusedBound = 0;
};

// The lines of the input, each within the bound `boundOf` gives for its
// number (from 1); the first beyond its bound ends them.
template <class BoundOf>
ModelLines modelLines(std::string_view bytes, BoundOf boundOf) {
  ModelLines run;
  for (const RawLine& raw : rawLines(bytes)) {
    std::string_view text = bytes.substr(raw.start, raw.length);
    const bool crLf = raw.terminated && text.ends_with('\r');
    if (crLf) text.remove_suffix(1);
    const std::size_t bound = boundOf(run.lines.size() + 1);
    if (text.size() > bound) {
      run.refused = true;
      run.taken = bytes.substr(raw.start, bound + 1);
      run.refusedStart = raw.start;
      run.refusedBound = bound;
      return run;
    }
    std::size_t start = raw.start;
    if (run.lines.empty() && text.starts_with(kByteOrderMark)) {
      text.remove_prefix(kByteOrderMark.size());
      start += kByteOrderMark.size();
    }
    run.lines.push_back({text, crLf, raw.terminated, start});
  }
  return run;
}

// A line the reader hands out is copied, as it lasts only until the next one.
struct ReadLine {
  std::string text;
  bool crLf = false;
};

struct ReadLines {
  std::vector<ReadLine> lines;
  bool refused = false;
  std::string taken;  // of the refused line
  std::string head;
};

void checkLines(const ReadLines& got, const ModelLines& expected) {
  check(got.lines.size() == expected.lines.size());
  for (std::size_t i = 0; i < got.lines.size(); ++i)
    check(got.lines[i].text == expected.lines[i].text &&
          got.lines[i].crLf == expected.lines[i].crLf);
  check(got.refused == expected.refused);
  if (!got.refused) return;
  check(got.taken == expected.taken);
  check(got.head == expected.taken.substr(0, kHeadBytes));
}

struct Record {
  std::vector<std::string> fields;
  std::int64_t line = 0;
  bool operator==(const Record&) const = default;
};

struct CsvRun {
  std::vector<Record> records;
  std::string problem;  // empty when the input ended well
  bool operator==(const CsvRun&) const = default;
};

struct CsvModel {
  CsvRun run;
  // Of a line or a record refused for its length: where in the input the
  // byte past the bound is, beyond which the reader reads one block at most.
  std::optional<std::size_t> pastBound;
};

std::string at(std::size_t line) { return "line " + std::to_string(line) + ": "; }

struct Dialect {
  std::optional<char> delimiter = ',';
  bool latin1 = false;
};

// The place of the first byte of `text` that does not belong to a
// well-formed UTF-8 sequence, after the table of well-formed byte sequences
// (the second byte's range depends on the first).
std::optional<std::size_t> badUtf8(std::string_view text) {
  const auto byte = [&](std::size_t i) {
    return static_cast<unsigned>(static_cast<unsigned char>(text[i]));
  };
  for (std::size_t i = 0; i < text.size();) {
    const unsigned b = byte(i);
    std::size_t length = 1;
    unsigned low = 0x80, high = 0xBF;  // of the second byte
    if (b <= 0x7F) {
      ++i;
      continue;
    }
    if (b >= 0xC2 && b <= 0xDF)
      length = 2;
    else if (b == 0xE0)
      length = 3, low = 0xA0;
    else if (b == 0xED)
      length = 3, high = 0x9F;
    else if (b >= 0xE1 && b <= 0xEF)
      length = 3;
    else if (b == 0xF0)
      length = 4, low = 0x90;
    else if (b == 0xF4)
      length = 4, high = 0x8F;
    else if (b >= 0xF1 && b <= 0xF3)
      length = 4;
    else
      return i;
    if (i + length > text.size()) return i;
    if (byte(i + 1) < low || byte(i + 1) > high) return i;
    for (std::size_t k = 2; k < length; ++k)
      if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return i;
    i += length;
  }
  return std::nullopt;
}

// The delimiter the first line tells: the most often outside quotes of
// comma, semicolon and tab, the earlier on a tie, the comma for none.
char toldBy(std::string_view line) {
  const std::string candidates = ",;\t";
  std::vector<std::size_t> counts(3, 0);
  bool inQuotes = false;
  for (const char c : line) {
    if (c == '"') inQuotes = !inQuotes;
    const std::size_t at = candidates.find(c);
    if (!inQuotes && at != std::string::npos) ++counts[at];
  }
  const auto most = std::max_element(counts.begin(), counts.end());  // the first of equals
  return candidates[static_cast<std::size_t>(most - counts.begin())];
}

// The records, byte by byte as the file has them: a record's first line
// within the line reader's bound, then each byte counted against the
// record's bound, the line breaks inside quotes too.
CsvModel modelCsv(std::string_view bytes, Dialect dialect = {}) {
  const ModelLines lines = modelLines(bytes, [](std::size_t) { return table::kLongestLine; });
  const std::size_t count = lines.lines.size();
  // The refused line, if any, comes after the others as what was taken of it.
  const auto textOf = [&](std::size_t i) { return i < count ? lines.lines[i].text : lines.taken; };
  const auto startOf = [&](std::size_t i) {
    return i < count ? lines.lines[i].start : lines.refusedStart;
  };
  CsvModel model;
  CsvRun& run = model.run;
  std::size_t i = 0;  // the next line
  for (;;) {
    while (i < count && lines.lines[i].text.empty()) ++i;
    if (i == count) {
      if (lines.refused) {
        run.problem = at(i + 1) + "line longer than " + std::to_string(table::kLongestLine) +
                      " bytes, beginning " + table::inQuotes(lines.taken.substr(0, kHeadBytes));
        model.pastBound = lines.refusedStart + table::kLongestLine;
      }
      return model;
    }
    Record record;
    record.line = static_cast<std::int64_t>(i + 1);
    std::string field;
    bool quoted = false;
    bool closed = false;   // a quote inside quotes: the field's end, or the first of two
    std::size_t used = 0;  // of the record's bytes
    const auto append = [&](std::string& to, char c) {
      const auto b = static_cast<unsigned char>(c);
      if (!dialect.latin1 || b < 0x80) {
        to += c;
      } else {
        to += static_cast<char>(0xC0 | (b >> 6));
        to += static_cast<char>(0x80 | (b & 0x3F));
      }
    };
    const auto tooLong = [&](std::size_t where) {
      run.problem = "line " + std::to_string(record.line) + ", column " +
                    std::to_string(record.fields.size() + 1) + ": a record longer than " +
                    std::to_string(table::kLongestRecord) + " bytes";
      model.pastBound = where;
      return model;
    };
    for (;;) {
      const std::string_view text = textOf(i);
      // A line is checked once it is taken whole: not the part taken of a
      // line refused, nor a line longer than what its record has left.
      if (!dialect.latin1 && i < count && used + text.size() <= table::kLongestRecord) {
        if (const std::optional<std::size_t> bad = badUtf8(text)) {
          static constexpr char kHex[] = "0123456789ABCDEF";
          const auto b = static_cast<unsigned char>(text[*bad]);
          run.problem = "line " + std::to_string(i + 1) + ", byte " + std::to_string(*bad + 1) +
                        ": 0x" + kHex[b >> 4] + kHex[b & 15] +
                        " is not UTF-8 (for a Latin-1 file give --encoding=latin-1)";
          return model;
        }
      }
      if (!dialect.delimiter) dialect.delimiter = toldBy(text);
      const char delimiter = *dialect.delimiter;
      for (std::size_t k = 0; k < text.size(); ++k) {
        if (used == table::kLongestRecord) return tooLong(startOf(i) + k);
        ++used;
        const char c = text[k];
        if (quoted) {
          if (c == '"') {
            quoted = false;
            closed = true;
          } else {
            append(field, c);
          }
        } else if (closed) {
          if (c == '"') {  // a doubled quote
            field += '"';
            quoted = true;
          } else if (c == delimiter) {
            record.fields.push_back(std::move(field));
            field.clear();
          } else {
            run.problem = at(i + 1) + "text after the closing quote of a field";
            return model;
          }
          closed = false;
        } else if (c == delimiter) {
          record.fields.push_back(std::move(field));
          field.clear();
        } else if (c == '"' && field.empty()) {
          quoted = true;
        } else {
          append(field, c);
        }
      }
      if (!quoted) break;
      // What was taken of a refused line passes the record's bound.
      check(i < count);
      const ModelLine& line = lines.lines[i];
      if (!line.terminated) {
        run.problem = at(static_cast<std::size_t>(record.line)) + "a quoted field is not closed";
        return model;
      }
      const std::string_view lineBreak = line.crLf ? "\r\n" : "\n";
      for (std::size_t k = 0; k < lineBreak.size(); ++k) {
        if (used == table::kLongestRecord) return tooLong(line.start + line.text.size() + k);
        ++used;
      }
      field += lineBreak;
      ++i;
      if (i == count && !lines.refused) {
        run.problem = at(static_cast<std::size_t>(record.line)) + "a quoted field is not closed";
        return model;
      }
    }
    ++i;
    record.fields.push_back(std::move(field));
    run.records.push_back(std::move(record));
  }
}

// --- The readers. ---

// The bound a line reader read asks for the line of this number, besides
// its own; from 0 to 16, and so sometimes more than the reader's own.
std::size_t askedBound(std::size_t number, std::size_t own) { return (number * 5 + own) % 17; }

// Reads every line; with `eachLine`, asking each for askedBound().
ReadLines readLines(int fd, std::size_t longest, bool eachLine, const MemoryFile* file) {
  table::LineReader reader(fd, longest);
  ReadLines run;
  std::string_view text;
  for (;;) {
    const std::size_t number = run.lines.size() + 1;
    const table::LineReader::Status status =
        eachLine ? reader.next(text, askedBound(number, longest)) : reader.next(text);
    if (status == table::LineReader::Status::line) {
      check(reader.lineNumber() == static_cast<std::int64_t>(number));
      run.lines.push_back({std::string(text), reader.endedWithCrLf()});
      continue;
    }
    check(status != table::LineReader::Status::error);
    if (status == table::LineReader::Status::tooLong) {
      run.refused = true;
      run.taken = std::string(reader.taken());
      run.head = std::string(reader.head());
      check(reader.lineNumber() == static_cast<std::int64_t>(number));
    }
    break;
  }
  // Nothing more is read, and nothing more is handed out.
  const std::size_t offset = file ? file->offset() : 0;
  check(reader.next(text) == table::LineReader::Status::end);
  check(reader.ready());
  if (file) check(file->offset() == offset);
  return run;
}

CsvRun readCsv(int fd, Dialect dialect = {}) {
  table::CsvReader reader(
      fd, {dialect.delimiter, dialect.latin1 ? table::Encoding::latin1 : table::Encoding::utf8});
  CsvRun run;
  table::CsvRecord record;
  for (;;) {
    const table::Parsed<bool> next = reader.next(record);
    if (!next) {
      run.problem = next.problem();
      check(!run.problem.empty());
      break;
    }
    if (!*next) break;
    check(record.size() >= 1 && record.size() <= table::kLongestRecord + 1);
    Record copy;
    for (std::size_t i = 0; i < record.size(); ++i) copy.fields.emplace_back(record[i]);
    copy.line = record.line;
    run.records.push_back(std::move(copy));
  }
  check(reader.error() == 0);
  return run;
}

// --- Writing the records again. ---

std::string quotedIfNeeded(const std::string& field, bool first) {
  const bool plain = field.find_first_of(",\"\r\n") == std::string::npos &&
                     !(first && field.starts_with(kByteOrderMark));
  if (plain) return field;
  std::string out = "\"";
  for (char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + '"';
}

struct Written {
  std::string file;
  std::size_t fitting = 0;  // the records before the first too long to read
};

Written written(const std::vector<Record>& records) {
  Written out;
  out.fitting = records.size();
  for (std::size_t r = 0; r < records.size(); ++r) {
    const std::vector<std::string>& fields = records[r].fields;
    std::string record;
    if (fields.size() == 1 && fields[0].empty()) {
      record = "\"\"";  // an empty line would be skipped
    } else {
      for (std::size_t f = 0; f < fields.size(); ++f) {
        if (f > 0) record += ',';
        record += quotedIfNeeded(fields[f], r == 0 && f == 0);
      }
    }
    if (record.size() > table::kLongestRecord && out.fitting == records.size()) out.fitting = r;
    out.file += record;
    out.file += '\n';
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t mode = data[0];
  const std::string_view given(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string bytes = (mode & 8) != 0 ? expanded(given) : std::string(given);
  const std::size_t packet = kPacketSizes[mode & 7];
  const std::size_t bound = mode >> 4;

  if (bound != 0) {
    const ModelLines expected = modelLines(bytes, [bound](std::size_t) { return bound; });
    MemoryFile file(bytes);
    checkLines(readLines(file.fd(), bound, false, &file), expected);
    if (expected.refused) check(file.offset() <= expected.refusedStart + bound + 1 + kReadBlock);
    if (packet != 0) {
      ChunkedFeed feed(bytes, packet);
      checkLines(readLines(feed.fd(), bound, false, nullptr), expected);
    }

    const ModelLines tighter = modelLines(
        bytes, [bound](std::size_t number) { return std::min(askedBound(number, bound), bound); });
    MemoryFile again(bytes);
    checkLines(readLines(again.fd(), bound, true, &again), tighter);
    if (tighter.refused)
      check(again.offset() <= tighter.refusedStart + tighter.refusedBound + 1 + kReadBlock);
  }

  const CsvModel expected = modelCsv(bytes);
  MemoryFile file(bytes);
  const CsvRun got = readCsv(file.fd());
  check(got == expected.run);
  if (expected.pastBound) check(file.offset() <= *expected.pastBound + 1 + kReadBlock);
  if (packet != 0) {
    ChunkedFeed feed(bytes, packet);
    check(readCsv(feed.fd()) == expected.run);
  }

  const Written again = written(got.records);
  const CsvModel reexpected = modelCsv(again.file);
  MemoryFile rewritten(again.file);
  const CsvRun reread = readCsv(rewritten.fd());
  check(reread == reexpected.run);
  check(reread.records.size() == again.fitting);
  check(reread.problem.empty() == (again.fitting == got.records.size()));
  for (std::size_t r = 0; r < reread.records.size(); ++r)
    check(reread.records[r].fields == got.records[r].fields);

  // A second way of reading the same bytes.
  static const Dialect kDialects[4] = {
      {std::nullopt, false}, {std::nullopt, true}, {';', true}, {'\t', false}};
  const Dialect other = kDialects[bytes.size() % 4];
  const CsvModel otherExpected = modelCsv(bytes, other);
  MemoryFile otherFile(bytes);
  check(readCsv(otherFile.fd(), other) == otherExpected.run);
  if (packet != 0) {
    ChunkedFeed feed(bytes, packet);
    check(readCsv(feed.fd(), other) == otherExpected.run);
  }
  return 0;
}
