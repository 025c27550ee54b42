// The texts of --hourly: period lengths, clock offsets, longitudes and the
// start times written for them.
#include "table/text/period_text.h"

#include <gtest/gtest.h>

#include <string>

#include "table/command/options.h"

namespace vexlo::table {
namespace {

TEST(PeriodText, PeriodLengthsAreTheDivisorsOfADay) {
  // A length is good when it divides the 1440 minutes of a day: 90 fits 16 times.
  for (const char* text : {"1", "5", "30", "60", "90", "1440"})
    EXPECT_TRUE(parsePeriodLength(text)) << text;
  // 7 leaves a remainder of 5 minutes, and 2880 is a multiple of the day, not a divisor. +60, 60.0
  // and a 60 after a blank are refused for their spelling, though their value would do.
  for (const char* text : {"", "0", "7", "61", "2880", "-60", "+60", "60.0", " 60", "1e2"}) {
    const Parsed<std::int32_t> p = parsePeriodLength(text);
    EXPECT_FALSE(p) << text;
    EXPECT_TRUE(p.problem().starts_with("invalid value '")) << p.problem();
  }
  EXPECT_EQ(*parsePeriodLength("45"), 45);
}

TEST(PeriodText, OffsetsAreSignedHoursAndMinutes) {
  // The sign covers hours and minutes together: -03:30 is -(3 * 60 + 30) = -210.
  const struct {
    const char* text;
    std::int32_t minutes;
  } accepted[] = {{"Z", 0},         {"+00:00", 0},   {"-00:00", 0},   {"+01:00", 60},
                  {"-03:30", -210}, {"+05:45", 345}, {"+14:00", 840}, {"-14:00", -840}};
  for (const auto& c : accepted) {
    const Parsed<std::int32_t> p = parseUtcOffset(c.text);
    ASSERT_TRUE(p) << c.text << ": " << p.problem();
    EXPECT_EQ(*p, c.minutes) << c.text;
  }
  const struct {
    const char* text;
    const char* problem;
  } refused[] = {
      {"+15:00", "the offset is not from -14:00 to +14:00"},
      {"+14:01", "the offset is not from -14:00 to +14:00"},
      {"+01:60", "the minutes are not from 00 to 59"},
      {"01:00", "expected +HH:MM or -HH:MM"},
      {"+1:00", "expected +HH:MM or -HH:MM"},
      {"+0100", "expected +HH:MM or -HH:MM"},
      {"UTC", "expected +HH:MM or -HH:MM"},
      {"", "expected +HH:MM or -HH:MM"},
  };
  // The range is checked on the whole offset, not on the hours alone: +14:01 has a permitted hour,
  // but its 841 minutes are one past the limit of 840.
  for (const auto& c : refused) {
    const Parsed<std::int32_t> p = parseUtcOffset(c.text);
    EXPECT_FALSE(p) << c.text;
    EXPECT_EQ(p.problem(),
              "invalid value '" + std::string(c.text) + "' for --utc-offset: " + c.problem);
  }
}

TEST(PeriodText, LongitudesAreReadLikeLatitudes) {
  // -16.25 and 100.5 have exact binary forms, so comparing floats with EXPECT_EQ is sound here.
  EXPECT_EQ(*parseLongitude("-16.25"), -16.25f);
  EXPECT_EQ(*parseLongitude("180"), 180.0f);
  EXPECT_EQ(*parseLongitude("-180"), -180.0f);
  EXPECT_EQ(*parseLongitude("1.005e2"), 100.5f);
  // Ten significant digits, as a latitude: the 11th is dropped.
  EXPECT_EQ(*parseLongitude("100.00000009"), *parseLongitude("100.0000000"));
  // 1e99 is too large for a float as well, but is reported as outside the range like any other
  // longitude beyond 180.
  for (const char* text : {"180.0001", "-200", "1e99"})
    EXPECT_EQ(parseLongitude(text).problem(),
              "invalid longitude '" + std::string(text) + "': not between -180 and 180");
  EXPECT_EQ(parseLongitude("12E").problem(), "invalid longitude '12E': not a plain decimal number");
  // The value is within the range, but smaller than the smallest positive float, so it would turn
  // into zero; it is refused instead.
  EXPECT_EQ(parseLongitude("1e-99").problem(),
            "invalid longitude '1e-99': too close to zero for a single-precision number");
}

TEST(PeriodText, TimesAndOffsetsAreWrittenAsIso8601Has) {
  // The minute is already local time, and the offset is written after it without being added:
  // minute 90 with offset -210 is 01:30-03:30.
  const struct {
    std::int32_t minute;
    std::int32_t offset;
    const char* text;
  } cases[] = {{0, 0, "00:00Z"},          {840, 0, "14:00Z"},        {1439, 60, "23:59+01:00"},
               {90, -210, "01:30-03:30"}, {720, 840, "12:00+14:00"}, {5, -840, "00:05-14:00"}};
  for (const auto& c : cases) {
    char text[32];
    // Each writer returns the end of what it wrote, so the offset continues where the clock time
    // stopped. The string is built from that end and needs no terminating zero.
    char* end = writeUtcOffset(writeClockTime(text, c.minute), c.offset);
    EXPECT_EQ(std::string(text, end), c.text);
  }
}

TEST(PeriodText, TheOptionsOfHourlyTogether) {
  const auto parse = [](std::vector<std::string_view> args) { return parseCommandLine(args, 4); };
  // A value may follow its option after an equals sign or as the next argument. The -16.25 after
  // --longitude must be taken as its value, although it begins with a dash like an option.
  const Parsed<CommandLine> line = parse({"--hourly", "--period=15", "--longitude", "-16.25",
                                          "--utc-offset=-01:00", "--year=2024", "16.22"});
  ASSERT_TRUE(line) << line.problem();
  EXPECT_TRUE(line->options.hourly);
  EXPECT_EQ(line->options.periodMinutes, 15);
  EXPECT_EQ(line->options.longitude, -16.25f);
  EXPECT_EQ(line->options.utcOffset, -60);
  // Without --period and --utc-offset, the periods are an hour long and the offset is zero.
  const Parsed<CommandLine> defaults = parse({"--hourly", "--longitude=0", "--year=2024", "1"});
  ASSERT_TRUE(defaults);
  EXPECT_EQ(defaults->options.periodMinutes, 60);
  EXPECT_EQ(defaults->options.utcOffset, 0);
  // A station file may bring the longitude; its header tells.
  EXPECT_TRUE(parse({"--hourly", "--year=2024", "--stations=s.csv"}));
  // The refusals below each lack one thing: first --hourly itself, then any source of a longitude,
  // then the dates.
  EXPECT_EQ(parse({"--utc-offset=Z", "1"}).problem(), "--utc-offset needs --hourly");
  EXPECT_EQ(parse({"--hourly", "--year=2024", "1"}).problem(),
            "--hourly needs a longitude: --longitude=DEG, or a lon or longitude column in "
            "--stations");
  EXPECT_EQ(parse({"--hourly", "--longitude=1", "1"}).problem(),
            "--hourly needs dates: --year=YYYY or --dates=START:END");
}

TEST(PeriodText, UsageNamesTheOptionsOfHourly) {
  // Looks for each option within the usage text, so the wording around it can change without
  // failing this test.
  for (const char* option : {"--hourly", "--period=MINUTES", "--longitude=DEG", "--utc-offset="})
    EXPECT_NE(usageText().find(option), std::string_view::npos) << option;
}

}  // namespace
}  // namespace vexlo::table
