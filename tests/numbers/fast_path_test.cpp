// The fast paths of the field editors take short cuts around the digit
// procedure; they must give exactly its characters, or decline, and write
// nothing outside the field.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "numbers/field_editing.h"
#include "numbers/fixed_point_fast.h"
#include "numbers/integer_editing.h"
#include "numbers/layouts.h"
#include "numbers/record_builder.h"

namespace vexlo::numbers {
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

// Fields are edited into the middle of a buffer whose other bytes must stay
// as they were.
constexpr char kUntouched = '#';
constexpr std::size_t kGuard = 16;

struct Edited {
  std::string field;
  bool staysInside = true;
};

template <typename Edit>
Edited editGuarded(int width, Edit edit) {
  std::vector<char> buffer(kGuard + static_cast<std::size_t>(width) + kGuard, kUntouched);
  edit(buffer.data() + kGuard);
  Edited result{std::string(buffer.data() + kGuard, static_cast<std::size_t>(width))};
  for (std::size_t k = 0; k < kGuard; ++k)
    result.staysInside = result.staysInside && buffer[k] == kUntouched &&
                         buffer[kGuard + static_cast<std::size_t>(width) + k] == kUntouched;
  return result;
}

std::string describe(float value, int width, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%a (0x%08X) in F%d.%d", static_cast<double>(value),
                std::bit_cast<std::uint32_t>(value), width, decimals);
  return text;
}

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

std::string exactly(float value, int width, int decimals) {
  std::string field(static_cast<std::size_t>(width), '?');
  editFixedExactly(value, width, decimals, field.data());
  return field;
}

TEST(FastPaths, EveryFieldMatchesTheProcedureAndStaysInItsColumns) {
  for (const float value : kAwkwardValues) {
    for (int width = 1; width <= 40; ++width) {
      for (int decimals = 0; decimals < width && decimals <= 20; ++decimals) {
        const Edited edited =
            editGuarded(width, [&](char* out) { editFixed(value, width, decimals, out); });
        ASSERT_TRUE(edited.staysInside) << describe(value, width, decimals);
        ASSERT_EQ(edited.field, exactly(value, width, decimals))
            << describe(value, width, decimals);
        if ((std::bit_cast<std::uint32_t>(value) & 0x7F800000u) != 0x7F800000u) {
          ASSERT_EQ(edited.field, narrowed(exactly(value, kWideWidth, decimals), width))
              << describe(value, width, decimals);
        }
      }
    }
  }
}

template <int Width>
void sweepThreeDecimals(std::uint32_t first, std::uint32_t last, std::uint32_t step) {
  for (std::uint64_t b = first; b <= last; b += step) {
    const float value = bits(static_cast<std::uint32_t>(b));
    char fast[Width];
    if (!tryThreeDecimals<Width>(value, fast)) continue;
    ASSERT_EQ(std::string(fast, Width), exactly(value, Width, 3)) << describe(value, Width, 3);
  }
}

// The whole proof runs every pattern
// (tests/numbers/exhaustive/fixed_point_proof_test.cpp); this sweeps every
// 4099th one below 10^5 of both signs, and every pattern near the report's
// ties and its largest values.
TEST(FastPaths, ThreeDecimalsAgreeWithTheProcedureOverASweep) {
  for (std::uint32_t sign : {0u, 0x80000000u}) {
    sweepThreeDecimals<10>(sign, sign | 0x47C35000u, 4099);
    sweepThreeDecimals<11>(sign | 1u, sign | 0x47C35000u, 4099);
    sweepThreeDecimals<16>(sign | 2u, sign | 0x47C35000u, 4099);
    // Around 43.8125 and 4380, every pattern.
    sweepThreeDecimals<10>(sign | 0x422F3000u, sign | 0x422F5000u, 1);
    sweepThreeDecimals<11>(sign | 0x4588E000u, sign | 0x4588F000u, 1);
  }
}

// The fast path gives up on the values it cannot prove, and the editor then
// takes the procedure.
TEST(FastPaths, ThreeDecimalsDeclineWhatTheyCannotProve) {
  const float declined[] = {0.0625f,          43.8125f,         45.0625f,         -0.0625f,
                            0.0005f,          100000.0f,        -100000.0f,       1.0e20f,
                            bits(0x7F800000), bits(0xFF800000), bits(0x7FC00000), bits(0xFFC00000)};
  for (const float value : declined) {
    char field[10];
    EXPECT_FALSE(tryThreeDecimals<10>(value, field)) << describe(value, 10, 3);
  }
  const float taken[] = {0.0f, -0.0f, 45.0f, -0.0004f, 4379.99951171875f, 99999.9921875f};
  for (const float value : taken) {
    char field[10];
    EXPECT_TRUE(tryThreeDecimals<10>(value, field)) << describe(value, 10, 3);
  }
}

TEST(FastPaths, SmallIntegersMatchTheIntegerEditor) {
  const std::int32_t values[] = {0,
                                 1,
                                 -1,
                                 9,
                                 10,
                                 99,
                                 100,
                                 365,
                                 -365,
                                 999,
                                 -999,
                                 1000,
                                 -1000,
                                 12345,
                                 -12345,
                                 2147483647,
                                 -2147483647 - 1};
  const auto check = [&]<int Width>() {
    for (const std::int32_t value : values) {
      char field[Width];
      const bool taken = trySmallInteger<Width>(value, field);
      EXPECT_EQ(taken, value > -1000 && value < 1000) << value << " in I" << Width;
      if (taken) {
        EXPECT_EQ(std::string(field, Width), editInteger(value, Width)) << value;
      }
    }
  };
  check.operator()<4>();
  check.operator()<5>();
  check.operator()<8>();
}

TEST(FastPaths, IntegerFieldsStayInTheirColumns) {
  const std::int32_t values[] = {0, 7, -7, 365, 123456789, 2147483647, -2147483647 - 1};
  for (const std::int32_t value : values) {
    for (int width = 1; width <= 40; ++width) {
      const Edited edited = editGuarded(width, [&](char* out) { editInteger(value, width, out); });
      EXPECT_TRUE(edited.staysInside) << value << " in I" << width;
      EXPECT_EQ(edited.field.size(), static_cast<std::size_t>(width));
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

// A row does not depend on the rows before it: the same value at the same
// position, or at the same position in a layout of other widths, is
// edited afresh.
TEST(RecordBuilder, RepeatedFieldsGiveTheSameRecordsAsFreshOnes) {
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
}  // namespace vexlo::numbers
