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
// same bytes:
//   - the header picks the one latitude column the rules name (and the one
//     longitude column), or fails; the names passed through are the others,
//     in the file's order;
//   - a station has as many fields as the header, its latitude is the one
//     its trimmed field reads as (between -90 and 90), its longitude the
//     one its field reads as (between -180 and 180), and its texts are its
//     other fields as the format writes them; a csv text read back as a
//     field is the field, a tsv text holds no tab or line break;
//   - every message is one line naming the file.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "descriptor_input.h"
#include "table/csv_reader.h"
#include "table/field_text.h"
#include "table/latitude_argument.h"
#include "table/period_text.h"
#include "table/stations.h"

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

std::vector<table::CsvRecord> records(std::string_view bytes, std::string& problem) {
  MemoryFile file(bytes);
  table::CsvReader reader(file.fd());
  std::vector<table::CsvRecord> all;
  table::CsvRecord record;
  for (;;) {
    const table::Parsed<bool> next = reader.next(record);
    if (!next) {
      problem = next.problem();
      return all;
    }
    if (!*next) return all;
    all.push_back(record);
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

// A record a station can be made of.
bool acceptable(const std::vector<std::string>& fields, std::size_t columns,
                std::size_t latitudeIndex, std::optional<std::size_t> longitudeIndex,
                table::Format format) {
  if (fields.size() != columns) return false;
  if (!table::parseLatitude(trimmed(fields[latitudeIndex]))) return false;
  if (longitudeIndex && !table::parseLongitude(trimmed(fields[*longitudeIndex]))) return false;
  for (std::size_t i = 0; i < columns; ++i)
    if (i != latitudeIndex && i != longitudeIndex && !table::fieldText(fields[i], format))
      return false;
  return true;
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
  const std::vector<table::CsvRecord> expected = records(bytes, csvProblem);

  MemoryFile file(bytes);
  table::StationFile stations(file.fd(), std::string(kName));
  if (hourly) stations.takeLongitude();
  const table::Parsed<std::vector<std::string>> passed = stations.readHeader(latitudeColumn);
  if (expected.empty()) {
    check(!passed);
    checkMessage(passed.problem());
    return 0;
  }

  // The header's latitude and longitude columns, as the rules pick them.
  const std::vector<std::string>& header = expected[0].fields;
  std::vector<std::size_t> latitudes, longitudes;
  for (std::size_t i = 0; i < header.size(); ++i) {
    const std::string name = lower(header[i]);
    if (latitudeColumn ? header[i] == *latitudeColumn : name == "lat" || name == "latitude")
      latitudes.push_back(i);
  }
  if (latitudes.size() == 1 && hourly) {
    for (std::size_t i = 0; i < header.size(); ++i) {
      const std::string name = lower(header[i]);
      if (i != latitudes[0] && (name == "lon" || name == "longitude")) longitudes.push_back(i);
    }
  }
  if (latitudes.size() != 1 || longitudes.size() > 1) {
    check(!passed);
    checkMessage(passed.problem());
    return 0;
  }
  check(static_cast<bool>(passed));
  const std::size_t latitudeIndex = latitudes[0];
  const std::optional<std::size_t> longitudeIndex =
      longitudes.empty() ? std::nullopt : std::optional<std::size_t>(longitudes[0]);
  check(stations.hasLongitude() == longitudeIndex.has_value());
  std::vector<std::string> others;
  for (std::size_t i = 0; i < header.size(); ++i)
    if (i != latitudeIndex && i != longitudeIndex) others.push_back(header[i]);
  check(*passed == others);

  table::Station station;
  for (std::size_t r = 1;; ++r) {
    const table::Parsed<bool> next = stations.next(station, format);
    if (!next) {
      checkMessage(next.problem());
      if (r == expected.size()) {
        // The CSV reader's own failure, after the records it read.
        check(next.problem() == std::string(kName) + ", " + csvProblem);
      } else {
        check(r < expected.size() && !acceptable(expected[r].fields, header.size(), latitudeIndex,
                                                 longitudeIndex, format));
      }
      return 0;
    }
    if (!*next) {
      check(r == expected.size() && csvProblem.empty());
      return 0;
    }
    check(r < expected.size());
    const table::CsvRecord& record = expected[r];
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

    check(station.texts && station.texts->size() == others.size());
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
  }
}
