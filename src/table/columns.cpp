/*
 * Decides which columns a table has and writes their header. The two public choosers differ only
 * in the computed columns they hand to chooseAmong, which puts the station file's columns in
 * front, refuses clashing names and then takes all columns or the listed ones. A chosen station
 * column is an index into stationNames, so those names must keep their order for as long as the
 * choice is used; headerLine looks them up the same way.
 */
#include "table/columns.h"

#include <algorithm>

#include "table/field_text.h"
#include "table/quoting.h"

namespace vexlo::table {
namespace {

// Indexed by the value of Quantity, so the order here must be that of the enum.
constexpr std::string_view kNames[kAllQuantities] = {
    "latitude", "date", "doy", "ra", "dr",        "delta", "a",      "omega",
    "h",        "sumh", "b",   "p",  "longitude", "time",  "omega1", "omega2"};

// Every computed column the table has, in the order of a full row.
std::vector<Quantity> computedColumns(bool dated) {
  std::vector<Quantity> all;
  // Stops at kQuantities, which leaves longitude, time, omega1 and omega2 to the period tables. An
  // undated table gets 11 columns, without date.
  for (std::size_t i = 0; i < kQuantities; ++i) {
    const auto quantity = static_cast<Quantity>(i);
    if (quantity != Quantity::date || dated) all.push_back(quantity);
  }
  return all;
}

// Empty names are kept: "ra,,p" gives "ra", "" and "p", and an empty list gives one empty name, so
// a stray comma is looked up like any other name. The views point into the caller's text.
std::vector<std::string_view> splitAtCommas(std::string_view list) {
  std::vector<std::string_view> names;
  for (;;) {
    const std::size_t comma = list.find(',');
    names.push_back(list.substr(0, comma));
    if (comma == std::string_view::npos) return names;
    list.remove_prefix(comma + 1);
  }
}

}  // namespace

std::string_view nameOf(Quantity quantity) { return kNames[static_cast<std::size_t>(quantity)]; }

namespace {

Parsed<TableColumns> chooseAmong(std::vector<std::string> stationNames,
                                 const std::vector<Quantity>& computed,
                                 const std::optional<std::string>& list);

}  // namespace

Parsed<TableColumns> chooseColumns(std::vector<std::string> stationNames, bool dated,
                                   const std::optional<std::string>& list) {
  return chooseAmong(std::move(stationNames), computedColumns(dated), list);
}

Parsed<TableColumns> choosePeriodColumns(std::vector<std::string> stationNames,
                                         const std::optional<std::string>& list) {
  using enum Quantity;
  return chooseAmong(std::move(stationNames),
                     {latitude, longitude, time, doy, ra, omega, omega1, omega2}, list);
}

namespace {

Parsed<TableColumns> chooseAmong(std::vector<std::string> stationNames,
                                 const std::vector<Quantity>& computed,
                                 const std::optional<std::string>& list) {
  TableColumns columns;
  // Moved in before the lambda `name` is used, since that returns views of these strings.
  columns.stationNames = std::move(stationNames);
  std::vector<Column> all;
  for (std::size_t i = 0; i < columns.stationNames.size(); ++i)
    all.push_back({Quantity::latitude, i});
  for (Quantity quantity : computed) all.push_back({quantity, Column::kNoStation});
  const auto name = [&](const Column& c) -> std::string_view {
    return c.isStation() ? std::string_view(columns.stationNames[c.station]) : nameOf(c.quantity);
  };
  // Checked even when --columns leaves the station column out, but only against the computed
  // columns of this table: a station column "date" is refused in a dated table and passes in an
  // undated one.
  for (Quantity quantity : computed)
    for (const std::string& station : columns.stationNames)
      if (station == nameOf(quantity))
        return failed("the station file's column " + inQuotes(station) +
                      " has the name of a computed column");
  // Without a list, station columns that share a name all pass, as nothing has to be looked up by
  // name.
  if (!list) {
    columns.chosen = std::move(all);
    return columns;
  }

  for (std::string_view wanted : splitAtCommas(*list)) {
    const auto named = [&](const Column& c) { return name(c) == wanted; };
    const auto found = std::find_if(all.begin(), all.end(), named);
    if (found == all.end()) {
      std::string known;
      for (const Column& c : all) {
        if (!known.empty()) known += ',';
        known += name(c);
      }
      return failed("unknown column " + inQuotes(wanted) + " in --columns: this table has " +
                    known);
    }
    // A repeated station name is refused only when it is asked for, because the list cannot say
    // which of the columns is meant.
    if (std::count_if(all.begin(), all.end(), named) > 1)
      return failed("column " + inQuotes(wanted) +
                    " in --columns: the station file has more than one of that name");
    // The name belongs to a single column by now, so finding that column among the chosen means
    // the list repeated it.
    if (std::find(columns.chosen.begin(), columns.chosen.end(), *found) != columns.chosen.end())
      return failed("column " + inQuotes(wanted) + " is named twice in --columns");
    columns.chosen.push_back(*found);
  }
  return columns;
}

}  // namespace

Parsed<std::string> headerLine(const TableColumns& columns, Format format) {
  if (format == Format::jsonl) return std::string();
  std::string line;
  for (const Column& c : columns.chosen) {
    if (!line.empty()) line += format == Format::csv ? ',' : '\t';
    if (!c.isStation()) {
      line += nameOf(c.quantity);
      continue;
    }
    const std::string& name = columns.stationNames[c.station];
    // Station names are free text and go through fieldText for the format, which may refuse them;
    // the computed names are plain letters and digits and are added as they are.
    Parsed<std::string> text = fieldText(name, format);
    if (!text) return failed("the station file's column " + inQuotes(name) + ": " + text.problem());
    line += *text;
  }
  return line + '\n';
}

}  // namespace vexlo::table
