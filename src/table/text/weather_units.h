#pragma once
// The variables of a weather file and the units they may come in
// (--input-units=VAR=UNIT,...), each turned into the units of vexlo/et.h:
//   tmax=degF   (x - 32) / 1.8          tmax=K      x - 273.15
//   ea=hPa      x / 10                  rh=fraction x * 100
//   rs=W/m2     x * 0.0864 (a day's mean), x * 0.0036 (an hour's)
//   rs=langley  x * 0.04184 (41,840 J m-2 over the period)
//   uz=km/h     x / 3.6     uz=mph x * 0.44704     uz=knot x * 1852 / 3600
//   q=g/kg      x / 1000
// Without --input-units every variable is in its first unit below.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "table/text/parsed.h"

namespace vexlo::table {

enum class WeatherVariable : std::uint8_t {
  tmax,
  tmin,
  t,
  tdew,
  ea,
  q,
  rh,
  rhmax,
  rhmin,
  rhmean,
  rs,
  n,
  uz,
  u2,
};
inline constexpr std::size_t kWeatherVariables = static_cast<std::size_t>(WeatherVariable::u2) + 1;

// Each variable's header name, in the order of WeatherVariable.
inline constexpr std::string_view kWeatherVariableNames[kWeatherVariables] = {
    "tmax",  "tmin",  "t",      "tdew", "ea", "q",  "rh",
    "rhmax", "rhmin", "rhmean", "rs",   "n",  "uz", "u2"};

constexpr std::string_view nameOf(WeatherVariable variable) {
  return kWeatherVariableNames[static_cast<std::size_t>(variable)];
}

// The variable of a header name in lower case, if it is one.
std::optional<WeatherVariable> weatherVariable(std::string_view lowerName);

enum class InputUnit : std::uint8_t {
  degC,
  degF,
  kelvin,
  kPa,
  hPa,
  percent,
  fraction,
  MJ,
  W,
  langley,
  metresPerSecond,
  kilometresPerHour,
  mph,
  knot,
  kgPerKg,
  gPerKg,
  hours,
};

// Every variable in the units of vexlo/et.h, as read without --input-units.
struct InputUnits {
  InputUnit of[kWeatherVariables] = {InputUnit::degC,
                                     InputUnit::degC,
                                     InputUnit::degC,
                                     InputUnit::degC,
                                     InputUnit::kPa,
                                     InputUnit::kgPerKg,
                                     InputUnit::percent,
                                     InputUnit::percent,
                                     InputUnit::percent,
                                     InputUnit::percent,
                                     InputUnit::MJ,
                                     InputUnit::hours,
                                     InputUnit::metresPerSecond,
                                     InputUnit::metresPerSecond};
  InputUnit operator[](WeatherVariable v) const { return of[static_cast<std::size_t>(v)]; }
  bool operator==(const InputUnits&) const = default;
};

// VAR=UNIT,VAR=UNIT over `units`; a unit of another kind than its
// variable's (tmax=hPa) is refused.
std::optional<Failure> parseInputUnits(std::string_view text, InputUnits& units);

// The value in the units of vexlo/et.h; `hourly` for a W/m2 over an hour.
double inStandardUnits(double value, InputUnit unit, bool hourly);

}  // namespace vexlo::table
