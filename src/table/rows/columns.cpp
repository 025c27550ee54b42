#include "table/rows/columns.h"

#include <optional>
#include <string>
#include <unordered_map>

#include "table/text/field_text.h"
#include "table/text/quoting.h"

namespace vexlo::table {
namespace {

// Each name once, so that --columns and a JSON key can tell every column
// apart.
constexpr bool namesDiffer() {
  for (std::size_t i = 0; i < kColumnNames.size(); ++i) {
    if (kColumnNames[i].empty()) return false;
    for (std::size_t j = 0; j < i; ++j)
      if (kColumnNames[i] == kColumnNames[j]) return false;
  }
  return true;
}
static_assert(namesDiffer(), "a daily quantity's key is the name of another column");

// Every computed column the table has, in the order of a full row.
std::vector<Quantity> computedColumns(bool dated) {
  std::vector<Quantity> all;
  for (std::size_t i = 0; i < kQuantities; ++i) {
    const auto quantity = static_cast<Quantity>(i);
    if (quantity != Quantity::date || dated) all.push_back(quantity);
  }
  return all;
}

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

namespace {

Parsed<TableColumns> chooseAmong(StationColumns stations, std::vector<Quantity> computed,
                                 const std::optional<std::string>& list);

}  // namespace

Parsed<TableColumns> chooseColumns(StationColumns stations, bool dated,
                                   const std::optional<std::string>& list) {
  return chooseAmong(std::move(stations), computedColumns(dated), list);
}

Parsed<TableColumns> choosePeriodColumns(StationColumns stations,
                                         const std::optional<std::string>& list) {
  using enum Quantity;
  return chooseAmong(std::move(stations),
                     {latitude, longitude, time, doy, RA, OMEGA, omega1, omega2}, list);
}

namespace {

Parsed<TableColumns> chooseAmong(StationColumns stations, std::vector<Quantity> computed,
                                 const std::optional<std::string>& list) {
  TableColumns columns;
  columns.stations = std::move(stations);
  const StationColumns& station = columns.stations;
  const std::vector<std::string>& keys = station.keys;
  // The station file's latitude column, under its own name, stands for the
  // computed one.
  if (station.latitude != StationColumns::kNone) std::erase(computed, Quantity::latitude);
  std::vector<Column> all;
  for (std::size_t i = 0; i < keys.size(); ++i) all.push_back({Quantity::latitude, i});
  for (Quantity quantity : computed) all.push_back({quantity, Column::kNoStation});
  const auto name = [&](const Column& c) -> std::string_view {
    return c.isStation() ? std::string_view(keys[c.station]) : nameOf(c.quantity);
  };
  const auto clash = [&](std::string_view key) -> std::optional<Failure> {
    for (Quantity quantity : computed)
      if (key == nameOf(quantity))
        return failed("the station file's column " + inQuotes(key) +
                      " has the name of a computed column; rename it with --rename=" +
                      std::string(key) + "=NEW");
    return std::nullopt;
  };
  // A clash matters only for a column that is written.
  if (!list) {
    for (const std::string& key : keys)
      if (std::optional<Failure> refused = clash(key)) return std::move(*refused);
    columns.chosen = std::move(all);
    return columns;
  }

  // Looked up by name, so that a file of many columns costs no search per
  // name of the list.
  constexpr std::size_t kMany = static_cast<std::size_t>(-1);
  constexpr std::size_t kClash = static_cast<std::size_t>(-2);
  std::unordered_map<std::string_view, std::size_t> byName;
  for (std::size_t i = 0; i < all.size(); ++i) {
    const auto [at, first] = byName.try_emplace(name(all[i]), i);
    if (!first) at->second = all[i].isStation() ? kMany : kClash;  // computed names come last
  }
  // The old name of the latitude still names it when no other column has
  // that name.
  if (station.latitude != StationColumns::kNone) byName.try_emplace("latitude", station.latitude);
  std::vector<bool> taken(all.size(), false);
  for (std::string_view wanted : splitAtCommas(*list)) {
    const auto found = byName.find(wanted);
    if (found == byName.end()) {
      std::string known;
      for (std::size_t i = 0; i < all.size(); ++i) {
        if (i != 0) known += ',';
        known += name(all[i]);
      }
      return failed("unknown column " + inQuotes(wanted) + " in --columns: this table has " +
                    known);
    }
    if (found->second == kClash) return std::move(*clash(wanted));
    if (found->second == kMany)
      return failed("column " + inQuotes(wanted) +
                    " in --columns: the station file has more than one of that name");
    if (taken[found->second])
      return failed("column " + inQuotes(wanted) + " is named twice in --columns");
    taken[found->second] = true;
    columns.chosen.push_back(all[found->second]);
  }
  return columns;
}

}  // namespace

Parsed<std::string> headerLine(const TableColumns& columns, Format format) {
  if (format == Format::jsonl) return std::string();
  std::string line;
  for (std::size_t i = 0; i < columns.chosen.size(); ++i) {
    // Only by its place: the first name may be empty.
    if (i != 0) line += format == Format::csv ? ',' : '\t';
    const Column& c = columns.chosen[i];
    if (!c.isStation()) {
      line += nameOf(c.quantity);
      continue;
    }
    const std::string& name = columns.stations.names[c.station];
    Parsed<std::string> text = fieldText(name, format);
    if (!text) return failed("the station file's column " + inQuotes(name) + ": " + text.problem());
    line += *text;
  }
  return line + '\n';
}

}  // namespace vexlo::table
