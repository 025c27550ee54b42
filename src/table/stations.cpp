/*
 * Turns CSV records into stations: a latitude, a longitude if wanted, and the other fields as text
 * ready for the rows. readHeader() must succeed before next(), because it stores the header and
 * the column indexes by which next() takes each record apart. Both read through the same reader
 * and reuse record_. Problems come back as messages that begin with the file's name.
 */
#include "table/stations.h"

#include <algorithm>

#include "table/field_text.h"
#include "table/latitude_argument.h"
#include "table/period_text.h"
#include "table/quoting.h"

namespace vexlo::table {
namespace {

bool isLatitudeName(std::string_view name) {
  std::string lower(name);
  // Only A to Z are folded, by hand, so the locale has no say and other bytes must match exactly.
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

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  // The last non-blank exists because a first one was found; " 45 " gives first 1, last 2 and so
  // length 2.
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

Parsed<std::vector<std::string>> StationFile::readHeader(
    const std::optional<std::string>& latitudeColumn) {
  Parsed<bool> read = reader_.next(record_);
  if (!read) return failed(name_ + ", " + read.problem());
  if (!*read) return failed(name_ + ": no header row");
  header_ = record_.fields;

  std::vector<std::size_t> candidates;
  for (std::size_t i = 0; i < header_.size(); ++i)
    if (latitudeColumn ? header_[i] == *latitudeColumn : isLatitudeName(header_[i]))
      candidates.push_back(i);
  if (latitudeColumn && candidates.empty())
    return failed(name_ + ": no column " + inQuotes(*latitudeColumn) + " (--lat-column)");
  if (latitudeColumn && candidates.size() > 1)
    return failed(name_ + ": more than one column " + inQuotes(*latitudeColumn) +
                  " (--lat-column)");
  // A name given with --lat-column has exactly one match by now, so this check and the next
  // concern only the names found by default.
  if (candidates.empty())
    return failed(name_ +
                  ": no latitude column (one named lat or latitude, or name it with --lat-column)");
  if (candidates.size() > 1)
    return failed(name_ + ": more than one latitude column (" + inQuotes(header_[candidates[0]]) +
                  " and " + inQuotes(header_[candidates[1]]) + "; choose one with --lat-column)");
  latitudeIndex_ = candidates[0];

  std::vector<std::string> passed;
  for (std::size_t i = 0; i < header_.size() && takesLongitude_; ++i) {
    // The latitude column is passed over first, so a column chosen with --lat-column is never also
    // the longitude, even if it is named lon.
    if (i == latitudeIndex_ || !isLongitudeName(header_[i])) continue;
    if (longitudeIndex_ != kNoColumn)
      return failed(name_ + ": more than one longitude column (" +
                    inQuotes(header_[longitudeIndex_]) + " and " + inQuotes(header_[i]) + ")");
    longitudeIndex_ = i;
  }
  // kNoColumn equals no index, so without a longitude only the latitude is left out.
  for (std::size_t i = 0; i < header_.size(); ++i)
    if (i != latitudeIndex_ && i != longitudeIndex_) passed.push_back(header_[i]);
  return passed;
}

Parsed<bool> StationFile::next(Station& station, Format format) {
  Parsed<bool> read = reader_.next(record_);
  if (!read) return failed(name_ + ", " + read.problem());
  if (!*read) return false;
  const std::string place = name_ + ", line " + std::to_string(record_.line);
  // The header's indexes are used on this record below, so both must have the same number of
  // fields.
  if (record_.fields.size() != header_.size())
    return failed(place + ": " + std::to_string(record_.fields.size()) +
                  (record_.fields.size() == 1 ? " field" : " fields") + ", but the header has " +
                  std::to_string(header_.size()));

  const auto inColumn = [&](std::size_t i) {
    return place + ", column " + inQuotes(header_[i]) + ": ";
  };
  const std::string_view latitude = trimmed(record_.fields[latitudeIndex_]);
  Parsed<float> value = parseLatitude(latitude);
  if (!value) return failed(inColumn(latitudeIndex_) + value.problem());

  if (longitudeIndex_ != kNoColumn) {
    Parsed<float> longitude = parseLongitude(trimmed(record_.fields[longitudeIndex_]));
    if (!longitude) return failed(inColumn(longitudeIndex_) + longitude.problem());
    station.longitude = *longitude;
  }

  // A new vector for each record, so copies of an earlier station keep their texts.
  auto texts = std::make_shared<std::vector<std::string>>();
  for (std::size_t i = 0; i < header_.size(); ++i) {
    if (i == latitudeIndex_ || i == longitudeIndex_) continue;
    Parsed<std::string> text = fieldText(record_.fields[i], format);
    if (!text) return failed(inColumn(i) + text.problem());
    texts->push_back(std::move(*text));
  }
  // Set only after every field has been accepted, so a failure above leaves these four members as
  // they were.
  station.latitude = *value;
  station.latitudeText = std::string(latitude);
  station.place = place + ": ";
  station.texts = std::move(texts);
  return true;
}

}  // namespace vexlo::table
