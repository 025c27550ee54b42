#pragma once
// The columns of a table: the station file's own (passed through, in the
// file's order), then latitude, date (for dated tables), doy and the
// library's daily quantities by their keys, in the order of
// VEXLO_DAILY_QUANTITIES (vexlo/solar.h): a quantity added there is a column
// here. --columns picks some of them, in any order:
//   --columns=station_id,date,ra   a station file's column, then two others
// A station file's latitude column stands, under its own name, where the
// computed latitude would ("lat,doy,ra,..."); "latitude" names it too in
// --columns unless a station column has that name.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "table/sources/stations.h"
#include "table/text/parsed.h"
#include "table/text/style.h"
#include "vexlo/solar.h"

namespace vexlo::table {

enum class Quantity : std::uint8_t {
  latitude,
  date,
  doy,
// The library's daily quantities, each named as there.
#define VEXLO_TABLE_QUANTITY(NAME, key, longName, unit, kind) NAME,
  VEXLO_DAILY_QUANTITIES(VEXLO_TABLE_QUANTITY)
#undef VEXLO_TABLE_QUANTITY
  // The periods of --hourly: the place's longitude, the period's start and
  // the clipped solar time angles of its ends.
  longitude,
  time,
  omega1,
  omega2
};

// kDailyQuantities[i] is the quantity kFirstDaily + i; the daily table's
// quantities are the first kQuantities.
inline constexpr std::size_t kFirstDaily = static_cast<std::size_t>(Quantity::doy) + 1;
inline constexpr std::size_t kQuantities = kFirstDaily + kDailyQuantityCount;
inline constexpr std::size_t kAllQuantities = static_cast<std::size_t>(Quantity::omega2) + 1;
static_assert(kQuantities == static_cast<std::size_t>(Quantity::longitude),
              "the daily quantities come between doy and longitude");

constexpr bool isDaily(Quantity quantity) {
  const auto i = static_cast<std::size_t>(quantity);
  return i >= kFirstDaily && i < kQuantities;
}
// The library's entry of a daily quantity.
constexpr const DailyQuantity& dailyEntry(Quantity quantity) {
  return kDailyQuantities[static_cast<std::size_t>(quantity) - kFirstDaily];
}

// The names of the columns, in the order of Quantity; the daily quantities
// go by the library's keys.
constexpr std::array<std::string_view, kAllQuantities> columnNames() {
  std::array<std::string_view, kAllQuantities> names{};
  names[static_cast<std::size_t>(Quantity::latitude)] = "latitude";
  names[static_cast<std::size_t>(Quantity::date)] = "date";
  names[static_cast<std::size_t>(Quantity::doy)] = "doy";
  for (std::size_t i = 0; i < kDailyQuantityCount; ++i)
    names[kFirstDaily + i] = kDailyQuantities[i].key;
  names[static_cast<std::size_t>(Quantity::longitude)] = "longitude";
  names[static_cast<std::size_t>(Quantity::time)] = "time";
  names[static_cast<std::size_t>(Quantity::omega1)] = "omega1";
  names[static_cast<std::size_t>(Quantity::omega2)] = "omega2";
  return names;
}

inline constexpr std::array<std::string_view, kAllQuantities> kColumnNames = columnNames();

constexpr std::string_view nameOf(Quantity quantity) {
  return kColumnNames[static_cast<std::size_t>(quantity)];
}

struct Column {
  // A computed column, or the station file's column `station` when it is
  // not kNoStation.
  static constexpr std::size_t kNoStation = static_cast<std::size_t>(-1);
  Quantity quantity = Quantity::latitude;
  std::size_t station = kNoStation;

  bool isStation() const { return station != kNoStation; }
  bool operator==(const Column&) const = default;
};

struct TableColumns {
  StationColumns stations;
  std::vector<Column> chosen;  // in the order of the output
};

// The columns of a table with these station columns (none without a station
// file), dated or not, all of them or those that `list` (--columns) names.
// A station column that is written may not share its name with a computed
// one; a clash of a column left out does not matter.
Parsed<TableColumns> chooseColumns(StationColumns stations, bool dated,
                                   const std::optional<std::string>& list);

// The same for the periods of --hourly: the station columns, then latitude,
// longitude, time, doy, ra, omega, omega1 and omega2.
Parsed<TableColumns> choosePeriodColumns(StationColumns stations,
                                         const std::optional<std::string>& list);

// The header line with its line feed, the station columns by their names;
// empty for jsonl, which has none.
Parsed<std::string> headerLine(const TableColumns& columns, Format format);

}  // namespace vexlo::table
