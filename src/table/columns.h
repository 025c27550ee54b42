#pragma once
// The columns of a table: the station file's own (passed through, in the
// file's order), then latitude, date (for dated tables), doy and the
// computed quantities ra, dr, delta, a, omega, h, sumh, b and p. --columns
// picks some of them, in any order:
//   --columns=station_id,date,ra   a station file's column, then two others
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "table/options.h"
#include "table/parsed.h"

namespace vexlo::table {

enum class Quantity : std::uint8_t {
  latitude,
  date,
  doy,
  ra,
  dr,
  delta,
  a,
  omega,
  h,
  sumh,
  b,
  p,
  // The periods of --hourly: the place's longitude, the period's start and
  // the clipped solar time angles of its ends.
  longitude,
  time,
  omega1,
  omega2
};

// The daily table's quantities are the first kQuantities.
inline constexpr std::size_t kQuantities = 12;
inline constexpr std::size_t kAllQuantities = 16;

std::string_view nameOf(Quantity quantity);

struct Column {
  // A computed column, or the station file's column `station` when it is
  // not kNoStation.
  static constexpr std::size_t kNoStation = static_cast<std::size_t>(-1);
  Quantity quantity = Quantity::latitude;
  std::size_t station = kNoStation;

  bool isStation() const { return station != kNoStation; }
  bool operator==(const Column&) const = default;
};

// The station file's columns that are passed through, in the file's order.
struct StationColumns {
  // The names as the header has them; empty for an unnamed column, which
  // keeps its place.
  std::vector<std::string> names;
  // What --columns and jsonl call each: its name, or keyOfUnnamed() of its
  // place in the file.
  std::vector<std::string> keys;
};

// The key of the unnamed column at `place` (from 1) of a station file:
//   ,id,lat  -> the first column is "column 1"
std::string keyOfUnnamed(std::size_t place);

struct TableColumns {
  StationColumns stations;
  std::vector<Column> chosen;  // in the order of the output
};

// The columns of a table with these station columns (none without a station
// file), dated or not, all of them or those that `list` (--columns) names.
// A station column may not share its name with a computed one.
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
