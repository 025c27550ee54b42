// The validation tables of docs/method.md's reference evapotranspiration
// part are the library's: every vexlo figure printed there, rounded as
// FAO-56 prints it and in full (the shortest text that reads back to the
// same binary64), is what the library computes now, and every figure the
// book prints is met at its printed precision. station_test.cpp checks the
// library against the book; this checks the page against both.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "vexlo/et.h"

namespace vexlo::et {
namespace {

// A figure of an example: its name in the page's tables and the library's value.
struct Figure {
  std::string name;
  double value;
};
using Figures = std::vector<Figure>;

std::string shortest(double value) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::string fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// --- The examples, as the page says they are run. ---

// Example 10: Rio de Janeiro, 22°54'S, 15 May, 7.1 hours of sunshine.
Figures example10() {
  DailyRecord d;
  d.sunshineHours = 7.1;
  const DailyTerms t = computeDay({-22.9f, -43.2f, 0}, {2023, 135}, d, Options{});
  return {{"ra", t.RA}, {"n_max", t.N}, {"rs", t.RS}};
}

// Example 18: Brussels, 6 July, 50°48'N, 100 m.
DailyRecord brussels() {
  DailyRecord d;
  d.tmax = 21.5;
  d.tmin = 12.3;
  d.humidity.rhmax = 84;
  d.humidity.rhmin = 63;
  d.wind = 10.0 / 3.6;
  d.windHeight = 10;
  d.sunshineHours = 9.25;
  return d;
}
const Station kBrussels{50.8f, 4.35f, 100};
const CalendarDay kSixthOfJuly{2023, 187};

DailyTerms brusselsBy(Method method) {
  Options options;
  options.method = method;
  return computeDay(kBrussels, kSixthOfJuly, brussels(), options);
}

Figures dailyFigures(const DailyTerms& t) {
  return {{"pressure", t.pressure},
          {"gamma", t.gamma},
          {"slope", t.slope},
          {"es", t.es},
          {"ea", t.ea},
          {"u2", t.u2},
          {"ra", t.RA},
          {"n_max", t.N},
          {"rs", t.RS},
          {"rso", t.RSO},
          {"fcd", t.fcd},
          {"rns", t.RNS},
          {"rnl", t.RNL},
          {"rn", t.RN},
          {"g", t.G},
          {"et0_fao56", t.ET}};
}

// Example 19: N'Diaye, 16°13'N, 16°15'W, 8 m, 1 October, on a clock one hour
// behind UTC. The night hour carries the fcd of Rs/Rso = 0.8.
const Station kNDiaye{16.0f + 13.0f / 60.0f, -16.25f, 8};
constexpr std::int32_t kNDiayeClock = -60;

HourlyTerms nDiayeBy(Method method, bool afternoon) {
  Options options;
  options.method = method;
  HourlyRecord r;
  HourlyState state;
  if (afternoon) {
    r.T = 38;
    r.humidity.rh = 52;
    r.wind = 3.3;
    r.rs = 2.450;
  } else {
    r.T = 28;
    r.humidity.rh = 90;
    r.wind = 1.9;
    r.rs = 0;
    state.fcd = 1.35 * 0.8 - 0.35;
  }
  const PeriodStart start{{2023, 274}, (afternoon ? 14 : 2) * 60};
  return computeHour(kNDiaye, start, kNDiayeClock, r, options, state);
}

Figures hourlyFigures(const HourlyTerms& t) {
  return {{"pressure", t.pressure},
          {"gamma", t.gamma},
          {"slope", t.slope},
          {"es", t.es},
          {"ea", t.ea},
          {"u2", t.u2},
          {"ra", t.RA},
          {"rso", t.RSO},
          {"fcd", t.fcd},
          {"rns", t.RNS},
          {"rnl", t.RNL},
          {"rn", t.RN},
          {"g", t.G},
          {"et0_fao56", t.ET}};
}

// --- The page. ---

std::string page() {
  std::ifstream in(std::string(VEXLO_SOURCE_DIR) + "/docs/method.md");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string trim(const std::string& s) {
  const auto first = s.find_first_not_of(" `");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" `") - first + 1);
}

// The rows of the table between <!-- et-validation: NAME --> and
// <!-- end et-validation -->, its header first, each as its cells.
std::vector<std::vector<std::string>> tableRows(const std::string& name) {
  const std::string text = page();
  const std::string open = "<!-- et-validation: " + name + " -->";
  const auto begin = text.find(open);
  const auto end = text.find("<!-- end et-validation -->", begin);
  std::vector<std::vector<std::string>> rows;
  if (begin == std::string::npos || end == std::string::npos) {
    ADD_FAILURE() << "docs/method.md has no table " << open;
    return rows;
  }
  std::istringstream block(text.substr(begin, end - begin));
  for (std::string line; std::getline(block, line);) {
    if (line.rfind("|", 0) != 0 || line.rfind("|---", 0) == 0) continue;
    std::vector<std::string> cells;
    std::istringstream parts(line.substr(1));
    for (std::string cell; std::getline(parts, cell, '|');) cells.push_back(trim(cell));
    rows.push_back(cells);
  }
  return rows;
}

int decimalsOf(const std::string& printed) {
  const auto point = printed.find('.');
  return point == std::string::npos ? 0 : static_cast<int>(printed.size() - point - 1);
}

// A figure table: | Quantity | name | unit | FAO-56 | vexlo as printed | vexlo |.
// Every figure of `figures` has its row, and every row is one of them.
void checkFigureTable(const std::string& table, const Figures& figures) {
  const auto rows = tableRows(table);
  if (rows.empty()) return;
  std::map<std::string, double> wanted;
  for (const Figure& f : figures) wanted[f.name] = f.value;
  std::map<std::string, int> seen;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const std::vector<std::string>& cells = rows[i];
    ASSERT_EQ(cells.size(), 6u) << table << " row " << i;
    const std::string& name = cells[1];
    const auto found = wanted.find(name);
    if (found == wanted.end()) {
      ADD_FAILURE() << table << ": a row for " << name << ", which the library does not give";
      continue;
    }
    ++seen[name];
    const double value = found->second;
    const std::string& published = cells[3];
    EXPECT_EQ(cells[5], shortest(value)) << table << " " << name;
    if (published == "—") {
      EXPECT_EQ(cells[4], "—") << table << " " << name << ": nothing printed to round to";
      continue;
    }
    const int decimals = decimalsOf(published);
    EXPECT_EQ(cells[4], fixed(value, decimals)) << table << " " << name;
    // The book's figure is the library's value rounded, give or take the
    // half unit of its last decimal.
    EXPECT_LE(std::fabs(value - std::stod(published)), 0.5 * std::pow(10.0, -decimals) * (1 + 1e-9))
        << table << " " << name << ": " << shortest(value) << " against FAO-56's " << published;
  }
  for (const Figure& f : figures)
    EXPECT_EQ(seen[f.name], 1) << table << ": " << f.name << " (" << shortest(f.value)
                               << ") should have one row";
}

TEST(PublishedExamples, Example10TableIsTheLibrarys) {
  checkFigureTable("example-10", example10());
}

TEST(PublishedExamples, Example18TableIsTheLibrarys) {
  checkFigureTable("example-18", dailyFigures(brusselsBy(Method::fao56)));
}

TEST(PublishedExamples, Example19TablesAreTheLibrarys) {
  checkFigureTable("example-19-afternoon", hourlyFigures(nDiayeBy(Method::fao56, true)));
  checkFigureTable("example-19-night", hourlyFigures(nDiayeBy(Method::fao56, false)));
}

// The methods table: a row per period, a column per method, each cell the
// library's ET in full, or — for a method without that time step.
TEST(PublishedExamples, MethodsTableIsTheLibrarys) {
  const auto rows = tableRows("methods");
  ASSERT_EQ(rows.size(), 4u) << "a header and three periods";
  struct Column {
    std::string name;
    Method method;
  };
  const std::vector<Column> columns = {{"etos", Method::asceShort},
                                       {"etrs", Method::asceTall},
                                       {"et0_fao56", Method::fao56},
                                       {"et0_hargreaves", Method::hargreaves},
                                       {"et_priestley_taylor", Method::priestleyTaylor}};
  ASSERT_EQ(rows[0].size(), columns.size() + 1);
  for (std::size_t c = 0; c < columns.size(); ++c) EXPECT_EQ(rows[0][c + 1], columns[c].name);
  for (std::size_t c = 0; c < columns.size(); ++c) {
    const Method method = columns[c].method;
    const bool hourly = method != Method::hargreaves && method != Method::priestleyTaylor;
    const std::vector<std::string> expected = {
        shortest(brusselsBy(method).ET),
        hourly ? shortest(nDiayeBy(method, true).ET) : "—",
        hourly ? shortest(nDiayeBy(method, false).ET) : "—",
    };
    for (std::size_t r = 0; r < expected.size(); ++r) {
      ASSERT_EQ(rows[r + 1].size(), columns.size() + 1) << "row " << r + 1;
      EXPECT_EQ(rows[r + 1][c + 1], expected[r]) << rows[r + 1][0] << ", " << columns[c].name;
    }
  }
}

}  // namespace
}  // namespace vexlo::et
