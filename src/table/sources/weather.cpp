/*
 * Reads weather rows, and the stations they belong to, from delimited text.
 * WeatherFile::readHeader() gives each known name a slot holding its column; next() needs those
 * slots and takes a record through time, station, unit conversion, limits and time order before it
 * copies the passed fields. WeatherStations::read() loads a station table in one go, and find()
 * then looks a station up by its id. singleStation() builds one from given values, with its texts
 * in the same order as those of the table.
 */
#include "table/sources/weather.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "numbers/number_format.h"
#include "table/sources/latitude_argument.h"
#include "table/text/calendar_text.h"
#include "table/text/field_text.h"
#include "table/text/period_text.h"
#include "table/text/quoting.h"

namespace vexlo::table {
namespace {

std::string lowered(std::string_view name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return lower;
}

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A decimal number, read to the nearest binary64; a sign of its own is
// allowed, hexadecimal, infinities and NaN are not.
std::optional<double> decimalNumber(std::string_view text) {
  // std::from_chars takes a minus but no plus, so one plus is removed here; ++5 is refused by the
  // check that follows.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return std::nullopt;
  const std::size_t digit = text.find_first_of("0123456789");
  if (digit == std::string_view::npos) return std::nullopt;
  double value = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  // The whole text must be used up: of 12mm only 12 is read, and of 0x10 only the 0, so both are
  // refused. 1e999 is out of range and comes back as an error.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

constexpr double kRhTolerance = 3.0;  // points of sensor overshoot taken as 0 or 100

bool isRelativeHumidity(WeatherVariable v) {
  return v == WeatherVariable::rh || v == WeatherVariable::rhmax || v == WeatherVariable::rhmin ||
         v == WeatherVariable::rhmean;
}

}  // namespace

// Must succeed before next() is called. Renames change only header_.keys, while read_ keeps the
// names of the file for messages.
Parsed<WeatherHeader> WeatherFile::readHeader() {
  std::fill(std::begin(variable_), std::end(variable_), kNoColumn);
  Parsed<bool> got = reader_.next(record_);
  if (!got) return failed(name_ + ", " + got.problem());
  if (!*got) return failed(name_ + ": no header row");
  for (std::size_t i = 0; i < record_.size(); ++i) read_.emplace_back(trimmed(record_[i]));
  std::vector<std::string>& keys = header_.keys;
  for (std::size_t i = 0; i < read_.size(); ++i)
    keys.push_back(read_[i].empty() ? "column " + std::to_string(i + 1) : read_[i]);
  // Old names are looked up in this copy and not in keys, which change on the way, so renaming a
  // to b and b to a swaps the two.
  const std::vector<std::string> asRead = keys;
  std::vector<bool> renamed(keys.size(), false);
  for (const auto& [from, to] : reading_.renames) {
    const auto at = std::find(asRead.begin(), asRead.end(), from);
    if (at == asRead.end())
      return failed(name_ + ": no column " + inQuotes(from) + " to rename (--rename)");
    const auto i = static_cast<std::size_t>(at - asRead.begin());
    if (renamed[i])
      return failed(name_ + ": column " + inQuotes(from) + " is renamed twice (--rename)");
    renamed[i] = true;
    keys[i] = to;
  }
  // A slot holds one column. With Date and DATE in one header the second finds the slot taken, and
  // the message names both.
  const auto take = [&](std::size_t& slot, std::size_t i) -> std::optional<Failure> {
    if (slot != kNoColumn)
      return failed(name_ + ": columns " + inQuotes(keys[slot]) + " and " + inQuotes(keys[i]) +
                    " are the same variable");
    slot = i;
    return std::nullopt;
  };
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const std::string lower = lowered(keys[i]);
    std::optional<Failure> clash;
    // The station column is tested first and by its exact name, so one called date or year serves
    // as the station and not as a time.
    if (reading_.stationColumn && keys[i] == *reading_.stationColumn) {
      clash = take(station_, i);
    } else if (lower == "date") {
      clash = take(date_, i);
    } else if (lower == "time") {
      clash = take(time_, i);
    } else if (lower == "year") {
      clash = take(year_, i);
    } else if (lower == "month") {
      clash = take(month_, i);
    } else if (lower == "day") {
      clash = take(day_, i);
    } else if (lower == "hour") {
      clash = take(hour_, i);
    } else if (const std::optional<WeatherVariable> v = weatherVariable(lower)) {
      clash = take(variable_[static_cast<std::size_t>(*v)], i);
    }
    if (clash) return std::move(*clash);
  }
  if (reading_.stationColumn && station_ == kNoColumn)
    return failed(name_ + ": no station column " + inQuotes(*reading_.stationColumn) +
                  " (--station-column)");
  // Year, month and day together count as one form, and exactly one form must be present. A date
  // beside a year makes two and is refused; year and month without a day make one, but an
  // incomplete one.
  const bool parts = year_ != kNoColumn || month_ != kNoColumn || day_ != kNoColumn;
  const int forms = (date_ != kNoColumn) + (time_ != kNoColumn) + (parts ? 1 : 0);
  if (forms != 1 || (parts && (year_ == kNoColumn || month_ == kNoColumn || day_ == kNoColumn)))
    return failed(name_ +
                  ": the time of a row comes from one date column, one time column, or year, "
                  "month and day columns (with hour for hours)");
  if (hour_ != kNoColumn && !parts)
    return failed(name_ + ": an hour column goes with year, month and day columns");
  header_.hourly = time_ != kNoColumn || hour_ != kNoColumn;
  header_.timeName = header_.hourly ? "time" : "date";
  for (std::size_t v = 0; v < kWeatherVariables; ++v) header_.has[v] = variable_[v] != kNoColumn;
  return header_;
}

// Names the column as the file has it, not as renamed. record_ must still hold the row in
// question, since the line number comes from it.
Failure WeatherFile::bad(std::size_t column, const std::string& what, std::string_view text) const {
  const std::string name = read_[column].empty() ? "column " + std::to_string(column + 1)
                                                 : "column " + inQuotes(read_[column]);
  return failed(name_ + ", line " + std::to_string(record_.line) + ", " + name + ": " + what + " " +
                inQuotes(text));
}

// Missing values are settled before any conversion, on the trimmed text and with exact case: NA is
// missing, na only if reading_.missing lists it. A marker must be spelled as in the file, so with
// a decimal comma -99,9 and not -99.9.
Parsed<double> WeatherFile::number(std::size_t column) const {
  const std::string_view text = trimmed(record_[column]);
  if (text.empty() || text == "NA" || text == "NaN") return et::kMissing;
  for (const std::string& marker : reading_.missing)
    if (text == marker) return et::kMissing;
  std::optional<double> value;
  if (reading_.decimalComma) {
    std::string pointed(text);
    if (pointed.find('.') == std::string::npos) {
      std::replace(pointed.begin(), pointed.end(), ',', '.');
      value = decimalNumber(pointed);
    }
  } else {
    value = decimalNumber(text);
  }
  if (!value) return bad(column, "not a number", text);
  return *value;
}

std::optional<Failure> WeatherFile::readTime(WeatherRow& row) const {
  if (date_ != kNoColumn) {
    const std::string_view text = trimmed(record_[date_]);
    Parsed<CalendarDate> date = parseDate(text);
    if (!date) return bad(date_, "not a date YYYY-MM-DD", text);
    // Minute -1 marks a row without a time of day; an hour column replaces it further down.
    row.time = {*date, -1, 0};
    return std::nullopt;
  }
  if (time_ != kNoColumn) {
    const std::string_view text = trimmed(record_[time_]);
    Parsed<WeatherTime> time = parseWeatherTime(text, reading_.utcOffset);
    if (!time) {
      // bad() adds the column and the text itself, so only what follows the first ": " of the
      // parser's problem is kept. This relies on the parser's messages having that separator.
      const std::string& problem = time.problem();
      return bad(time_, problem.substr(problem.find(": ") + 2) + ":", text);
    }
    row.time = *time;
    return std::nullopt;
  }
  // The four arrays share the order year, month, day, hour. Only the hour can be absent here; its
  // part then stays 0 and is not used.
  std::int32_t parts[4] = {0, 0, 0, 0};
  const std::size_t columns[4] = {year_, month_, day_, hour_};
  constexpr std::int32_t kLeast[4] = {1, 1, 1, 0};
  constexpr std::int32_t kMost[4] = {9999, 12, 31, 23};
  for (std::size_t i = 0; i < 4; ++i) {
    if (columns[i] == kNoColumn) continue;
    const std::string_view text = trimmed(record_[columns[i]]);
    Parsed<std::int32_t> value = parseWholeNumber(text, kLeast[i], kMost[i]);
    if (!value) return bad(columns[i], value.problem().substr(0, value.problem().rfind(' ')), text);
    parts[i] = *value;
  }
  const CalendarDate date{parts[0], parts[1], parts[2]};
  // The ranges above let day 31 through in any month, so 2023-02-30 passes them and is refused
  // here.
  if (!isValidDate(date))
    return bad(day_, "no such day in " + std::to_string(parts[0]) + "-" + std::to_string(parts[1]),
               trimmed(record_[day_]));
  row.time = {date, -1, 0};
  if (hour_ != kNoColumn) {
    // Without an offset the hour would not fix an instant, which next() needs to compare rows.
    if (!reading_.utcOffset)
      return bad(hour_, "an hour without an offset from UTC (give --utc-offset)",
                 trimmed(record_[hour_]));
    row.time.minute = parts[3] * 60;
    row.time.utcOffset = *reading_.utcOffset;
  }
  return std::nullopt;
}

// A failure can come after some members of row have been set, so row is not to be used then.
Parsed<bool> WeatherFile::next(WeatherRow& row, Format format) {
  bool empty = true;
  do {
    Parsed<bool> got = reader_.next(record_);
    if (!got) return failed(name_ + ", " + got.problem());
    if (!*got) return false;
    for (std::size_t i = 0; i < record_.size() && empty; ++i) empty = trimmed(record_[i]).empty();
    if (empty) ++skipped_;
  } while (empty);
  row.line = record_.line;
  // Checked before the slots are used: they are places in the header, and in a shorter record they
  // could lie beyond its last field.
  if (record_.size() != read_.size())
    return failed(name_ + ", line " + std::to_string(record_.line) + ": " +
                  std::to_string(record_.size()) + (record_.size() == 1 ? " field" : " fields") +
                  ", but the header has " + std::to_string(read_.size()));
  if (std::optional<Failure> time = readTime(row)) return std::move(*time);
  row.station = station_ == kNoColumn ? std::string() : std::string(trimmed(record_[station_]));

  row.rhClamped = false;
  const bool hourly = header_.hourly;
  for (std::size_t v = 0; v < kWeatherVariables; ++v) {
    row.value[v] = et::kMissing;
    if (variable_[v] == kNoColumn) continue;
    Parsed<double> value = number(variable_[v]);
    if (!value) return failed(value.problem());
    const auto variable = static_cast<WeatherVariable>(v);
    // Converted first, so that the limits below apply in standard units, while messages quote the
    // text of the file.
    double x = inStandardUnits(*value, reading_.units[variable], hourly);
    const std::string_view text = trimmed(record_[variable_[v]]);
    if (isRelativeHumidity(variable) && !std::isnan(x)) {
      // A small overshoot is pulled back and flagged: 102.5 becomes 100 and -2 becomes 0, while
      // 103.5 is refused.
      if (x < -kRhTolerance || x > 100.0 + kRhTolerance)
        return bad(variable_[v], "relative humidity outside 0 to 100", text);
      if (x < 0.0 || x > 100.0) {
        x = std::clamp(x, 0.0, 100.0);
        row.rhClamped = true;
      }
    }
    if (x < 0.0) {
      if (variable == WeatherVariable::uz || variable == WeatherVariable::u2)
        return bad(variable_[v], "negative wind", text);
      if (variable == WeatherVariable::rs) return bad(variable_[v], "negative radiation", text);
      if (variable == WeatherVariable::n) return bad(variable_[v], "negative sunshine hours", text);
    }
    row.value[v] = x;
  }
  const double tmax = row[WeatherVariable::tmax];
  const double tmin = row[WeatherVariable::tmin];
  // Equal values pass. A NaN on either side makes the comparison false and so never refuses the
  // row.
  if (tmin > tmax)
    return bad(variable_[static_cast<std::size_t>(WeatherVariable::tmin)], "tmin above tmax",
               trimmed(record_[variable_[static_cast<std::size_t>(WeatherVariable::tmin)]]));

  // last_ keeps the instant and line of each station's latest row. Stations may therefore be
  // interleaved, but the times of each must strictly increase, and a repeated time is refused.
  // Without a station column all rows share one entry.
  const std::int64_t instant = instantOf(row.time);
  // This stores the row only for a new station; for a known one it yields the previous entry,
  // which is compared before it is replaced.
  const auto [at, first] = last_.try_emplace(row.station, instant, row.line);
  if (!first) {
    const std::size_t column = time_ != kNoColumn   ? time_
                               : date_ != kNoColumn ? date_
                               : hour_ != kNoColumn ? hour_
                                                    : day_;
    if (instant <= at->second.first)
      return bad(column,
                 "a time not after that of line " + std::to_string(at->second.second) +
                     (station_ == kNoColumn ? std::string() : " of its station"),
                 trimmed(record_[column]));
    at->second = {instant, row.line};
  }

  row.passed.clear();
  for (const std::size_t i : passed_) {
    Parsed<std::string> text = fieldText(record_[i], format);
    if (!text) return bad(i, text.problem() + ":", record_[i]);
    row.passed.push_back(std::move(*text));
  }
  return true;
}

namespace {

std::string shortestDouble(double value) {
  char text[numbers::kLongestNumber];
  return {text, numbers::writeDouble(text, value, numbers::NonFinite::words)};
}

std::string shortestSingle(float value) {
  char text[numbers::kLongestNumber];
  return {text, numbers::writeSingle(text, value, numbers::NonFinite::words)};
}

}  // namespace

// The texts stand in the order id, latitude, longitude, elevation, wind height, which read() below
// must share. The id's text is that of an empty field.
WeatherStation singleStation(float latitude, float longitude, double elevation, double windHeight,
                             Format format) {
  WeatherStation station;
  station.place = {latitude, longitude, elevation};
  station.windHeight = windHeight;
  station.texts = {*fieldText("", format), shortestSingle(latitude), shortestSingle(longitude),
                   shortestDouble(elevation), shortestDouble(windHeight)};
  return station;
}

// Adds to what stations_ already holds. The first failure ends the reading, and the stations
// stored up to then remain.
Parsed<bool> WeatherStations::read(int fd, const std::string& name, const CsvDialect& dialect,
                                   bool decimalComma, const std::string& joinColumn,
                                   double windHeight, bool needsLongitude, Format format) {
  CsvReader reader(fd, dialect);
  CsvRecord record;
  Parsed<bool> got = reader.next(record);
  if (!got) return failed(name + ", " + got.problem());
  if (!*got) return failed(name + ": no header row");
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t id = kNone, lat = kNone, lon = kNone, elevation = kNone, wind = kNone;
  std::vector<std::string> names;
  for (std::size_t i = 0; i < record.size(); ++i) {
    names.emplace_back(trimmed(record[i]));
    const std::string lower = lowered(names.back());
    // The join column is matched exactly and before the other roles, which are matched in any
    // case. A column that fits no role is ignored.
    if (names.back() == joinColumn)
      id = i;
    else if (lower == "lat" || lower == "latitude")
      lat = i;
    else if (lower == "lon" || lower == "longitude")
      lon = i;
    else if (lower == "elevation")
      elevation = i;
    else if (lower == "wind_height")
      wind = i;
  }
  if (id == kNone)
    return failed(name + ": no station column " + inQuotes(joinColumn) + " (--station-column)");
  if (lat == kNone) return failed(name + ": no latitude column (lat or latitude)");
  if (elevation == kNone) return failed(name + ": no elevation column");
  if (needsLongitude && lon == kNone)
    return failed(name + ": hourly rows need a lon or longitude column");
  for (;;) {
    got = reader.next(record);
    if (!got) return failed(name + ", " + got.problem());
    // A failed read also leaves the loop here, which is why error() is looked at after it.
    if (!*got) break;
    const std::string place = name + ", line " + std::to_string(record.line);
    if (record.size() != names.size())
      return failed(place + ": " + std::to_string(record.size()) + " fields, but the header has " +
                    std::to_string(names.size()));
    // Returns its own copy, so the comma can be replaced without touching the record. The id is
    // read without this helper and keeps its commas.
    const auto field = [&](std::size_t i) {
      std::string text(trimmed(record[i]));
      if (decimalComma) std::replace(text.begin(), text.end(), ',', '.');
      return text;
    };
    const auto inColumn = [&](std::size_t i) {
      return place + ", column " + inQuotes(names[i]) + ": ";
    };
    auto station = std::make_shared<WeatherStation>();
    station->id = std::string(trimmed(record[id]));
    Parsed<float> latitude = parseLatitude(field(lat));
    if (!latitude) return failed(inColumn(lat) + latitude.problem());
    float longitude = 0.0f;
    // A longitude that is not needed may be blank and stays 0, but one that is given must be
    // readable. When it is needed, a blank goes to the parser too.
    if (lon != kNone && (needsLongitude || !field(lon).empty())) {
      Parsed<float> value = parseLongitude(field(lon));
      if (!value) return failed(inColumn(lon) + value.problem());
      longitude = *value;
    }
    const std::optional<double> height = decimalNumber(field(elevation));
    if (!height) return failed(inColumn(elevation) + "not a number " + inQuotes(field(elevation)));
    station->windHeight = windHeight;
    // A blank or absent wind_height leaves the windHeight argument in force for this station; a
    // given one must be at least 0.1.
    if (wind != kNone && !field(wind).empty()) {
      const std::optional<double> zw = decimalNumber(field(wind));
      if (!zw || *zw < 0.1)
        return failed(inColumn(wind) + "not a height of at least 0.1 m " + inQuotes(field(wind)));
      station->windHeight = *zw;
    }
    station->place = {*latitude, longitude, *height};
    Parsed<std::string> idText = fieldText(station->id, format);
    if (!idText) return failed(inColumn(id) + idText.problem());
    station->texts = {std::move(*idText), shortestSingle(*latitude), shortestSingle(longitude),
                      shortestDouble(*height), shortestDouble(station->windHeight)};
    // Copied before the move, because station may be empty by the time the message about a
    // duplicate needs the id.
    const std::string key = station->id;
    if (!stations_.emplace(key, std::move(station)).second)
      return failed(inColumn(id) + "station " + inQuotes(key) + " is given twice");
  }
  if (reader.error() != 0) return failed("read error on " + name);
  return true;
}

// Gives null for an unknown id. The keys are the trimmed ids as read, not their texts in the
// output format, so a row's station fits as it is. The station stays owned by stations_.
const WeatherStation* WeatherStations::find(const std::string& id) const {
  const auto at = stations_.find(id);
  return at == stations_.end() ? nullptr : at->second.get();
}

}  // namespace vexlo::table
