// The record editors write whole blocks and take short cuts around the
// digit procedure; they must give exactly the characters of the plain
// editors and stay inside the field and its scratch.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "report/field_editing.h"
#include "report/layouts.h"
#include "report/record_builder.h"

namespace vexlo::report {
namespace {

float bits(std::uint32_t b) { return std::bit_cast<float>(b); }

// Values where a short cut could go wrong: exact ties, values just beside a
// rounding boundary, carries into a new digit, the nine-digit limit,
// subnormals, zeros and the special values.
const float kAwkwardValues[] = {
    0.0625f,
    0.1875f,
    45.0625f,
    43.8125f,
    250475.6875f,
    -0.0625f,
    0.0005f,
    -0.0005f,
    0.0004999f,
    0.9995f,
    0.99951f,
    9.9995f,
    99.9995f,
    999999.9375f,
    99999.9921875f,
    1234567.125f,
    4379.99951171875f,
    4380.0f,
    45.0f,
    -30.0f,
    0.5f,
    2.5f,
    1.0e-30f,
    1.0e20f,
    3.4028235e38f,
    0.1f,
    0.3f,
    1.0f,
    12.0f,
    8.6488f,
    bits(0x00000001),
    bits(0x807FFFFF),
    bits(0x7F7FFFFF),
    bits(0x3F800001),
    bits(0x3F7FFFFF),
    0.0f,
    -0.0f,
    bits(0x7F800000),
    bits(0xFF800000),
    bits(0x7FC00000),
    bits(0xFFC00000),
};

constexpr char kUntouched = '#';

// A wide field goes character by character through the digit procedure; a
// narrower one shows the same characters, without the leading zero when
// only that does not fit, or asterisks.
constexpr int kWideWidth = 60;

std::string narrowed(const std::string& wide, int width) {
  std::string content = wide.substr(wide.find_first_not_of(' '));
  const std::size_t zero = content[0] == '-' ? 1 : 0;
  if (content.size() == static_cast<std::size_t>(width) + 1 && content.compare(zero, 2, "0.") == 0)
    content.erase(zero, 1);
  if (content.size() > static_cast<std::size_t>(width))
    return std::string(static_cast<std::size_t>(width), '*');
  return std::string(static_cast<std::size_t>(width) - content.size(), ' ') + content;
}

TEST(RecordEditing, FixedFieldsMatchThePlainEditorAndStayInTheirScratch) {
  for (const float value : kAwkwardValues) {
    for (int width = 1; width <= 40; ++width) {
      for (int decimals = 0; decimals < width && decimals <= 20; ++decimals) {
        std::vector<char> record(static_cast<std::size_t>(width + kFieldScratch + 8), kUntouched);
        editFixedInRecord(value, width, decimals, record.data());
        const std::string field(record.data(), static_cast<std::size_t>(width));
        const auto trace = [&] {
          return "0x" + std::to_string(std::bit_cast<std::uint32_t>(value)) + " in F" +
                 std::to_string(width) + "." + std::to_string(decimals);
        };
        ASSERT_EQ(field, editFixed(value, width, decimals)) << trace();
        if ((std::bit_cast<std::uint32_t>(value) & 0x7F800000u) != 0x7F800000u) {
          ASSERT_EQ(field, narrowed(editFixed(value, kWideWidth, decimals), width)) << trace();
        }
        for (std::size_t k = static_cast<std::size_t>(width + kFieldScratch); k < record.size();
             ++k)
          ASSERT_EQ(record[k], kUntouched)
              << "written past the scratch in F" << width << "." << decimals;
      }
    }
  }
}

TEST(RecordEditing, IntegerFieldsMatchThePlainEditorAndStayInTheirScratch) {
  const std::int32_t values[] = {0,
                                 1,
                                 -1,
                                 9,
                                 10,
                                 99,
                                 100,
                                 365,
                                 -365,
                                 12345,
                                 -12345,
                                 99999,
                                 100000,
                                 123456789,
                                 1000000000,
                                 2147483647,
                                 -2147483647 - 1};
  for (const std::int32_t value : values) {
    for (int width = 1; width <= 40; ++width) {
      std::vector<char> record(static_cast<std::size_t>(width + kFieldScratch + 8), kUntouched);
      editIntegerInRecord(value, width, record.data());
      ASSERT_EQ(std::string(record.data(), static_cast<std::size_t>(width)),
                editInteger(value, width))
          << value << " in I" << width;
      for (std::size_t k = static_cast<std::size_t>(width + kFieldScratch); k < record.size(); ++k)
        ASSERT_EQ(record[k], kUntouched) << value << " in I" << width;
    }
  }
}

class CollectingSink final : public RecordSink {
 public:
  void putRecord(std::string_view chars, bool /*lastOfStatement*/) override {
    records.emplace_back(chars);
  }
  std::vector<std::string> records;
};

std::string fixedFields(const std::vector<float>& values, int width) {
  std::string row;
  for (const float v : values) row += editFixed(v, width, 3);
  return row;
}

// A field repeated from the statement before is copied; one whose value,
// width or decimals differ at the same position is edited afresh.
TEST(RecordEditing, RepeatedFieldsGiveTheSameRecordsAsFreshOnes) {
  const float latitude = 45.0f;
  CollectingSink sink;
  std::vector<std::string> expected;
  for (int day = 1; day <= 3; ++day) {
    const float varying = 0.125f * static_cast<float>(day);
    const Value first[] = {integerValue(day),  realValue(10.5f), realValue(latitude),
                           realValue(varying), realValue(-0.0f), realValue(0.0f),
                           realValue(1.0f),    realValue(2.0f),  realValue(3.0f),
                           realValue(4380.0f)};
    writeRecords(layouts::kFirstTableRow, first, sink);
    expected.push_back(
        editInteger(day, 5) + editFixed(10.5f, 10, 3) + "  " +
        fixedFields({latitude, varying, -0.0f, 0.0f, 1.0f, 2.0f, 3.0f, 4380.0f}, 10));
    // The same values at the same positions in a layout of other widths.
    const Value second[] = {integerValue(day), realValue(10.5f), realValue(latitude),
                            realValue(varying)};
    writeRecords(layouts::kSecondTableRow, second, sink);
    expected.push_back(editInteger(day, 5) + fixedFields({10.5f, latitude, varying}, 11));
  }
  EXPECT_EQ(sink.records, expected);
}

}  // namespace
}  // namespace vexlo::report
