// --year and --dates, and the ISO text of a date.
#include "table/text/calendar_text.h"

#include <gtest/gtest.h>

#include <string>

namespace vexlo::table {
namespace {

TEST(CalendarText, YearsAndSpans) {
  // Both ends belong to a span, so a year runs from 1 January to 31 December.
  EXPECT_EQ(*parseYear("2024"), (DateSpan{{2024, 1, 1}, {2024, 12, 31}}));
  EXPECT_EQ(*parseYear("1"), (DateSpan{{1, 1, 1}, {1, 12, 31}}));
  // Leading zeros do not change the base: 0900 is the year 900.
  EXPECT_EQ(*parseYear("0900"), (DateSpan{{900, 1, 1}, {900, 12, 31}}));
  EXPECT_EQ(*parseDates("2023-12-30:2024-01-02"), (DateSpan{{2023, 12, 30}, {2024, 1, 2}}));
  EXPECT_EQ(*parseDates("2024-02-29:2024-02-29"), (DateSpan{{2024, 2, 29}, {2024, 2, 29}}));
  EXPECT_EQ(*parseDate("9999-12-31"), (CalendarDate{9999, 12, 31}));
  // 2000 divides by 400 and so has a 29 February; 2100, refused below, divides by 100 but not by
  // 400.
  EXPECT_EQ(*parseDate("2000-02-29"), (CalendarDate{2000, 2, 29}));
}

TEST(CalendarText, RefusalsSayWhatIsWrong) {
  const struct {
    const char* text;
    const char* problem;
  } dates[] = {
      {"2023-02-29", "invalid date '2023-02-29': February 2023 has 28 days"},
      {"2100-02-29", "invalid date '2100-02-29': February 2100 has 28 days"},
      {"2024-04-31", "invalid date '2024-04-31': April 2024 has 30 days"},
      {"0000-06-01", "invalid date '0000-06-01': the year is not from 1 to 9999"},
      {"2024-00-10", "invalid date '2024-00-10': there is no month 0"},
      {"24-01-01", "invalid date '24-01-01': expected YYYY-MM-DD"},
      {"2024-01-01T00", "invalid date '2024-01-01T00': expected YYYY-MM-DD"},
      {"2024-0a-01", "invalid date '2024-0a-01': expected YYYY-MM-DD"},
      {"2024_01_01", "invalid date '2024_01_01': expected YYYY-MM-DD"},
      {" 2024-01-1", "invalid date ' 2024-01-1': expected YYYY-MM-DD"},
      {"", "invalid date '': expected YYYY-MM-DD"},
  };
  // The cases cover both the form and the value: 2024-0a-01 breaks the form, while 2024-00-10 has
  // the right form but no such month.
  for (const auto& c : dates) {
    const Parsed<CalendarDate> parsed = parseDate(c.text);
    ASSERT_FALSE(parsed) << c.text;
    EXPECT_EQ(parsed.problem(), c.problem);
  }
  // A span of one day is good, as above, but END may not come before START.
  EXPECT_EQ(parseDates("2024-01-02:2024-01-01").problem(),
            "invalid value '2024-01-02:2024-01-01' for --dates: END is before START");
  // The text is split at its first colon, so all the rest is taken as END and quoted in the
  // message.
  EXPECT_EQ(parseDates("2024-01-02:2024-01-01:2024-01-03").problem(),
            "invalid date '2024-01-01:2024-01-03': expected YYYY-MM-DD (END of --dates)");
  EXPECT_EQ(parseYear("").problem(), "invalid value '' for --year: expected a year from 1 to 9999");
  // A fifth digit and a leading space are both refused; blanks are not skipped.
  EXPECT_FALSE(parseYear("12345"));
  EXPECT_FALSE(parseYear(" 2024"));
}

TEST(CalendarText, IsoTextOfADate) {
  const struct {
    CalendarDate date;
    const char* text;
  } cases[] = {
      {{2024, 2, 29}, "2024-02-29"}, {{1, 1, 1}, "0001-01-01"}, {{9999, 12, 31}, "9999-12-31"}};
  for (const auto& c : cases) {
    // The array has room for exactly the ten characters of a date and no terminating zero, so the
    // string below is built with an explicit length.
    char text[kDateLength];
    writeDate(text, c.date);
    EXPECT_EQ(std::string(text, kDateLength), c.text);
    // Reading the text back must give the same date, which ties writeDate() to parseDate().
    EXPECT_EQ(*parseDate(c.text), c.date);
  }
}

}  // namespace
}  // namespace vexlo::table
