// The rows of the two tables are written straight into the report's buffer;
// they must be exactly the records that the record builder makes from the
// same layouts and values.
#include "report/table_rows.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "numbers/layouts.h"
#include "numbers/record_builder.h"

namespace vexlo::report {
namespace {

using namespace numbers;

float bits(std::uint32_t b) { return std::bit_cast<float>(b); }

static_assert(kFirstTableRowLength == 97);
static_assert(kSecondTableRowLength == 38);
// I5, F10.3, skip 2, then nine F10.3 of which the last gets no value.
static_assert(kFirstTablePlan.fieldCount == 10);
static_assert(kFirstTablePlan.fields[0].isInteger && kFirstTablePlan.fields[0].width == 5);
static_assert(kFirstTablePlan.fields[1].column == 5 && kFirstTablePlan.fields[2].column == 17);
static_assert(kFirstTablePlan.fields[9].column == 87 && kFirstTablePlan.fields[9].value == 8);
static_assert(kFirstTablePlan.textCount == 1 && kFirstTablePlan.texts[0].column == 15 &&
              kFirstTablePlan.texts[0].length == 2);
static_assert(kSecondTablePlan.fieldCount == 4 && kSecondTablePlan.textCount == 0);

// A literal between fields is kept as text of the row.
constexpr LayoutItem kWithText[] = {lit("<"), I(4), X(3), lit("|"), repeat(2), F(6, 1), end()};
constexpr RecordPlan kWithTextPlan = planRecord(kWithText, 3);
static_assert(kWithTextPlan.length == 1 + 4 + 3 + 1 + 12);
static_assert(kWithTextPlan.textCount == 2 && kWithTextPlan.texts[1].column == 5 &&
              kWithTextPlan.texts[1].length == 4);
static_assert(kWithTextPlan.characters[0] == '<' && kWithTextPlan.characters[5] == ' ' &&
              kWithTextPlan.characters[8] == '|');

class CollectingSink final : public RecordSink {
 public:
  void putRecord(std::string_view chars, bool /*lastOfStatement*/) override {
    records.emplace_back(chars);
  }
  std::vector<std::string> records;
};

std::string builtRecord(Layout layout, std::int32_t day, const std::vector<float>& reals) {
  std::vector<Value> values{integerValue(day)};
  for (const float v : reals) values.push_back(realValue(v));
  CollectingSink sink;
  writeRecords(layout, values, sink);
  EXPECT_EQ(sink.records.size(), 1u);
  return sink.records.empty() ? std::string() : sink.records[0];
}

// A row with guard bytes around it that must stay as they were.
template <typename Format>
std::string formatted(std::size_t length, Format format) {
  std::string buffer(length + 32, '#');
  format(buffer.data() + 16);
  EXPECT_EQ(buffer.substr(0, 16), std::string(16, '#'));
  EXPECT_EQ(buffer.substr(16 + length), std::string(16, '#'));
  return buffer.substr(16, length);
}

// RA, LATITUDE, DR, DELTA, A, OMEGA, H, SUMH, B of one day.
std::string firstRow(std::int32_t day, const std::vector<float>& v) {
  const FirstTableColumns columns{&v[0], v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8]};
  return formatted(kFirstTableRowLength,
                   [&](char* out) { formatFirstTableRowForTesting(day, columns, out); });
}

// H, SUMH, P of one day.
std::string secondRow(std::int32_t day, const std::vector<float>& v) {
  const SecondTableColumns columns{&v[0], v[1], &v[2]};
  return formatted(kSecondTableRowLength,
                   [&](char* out) { formatSecondTableRowForTesting(day, columns, out); });
}

void expectSameRows(std::int32_t day, const std::vector<float>& reals) {
  const std::vector<float> first(reals.begin(), reals.begin() + 9);
  EXPECT_EQ(firstRow(day, first), builtRecord(layouts::kFirstTableRow, day, first));
  const std::vector<float> second(reals.begin(), reals.begin() + 3);
  EXPECT_EQ(secondRow(day, second), builtRecord(layouts::kSecondTableRow, day, second));
}

TEST(TableRows, ReportRowsAreTheBuildersRecords) {
  // Day 1 at latitude 45, and the second-table row of the same day.
  const std::vector<float> day1 = {10.726f, 45.0f,   1.032995f, -0.4016f, 0.4247f,
                                   1.1321f, 8.6488f, 8.6488f,   0.2763f};
  expectSameRows(1, day1);
  EXPECT_EQ(firstRow(1, day1),
            "    1    10.726      45.000     1.033    -0.402     0.425     1.132     8.649     "
            "8.649     0.276");
  const std::vector<float> share = {8.6488f, 4379.99951171875f, 0.19746f};
  EXPECT_EQ(secondRow(1, share), "    1      8.649   4380.000      0.197");
}

TEST(TableRows, UnusualValuesAndDaysGiveTheBuildersRecords) {
  // Values the fast paths decline, next to ones they take: ties, wide and
  // special values, zeros of both signs; days that do not fit or are
  // negative.
  const std::vector<float> unusual = {0.0625f,          43.8125f,         -0.0f,
                                      1.0e20f,          -100000.0f,       99999.9921875f,
                                      bits(0x7FC00000), bits(0xFFC00000), bits(0xFF800000),
                                      -0.0004f,         4380.0f,          -99999.9921875f};
  const std::int32_t days[] = {1, 365, 0, -1, -999, 1000, 99999, 100000, -2147483647 - 1};
  for (const std::int32_t day : days) {
    for (std::size_t shift = 0; shift < unusual.size(); ++shift) {
      std::vector<float> reals;
      for (std::size_t k = 0; k < 9; ++k) reals.push_back(unusual[(shift + k) % unusual.size()]);
      SCOPED_TRACE("day " + std::to_string(day) + ", shift " + std::to_string(shift));
      expectSameRows(day, reals);
    }
  }
}

TEST(TableRows, RandomValuesGiveTheBuildersRecords) {
  std::mt19937 random(20240612);
  std::uniform_int_distribution<std::uint32_t> anyBits;
  std::uniform_real_distribution<float> reportRange(-5000.0f, 5000.0f);
  for (int row = 0; row < 2000; ++row) {
    std::vector<float> reals;
    for (std::size_t k = 0; k < 9; ++k)
      reals.push_back(row % 2 ? bits(anyBits(random)) : reportRange(random));
    expectSameRows(row % 400, reals);
  }
}

}  // namespace
}  // namespace vexlo::report
