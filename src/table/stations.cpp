/*
 * Turns a delimited station file into Station values. readHeader() must run first: it takes one
 * record, settles the key of each column, picks the latitude column and, after takeLongitude(), a
 * longitude column, and returns the rest as pass-through columns. Each call of next() then takes
 * one record, relies on the indexes and the column count that readHeader() stored, and gives the
 * pass-through texts in the same order as the returned names.
 */
#include "table/stations.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "table/field_text.h"
#include "table/latitude_argument.h"
#include "table/period_text.h"
#include "table/quoting.h"

namespace vexlo::table {
namespace {

// Only A to Z are folded, so the locale plays no part. Blanks count: " lat" is not a match.
bool isLatitudeName(std::string_view name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return lower == "lat" || lower == "latitude";
}

bool isLongitudeName(std::string_view name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return lower == "lon" || lower == "longitude";
}

// The result is a view into `text` and lives no longer than it. For " 45.5\t", first is 1 and the
// last kept byte is 4, so 4 - 1 + 1 = 4 bytes remain.
std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

Parsed<StationColumns> StationFile::readHeader(const std::optional<std::string>& latitudeColumn) {
  Parsed<bool> read = reader_.next(record_);
  if (!read) return failed(name_ + ", " + read.problem());
  // A read error ends up here too, so the caller has to look at error() before using this message.
  if (!*read) return failed(name_ + ": no header row");
  headerLine_ = record_.line;
  for (std::size_t i = 0; i < record_.size(); ++i) {
    names_.emplace_back(record_[i]);
    keys_.push_back(names_[i].empty() ? keyOfUnnamed(i + 1) : names_[i]);
  }
  // A JSON reader keeps one of two equal keys, and --columns could not
  // tell the two apart.
  std::unordered_map<std::string_view, std::size_t> firstOf;
  // The views point into keys_, which must not grow while the map is in use. try_emplace keeps the
  // earlier index on a clash, so at->second is the first column of that name.
  for (std::size_t i = 0; i < keys_.size(); ++i)
    if (const auto [at, first] = firstOf.try_emplace(keys_[i], i); !first)
      return duplicateName(i, at->second);

  std::vector<std::size_t> candidates;
  // --lat-column is compared with the key, so it can pick an unnamed column by "column 3"; the
  // search by name looks at the header's own text.
  for (std::size_t i = 0; i < keys_.size(); ++i)
    if (latitudeColumn ? keys_[i] == *latitudeColumn : isLatitudeName(names_[i]))
      candidates.push_back(i);
  if (latitudeColumn && candidates.empty())
    return failed(name_ + ": no column " + inQuotes(*latitudeColumn) + " (--lat-column)");
  if (candidates.empty())
    return failed(name_ +
                  ": no latitude column (one named lat or latitude, or name it with --lat-column)");
  // Reached only without --lat-column, since keys are unique by now: a header with both "lat" and
  // "Latitude" has two candidates.
  if (candidates.size() > 1)
    return failed(name_ + ": more than one latitude column (" + inQuotes(names_[candidates[0]]) +
                  " and " + inQuotes(names_[candidates[1]]) + "; choose one with --lat-column)");
  latitudeIndex_ = candidates[0];

  for (std::size_t i = 0; i < names_.size() && takesLongitude_; ++i) {
    // A column named lon that --lat-column chose as the latitude must not serve as the longitude
    // too.
    if (i == latitudeIndex_ || !isLongitudeName(names_[i])) continue;
    if (longitudeIndex_ != kNoColumn)
      return failed(name_ + ": more than one longitude column (" +
                    inQuotes(names_[longitudeIndex_]) + " and " + inQuotes(names_[i]) + ")");
    longitudeIndex_ = i;
  }
  StationColumns passed;
  for (std::size_t i = 0; i < names_.size(); ++i) {
    // Without a longitude column the index is kNoColumn, the largest size_t, which no i reaches,
    // so only the latitude is left out.
    if (i == latitudeIndex_ || i == longitudeIndex_) continue;
    passed.names.push_back(names_[i]);
    passed.keys.push_back(keys_[i]);
  }
  return passed;
}

// For the header names "column 2" and "", the second column's key is also "column 2", and the
// message says that unnamed column 2 goes by the name of column 1.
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

// After a failure `station` may already hold the new longitude beside the old latitude and texts,
// so it must not be used.
Parsed<bool> StationFile::next(Station& station, Format format) {
  Parsed<bool> read = reader_.next(record_);
  if (!read) return failed(name_ + ", " + read.problem());
  if (!*read) return false;
  const std::string place = name_ + ", line " + std::to_string(record_.line);
  // The stored indexes are used on this record without a further check, so the count has to match
  // first.
  if (record_.size() != names_.size())
    return failed(place + ": " + std::to_string(record_.size()) +
                  (record_.size() == 1 ? " field" : " fields") + ", but the header has " +
                  std::to_string(names_.size()));

  const auto inColumn = [&](std::size_t i) { return place + ", " + columnName(i) + ": "; };
  const std::string_view latitude = trimmed(record_[latitudeIndex_]);
  Parsed<float> value = parseLatitude(latitude);
  if (!value) return failed(inColumn(latitudeIndex_) + value.problem());

  // Without such a column station.longitude stays as the caller left it.
  if (longitudeIndex_ != kNoColumn) {
    Parsed<float> longitude = parseLongitude(trimmed(record_[longitudeIndex_]));
    if (!longitude) return failed(inColumn(longitudeIndex_) + longitude.problem());
    station.longitude = *longitude;
  }

  // A new vector for each record: copies of an earlier Station share theirs, and it must not
  // change under them.
  auto texts = std::make_shared<std::vector<std::string>>();
  texts->reserve(record_.size());
  for (std::size_t i = 0; i < record_.size(); ++i) {
    // The same columns are skipped as in readHeader(), which keeps texts[k] under the k-th
    // returned name. These fields keep their blanks, unlike the latitude.
    if (i == latitudeIndex_ || i == longitudeIndex_) continue;
    Parsed<std::string> text = fieldText(record_[i], format);
    if (!text) return failed(inColumn(i) + text.problem());
    texts->push_back(std::move(*text));
  }
  station.latitude = *value;
  station.latitudeText = std::string(latitude);
  station.place = place + ": ";
  station.texts = std::move(texts);
  return true;
}

}  // namespace vexlo::table
