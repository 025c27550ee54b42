#pragma once
// A weather file: a delimited file (csv_reader.h) with a header row, one
// period of one station a record, and the stations its rows belong to.
//
// The header's names, without blanks around them and renamed as --rename
// asks, are read in any case: the time (a `date` column: days; a `time`
// column: hours; or `year`, `month`, `day` and, for hours, `hour`), the
// variables of weather_units.h, and with --stations the station column.
// Other columns are left alone unless --columns names them.
//   date,tmax,tmin,rhmax,rhmin,uz,n
//   id;time;t;rh;rs;u2              (semicolons, hourly)
// A field is missing when it is empty or blank, NA, NaN, or one of the
// texts of --missing; else it is a decimal number (with --decimal=, its
// comma is the point), read to the nearest binary64, then put in the units
// of vexlo/et.h. Refused, as a bad value of its line and column: a text that
// is not a number, a relative humidity outside 0 to 100 by more than 3
// points (within them it is clamped to 0 or 100, and said so), tmin above
// tmax, a negative wind, Rs or sunshine hours, and a time that is not after
// the one of its station's previous row.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "table/sources/csv_reader.h"
#include "table/text/parsed.h"
#include "table/text/style.h"
#include "table/text/weather_time.h"
#include "table/text/weather_units.h"
#include "vexlo/et.h"

namespace vexlo::table {

struct WeatherReading {
  CsvDialect dialect{std::nullopt, Encoding::utf8};
  bool decimalComma = false;
  std::vector<std::pair<std::string, std::string>> renames;
  std::vector<std::string> missing;  // --missing, beside "", NA and NaN
  InputUnits units;
  // The column that names each row's station (--stations); none: one
  // station.
  std::optional<std::string> stationColumn;
  std::optional<std::int32_t> utcOffset;  // for times without their own
  bool labelledByEnd = false;             // --time-label=end
};

// What the header holds.
struct WeatherHeader {
  bool hourly = false;
  std::string timeName;  // "date" or "time"
  bool has[kWeatherVariables] = {};
  std::vector<std::string> keys;  // each column's name, renamed; "column N" for none
};

// A station of the weather file's rows.
struct WeatherStation {
  std::string id;  // the station column's text; empty for the one station
  et::Station place;
  double windHeight = 2.0;
  // The station columns as the table writes them: id, lat, lon,
  // elevation, wind_height.
  std::vector<std::string> texts;
};

// One record.
struct WeatherRow {
  std::int64_t line = 0;
  WeatherTime time;
  std::string station;  // the station column's text
  double value[kWeatherVariables];
  bool rhClamped = false;
  std::vector<std::string> passed;  // the columns passed through, as the table writes them
  double operator[](WeatherVariable v) const { return value[static_cast<std::size_t>(v)]; }
};

class WeatherFile {
 public:
  WeatherFile(int fd, std::string name, WeatherReading reading)
      : reader_(fd, reading.dialect), name_(std::move(name)), reading_(std::move(reading)) {}

  // The header row. A failure is a usage error; so is an empty input when
  // error() is 0.
  Parsed<WeatherHeader> readHeader();
  // The columns, by their keys, whose fields go into each row as they are.
  void passThrough(std::vector<std::size_t> columns) { passed_ = std::move(columns); }

  // The next record: true, or false at the end of the input or on a read
  // error (error() is then not 0). A failure is a usage error.
  Parsed<bool> next(WeatherRow& row, Format format);

  int error() const { return reader_.error(); }
  bool ready() const { return reader_.ready(); }
  const std::string& name() const { return name_; }
  // The header's name of a variable's column, as the file has it.
  std::string columnOf(WeatherVariable v) const {
    const std::size_t i = variable_[static_cast<std::size_t>(v)];
    return i == kNoColumn ? std::string(nameOf(v)) : read_[i];
  }
  // The empty records skipped so far.
  std::int64_t skipped() const { return skipped_; }

 private:
  Failure bad(std::size_t column, const std::string& what, std::string_view text) const;
  Parsed<double> number(std::size_t column) const;
  std::optional<Failure> readTime(WeatherRow& row) const;

  CsvReader reader_;
  std::string name_;
  WeatherReading reading_;
  std::vector<std::string> read_;  // the header's names as the file has them
  WeatherHeader header_;
  static constexpr std::size_t kNoColumn = static_cast<std::size_t>(-1);
  std::size_t variable_[kWeatherVariables];
  std::size_t time_ = kNoColumn, date_ = kNoColumn;
  std::size_t year_ = kNoColumn, month_ = kNoColumn, day_ = kNoColumn, hour_ = kNoColumn;
  std::size_t station_ = kNoColumn;
  std::vector<std::size_t> passed_;
  std::int64_t skipped_ = 0;
  // Each station's last time and its line, so that a time out of order is told.
  std::unordered_map<std::string, std::pair<std::int64_t, std::int64_t>> last_;
  CsvRecord record_;
};

// The stations of --stations: a delimited file with the join column
// (--station-column), lat or latitude, lon or longitude (for hours),
// elevation, and optionally wind_height (else --wind-height), any case.
// Read whole before the first row: a file of stations is small.
class WeatherStations {
 public:
  Parsed<bool> read(int fd, const std::string& name, const CsvDialect& dialect, bool decimalComma,
                    const std::string& joinColumn, double windHeight, bool needsLongitude,
                    Format format);
  const WeatherStation* find(const std::string& id) const;

 private:
  std::unordered_map<std::string, std::shared_ptr<const WeatherStation>> stations_;
};

// The one station of --latitude, --longitude and --elevation.
WeatherStation singleStation(float latitude, float longitude, double elevation, double windHeight,
                             Format format);

}  // namespace vexlo::table
