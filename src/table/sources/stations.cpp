/*
 * Turns delimited text into stations, each with its coordinates and a ready list of field texts.
 * readHeader() must come first and succeed: it fixes names, keys and the places of the coordinate
 * columns, on which next() then relies. Both read into the same record_, so its fields last only
 * until the next read. The columns that readHeader() returns and the texts that next() builds
 * follow one rule, passed columns in file order and then the latitude, so a change to one needs
 * the same change to the other.
 */
#include "table/sources/stations.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "numbers/number_format.h"
#include "table/sources/latitude_argument.h"
#include "table/text/field_text.h"
#include "table/text/period_text.h"
#include "table/text/quoting.h"

namespace vexlo::table {

// Counts from 1. readHeader() builds keys_ with it and also matches the old names of renames
// against it, so both spell a place alike.
std::string keyOfUnnamed(std::size_t place) { return "column " + std::to_string(place); }
namespace {

// How many of the header's names a message lists before it says how many
// there are in all.
constexpr std::size_t kNamesListed = 12;

std::string lowered(std::string_view name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return lower;
}

bool isLatitudeName(std::string_view name) {
  const std::string lower = lowered(name);
  return lower == "lat" || lower == "latitude";
}

bool isLongitudeName(std::string_view name) {
  const std::string lower = lowered(name);
  return lower == "lon" || lower == "longitude";
}

// Strips spaces and tabs only; a text of nothing else gives an empty view, by which next() knows a
// blank field. The result points into the argument and lives no longer than that.
std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

// The order matters: names as read, renames, duplicates, then coordinates. The later steps see the
// new names, so a column renamed to lat is found as the latitude. It appends to read_ and keys_
// without clearing them, so it is to be called once.
Parsed<StationColumns> StationFile::readHeader() {
  Parsed<bool> read = reader_.next(record_);
  if (!read) return failed(name_ + ", " + read.problem());
  if (!*read) return failed(name_ + ": no header row");
  headerLine_ = record_.line;
  emptyBeforeHeader_ = reader_.emptyLines();
  for (std::size_t i = 0; i < record_.size(); ++i) read_.emplace_back(trimmed(record_[i]));
  names_ = read_;
  for (std::size_t i = 0; i < names_.size(); ++i)
    keys_.push_back(names_[i].empty() ? keyOfUnnamed(i + 1) : names_[i]);

  // Each old name is looked up among the names as read, so that two
  // renames may swap names.
  std::vector<bool> renamed(keys_.size(), false);
  for (const auto& [from, to] : reading_.renames) {
    // The first match is taken. With the header a,a,lat a rename of a to b gives b,a,lat, which
    // passes the duplicate check below; without it the header would be refused.
    std::size_t i = 0;
    for (; i < keys_.size(); ++i)
      if (read_[i].empty() ? keyOfUnnamed(i + 1) == from : read_[i] == from) break;
    if (i == keys_.size())
      return failed(name_ + ": no column " + inQuotes(from) + " to rename (--rename)");
    if (renamed[i])
      return failed(name_ + ": column " + inQuotes(from) + " is renamed twice (--rename)");
    renamed[i] = true;
    names_[i] = keys_[i] = to;
  }
  // A JSON reader keeps one of two equal keys, and --columns could not
  // tell the two apart.
  std::unordered_map<std::string_view, std::size_t> firstOf;
  // The map holds views into keys_, so keys_ must not change as long as firstOf is used, which is
  // until the latitude's key is chosen near the end.
  for (std::size_t i = 0; i < keys_.size(); ++i)
    if (const auto [at, first] = firstOf.try_emplace(keys_[i], i); !first)
      return duplicateName(i, at->second);

  // The option is compared exactly with the keys, so "column 3" can pick an unnamed column;
  // without it the names count in any case. Keys are unique by now, so two candidates can only
  // come from the names, as with lat,Latitude.
  std::vector<std::size_t> candidates;
  for (std::size_t i = 0; i < keys_.size(); ++i)
    if (reading_.latitudeColumn ? keys_[i] == *reading_.latitudeColumn : isLatitudeName(names_[i]))
      candidates.push_back(i);
  if (reading_.latitudeColumn && candidates.empty())
    return failed(name_ + ": no column " + inQuotes(*reading_.latitudeColumn) + " (--lat-column)");
  if (candidates.empty()) return noLatitudeColumn();
  if (candidates.size() > 1)
    return failed(name_ + ": more than one latitude column (" + inQuotes(names_[candidates[0]]) +
                  " and " + inQuotes(names_[candidates[1]]) + "; choose one with --lat-column)");
  latitudeIndex_ = candidates[0];

  if (reading_.takesLongitude && reading_.longitudeColumn) {
    for (std::size_t i = 0; i < keys_.size(); ++i)
      if (keys_[i] == *reading_.longitudeColumn) longitudeIndex_ = i;
    if (longitudeIndex_ == kNoColumn)
      return failed(name_ + ": no column " + inQuotes(*reading_.longitudeColumn) +
                    " (--lon-column)");
    if (longitudeIndex_ == latitudeIndex_)
      return failed(name_ + ": column " + inQuotes(*reading_.longitudeColumn) +
                    " cannot be both the latitude and the longitude");
  }
  for (std::size_t i = 0; i < names_.size() && reading_.takesLongitude && !reading_.longitudeColumn;
       ++i) {
    // The latitude is passed over first, since --lat-column may have picked a column named lon.
    if (i == latitudeIndex_ || !isLongitudeName(names_[i])) continue;
    if (longitudeIndex_ != kNoColumn)
      return failed(name_ + ": more than one longitude column (" +
                    inQuotes(names_[longitudeIndex_]) + " and " + inQuotes(names_[i]) +
                    "; choose one with --lon-column)");
    longitudeIndex_ = i;
  }
  StationColumns written;
  for (std::size_t i = 0; i < names_.size(); ++i) {
    if (i == latitudeIndex_ || i == longitudeIndex_) continue;
    written.names.push_back(names_[i]);
    written.keys.push_back(keys_[i]);
  }
  // An unnamed latitude column has no name of its own to keep.
  written.latitude = written.names.size();
  const bool unnamed = names_[latitudeIndex_].empty();
  written.names.push_back(unnamed ? "latitude" : names_[latitudeIndex_]);
  // If the second column is unnamed and --lat-column is "column 2", its key becomes latitude.
  // Where another column already goes by latitude, the key stays "column 2", so that keys remain
  // unique.
  written.keys.push_back(unnamed && !firstOf.contains("latitude") ? "latitude"
                                                                  : keys_[latitudeIndex_]);
  return written;
}

// Lists the names from before renaming, as they stand in the file: of 20 columns it shows 12 and
// then the total. The delimiter is named because a header split at the wrong one also ends up
// here.
Failure StationFile::noLatitudeColumn() const {
  std::string listed;
  for (std::size_t i = 0; i < read_.size() && i < kNamesListed; ++i)
    listed += (i == 0 ? "" : ", ") + inQuotes(read_[i]);
  if (read_.size() > kNamesListed) listed += ", ... (" + std::to_string(read_.size()) + " in all)";
  return failed(name_ + ": no latitude column (one named lat or latitude, or name it with " +
                "--lat-column); the header, split at " + delimiterName(reader_.delimiter()) +
                ", has " + listed);
}

// The wording depends on which column has no name of its own. With a first column named "column 2"
// and an unnamed second one, the second clashes by its place. Two unnamed columns cannot clash, as
// their places differ.
Failure StationFile::duplicateName(std::size_t later, std::size_t earlier) const {
  const std::string name = inQuotes(keys_[later]);
  const auto place = [](std::size_t i) { return "column " + std::to_string(i + 1); };
  const std::string clash =
      names_[later].empty()
          ? "unnamed " + place(later) + " goes by the name " + name + " of " + place(earlier)
      : names_[earlier].empty()
          ? place(later) + " has the name " + name + " that unnamed " + place(earlier) + " goes by"
          : place(later) + " has the name " + name + " of " + place(earlier);
  return failed(name_ + ", line " + std::to_string(headerLine_) + ": " + clash);
}

std::string StationFile::columnName(std::size_t i) const {
  return names_[i].empty() ? "column " + std::to_string(i + 1) : "column " + inQuotes(names_[i]);
}

Parsed<std::string> StationFile::withPoint(std::string_view text, std::string_view what) const {
  std::string number(text);
  if (!reading_.decimalComma) return number;
  if (number.find('.') != std::string::npos)
    return failed("invalid " + std::string(what) + " " + inQuotes(text) +
                  ": a decimal point, but --decimal=, was given");
  std::replace(number.begin(), number.end(), ',', '.');
  return number;
}

// A failure may leave station partly filled, since the longitude is stored before the other fields
// are read.
Parsed<bool> StationFile::next(Station& station, Format format) {
  bool empty = true;
  do {
    Parsed<bool> read = reader_.next(record_);
    if (!read) return failed(name_ + ", " + read.problem());
    if (!*read) return false;
    // One field with text ends the scan. Blank records are dropped before the fields are counted,
    // so ",,," is skipped even under a header of three columns.
    for (std::size_t i = 0; i < record_.size() && empty; ++i) empty = trimmed(record_[i]).empty();
    if (empty) ++skipped_;
  } while (empty);
  const std::string place = name_ + ", line " + std::to_string(record_.line);
  if (record_.size() != names_.size())
    return failed(place + ": " + std::to_string(record_.size()) +
                  (record_.size() == 1 ? " field" : " fields") + ", but the header has " +
                  std::to_string(names_.size()));

  const auto inColumn = [&](std::size_t i) { return place + ", " + columnName(i) + ": "; };
  // A number with a decimal comma where a point is read says which option
  // reads it.
  const auto coordinate = [&](std::size_t i, std::string_view what,
                              Parsed<float> (*parse)(std::string_view)) -> Parsed<float> {
    const std::string_view text = trimmed(record_[i]);
    Parsed<std::string> number = withPoint(text, what);
    if (!number) return failed(inColumn(i) + number.problem());
    Parsed<float> value = parse(*number);
    if (value) return value;
    std::string hint;
    // The hint is given only if the text would parse with points for its commas. 50,8 gets it; a
    // text that stays unreadable shows the parser's problem alone.
    if (!reading_.decimalComma && text.find(',') != std::string_view::npos) {
      std::string pointed(text);
      std::replace(pointed.begin(), pointed.end(), ',', '.');
      if (parse(pointed)) hint = " (a decimal comma: give --decimal=,)";
    }
    return failed(inColumn(i) + value.problem() + hint);
  };
  Parsed<float> value = coordinate(latitudeIndex_, "latitude", parseLatitude);
  if (!value) return failed(value.problem());
  if (longitudeIndex_ != kNoColumn) {
    Parsed<float> longitude = coordinate(longitudeIndex_, "longitude", parseLongitude);
    if (!longitude) return failed(longitude.problem());
    station.longitude = *longitude;
  }

  // Each station gets a new list, so whoever still holds the pointer of an earlier one sees its
  // texts unchanged.
  auto texts = std::make_shared<std::vector<std::string>>();
  texts->reserve(record_.size());
  for (std::size_t i = 0; i < record_.size(); ++i) {
    if (i == latitudeIndex_ || i == longitudeIndex_) continue;
    Parsed<std::string> text = fieldText(record_[i], format);
    if (!text) return failed(inColumn(i) + text.problem());
    texts->push_back(std::move(*text));
  }
  // The latitude as the computed column writes it: a number in jsonl too.
  char number[numbers::kLongestNumber];
  texts->emplace_back(number, numbers::writeSingle(number, *value, numbers::NonFinite::words));
  station.latitude = *value;
  station.latitudeText = std::string(trimmed(record_[latitudeIndex_]));
  station.place = place + ": ";
  station.texts = std::move(texts);
  return true;
}

}  // namespace vexlo::table
