// Arbitrary bytes as a station file to the CSV reader and, under it, the
// line reader.
//
// The first byte chooses how the read runs, the rest is the input:
//   bits 0-2  the size of the packets a second read gets (0: no second read);
//   bit 3     long runs: a NUL byte, a count n and a byte c stand for
//             (n + 1) x 1024 copies of c, so that short inputs reach the
//             64 KiB bounds of a line and a record (up to kLongestInput
//             bytes in all);
//   bits 4-7  a bound of 1 to 15 bytes for a line reader read besides
//             (0: none).
//
// Checked on every input:
//   - the lines (text, number, CR LF) and the records (fields, first line)
//     are those of a model of the format written here from csv_reader.h and
//     line_reader.h, and so is the message that ends a malformed input;
//   - a line longer than the bound is refused having read at most one read
//     block (64 KiB) beyond the bound from its start, and nothing is read
//     after it;
//   - the outcome does not depend on how the bytes arrive;
//   - the records written out again, each field quoted where it must be,
//     read back as the same fields.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "descriptor_input.h"
#include "table/csv_reader.h"
#include "table/line_reader.h"
#include "table/quoting.h"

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

// A line of the model is a view of the input; one the reader hands out is
// copied, as it lasts only until the next one.
template <class Text>
struct Line {
  Text text;
  bool crLf = false;
  template <class Other>
  bool operator==(const Line<Other>& o) const {
    return std::string_view(text) == std::string_view(o.text) && crLf == o.crLf;
  }
};

template <class Text>
struct LineRun {
  std::vector<Line<Text>> lines;
  bool refused = false;  // the line after `lines` was too long
  std::string head;      // what the reader shows of it
  std::size_t refusedStart = 0;
  template <class Other>
  bool operator==(const LineRun<Other>& o) const {
    return std::equal(lines.begin(), lines.end(), o.lines.begin(), o.lines.end()) &&
           refused == o.refused;
  }
};
using ModelLines = LineRun<std::string_view>;
using ReadLines = LineRun<std::string>;

// A refused line's head is the first 32 bytes from where it begins. Under
// a bound shorter than that, the reader may have fewer at hand, and the
// head may run on past the line's end.
void checkHead(const ReadLines& got, std::string_view bytes, std::size_t longest,
               std::size_t start) {
  if (!got.refused) return;
  const std::string_view head = bytes.substr(start, kHeadBytes);
  if (longest >= kHeadBytes) {
    check(got.head == head);
  } else {
    check(head.starts_with(got.head) && got.head.size() > longest);
  }
}

ModelLines modelLines(std::string_view bytes, std::size_t longest) {
  ModelLines run;
  for (const RawLine& raw : rawLines(bytes)) {
    if (raw.length > longest) {
      run.refused = true;
      run.head = std::string(bytes.substr(raw.start, kHeadBytes));
      run.refusedStart = raw.start;
      return run;
    }
    std::string_view text = bytes.substr(raw.start, raw.length);
    const bool crLf = raw.terminated && text.ends_with('\r');
    if (crLf) text.remove_suffix(1);
    if (run.lines.empty() && text.starts_with(kByteOrderMark))
      text.remove_prefix(kByteOrderMark.size());
    run.lines.push_back({text, crLf});
  }
  return run;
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

std::string at(std::size_t line) { return "line " + std::to_string(line) + ": "; }

CsvRun modelCsv(const ModelLines& lines) {
  CsvRun run;
  const std::string tooLong = at(lines.lines.size() + 1) + "line longer than " +
                              std::to_string(table::kLongestLine) + " bytes, beginning " +
                              table::inQuotes(lines.head);
  std::size_t i = 0;  // the next line
  for (;;) {
    while (i < lines.lines.size() && lines.lines[i].text.empty()) ++i;
    if (i == lines.lines.size()) {
      if (lines.refused) run.problem = tooLong;
      return run;
    }
    Record record;
    record.line = static_cast<std::int64_t>(i + 1);
    std::string field;
    bool quoted = false;
    bool closed = false;  // a quoted field has just been closed
    std::size_t size = 0;
    for (;;) {
      const std::string_view text = lines.lines[i].text;
      for (std::size_t k = 0; k < text.size(); ++k) {
        const char c = text[k];
        if (closed && c != ',') {
          run.problem = at(i + 1) + "text after the closing quote of a field";
          return run;
        }
        if (quoted) {
          if (c != '"') {
            field += c;
          } else if (k + 1 < text.size() && text[k + 1] == '"') {
            field += '"';
            ++k;
          } else {
            quoted = false;
            closed = true;
          }
        } else if (c == ',') {
          size += field.size();
          record.fields.push_back(field);
          field.clear();
          closed = false;
        } else if (c == '"' && field.empty() && !closed) {
          quoted = true;
        } else {
          field += c;
        }
      }
      closed = false;
      if (size + field.size() > table::kLongestRecord) {
        run.problem = at(static_cast<std::size_t>(record.line)) + "a record longer than " +
                      std::to_string(table::kLongestRecord) + " bytes";
        return run;
      }
      if (!quoted) break;
      const bool crLf = lines.lines[i].crLf;
      ++i;
      if (i == lines.lines.size()) {
        run.problem = lines.refused ? tooLong
                                    : at(static_cast<std::size_t>(record.line)) +
                                          "a quoted field is not closed";
        return run;
      }
      field += crLf ? "\r\n" : "\n";
    }
    ++i;
    record.fields.push_back(field);
    run.records.push_back(std::move(record));
  }
}

// --- The readers. ---

ReadLines readLines(int fd, std::size_t longest, const MemoryFile* file) {
  table::LineReader reader(fd, longest);
  ReadLines run;
  std::string_view text;
  for (;;) {
    const table::LineReader::Status status = reader.next(text);
    if (status == table::LineReader::Status::line) {
      check(reader.lineNumber() == static_cast<std::int64_t>(run.lines.size() + 1));
      run.lines.push_back({std::string(text), reader.endedWithCrLf()});
      continue;
    }
    check(status != table::LineReader::Status::error);
    if (status == table::LineReader::Status::tooLong) {
      run.refused = true;
      run.head = std::string(reader.head());
      check(reader.lineNumber() == static_cast<std::int64_t>(run.lines.size() + 1));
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

CsvRun readCsv(int fd) {
  table::CsvReader reader(fd);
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
    check(!record.fields.empty());
    run.records.push_back({record.fields, record.line});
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

// The records as a file; nothing when a record would be too long to read.
std::optional<std::string> written(const std::vector<Record>& records) {
  std::string out;
  for (std::size_t r = 0; r < records.size(); ++r) {
    const std::vector<std::string>& fields = records[r].fields;
    std::string line;
    if (fields.size() == 1 && fields[0].empty()) {
      line = "\"\"";  // an empty line would be skipped
    } else {
      for (std::size_t f = 0; f < fields.size(); ++f) {
        if (f > 0) line += ',';
        line += quotedIfNeeded(fields[f], r == 0 && f == 0);
      }
    }
    if (line.size() > table::kLongestLine) return std::nullopt;
    out += line;
    out += '\n';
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
    const ModelLines expected = modelLines(bytes, bound);
    MemoryFile file(bytes);
    const ReadLines got = readLines(file.fd(), bound, &file);
    check(got == expected);
    checkHead(got, bytes, bound, expected.refusedStart);
    if (got.refused) check(file.offset() <= expected.refusedStart + bound + kReadBlock);
    if (packet != 0) {
      ChunkedFeed feed(bytes, packet);
      const ReadLines fed = readLines(feed.fd(), bound, nullptr);
      check(fed == expected);
      checkHead(fed, bytes, bound, expected.refusedStart);
    }
  }

  const ModelLines lines = modelLines(bytes, table::kLongestLine);
  const CsvRun expected = modelCsv(lines);
  MemoryFile file(bytes);
  const CsvRun got = readCsv(file.fd());
  check(got == expected);
  if (lines.refused) check(file.offset() <= lines.refusedStart + table::kLongestLine + kReadBlock);
  if (packet != 0) {
    ChunkedFeed feed(bytes, packet);
    check(readCsv(feed.fd()) == expected);
  }

  if (const std::optional<std::string> again = written(got.records)) {
    MemoryFile rewritten(*again);
    const CsvRun reread = readCsv(rewritten.fd());
    check(reread.problem.empty() && reread.records.size() == got.records.size());
    for (std::size_t r = 0; r < got.records.size(); ++r)
      check(reread.records[r].fields == got.records[r].fields);
  }
  return 0;
}
