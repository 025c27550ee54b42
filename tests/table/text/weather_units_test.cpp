// The units of --input-units: each conversion to the units of the ET
// library, and the pairs refused.
#include "table/text/weather_units.h"

#include <gtest/gtest.h>

#include <string>

namespace vexlo::table {
namespace {

TEST(WeatherUnits, ConvertToTheLibrarysUnits) {
  // The expected values are formulas because the comparison is exact: a change in the order of
  // operations in the conversion can alter the last bit and fail a case.
  const struct {
    InputUnit unit;
    bool hourly;
    double value, expected;
  } cases[] = {
      {InputUnit::degC, false, 21.5, 21.5},
      {InputUnit::degF, false, 70.7, (70.7 - 32.0) * 5.0 / 9.0},
      {InputUnit::degF, false, 32.0, 0.0},
      {InputUnit::kelvin, false, 273.15, 0.0},
      {InputUnit::hPa, false, 14.09, 1.409},
      {InputUnit::fraction, false, 0.84, 0.84 * 100.0},
      {InputUnit::W, false, 255.0, 255.0 * 86400.0 / 1e6},
      {InputUnit::W, true, 680.0, 680.0 * 3600.0 / 1e6},
      {InputUnit::langley, false, 500.0, 500.0 * 0.04184},
      {InputUnit::kilometresPerHour, false, 10.0, 10.0 / 3.6},
      {InputUnit::mph, false, 10.0, 4.4704},
      {InputUnit::knot, false, 1.0, 1852.0 / 3600.0},
      {InputUnit::gPerKg, false, 8.5, 0.0085},
      {InputUnit::MJ, true, 2.45, 2.45},
  };
  // The period matters for W, a rate that is summed over it: 255 over a day of 86400 s is 22.032
  // MJ, and 680 over an hour of 3600 s is 2.448 MJ. MJ is a total already and passes unchanged,
  // even for hours.
  for (const auto& c : cases)
    EXPECT_EQ(inStandardUnits(c.value, c.unit, c.hourly), c.expected)
        << static_cast<int>(c.unit) << " " << c.value;
}

TEST(WeatherUnits, ParsedByVariable) {
  InputUnits units;
  // The function returns a failure if there is one, so false means success, and the units are
  // written into its second argument.
  EXPECT_FALSE(parseInputUnits("tmax=degF,tmin=K,uz=knot,rs=W/m2,q=g/kg,rh=fraction", units));
  EXPECT_EQ(units[WeatherVariable::tmax], InputUnit::degF);
  EXPECT_EQ(units[WeatherVariable::tmin], InputUnit::kelvin);
  EXPECT_EQ(units[WeatherVariable::uz], InputUnit::knot);
  EXPECT_EQ(units[WeatherVariable::rs], InputUnit::W);
  EXPECT_EQ(units[WeatherVariable::q], InputUnit::gPerKg);
  EXPECT_EQ(units[WeatherVariable::rh], InputUnit::fraction);
  // The others keep their defaults.
  EXPECT_EQ(units[WeatherVariable::tdew], InputUnit::degC);
  // u2 keeps its own default even though uz, the other wind variable, was set to knots.
  EXPECT_EQ(units[WeatherVariable::u2], InputUnit::metresPerSecond);
}

TEST(WeatherUnits, RefusedWithTheReason) {
  const struct {
    std::string text, message;
  } cases[] = {
      {"tmax",
       "invalid value 'tmax' for --input-units: expected VAR=UNIT, or several separated "
       "by commas"},
      {"wind=m/s", "invalid value 'wind=m/s' for --input-units: no variable 'wind'"},
      {"tmax=hPa",
       "invalid value 'tmax=hPa' for --input-units: tmax is in degC, degF, K, not "
       "'hPa'"},
      {"uz=kmh",
       "invalid value 'uz=kmh' for --input-units: uz is in m/s, km/h, mph, knot, not "
       "'kmh'"},
      {"rs=W/m2,",
       "invalid value 'rs=W/m2,' for --input-units: expected VAR=UNIT, or several "
       "separated by commas"},
  };
  // The cases fail at different steps: no equals sign, an unknown variable, a unit that belongs to
  // another quantity, and an unknown unit. In the last one, the comma at the end leaves an empty
  // item, which is refused, not skipped.
  for (const auto& c : cases) {
    // Fresh units for each case, so nothing set by an earlier text is carried over.
    InputUnits units;
    const std::optional<Failure> failure = parseInputUnits(c.text, units);
    // Must stop here when nothing was refused, since the next line reads through the optional.
    ASSERT_TRUE(failure) << c.text;
    EXPECT_EQ(failure->problem, c.message);
  }
}

}  // namespace
}  // namespace vexlo::table
