#pragma once
// A station file: a CSV file with a header row (csv_reader.h), one station
// a record. One column holds the latitude, the one named "lat" or
// "latitude" in any case, or the one --lat-column names exactly; every
// other column is passed through, in the file's order, into each row of
// the station. A column without a name keeps its place and goes by
// "column N" (columns.h); no two columns may go by the same name.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "table/columns.h"
#include "table/csv_reader.h"
#include "table/options.h"
#include "table/parsed.h"

namespace vexlo::table {

struct Station {
  float latitude = 0.0f;
  std::string latitudeText;  // as the file has it, without blanks around
  std::string place;         // "stations.csv, line 3: "
  float longitude = 0.0f;    // with takeLongitude(), from the file's column
  // The passed-through fields, written for the table's format.
  std::shared_ptr<const std::vector<std::string>> texts;
};

class StationFile {
 public:
  // Reads from `fd`; `name` is how messages name the file.
  StationFile(int fd, std::string name) : reader_(fd), name_(std::move(name)) {}

  // For --hourly: the column named lon or longitude (any case), if the
  // file has one, is each station's longitude and is not passed through.
  // Called before readHeader().
  void takeLongitude() { takesLongitude_ = true; }
  bool hasLongitude() const { return longitudeIndex_ != kNoColumn; }

  // Reads the header row: the columns passed through. A failure is a usage
  // error; so is the end of the input when error() is 0.
  Parsed<StationColumns> readHeader(const std::optional<std::string>& latitudeColumn);

  // The next station: true, or false at the end of the input or on a read
  // error (error() is then not 0). A failure is a usage error.
  Parsed<bool> next(Station& station, Format format);

  int error() const { return reader_.error(); }
  bool ready() const { return reader_.ready(); }
  const std::string& name() const { return name_; }

 private:
  CsvReader reader_;
  std::string name_;
  Failure duplicateName(std::size_t later, std::size_t earlier) const;
  // "column 'lat'" or, for an unnamed one, "column 3".
  std::string columnName(std::size_t i) const;

  std::vector<std::string> names_;  // the header's, as they are
  std::vector<std::string> keys_;   // what each column goes by
  std::int64_t headerLine_ = 0;
  std::size_t latitudeIndex_ = 0;
  static constexpr std::size_t kNoColumn = static_cast<std::size_t>(-1);
  bool takesLongitude_ = false;
  std::size_t longitudeIndex_ = kNoColumn;
  CsvRecord record_;
};

}  // namespace vexlo::table
