// Arbitrary bytes as a station file: its header row and its stations.
//
// The first byte chooses how the file is read, the rest is the file:
//   bits 0-1  the format the passed-through fields are written for (csv,
//             tsv, jsonl; 3 is csv);
//   bit 2     --hourly: the lon or longitude column is each station's
//             longitude;
//   bit 3     --lat-column: the file's text up to its first NUL names the
//             latitude column, the rest is the file.
//
// Checked on every input, against the records the CSV reader gives for the
// same bytes, its delimiter told from the first line:
//   - the header's columns go by their names without the blanks around
//     them, an unnamed one by "column N" of its place; two that go by one
//     name are refused, naming both, before any other rule of the header;
//   - the header picks the one latitude column the rules name (and the one
//     longitude column), or fails with the message the rules give; the
//     columns passed through are the others, in the file's order, by their
//     names and what they go by, and the latitude column after them, by its
//     own name ("latitude" for an unnamed one); without one, the message
//     lists the names read and the delimiter;
//   - those columns, listed by what they go by in --columns (backwards),
//     are the table's columns in that order, unless one has the name of a
//     computed column, which is refused naming --rename; a csv header line
//     has their names, empty for an unnamed one;
//   - records whose fields are all empty or blank are skipped and counted;
//   - a station has as many fields as the header, its latitude is the one
//     its trimmed field reads as (between -90 and 90), its longitude the
//     one its field reads as (between -180 and 180), and its texts are its
//     other fields as the format writes them, then the latitude's shortest
//     decimal; a csv text read back as a field is the field, a tsv text
//     holds no tab or line break;
//   - a station refused is refused for its first field that cannot be
//     taken, by its line and the column's name, or "column N" when it has
//     none, a decimal comma with the option that reads it;
//   - every message is one line naming the file.
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "descriptor_input.h"
#include "table/rows/columns.h"
#include "table/sources/csv_reader.h"
#include "table/sources/latitude_argument.h"
#include "table/sources/stations.h"
#include "table/text/field_text.h"
#include "table/text/period_text.h"
#include "table/text/quoting.h"

namespace {

namespace table = vexlo::table;
using vexlo::fuzz::check;
using vexlo::fuzz::MemoryFile;

constexpr std::string_view kName = "stations.csv";

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool sameBits(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

void checkMessage(const std::string& message) {
  check(message.starts_with(std::string(kName) + ",") ||
        message.starts_with(std::string(kName) + ":"));
  check(message.find('\n') == std::string::npos && message.find('\r') == std::string::npos);
}

// A failure with exactly this message.
template <class T>
void checkFailure(const table::Parsed<T>& got, const std::string& message) {
  check(!got);
  checkMessage(got.problem());
  check(got.problem() == message);
}

struct Record {
  std::vector<std::string> fields;
  std::int64_t line = 0;
};

std::vector<Record> records(std::string_view bytes, std::string& problem, char& delimiter) {
  MemoryFile file(bytes);
  table::CsvReader reader(file.fd(), {std::nullopt, table::Encoding::utf8});
  struct Told {
    const table::CsvReader& reader;
    char& delimiter;
    ~Told() { delimiter = reader.delimiter(); }
  } told{reader, delimiter};
  std::vector<Record> all;
  table::CsvRecord record;
  for (;;) {
    const table::Parsed<bool> next = reader.next(record);
    if (!next) {
      problem = next.problem();
      return all;
    }
    if (!*next) return all;
    Record copy;
    for (std::size_t i = 0; i < record.size(); ++i) copy.fields.emplace_back(record[i]);
    copy.line = record.line;
    all.push_back(std::move(copy));
  }
}

// A csv text as a reader of the table would take it back.
std::string unquoted(std::string_view text) {
  if (!text.starts_with('"')) {
    check(text.find_first_of(",\"\r\n") == std::string_view::npos);
    return std::string(text);
  }
  check(text.size() >= 2 && text.ends_with('"'));
  std::string out;
  for (std::size_t i = 1; i + 1 < text.size(); ++i) {
    if (text[i] == '"') {
      check(text[i + 1] == '"' && i + 2 < text.size());
      ++i;
    }
    out += text[i];
  }
  return out;
}

// What the station file's column at `place` (from 0) goes by.
std::string keyOf(const std::vector<std::string>& header, std::size_t place) {
  return header[place].empty() ? "column " + std::to_string(place + 1) : header[place];
}

// How a station's message names the column.
std::string columnName(const std::vector<std::string>& header, std::size_t place) {
  return header[place].empty() ? "column " + std::to_string(place + 1)
                               : "column " + table::inQuotes(header[place]);
}

// The first column that goes by the name of one before it, as a message.
std::optional<std::string> duplicate(const std::vector<std::string>& header,
                                     std::int64_t headerLine) {
  std::map<std::string, std::size_t> firstOf;
  for (std::size_t later = 0; later < header.size(); ++later) {
    const std::string key = keyOf(header, later);
    const auto [found, first] = firstOf.emplace(key, later);
    if (first) continue;
    const std::size_t earlier = found->second;
    const std::string place = "column " + std::to_string(later + 1);
    const std::string other = "column " + std::to_string(earlier + 1);
    const std::string name = table::inQuotes(key);
    check(!(header[later].empty() && header[earlier].empty()));
    const std::string clash =
        header[later].empty() ? "unnamed " + place + " goes by the name " + name + " of " + other
        : header[earlier].empty()
            ? place + " has the name " + name + " that unnamed " + other + " goes by"
            : place + " has the name " + name + " of " + other;
    return std::string(kName) + ", line " + std::to_string(headerLine) + ": " + clash;
  }
  return std::nullopt;
}

// Why a record cannot be a station: the message for its first field that
// cannot be taken, if any.
std::optional<std::string> refusal(const Record& record, const std::vector<std::string>& header,
                                   std::size_t latitudeIndex,
                                   std::optional<std::size_t> longitudeIndex,
                                   table::Format format) {
  const std::string place = std::string(kName) + ", line " + std::to_string(record.line);
  const std::vector<std::string>& fields = record.fields;
  if (fields.size() != header.size())
    return place + ": " + std::to_string(fields.size()) +
           (fields.size() == 1 ? " field" : " fields") + ", but the header has " +
           std::to_string(header.size());
  const auto in = [&](std::size_t i, const std::string& problem) {
    return place + ", " + columnName(header, i) + ": " + problem;
  };
  // A number that a decimal point would make good has the option named.
  const auto refused = [&](std::size_t i, table::Parsed<float> (*parse)(
                                              std::string_view)) -> std::optional<std::string> {
    const std::string_view text = trimmed(fields[i]);
    const table::Parsed<float> value = parse(text);
    if (value) return std::nullopt;
    std::string pointed(text);
    for (char& c : pointed)
      if (c == ',') c = '.';
    const bool comma = text.find(',') != std::string_view::npos && parse(pointed);
    return in(i, value.problem() + (comma ? " (a decimal comma: give --decimal=,)" : ""));
  };
  if (std::optional<std::string> why = refused(latitudeIndex, table::parseLatitude)) return why;
  if (longitudeIndex)
    if (std::optional<std::string> why = refused(*longitudeIndex, table::parseLongitude))
      return why;
  for (std::size_t i = 0; i < header.size(); ++i) {
    if (i == latitudeIndex || i == longitudeIndex) continue;
    if (const table::Parsed<std::string> text = table::fieldText(fields[i], format); !text)
      return in(i, text.problem());
  }
  return std::nullopt;
}

// The passed-through columns listed by what they go by, backwards, in
// --columns: the table's columns are those, in that order.
void checkChosenColumns(const table::StationColumns& passed, bool hourly) {
  std::string list;
  std::vector<std::size_t> listed;
  for (std::size_t i = passed.keys.size(); i-- > 0;) {
    if (passed.keys[i].find(',') != std::string::npos) continue;
    if (i == passed.latitude) continue;
    if (!listed.empty()) list += ',';
    list += passed.keys[i];
    listed.push_back(i);
  }
  if (listed.empty()) return;
  using enum table::Quantity;
  std::vector<table::Quantity> computed = {longitude, time, doy, RA, OMEGA, omega1, omega2};
  if (!hourly) {
    computed = {doy};
    for (std::size_t q = 0; q < table::kAllQuantities; ++q)
      if (table::isDaily(static_cast<table::Quantity>(q)))
        computed.push_back(static_cast<table::Quantity>(q));
  }
  const table::Parsed<table::TableColumns> chosen =
      hourly ? table::choosePeriodColumns(passed, list) : table::chooseColumns(passed, false, list);
  // Every listed column is written: the first that has a computed name
  // in the list's order is refused.
  for (const std::size_t i : listed) {
    const std::string& key = passed.keys[i];
    for (table::Quantity quantity : computed) {
      if (key == table::nameOf(quantity)) {
        check(!chosen && chosen.problem() == "the station file's column " + table::inQuotes(key) +
                                                 " has the name of a computed column; rename "
                                                 "it with --rename=" +
                                                 key + "=NEW");
        return;
      }
    }
  }
  check(static_cast<bool>(chosen));
  check(chosen->stations.names == passed.names && chosen->stations.keys == passed.keys);
  check(chosen->chosen.size() == listed.size());
  for (std::size_t k = 0; k < listed.size(); ++k)
    check(chosen->chosen[k].isStation() && chosen->chosen[k].station == listed[k]);

  // A csv header has the names, an unnamed column's empty.
  std::string line;
  for (std::size_t k = 0; k < listed.size(); ++k) {
    const table::Parsed<std::string> text =
        table::fieldText(passed.names[listed[k]], table::Format::csv);
    if (!text) return;
    if (k != 0) line += ',';
    line += *text;
  }
  const table::Parsed<std::string> header = table::headerLine(*chosen, table::Format::csv);
  check(header && *header == line + '\n');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t mode = data[0];
  static constexpr table::Format kFormats[4] = {table::Format::csv, table::Format::tsv,
                                                table::Format::jsonl, table::Format::csv};
  const table::Format format = kFormats[mode & 3];
  const bool hourly = (mode & 4) != 0;
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::optional<std::string> latitudeColumn;
  if ((mode & 8) != 0) {
    const std::size_t nul = bytes.find('\0');
    latitudeColumn = std::string(bytes.substr(0, nul));
    bytes = nul == std::string_view::npos ? std::string_view() : bytes.substr(nul + 1);
  }

  std::string csvProblem;
  char delimiter = '\0';
  std::vector<Record> expected = records(bytes, csvProblem, delimiter);
  if (!expected.empty())
    for (std::string& name : expected[0].fields) name = std::string(trimmed(name));

  MemoryFile file(bytes);
  table::StationReading reading;
  reading.takesLongitude = hourly;
  reading.latitudeColumn = latitudeColumn;
  table::StationFile stations(file.fd(), std::string(kName), reading);
  const table::Parsed<table::StationColumns> passed = stations.readHeader();
  if (expected.empty()) {
    checkFailure(passed, csvProblem.empty() ? std::string(kName) + ": no header row"
                                            : std::string(kName) + ", " + csvProblem);
    return 0;
  }

  const std::vector<std::string>& header = expected[0].fields;
  if (const std::optional<std::string> clash = duplicate(header, expected[0].line)) {
    checkFailure(passed, *clash);
    return 0;
  }

  // The header's latitude and longitude columns, as the rules pick them.
  std::vector<std::size_t> latitudes, longitudes;
  for (std::size_t i = 0; i < header.size(); ++i) {
    const std::string name = lower(header[i]);
    if (latitudeColumn ? keyOf(header, i) == *latitudeColumn : name == "lat" || name == "latitude")
      latitudes.push_back(i);
  }
  if (latitudes.empty()) {
    std::string listed;
    for (std::size_t i = 0; i < header.size() && i < 12; ++i)
      listed += (i == 0 ? "" : ", ") + table::inQuotes(header[i]);
    if (header.size() > 12) listed += ", ... (" + std::to_string(header.size()) + " in all)";
    const std::string split =
        delimiter == '\t' ? std::string("tab") : std::string{'\'', delimiter, '\''};
    checkFailure(passed, latitudeColumn ? std::string(kName) + ": no column " +
                                              table::inQuotes(*latitudeColumn) + " (--lat-column)"
                                        : std::string(kName) +
                                              ": no latitude column (one named lat or latitude, "
                                              "or name it with --lat-column); the header, split "
                                              "at " +
                                              split + ", has " + listed);
    return 0;
  }
  if (latitudes.size() > 1) {
    // What columns go by is never the same for two.
    check(!latitudeColumn);
    checkFailure(passed, std::string(kName) + ": more than one latitude column (" +
                             table::inQuotes(header[latitudes[0]]) + " and " +
                             table::inQuotes(header[latitudes[1]]) +
                             "; choose one with --lat-column)");
    return 0;
  }
  if (hourly) {
    for (std::size_t i = 0; i < header.size(); ++i) {
      const std::string name = lower(header[i]);
      if (i != latitudes[0] && (name == "lon" || name == "longitude")) longitudes.push_back(i);
    }
  }
  if (longitudes.size() > 1) {
    checkFailure(passed, std::string(kName) + ": more than one longitude column (" +
                             table::inQuotes(header[longitudes[0]]) + " and " +
                             table::inQuotes(header[longitudes[1]]) +
                             "; choose one with --lon-column)");
    return 0;
  }
  check(static_cast<bool>(passed));
  const std::size_t latitudeIndex = latitudes[0];
  const std::optional<std::size_t> longitudeIndex =
      longitudes.empty() ? std::nullopt : std::optional<std::size_t>(longitudes[0]);
  check(stations.hasLongitude() == longitudeIndex.has_value());
  table::StationColumns others;
  for (std::size_t i = 0; i < header.size(); ++i) {
    if (i == latitudeIndex || i == longitudeIndex) continue;
    others.names.push_back(header[i]);
    others.keys.push_back(keyOf(header, i));
  }
  // The latitude column last, by its own name.
  const bool unnamed = header[latitudeIndex].empty();
  bool latitudeTaken = false;
  for (std::size_t i = 0; i < header.size(); ++i) latitudeTaken |= keyOf(header, i) == "latitude";
  others.latitude = others.names.size();
  others.names.push_back(unnamed ? "latitude" : header[latitudeIndex]);
  others.keys.push_back(unnamed && !latitudeTaken ? "latitude" : keyOf(header, latitudeIndex));
  check(passed->names == others.names && passed->keys == others.keys);
  check(passed->latitude == others.latitude);
  checkChosenColumns(*passed, hourly);

  // The records of stations: those with a field that is not blank.
  std::vector<Record> kept = {expected[0]};
  std::int64_t skipped = 0;
  for (std::size_t r = 1; r < expected.size(); ++r) {
    bool blank = true;
    for (const std::string& field : expected[r].fields) blank = blank && trimmed(field).empty();
    if (blank) {
      ++skipped;
    } else {
      kept.push_back(expected[r]);
    }
  }
  table::Station station;
  for (std::size_t r = 1;; ++r) {
    const table::Parsed<bool> next = stations.next(station, format);
    if (!next) {
      checkMessage(next.problem());
      if (r == kept.size()) {
        // The CSV reader's own failure, after the records it read.
        check(next.problem() == std::string(kName) + ", " + csvProblem);
      } else {
        check(r < kept.size());
        const std::optional<std::string> why =
            refusal(kept[r], header, latitudeIndex, longitudeIndex, format);
        check(why && next.problem() == *why);
      }
      return 0;
    }
    if (!*next) {
      check(r == kept.size() && csvProblem.empty());
      // The empty lines after the header are counted too.
      check(stations.skipped() >= skipped);
      return 0;
    }
    check(r < kept.size());
    const Record& record = kept[r];
    check(!refusal(record, header, latitudeIndex, longitudeIndex, format));
    check(record.fields.size() == header.size());
    check(station.place == std::string(kName) + ", line " + std::to_string(record.line) + ": ");

    const std::string_view latitudeText = trimmed(record.fields[latitudeIndex]);
    check(station.latitudeText == latitudeText);
    const table::Parsed<float> latitude = table::parseLatitude(latitudeText);
    check(latitude && sameBits(*latitude, station.latitude));
    check(station.latitude >= -90.0f && station.latitude <= 90.0f);
    if (longitudeIndex) {
      const table::Parsed<float> longitude =
          table::parseLongitude(trimmed(record.fields[*longitudeIndex]));
      check(longitude && sameBits(*longitude, station.longitude));
      check(station.longitude >= -180.0f && station.longitude <= 180.0f);
    }

    check(station.texts && station.texts->size() == others.names.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < header.size(); ++i) {
      if (i == latitudeIndex || i == longitudeIndex) continue;
      const std::string& field = record.fields[i];
      const std::string& text = (*station.texts)[k++];
      const table::Parsed<std::string> written = table::fieldText(field, format);
      check(written && *written == text);
      switch (format) {
        case table::Format::csv:
          check(unquoted(text) == field);
          break;
        case table::Format::tsv:
          check(text == field && text.find_first_of("\t\r\n") == std::string::npos);
          break;
        case table::Format::jsonl:
          check(text.size() >= 2 && text.front() == '"' && text.back() == '"');
          check(text.find_first_of("\r\n\t") == std::string::npos);
          break;
      }
    }
    // Then the latitude as the table reads it, in every format.
    char shortest[32];
    const char* end = std::to_chars(shortest, shortest + sizeof shortest, station.latitude).ptr;
    check(k + 1 == station.texts->size() &&
          (*station.texts)[k] == std::string_view(shortest, end - shortest));
  }
}
