// The inputs each method lacks on a row, as its flags and the end-of-run
// count name them, and the columns --columns may pick.
#include "table/rows/weather_rows.h"

#include <gtest/gtest.h>

#include <string>

namespace vexlo::table {
namespace {

// A variable that is not named holds et::kMissing, which keeps it apart from a measured 0.
WeatherRow rowWith(std::initializer_list<std::pair<WeatherVariable, double>> values) {
  WeatherRow row;
  for (double& v : row.value) v = et::kMissing;
  for (const auto& [variable, value] : values)
    row.value[static_cast<std::size_t>(variable)] = value;
  return row;
}

// Bit l stands for kLackingNames[l], and the names come in the order of the bits, joined by
// semicolons. No bits set gives an empty string.
std::string named(std::uint32_t bits) {
  std::string names;
  for (std::size_t l = 0; l < kLackingCount; ++l)
    if ((bits >> l & 1U) != 0) names.append(names.empty() ? "" : ";").append(kLackingNames[l]);
  return names;
}

TEST(WeatherRows, EachMethodLacksItsOwnInputs) {
  using V = WeatherVariable;
  using M = et::Method;
  const WeatherRow temperatures = rowWith({{V::tmax, 30}, {V::tmin, 15}});
  // The sunshine hours n stand in for rs, so asceShort below lacks only ea and u2.
  const WeatherRow sunshine = rowWith({{V::tmax, 30}, {V::tmin, 15}, {V::n, 9}, {V::rhmin, 40}});
  const WeatherRow hour = rowWith({{V::t, 30}, {V::rh, 40}, {V::u2, 2}});
  const struct {
    // A reference can hold the rows made in place below because brace initialization extends a
    // temporary's life to that of the array.
    const WeatherRow& row;
    M method;
    // estimate lets a method fill gaps from what the row has: fao56 with tmax and tmin alone goes
    // from three lacking inputs to none. The temperatures themselves are not filled in, so an
    // empty row still lacks tmax and tmin, or t when hourly.
    bool hourly, estimate;
    std::string lacking;
  } cases[] = {
      {temperatures, M::fao56, false, false, "ea;rs;u2"},
      {temperatures, M::fao56, false, true, ""},
      {temperatures, M::hargreaves, false, false, ""},
      {temperatures, M::priestleyTaylor, false, false, "ea;rs"},
      // rhmin alone gives no ea.
      {sunshine, M::asceShort, false, false, "ea;u2"},
      {rowWith({}), M::hargreaves, false, true, "tmax;tmin"},
      {hour, M::asceTall, true, false, "rs"},
      {rowWith({{V::rs, 1}}), M::fao56, true, true, "t;ea"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(named(lackingInputs(c.row, c.method, c.hourly, c.estimate)), c.lacking)
        << et::methodName(c.method) << (c.hourly ? " hourly" : " daily");
}

TEST(WeatherRows, ColumnsPickedByName) {
  WeatherHeader header;
  header.timeName = "date";
  header.keys = {"date", "tmax", "tmin", "note"};
  const std::vector<et::Method> methods = {et::Method::asceShort, et::Method::fao56};
  // With no list the table has the time, the station's id, a column for each method in the order
  // of methods, and the flags. The file's tmax, tmin and note are not passed on.
  Parsed<WeatherLayout> all = chooseWeatherColumns(header, methods, std::string("id"), {});
  ASSERT_TRUE(all) << all.problem();
  EXPECT_EQ(all->names, (std::vector<std::string>{"date", "id", "etos", "et0_fao56", "flags"}));
  Parsed<WeatherLayout> some = chooseWeatherColumns(
      header, methods, std::nullopt, std::string("note,ra,n_max,lat,et0_fao56,tmax,flags"));
  ASSERT_TRUE(some) << some.problem();
  // Indices into header.keys in the order of the list, not of the file: note is key 3 and tmax is
  // key 1.
  EXPECT_EQ(some->passedColumns, (std::vector<std::size_t>{3, 1}));
  EXPECT_EQ(some->columns[1].kind, WeatherColumn::Kind::term);
  EXPECT_EQ(some->columns[3].kind, WeatherColumn::Kind::station);
  // The index counts within methods, where fao56 is second.
  EXPECT_EQ(some->columns[4].index, 1u);
  // etrs is a column of a method that was not asked for, so the message says how to get it. id is
  // refused because this call gives no station column, while the first call above, which named
  // one, has it.
  const struct {
    std::string list, problem;
  } refused[] = {
      {"date,etrs", "invalid column 'etrs' for --columns: give --et=tall for it"},
      {"date,tdew",
       "invalid column 'tdew' for --columns: not a column of the table or of the "
       "weather file"},
      {"id",
       "invalid column 'id' for --columns: not a column of the table or of the weather "
       "file"},
  };
  for (const auto& c : refused) {
    Parsed<WeatherLayout> layout = chooseWeatherColumns(header, methods, std::nullopt, c.list);
    ASSERT_FALSE(layout) << c.list;
    EXPECT_EQ(layout.problem(), c.problem);
  }
}

}  // namespace
}  // namespace vexlo::table
