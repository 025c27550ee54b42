/*
 * Matches variables with the units they may be given in and converts values to the standard units.
 * Two tables decide what is allowed: kKindOf gives each variable's kind, kUnits each unit's, and a
 * pair is accepted when the two agree. parseInputUnits stores the accepted unit in the variable's
 * slot of an InputUnits; inStandardUnits takes such a unit together with a value and applies the
 * factor.
 */
#include "table/text/weather_units.h"

#include <string>

#include "table/text/quoting.h"

namespace vexlo::table {
namespace {

enum class Kind : std::uint8_t {
  temperature,
  pressure,
  relative,
  radiation,
  wind,
  specific,
  hours
};

struct UnitEntry {
  std::string_view text;
  InputUnit unit;
  Kind kind;
};

// Unit texts are matched exactly, case included, and a failure lists the units of a kind in this
// order.
constexpr UnitEntry kUnits[] = {
    {"degC", InputUnit::degC, Kind::temperature},
    {"degF", InputUnit::degF, Kind::temperature},
    {"K", InputUnit::kelvin, Kind::temperature},
    {"kPa", InputUnit::kPa, Kind::pressure},
    {"hPa", InputUnit::hPa, Kind::pressure},
    {"percent", InputUnit::percent, Kind::relative},
    {"fraction", InputUnit::fraction, Kind::relative},
    {"MJ/m2", InputUnit::MJ, Kind::radiation},
    {"W/m2", InputUnit::W, Kind::radiation},
    {"langley", InputUnit::langley, Kind::radiation},
    {"m/s", InputUnit::metresPerSecond, Kind::wind},
    {"km/h", InputUnit::kilometresPerHour, Kind::wind},
    {"mph", InputUnit::mph, Kind::wind},
    {"knot", InputUnit::knot, Kind::wind},
    {"kg/kg", InputUnit::kgPerKg, Kind::specific},
    {"g/kg", InputUnit::gPerKg, Kind::specific},
    {"hours", InputUnit::hours, Kind::hours},
};

// In the order of WeatherVariable, which indexes it. An entry left out at the end would be
// zero-filled and so count as a temperature.
constexpr Kind kKindOf[kWeatherVariables] = {
    Kind::temperature, Kind::temperature, Kind::temperature, Kind::temperature, Kind::pressure,
    Kind::specific,    Kind::relative,    Kind::relative,    Kind::relative,    Kind::relative,
    Kind::radiation,   Kind::hours,       Kind::wind,        Kind::wind};

// The unit names of a kind, as a failure lists them.
std::string unitsOf(Kind kind) {
  std::string list;
  for (const UnitEntry& entry : kUnits)
    if (entry.kind == kind) list.append(list.empty() ? "" : ", ").append(entry.text);
  return list;
}

Failure invalid(std::string_view text, const std::string& why) {
  return failed("invalid value " + inQuotes(text) + " for --input-units: " + why);
}

}  // namespace

// The comparison is exact, so "TMAX" finds nothing: the caller lowers the case first.
std::optional<WeatherVariable> weatherVariable(std::string_view lowerName) {
  for (std::size_t i = 0; i < kWeatherVariables; ++i)
    if (kWeatherVariableNames[i] == lowerName) return static_cast<WeatherVariable>(i);
  return std::nullopt;
}

// Each pair is stored as soon as it is accepted, so after a failure `units` may already hold the
// earlier ones. When a variable is repeated, its last unit stays.
std::optional<Failure> parseInputUnits(std::string_view text, InputUnits& units) {
  std::string_view rest = text;
  for (;;) {
    const std::size_t comma = rest.find(',');
    // Without a comma the count is npos and the pair is all that is left. An empty pair, from
    // empty text or a trailing comma, has no equals sign and is refused below.
    const std::string_view pair = rest.substr(0, comma);
    const std::size_t equals = pair.find('=');
    if (equals == std::string_view::npos)
      return invalid(text, "expected VAR=UNIT, or several separated by commas");
    const std::string_view name = pair.substr(0, equals);
    const std::string_view unitText = pair.substr(equals + 1);
    const std::optional<WeatherVariable> variable = weatherVariable(name);
    if (!variable) return invalid(text, "no variable " + inQuotes(name));
    const Kind kind = kKindOf[static_cast<std::size_t>(*variable)];
    const UnitEntry* found = nullptr;
    for (const UnitEntry& entry : kUnits)
      if (entry.text == unitText) found = &entry;
    // The null test must come first, since an unknown unit has no kind to compare. For tmax=hPa
    // the kinds are temperature and pressure, so the failure lists degC, degF, K.
    if (found == nullptr || found->kind != kind)
      return invalid(text,
                     std::string(name) + " is in " + unitsOf(kind) + ", not " + inQuotes(unitText));
    units.of[static_cast<std::size_t>(*variable)] = found->unit;
    if (comma == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(comma + 1);
  }
}

double inStandardUnits(double value, InputUnit unit, bool hourly) {
  switch (unit) {
    case InputUnit::degF:
      return (value - 32.0) * 5.0 / 9.0;  // one rounding: (value - 32) * 5 is exact
    case InputUnit::kelvin:
      return value - 273.15;
    case InputUnit::hPa:
      return value / 10.0;
    case InputUnit::fraction:
      return value * 100.0;
    // 500 W/m2 over an hour is 500 * 3600 / 1e6 = 1.8 MJ/m2; 200 W/m2 over a day is 17.28.
    case InputUnit::W:
      // A mean flux over the period: 86,400 s or 3,600 s, in MJ.
      return value * (hourly ? 3600.0 : 86400.0) / 1e6;
    case InputUnit::langley:
      return value * 0.04184;
    case InputUnit::kilometresPerHour:
      return value / 3.6;
    case InputUnit::mph:
      return value * 0.44704;
    case InputUnit::knot:
      return value * 1852.0 / 3600.0;
    case InputUnit::gPerKg:
      return value / 1000.0;
    // These are standard already. Naming them instead of using a default lets a compiler warn when
    // a new unit has no case.
    case InputUnit::degC:
    case InputUnit::kPa:
    case InputUnit::percent:
    case InputUnit::MJ:
    case InputUnit::metresPerSecond:
    case InputUnit::kgPerKg:
    case InputUnit::hours:
      break;
  }
  return value;
}

}  // namespace vexlo::table
