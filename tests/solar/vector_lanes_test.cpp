// The targets of the lanes, each on its own: named as VEXLO_LANES names
// them, chosen by it, and each giving the bits of the day-by-day formulas.
// A target the processor lacks is skipped, and says so.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "solar/constants.h"
#include "solar/day_columns.h"
#include "solar/days_of_year.h"
#include "solar/vector_math.h"
#include "vexlo/solar.h"

namespace vexlo::solar {

// The name of a target in the tests' messages.
void PrintTo(Lanes lanes, std::ostream* out) { *out << kLaneNames[static_cast<int>(lanes)]; }

namespace {

std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

// --- The setting. ---

TEST(LanesFromSetting, NamesATargetOrGivesTheWidestTheProcessorHas) {
  constexpr bool kSse2 = true, kAvx2 = true, kAvx512 = true;
  const struct {
    const char* setting;
    bool hasSse2, hasAvx2, hasAvx512;
    Lanes expected;
  } cases[] = {
      {nullptr, kSse2, kAvx2, kAvx512, Lanes::avx512},
      {nullptr, kSse2, kAvx2, !kAvx512, Lanes::avx2},
      {nullptr, kSse2, !kAvx2, !kAvx512, Lanes::sse2},
      {nullptr, !kSse2, !kAvx2, !kAvx512, Lanes::none},
      {"", kSse2, kAvx2, kAvx512, Lanes::avx512},
      {"", kSse2, kAvx2, !kAvx512, Lanes::avx2},
      {"none", kSse2, kAvx2, kAvx512, Lanes::none},
      {"none", !kSse2, !kAvx2, !kAvx512, Lanes::none},
      {"sse2", kSse2, kAvx2, kAvx512, Lanes::sse2},
      {"avx2", kSse2, kAvx2, kAvx512, Lanes::avx2},
      {"avx2", kSse2, kAvx2, !kAvx512, Lanes::avx2},
      {"avx512", kSse2, kAvx2, kAvx512, Lanes::avx512},
      // A target the processor lacks: never its code, which would fault.
      {"avx512", kSse2, kAvx2, !kAvx512, Lanes::avx2},
      {"avx512", kSse2, !kAvx2, !kAvx512, Lanes::sse2},
      {"avx512", !kSse2, !kAvx2, !kAvx512, Lanes::none},
      {"avx2", kSse2, !kAvx2, !kAvx512, Lanes::sse2},
      {"avx2", !kSse2, !kAvx2, !kAvx512, Lanes::none},
      {"sse2", !kSse2, !kAvx2, !kAvx512, Lanes::none},
      // Names not in the list, also near ones.
      {"fast", kSse2, kAvx2, kAvx512, Lanes::avx512},
      {"fast", kSse2, kAvx2, !kAvx512, Lanes::avx2},
      {"AVX2", kSse2, !kAvx2, !kAvx512, Lanes::sse2},
      {"avx2 ", kSse2, kAvx2, !kAvx512, Lanes::avx2},
      {"non", kSse2, kAvx2, !kAvx512, Lanes::avx2},
      {"nonex", kSse2, kAvx2, !kAvx512, Lanes::avx2},
      {"avx51", kSse2, kAvx2, kAvx512, Lanes::avx512},
      {"avx5120", kSse2, kAvx2, !kAvx512, Lanes::avx2},
      {"AVX512", kSse2, kAvx2, kAvx512, Lanes::avx512},
      {"avx512f", kSse2, kAvx2, !kAvx512, Lanes::avx2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lanesFromSetting(c.setting, c.hasSse2, c.hasAvx2, c.hasAvx512), c.expected)
        << "VEXLO_LANES=" << (c.setting ? c.setting : "(unset)") << " sse2 " << c.hasSse2
        << " avx2 " << c.hasAvx2 << " avx512 " << c.hasAvx512;
  }
}

// ctest runs this once without VEXLO_LANES and once for each of several
// settings (tests/CMakeLists.txt); the tests that choose other lanes put
// these back.
TEST(LanesInUse, AreThoseOfTheEnvironment) {
  const char* setting = std::getenv("VEXLO_LANES");
  const Lanes expected =
      lanesFromSetting(setting, processorHasSse2(), processorHasAvx2(), processorHasAvx512());
  EXPECT_EQ(lanesInUse(), expected);
  EXPECT_STREQ(laneTargetInUse().name(), kLaneNames[static_cast<int>(expected)]);
  if (setting && std::strcmp(setting, "none") == 0) {
    EXPECT_EQ(laneTargetInUse().lanes, Lanes::none);
  }
}

// --- Each target. ---

class LaneTargets : public ::testing::TestWithParam<Lanes> {
 protected:
  void SetUp() override {
    useLanes(GetParam());
    if (lanesInUse() != GetParam())
      GTEST_SKIP() << "the processor has no " << kLaneNames[static_cast<int>(GetParam())];
  }
  void TearDown() override { useLanes(before_); }

  const LaneTarget& target() const { return laneTargetInUse(); }

 private:
  const Lanes before_ = lanesInUse();
};

TEST_P(LaneTargets, AreNamedAsTheSettingNamesThem) {
  EXPECT_EQ(target().lanes, GetParam());
  EXPECT_STREQ(target().name(), kLaneNames[static_cast<int>(GetParam())]);
  EXPECT_EQ(lanesFromSetting(target().name(), processorHasSse2(), processorHasAvx2(),
                             processorHasAvx512()),
            GetParam());
  EXPECT_EQ(target().width, GetParam() == Lanes::avx512 ? 8 : 4);
}

// The kernels themselves, fed as a year feeds them: the lanes take nearly
// every group of four days of an ordinary latitude, with the bits the
// year's day-by-day formulas give those days, and none after the last whole
// group of four, which the day-by-day formulas take; none takes no day.
// Were the lanes to leave every day out, every other test here would still
// pass.
TEST_P(LaneTargets, ComputeNearlyEveryDayOfAnOrdinaryYear) {
  for (Declination declination : {Declination::cooper, Declination::fao56}) {
    DayOfYear rows[kMostDaysInYear];
    for (int d = 0; d < kMostDaysInYear; ++d) rows[d] = dayOfYear(d + 1, declination);
    const DayColumns columns = dayColumns(rows);
    for (float latitude : {45.0f, -30.0f, 0.0f, 60.0f, -12.34f}) {
      SCOPED_TRACE(::testing::Message()
                   << "latitude " << latitude << " declination " << static_cast<int>(declination));
      const float PHI = static_cast<float>((kPi * latitude) / kHalfCircle);
      const LatitudeTerms terms{static_cast<float>(std::sin(static_cast<double>(PHI))),
                                static_cast<float>(std::cos(static_cast<double>(PHI))), true};
      SolarCalendarYear got;
      const YearColumns to = columnsOf(got);
      const DaysInLanes computed = target().computeDays(terms, {&columns, 0}, 366, false, to);
      useLanes(Lanes::none);
      const SolarCalendarYear expected =
          computeCalendarYear(latitude, 2024, {PolarPolicy::clip, declination});
      useLanes(GetParam());
      constexpr std::size_t kAfterGroups = 366 / kGroupDays * kGroupDays;
      int groups = 0;
      for (std::size_t d = 0; d < 366; d += kGroupDays) {
        if (!computed.computed(d)) continue;
        ++groups;
        EXPECT_LT(d, kAfterGroups) << "a group after the last whole group";
        for (std::size_t i = d; i < d + kGroupDays; ++i) {
          SCOPED_TRACE(::testing::Message() << "day " << i + 1);
          ASSERT_EQ(got.DOY[i], expected.DOY[i]);
          // Every quantity of the day alone is the kernel's to store; the
          // running total and the shares are the year's.
          for (const DailyQuantity& quantity : kDailyQuantities) {
            if (quantity.kind != QuantityKind::day) continue;
            ASSERT_EQ(bits((got.*quantity.inCalendarYear)[i]),
                      bits((expected.*quantity.inCalendarYear)[i]))
                << quantity.name;
          }
        }
      }
      if (GetParam() == Lanes::none) {
        EXPECT_EQ(groups, 0);
      } else {
        EXPECT_GE(groups, 85) << "of " << kAfterGroups / kGroupDays;
      }
    }
  }
}

// Series shorter than a year, from any day on, the lengths about a width of
// four or eight: the kernel writes only the series' days, each with the
// year's bits, and reads none after them (the last days of the columns
// end the table; a read past them would be one past its end, which the
// sanitizers see). A group of four after the last whole eight is computed
// too.
TEST_P(LaneTargets, WriteOnlyTheDaysOfTheirSeries) {
  const DayColumns columns = [] {
    DayOfYear rows[kMostDaysInYear];
    for (int d = 0; d < kMostDaysInYear; ++d) rows[d] = dayOfYear(d + 1, Declination::cooper);
    return dayColumns(rows);
  }();
  constexpr float kLatitude = 38.5f;
  useLanes(Lanes::none);
  const SolarCalendarYear year = computeCalendarYear(kLatitude, 2024, {PolarPolicy::clip});
  useLanes(GetParam());
  const float PHI = static_cast<float>((kPi * kLatitude) / kHalfCircle);
  const LatitudeTerms terms{static_cast<float>(std::sin(static_cast<double>(PHI))),
                            static_cast<float>(std::cos(static_cast<double>(PHI))), true};
  constexpr float kUntouched = -7.0f;
  for (int count : {0, 1, 3, 4, 5, 7, 8, 11, 12, 13, 15, 16, 20, 365, 366}) {
    for (int first : {0, 3, 5, kMostDaysInYear - count}) {
      if (first + count > kMostDaysInYear) continue;
      SCOPED_TRACE(::testing::Message() << count << " days from day " << first + 1);
      SolarCalendarYear got;
      got.DOY.fill(-7);
      for (const DailyQuantity& quantity : kDailyQuantities)
        (got.*quantity.inCalendarYear).fill(kUntouched);
      const DaysInLanes computed = target().computeDays(
          terms, {&columns, static_cast<std::size_t>(first)}, count, false, columnsOf(got));
      int computedDays = 0;
      for (std::size_t d = 0; d < kMostDaysInYear; d += kGroupDays) {
        if (!computed.computed(d)) continue;
        ASSERT_LE(d + kGroupDays, static_cast<std::size_t>(count)) << "day " << d + 1;
        for (std::size_t i = d; i < d + kGroupDays; ++i) {
          ++computedDays;
          ASSERT_EQ(got.DOY[i], static_cast<std::int32_t>(i + 1));
          for (const DailyQuantity& quantity : kDailyQuantities) {
            if (quantity.kind != QuantityKind::day) continue;
            ASSERT_EQ(bits((got.*quantity.inCalendarYear)[i]),
                      bits((year.*quantity.inCalendarYear)[i + static_cast<std::size_t>(first)]))
                << quantity.name << ", day " << i + 1;
          }
        }
      }
      for (std::size_t d = static_cast<std::size_t>(count); d < kMostDaysInYear; ++d) {
        ASSERT_EQ(got.DOY[d], -7) << "day " << d + 1;
        for (const DailyQuantity& quantity : kDailyQuantities)
          ASSERT_EQ(bits((got.*quantity.inCalendarYear)[d]), bits(kUntouched))
              << quantity.name << ", day " << d + 1;
      }
      // At this latitude every group of four is plain.
      if (GetParam() != Lanes::none) {
        EXPECT_EQ(computedDays, count / kGroupDays * kGroupDays);
      }
    }
  }
}

// Every latitude of vexlo-table's finest common grid (-90 to 90 by 0.01)
// with both declinations in a leap year; every 7th of them also in a common
// year and under every policy; and latitudes refused or beyond the poles:
// every column, the outcome and the refused calls as the day-by-day
// formulas alone give them.
TEST_P(LaneTargets, GiveTheBitsOfTheDayByDayFormulas) {
  if (GetParam() == Lanes::none) GTEST_SKIP() << "none is the day-by-day formulas themselves";
  struct Latitude {
    float value;
    bool everyYearAndPolicy;
  };
  std::vector<Latitude> latitudes = {{std::numeric_limits<float>::quiet_NaN(), true},
                                     {1e30f, true},
                                     {-5e7f, true},
                                     {90.01f, true},
                                     {-1e-40f, true}};
  for (int i = -9000; i <= 9000; ++i)
    latitudes.push_back({static_cast<float>(i) / 100.0f, i % 7 == 0});
  const auto computed = [](Lanes lanes, float latitude, std::int32_t year,
                           const SolarOptions& options, std::vector<Rejection>& rejections) {
    useLanes(lanes);
    SolarCalendarYear days;
    const YearColumns columns = columnsOf(days);
    rejections.assign(kMaxCalendarRejections, Rejection{});
    days.outcome = computeCalendarYear(latitude, year, options, columns, rejections);
    return days;
  };
  for (const auto [latitude, everyYearAndPolicy] : latitudes) {
    for (std::int32_t year : {2024, 2023}) {
      for (Declination declination : {Declination::cooper, Declination::fao56}) {
        for (PolarPolicy polar : {PolarPolicy::clip, PolarPolicy::nan, PolarPolicy::stop}) {
          if (!everyYearAndPolicy && (year != 2024 || polar != PolarPolicy::clip)) continue;
          SCOPED_TRACE(::testing::Message()
                       << "latitude " << latitude << " year " << year << " declination "
                       << static_cast<int>(declination) << " policy " << static_cast<int>(polar));
          const SolarOptions options{polar, declination};
          std::vector<Rejection> expectedRejections, gotRejections;
          const SolarCalendarYear expected =
              computed(Lanes::none, latitude, year, options, expectedRejections);
          const SolarCalendarYear got =
              computed(GetParam(), latitude, year, options, gotRejections);
          ASSERT_EQ(got.outcome.stopDay, expected.outcome.stopDay);
          ASSERT_EQ(got.outcome.rejectionCount, expected.outcome.rejectionCount);
          for (std::size_t i = 0; i < gotRejections.size(); ++i) {
            ASSERT_EQ(gotRejections[i].function, expectedRejections[i].function);
            ASSERT_EQ(gotRejections[i].day, expectedRejections[i].day);
            ASSERT_EQ(bits(gotRejections[i].argument), bits(expectedRejections[i].argument));
          }
          ASSERT_EQ(got.DOY, expected.DOY);
          for (const DailyQuantity& quantity : kDailyQuantities)
            for (std::size_t d = 0; d < kMostDaysInYear; ++d)
              ASSERT_EQ(bits((got.*quantity.inCalendarYear)[d]),
                        bits((expected.*quantity.inCalendarYear)[d]))
                  << quantity.name << ", day " << d + 1;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Each, LaneTargets,
                         ::testing::Values(Lanes::none, Lanes::sse2, Lanes::avx2, Lanes::avx512),
                         [](const ::testing::TestParamInfo<Lanes>& info) {
                           return std::string(kLaneNames[static_cast<int>(info.param)]);
                         });

}  // namespace
}  // namespace vexlo::solar
