#pragma once
// A station file: a delimited file with a header row (csv_reader.h), one
// station a record. The header's names are taken without the blanks around
// them, then renamed as --rename asks. One column holds the latitude, the
// one named "lat" or "latitude" in any case, or the one --lat-column names
// exactly; every other column is passed through, in the file's order, into
// each row of the station, and the latitude column comes after them under
// its own name, with vexlo-table's reading of its text (the shortest decimal
// of the single it reads as: "45.000" is written 45). A column without a
// name keeps its place and goes by "column N"; no two columns may go by the
// same name. Records that are empty, or whose fields are all empty or
// blank, are skipped and counted (a spreadsheet's ",,,"):
//   id, name, lat        -> passed "id", "name"; the latitude column "lat"
//   id;lat / 7;50,8 with --decimal=,  -> 7, latitude 50.8
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "table/sources/csv_reader.h"
#include "table/text/parsed.h"
#include "table/text/style.h"

namespace vexlo::table {

// The station file's columns that are written, in the file's order, the
// latitude column last (`latitude` is its place here).
struct StationColumns {
  // The names as the header has them (renamed); empty for an unnamed
  // column, which keeps its place.
  std::vector<std::string> names;
  // What --columns and jsonl call each: its name, or keyOfUnnamed() of its
  // place in the file.
  std::vector<std::string> keys;
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t latitude = kNone;
};

// The key of the unnamed column at `place` (from 1) of a station file:
//   ,id,lat  -> the first column is "column 1"
std::string keyOfUnnamed(std::size_t place);

// How a station file is read: its command-line options.
struct StationReading {
  CsvDialect dialect{std::nullopt, Encoding::utf8};
  bool decimalComma = false;  // --decimal=,
  std::optional<std::string> latitudeColumn;
  std::optional<std::string> longitudeColumn;
  // --rename, each old name (or "column N") and its new one.
  std::vector<std::pair<std::string, std::string>> renames;
  // --hourly: the longitude column (lon or longitude in any case, or the
  // one --lon-column names) is each station's longitude and is not passed
  // through.
  bool takesLongitude = false;
};

struct Station {
  float latitude = 0.0f;
  std::string latitudeText;  // as the file has it, without blanks around
  std::string place;         // "stations.csv, line 3: "
  float longitude = 0.0f;    // with takesLongitude, from the file's column
  // The written fields in the order of StationColumns, each as the table's
  // format writes it.
  std::shared_ptr<const std::vector<std::string>> texts;
};

class StationFile {
 public:
  // Reads from `fd`; `name` is how messages name the file.
  StationFile(int fd, std::string name, StationReading reading = {})
      : reader_(fd, reading.dialect), name_(std::move(name)), reading_(std::move(reading)) {}

  bool hasLongitude() const { return longitudeIndex_ != kNoColumn; }

  // Reads the header row: the columns written. A failure is a usage error;
  // so is the end of the input when error() is 0.
  Parsed<StationColumns> readHeader();

  // The next station: true, or false at the end of the input or on a read
  // error (error() is then not 0). A failure is a usage error.
  Parsed<bool> next(Station& station, Format format);

  int error() const { return reader_.error(); }
  bool ready() const { return reader_.ready(); }
  const std::string& name() const { return name_; }
  // The header's fields as read (trimmed, before renaming).
  const std::vector<std::string>& headerFields() const { return read_; }
  // The records after the header skipped as empty so far.
  std::int64_t skipped() const { return skipped_ + reader_.emptyLines() - emptyBeforeHeader_; }

 private:
  Failure duplicateName(std::size_t later, std::size_t earlier) const;
  Failure noLatitudeColumn() const;
  // "column 'lat'" or, for an unnamed one, "column 3".
  std::string columnName(std::size_t i) const;
  // The coordinate's text with a decimal point, for --decimal=,.
  Parsed<std::string> withPoint(std::string_view text, std::string_view what) const;

  CsvReader reader_;
  std::string name_;
  StationReading reading_;
  std::vector<std::string> read_;   // the header's, trimmed
  std::vector<std::string> names_;  // renamed
  std::vector<std::string> keys_;   // what each column goes by
  std::int64_t headerLine_ = 0;
  std::int64_t emptyBeforeHeader_ = 0;
  std::int64_t skipped_ = 0;
  std::size_t latitudeIndex_ = 0;
  static constexpr std::size_t kNoColumn = static_cast<std::size_t>(-1);
  std::size_t longitudeIndex_ = kNoColumn;
  CsvRecord record_;
};

}  // namespace vexlo::table
