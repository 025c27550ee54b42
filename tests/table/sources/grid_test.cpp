/*
 * Checks how a START:STOP:STEP text becomes a sequence of decimal texts. Good grids go through
 * points(), which parses and then draws from next() until it gives nothing; bad ones go through
 * problemOf(), which keeps the message of the failed parse. Points are compared as text, so both a
 * rounding error and another spelling of the same number fail a test.
 */
#include "table/sources/grid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vexlo::table {
namespace {

// A grid that does not parse is recorded as a failure and gives an empty list, so the caller can
// go on to its own comparison without reading a value that is not there.
std::vector<std::string> points(const std::string& text) {
  Parsed<Grid> parsed = Grid::parse(text);
  if (!parsed) {
    ADD_FAILURE() << text << ": " << parsed.problem();
    return {};
  }
  std::vector<std::string> all;
  while (std::optional<std::string> p = parsed->next()) all.push_back(*p);
  return all;
}

std::string problemOf(const std::string& text) {
  Parsed<Grid> parsed = Grid::parse(text);
  return parsed ? "(no problem)" : parsed.problem();
}

using Texts = std::vector<std::string>;

TEST(Grid, PointsAreExactDecimals) {
  const struct {
    const char* grid;
    Texts points;
  } cases[] = {
      {"0:1:0.25", {"0", "0.25", "0.5", "0.75", "1"}},
      // 0.1 steps add up exactly, with no drift.
      {"0:1:0.1", {"0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "1"}},
      // STOP is not reached when STEP does not divide the span.
      {"0:1:0.3", {"0", "0.3", "0.6", "0.9"}},
      {"10:0:-2.5", {"10", "7.5", "5", "2.5", "0"}},
      {"-1:1:1", {"-1", "0", "1"}},
      {"-0.5:0.5:0.5", {"-0.5", "0", "0.5"}},
      {"45:45:1", {"45"}},
      {"45:45:-1", {"45"}},
      // A step beyond the span gives START alone.
      {"-90:90:200", {"-90"}},
      {"-90:90:1e300", {"-90"}},
      {"0:1:1e3", {"0"}},
      // Other spellings of the same numbers.
      {"+1e1:2e1:.5e1", {"10", "15", "20"}},
      {"00.100:0.3:1E-1", {"0.1", "0.2", "0.3"}},
      {"-0:0.02:0.01", {"0", "0.01", "0.02"}},
      // Zero with any exponent is zero.
      {"-9:.00e+090:1", {"-9", "-8", "-7", "-6", "-5", "-4", "-3", "-2", "-1", "0"}},
      {"0e-99999999999:0e99999999999:1", {"0"}},
      // Thirty places after the point.
      {"0:2e-30:1e-30",
       {"0", "0.000000000000000000000000000001", "0.000000000000000000000000000002"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.grid);
    EXPECT_EQ(points(c.grid), c.points);
  }
}

TEST(Grid, TheWholeWorldInHundredths) {
  const Texts all = points("-90:90:0.01");
  // 180 degrees in steps of 0.01 are 18000 steps, and START itself makes 18001 points. This is an
  // ASSERT because the indexes below reach 18000.
  ASSERT_EQ(all.size(), 18001u);
  EXPECT_EQ(all[0], "-90");
  EXPECT_EQ(all[1], "-89.99");
  EXPECT_EQ(all[10], "-89.9");
  // Point i is -90 + i/100, so 8999 to 9001 cross zero, which must be written without a sign.
  EXPECT_EQ(all[8999], "-0.01");
  EXPECT_EQ(all[9000], "0");
  EXPECT_EQ(all[9001], "0.01");
  EXPECT_EQ(all[18000], "90");
}

TEST(Grid, RefusesBadGrids) {
  const struct {
    const char* grid;
    const char* problem;
  } cases[] = {
      {"", "not of the form START:STOP:STEP"},
      {"1", "not of the form START:STOP:STEP"},
      {"1:2", "not of the form START:STOP:STEP"},
      {"1:2:3:4", "not of the form START:STOP:STEP"},
      {":1:1", "START is not a plain decimal number"},
      {"a:1:1", "START is not a plain decimal number"},
      {"0:1x:1", "STOP is not a plain decimal number"},
      {"0:1:", "STEP is not a plain decimal number"},
      {"0:1: 1", "STEP is not a plain decimal number"},
      {"-90.01:0:1", "START is not between -90 and 90"},
      {"0:90.000001:1", "STOP is not between -90 and 90"},
      {"0:1e3:1", "STOP is not between -90 and 90"},
      {"0:1:0", "STEP is zero"},
      {"0:1:-0.0", "STEP is zero"},
      {"0:1:-1", "STEP leads away from STOP"},
      {"1:0:1", "STEP leads away from STOP"},
      {"0:1:1e-31", "more than 30 digits after the point"},
      {"1e-31:1:1", "more than 30 digits after the point"},
      {"0:1:1e-99999999999999999999", "more than 30 digits after the point"},
  };
  // The last case has an exponent beyond any 64-bit integer, and must still be refused for its
  // digits.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.grid);
    EXPECT_EQ(problemOf(c.grid), c.problem);
  }
}

TEST(Grid, TheLimitsThemselvesAreGood) {
  // One step of -180 goes from one limit to the other: 90, then -90.
  EXPECT_EQ(points("90:-90:-180"), (Texts{"90", "-90"}));
  // STOP lies one STEP, 1e-30, above -90, so both ends are points.
  EXPECT_EQ(points("-9e1:-89.999999999999999999999999999999:1e-30").size(), 2u);
}

}  // namespace
}  // namespace vexlo::table
