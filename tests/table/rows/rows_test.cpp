// The bytes of a year's rows in each style and unit.
#include "table/rows/rows.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vexlo::table {
namespace {

// The views point into the caller's text, so the string or YearText behind it must stay alive and
// unchanged while they are used; that is why the tests below keep the rows in a named string. Each
// line must end with a line feed, which is left out of its view. Empty text gives no lines, and
// "a\n\n" gives "a" and "".
std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> all;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    EXPECT_NE(end, std::string_view::npos) << "the last line has no line feed";
    // EXPECT_NE records the failure but does not leave the function. Without the break, end + 1
    // would wrap from npos to 0, nothing would be removed from the text and the loop would never
    // end.
    if (end == std::string_view::npos) break;
    all.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  return all;
}

// The 365-day year, as a common calendar year.
SolarCalendarYear yearAt(float latitude, PolarPolicy polar) {
  return computeCalendarYear(latitude, 2023, {polar});
}

// The text is returned as a copy because the YearText dies here. A stopDay of 0 means that the
// year ran to its end: days 1 to kDaysInYear are written with shares. Otherwise the rows end the
// day before and the shares are passed as unknown: stopDay 169 writes days 1 to 168, and stopDay 1
// asks for days 1 to 0, which is no rows.
std::string rowsOf(const RowStyle& style, float latitude, PolarPolicy polar = PolarPolicy::clip) {
  const SolarCalendarYear year = yearAt(latitude, polar);
  YearText text;
  const std::int32_t stop = year.outcome.stopDay;
  text.writeRows(RowPlan(style), year, 1, stop ? stop - 1 : kDaysInYear, stop == 0);
  return std::string(text.text());
}

// Rounds a binary64 result to binary32, the one rounding that the expected unit values may have.
float single(double v) { return static_cast<float>(v); }

TEST(Rows, OneRowADayInEachStyle) {
  const struct {
    RowStyle style;
    const char* day1;
    // nullptr where only the first row is compared.
    const char* day365;
  } cases[] = {
      {{Format::csv, Units::MJ},
       "45,1,10.725852,1.0329951,-0.40164903,0.42473784,1.1321228,8.6487875,8.6487875,0.27625328,"
       "0.19746092",
       "45,365,10.676228,1.033,-0.40294582,0.4262694,1.1304303,8.635859,4379.9995,0.27497387,"
       "0.19716574"},
      {{Format::tsv, Units::MJ},
       "45\t1\t10.725852\t1.0329951\t-0.40164903\t0.42473784\t1.1321228\t8.6487875\t8.6487875\t"
       "0.27625328\t0.19746092",
       nullptr},
      {{Format::jsonl, Units::MJ},
       "{\"latitude\":45,\"doy\":1,\"ra\":10.725852,\"dr\":1.0329951,\"delta\":-0.40164903,"
       "\"a\":0.42473784,\"omega\":1.1321228,\"h\":8.6487875,\"sumh\":8.6487875,"
       "\"b\":0.27625328,\"p\":0.19746092}",
       nullptr},
      // Only ra changes with the units, converted in binary64 and rounded
      // once to binary32.
      {{Format::csv, Units::W},
       "45,1,124.14181,1.0329951,-0.40164903,0.42473784,1.1321228,8.6487875,8.6487875,"
       "0.27625328,0.19746092",
       nullptr},
      {{Format::csv, Units::mm},
       "45,1,4.3761477,1.0329951,-0.40164903,0.42473784,1.1321228,8.6487875,8.6487875,"
       "0.27625328,0.19746092",
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.day1);
    const std::string text = rowsOf(c.style, 45.0f);
    const std::vector<std::string_view> all = lines(text);
    // Fatal, unlike the checks after it, because all[0] and all[364] are read without a bounds
    // check.
    ASSERT_EQ(all.size(), 365u);
    EXPECT_EQ(all[0], c.day1);
    if (c.day365) {
      EXPECT_EQ(all[364], c.day365);
    }
  }
}

// Each value read back is the library's single, bit for bit.
TEST(Rows, ValuesReadBackAsTheLibrarysBits) {
  // The two zeros differ only in their sign bit, and 1e-30 is far too small to be written out in
  // plain decimals at a sensible length.
  for (float latitude : {45.0f, -30.0f, 0.0f, -0.0f, 66.5f, 1e-30f, -89.99f}) {
    SCOPED_TRACE(latitude);
    const SolarCalendarYear year = yearAt(latitude, PolarPolicy::clip);
    const std::string text = rowsOf({Format::csv, Units::MJ}, latitude);
    const std::vector<std::string_view> all = lines(text);
    ASSERT_EQ(all.size(), 365u);
    for (std::size_t d = 0; d < all.size(); ++d) {
      // In the order of the full row's columns, since the loop below takes the fields from left to
      // right. The day number is an integer in the year and is made a float so that one comparison
      // serves all the fields.
      const float expected[] = {year.LATITUDE, static_cast<float>(year.DOY[d]),
                                year.RA[d],    year.DR[d],
                                year.DELTA[d], year.A[d],
                                year.OMEGA[d], year.H[d],
                                year.SUMH[d],  year.B[d],
                                year.P[d]};
      std::string_view row = all[d];
      for (float value : expected) {
        // In the last field find gives npos, and substr(0, npos) is then the whole rest of the
        // row.
        const std::size_t comma = row.find(',');
        const std::string_view field = row.substr(0, comma);
        float got = 0.0f;
        const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), got);
        // The parse must also end where the field ends: from_chars stops without an error at the
        // first character that it cannot use, so "1.5x" would otherwise pass as 1.5.
        ASSERT_TRUE(error == std::errc() && end == field.data() + field.size()) << field;
        // Compared as bits because == takes 0.0 and -0.0 as equal, and a lost minus sign would go
        // unseen.
        ASSERT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(value))
            << "day " << d + 1 << ": " << field;
        // After the last field npos + 1 would be 0 and leave the row as it was, so that case
        // empties it instead.
        row.remove_prefix(comma == std::string_view::npos ? row.size() : comma + 1);
      }
    }
  }
}

TEST(Rows, PolarDaysUnderEachPolicy) {
  // Latitude 75: day 1 has no sunrise, day 172 no sunset.
  const std::string clipRows = rowsOf({Format::csv, Units::MJ}, 75.0f);
  const std::vector<std::string_view> clip = lines(clipRows);
  ASSERT_EQ(clip.size(), 365u);
  EXPECT_EQ(clip[0], "75,1,0,1.0329951,-0.40164903,1.5851381,0,0,0,0,0");
  // Index 171 is day 172. The sun does not set, so omega is pi as a single and h is 24 hours; the
  // columns after h are left out of the comparison.
  EXPECT_TRUE(clip[171].starts_with("75,172,43.916813,0.9675376,0.40929618,-1.6189365,3.14159,24,"))
      << clip[171];

  const std::string nanRows = rowsOf({Format::csv, Units::MJ}, 75.0f, PolarPolicy::nan);
  const std::vector<std::string_view> nan = lines(nanRows);
  ASSERT_EQ(nan.size(), 365u);
  EXPECT_EQ(nan[0], "75,1,nan,1.0329951,-0.40164903,1.5851381,nan,nan,nan,nan,nan");

  const std::string jsonRows = rowsOf({Format::jsonl, Units::W}, 75.0f, PolarPolicy::nan);
  const std::vector<std::string_view> json = lines(jsonRows);
  // JSON has no NaN, so the values that csv writes as nan are null here. dr, delta and a do not
  // depend on a sunrise and keep their numbers.
  EXPECT_EQ(json[0],
            "{\"latitude\":75,\"doy\":1,\"ra\":null,\"dr\":1.0329951,\"delta\":-0.40164903,"
            "\"a\":1.5851381,\"omega\":null,\"h\":null,\"sumh\":null,\"b\":null,\"p\":null}");

  // A year that the stop policy ends has the days before its stop day, and
  // no shares: the year's total is never reached.
  const std::string stopRows = rowsOf({Format::csv, Units::MJ}, 66.6f, PolarPolicy::stop);
  const std::vector<std::string_view> stop = lines(stopRows);
  // The stop day is 169, and rowsOf asks for the days up to the one before it. The last column, p,
  // is nan from the first row on, not just near the stop.
  ASSERT_EQ(stop.size(), 168u);
  EXPECT_TRUE(stop[167].starts_with("66.6,168,")) << stop[167];
  EXPECT_TRUE(stop[167].ends_with(",nan")) << stop[167];
  EXPECT_TRUE(stop[0].ends_with(",nan")) << stop[0];
  // Here day 1 is itself the stop day, so the range is 1 to 0 and the text is empty.
  EXPECT_EQ(rowsOf({Format::csv, Units::MJ}, 75.0f, PolarPolicy::stop), "");
}

// The computed column of this name.
Quantity quantityNamed(std::string_view name) {
  // Going by name keeps the tests free of the order of the enumerators. A name that is not found
  // fails the test but does not end it; latitude is returned only so that there is a value to go
  // on with.
  for (std::size_t i = 0; i < kAllQuantities; ++i)
    if (nameOf(static_cast<Quantity>(i)) == name) return static_cast<Quantity>(i);
  ADD_FAILURE() << "no column " << name;
  return Quantity::latitude;
}

// A daily quantity alone is the library's column of it, every day, bit for
// bit; one of the whole year is NaN in a year that did not reach its end.
TEST(Rows, EachDailyQuantityAloneIsTheLibrarysColumn) {
  // 2024 is a leap year, so this covers day 366, which the 2023 years above do not have.
  const SolarCalendarYear year = computeCalendarYear(-30.0f, 2024, {});
  for (const bool sharesKnown : {true, false}) {
    for (const DailyQuantity& entry : kDailyQuantities) {
      SCOPED_TRACE(std::string(entry.name) + (sharesKnown ? "" : ", shares unknown"));
      // With a single column a row has no separator, and the whole line can be parsed as one
      // number.
      const RowStyle style{
          Format::csv, Units::MJ, {{quantityNamed(entry.key), Column::kNoStation}}};
      YearText text;
      text.writeRows(RowPlan(style), year, 1, year.days, sharesKnown);
      const std::vector<std::string_view> all = lines(text.text());
      ASSERT_EQ(all.size(), 366u);
      // The year itself is complete in both passes. Only the flag given to writeRows differs, so
      // the nan must come from the flag and not from the data.
      const bool unknown = !sharesKnown && entry.kind == QuantityKind::year;
      for (std::size_t d = 0; d < all.size(); ++d) {
        // inCalendarYear is a pointer to the member array of the year that holds this quantity;
        // element 0 is day 1.
        const float expected = (year.*entry.inCalendarYear)[d];
        if (unknown) {
          ASSERT_EQ(all[d], "nan") << "day " << d + 1;
          continue;
        }
        float got = 0.0f;
        const auto [end, error] =
            std::from_chars(all[d].data(), all[d].data() + all[d].size(), got);
        ASSERT_TRUE(error == std::errc() && end == all[d].data() + all[d].size()) << all[d];
        ASSERT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(expected))
            << "day " << d + 1 << ": " << all[d];
      }
    }
  }
}

// The full row, which is written unrolled with DR and DELTA as one text, is
// each of its columns' own text side by side, in every format, with and
// without dates, over years whose texts are cached from the one before.
TEST(Rows, TheFullRowIsItsColumnsSideBySide) {
  const SolarCalendarYear years[] = {computeCalendarYear(52.0f, 2023, {}),
                                     computeCalendarYear(-70.0f, 2024, {PolarPolicy::nan}),
                                     computeCalendarYear(0.0f, 2024, {{}, Declination::fao56})};
  for (const Format format : {Format::csv, Format::tsv, Format::jsonl}) {
    for (const bool dated : {false, true}) {
      std::vector<Column> full = undatedColumns();
      // The date goes second, right after the latitude.
      if (dated) full.insert(full.begin() + 1, Column{Quantity::date, Column::kNoStation});
      // Made outside the loop over the years, so that each buffer goes from one year to the next
      // with whatever it has kept. Buffers made inside it would test only first use. Each column
      // has a buffer of its own, as its history must not mix with another column's.
      YearText fullText;
      std::vector<YearText> singleTexts(full.size());
      for (const SolarCalendarYear& year : years) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(format) << (dated ? " dated " : " ")
                                        << year.LATITUDE << " " << year.year);
        fullText.writeRows(RowPlan({format, Units::W, full}), year, 1, year.days, true);
        const std::vector<std::string_view> rows = lines(fullText.text());
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(year.days));
        // These views point into singleTexts, which the next year rewrites, so they are gathered
        // anew for each year.
        std::vector<std::vector<std::string_view>> singles;
        for (std::size_t i = 0; i < full.size(); ++i) {
          singleTexts[i].writeRows(RowPlan({format, Units::W, {full[i]}}), year, 1, year.days,
                                   true);
          singles.push_back(lines(singleTexts[i].text()));
          ASSERT_EQ(singles.back().size(), rows.size());
        }
        for (std::size_t d = 0; d < rows.size(); ++d) {
          std::string expected;
          for (std::size_t i = 0; i < full.size(); ++i) {
            std::string_view single = singles[i][d];
            // A single column's line is an object of its own: {"doy":1} becomes "doy":1, ready to
            // be joined with the others inside one pair of braces.
            if (format == Format::jsonl) single = single.substr(1, single.size() - 2);  // {...}
            if (i != 0) expected += format == Format::tsv ? '\t' : ',';
            expected += single;
          }
          if (format == Format::jsonl) expected = "{" + expected + "}";
          ASSERT_EQ(rows[d], expected) << "day " << d + 1;
        }
      }
    }
  }
}

// A buffer kept from one year to the next writes the next year afresh.
TEST(Rows, ABufferServesYearAfterYear) {
  YearText text;
  const RowStyle csv{Format::csv, Units::MJ};
  const RowStyle json{Format::jsonl, Units::MJ};
  // The latitude changes and then returns to its first value, and the format and polar policy
  // change at every write, so text left over from an earlier year would show. rowsOf makes a new
  // YearText for each call and so gives the bytes of a fresh buffer.
  for (float latitude : {10.0f, 20.0f, 10.0f}) {
    text.writeRows(RowPlan(csv), yearAt(latitude, PolarPolicy::clip), 1, kDaysInYear, true);
    EXPECT_EQ(std::string(text.text()), rowsOf(csv, latitude));
    text.writeRows(RowPlan(json), yearAt(latitude, PolarPolicy::nan), 1, kDaysInYear, true);
    EXPECT_EQ(std::string(text.text()), rowsOf(json, latitude, PolarPolicy::nan));
  }
}

// W and mm: the binary64 conversion of the binary32 ra, rounded once to
// binary32, every day.
TEST(Rows, UnitsAreTheSinglesOfTheConversion) {
  const SolarCalendarYear year = yearAt(-12.5f, PolarPolicy::clip);
  const RowStyle w{Format::csv, Units::W, {Column{Quantity::RA, Column::kNoStation}}};
  const RowStyle mm{Format::csv, Units::mm, {Column{Quantity::RA, Column::kNoStation}}};
  YearText text;
  text.writeRows(RowPlan(w), year, 1, kDaysInYear, true);
  const std::vector<std::string_view> watts = lines(text.text());
  // Copied before the mm rows are written into the same buffer. The views in watts point into that
  // buffer, so after the rewrite only their number is used and the lines are taken from this copy.
  const std::string wattText(text.text());
  text.writeRows(RowPlan(mm), year, 1, kDaysInYear, true);
  const std::vector<std::string_view> millimetres = lines(text.text());
  ASSERT_EQ(watts.size(), 365u);
  ASSERT_EQ(millimetres.size(), 365u);
  const std::vector<std::string_view> wattLines = lines(wattText);
  for (std::size_t d = 0; d < 365; ++d) {
    // Widened first, so that the products below are computed in binary64. The multiplication by
    // 1e6 comes before the division; grouping them otherwise could change the last bit. to_chars
    // then writes the shortest text that reads back as the single, which is why the result has to
    // be a float again by then.
    const double RA = year.RA[d];
    char expected[32];
    const auto w1 = std::to_chars(expected, expected + 32, single(RA * 1e6 / 86400.0));
    ASSERT_EQ(wattLines[d], std::string_view(expected, w1.ptr)) << "day " << d + 1;
    const auto m1 = std::to_chars(expected, expected + 32, single(RA * 0.408));
    ASSERT_EQ(millimetres[d], std::string_view(expected, m1.ptr)) << "day " << d + 1;
  }
}

// Any choice of columns, in any order, with a station's own fields, and
// the date in ISO form; in jsonl the station's keys and a quoted date.
TEST(Rows, ChosenColumnsStationFieldsAndDates) {
  const SolarCalendarYear year = computeCalendarYear(45.0f, 2024, {});
  const std::vector<std::string> names = {"id", "name, full"};
  // The second member picks a station field by its index in names and in the texts given to
  // writeRows; kNoStation makes it a computed column. With an index the quantity has no effect:
  // {latitude, 1} writes "Uccle, BE", not 45.
  const std::vector<Column> columns = {{Quantity::RA, Column::kNoStation},
                                       {Quantity::latitude, 1},  // the station's "name, full"
                                       {Quantity::date, Column::kNoStation},
                                       {Quantity::doy, Column::kNoStation},
                                       {Quantity::latitude, 0},  // "id"
                                       {Quantity::latitude, Column::kNoStation}};
  // The texts come already quoted for their format and are written as they stand: in csv only the
  // one with a comma has quotes, in jsonl both do.
  const std::vector<std::string> csvTexts = {"7", "\"Uccle, BE\""};
  YearText text;
  // Days 59 to 61 cross the leap day: January has 31 days, so day 59 is 28 February, day 60 is the
  // 29th and day 61 is 1 March.
  text.writeRows(RowPlan({Format::csv, Units::MJ, columns, names}), year, 59, 61, true, csvTexts);
  EXPECT_EQ(text.text(),
            "20.638964,\"Uccle, BE\",2024-02-28,59,7,45\n"
            "20.904535,\"Uccle, BE\",2024-02-29,60,7,45\n"
            "21.17185,\"Uccle, BE\",2024-03-01,61,7,45\n");
  const std::vector<std::string> jsonTexts = {"\"7\"", "\"Uccle, BE\""};
  // First and last day are both included, so 366 to 366 is one row.
  text.writeRows(RowPlan({Format::jsonl, Units::MJ, columns, names}), year, 366, 366, true,
                 jsonTexts);
  EXPECT_EQ(text.text(),
            "{\"ra\":10.725837,\"name, full\":\"Uccle, BE\",\"date\":\"2024-12-31\",\"doy\":366,"
            "\"id\":\"7\",\"latitude\":45}\n");
  // The full row with the station's fields in front is the usual one
  // behind them.
  std::vector<Column> full = {{Quantity::latitude, 0}, {Quantity::latitude, 1}};
  for (Column c : undatedColumns()) full.push_back(c);
  text.writeRows(RowPlan({Format::csv, Units::MJ, full, names}), year, 1, 2, true, csvTexts);
  const std::string withStation(text.text());
  text.writeRows(RowPlan({Format::csv, Units::MJ}), year, 1, 2, true);
  const std::vector<std::string_view> plain = lines(text.text());
  EXPECT_EQ(withStation, "7,\"Uccle, BE\"," + std::string(plain[0]) + "\n7,\"Uccle, BE\"," +
                             std::string(plain[1]) + "\n");
  // No days, no rows.
  text.writeRows(RowPlan({Format::csv, Units::MJ}), year, 5, 4, true);
  // The buffer held two rows before this call, so an empty range must also clear what was there.
  EXPECT_EQ(text.text(), "");
}

}  // namespace
}  // namespace vexlo::table
