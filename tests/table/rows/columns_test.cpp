// The columns a table has, the choice of --columns, the header line, and a
// station file's texts in each format.
#include "table/rows/columns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "table/text/field_text.h"

namespace vexlo::table {
namespace {

// Station columns of these names, each its own key.
StationColumns named(std::vector<std::string> names) {
  // The first member holds the names written in the header, the second the keys that --columns is
  // matched against; here they are equal.
  StationColumns stations{names, names};
  return stations;
}

std::string headerOf(StationColumns stations, bool dated, std::optional<std::string> list,
                     Format format = Format::csv) {
  // Without a list all columns are chosen; an empty string is still a list, of one empty name, and
  // gets refused.
  Parsed<TableColumns> columns = chooseColumns(std::move(stations), dated, list);
  if (!columns) return "refused: " + columns.problem();
  // The header can be refused even when the choice succeeded, as for a tab in a tsv name; both
  // refusals get the same prefix so that a case can expect either as plain text.
  Parsed<std::string> header = headerLine(*columns, format);
  return header ? *header : "refused: " + header.problem();
}

TEST(Columns, EveryColumnByDefault) {
  EXPECT_EQ(headerOf({}, false, {}), "latitude,doy,ra,dr,delta,a,omega,h,sumh,b,p\n");
  EXPECT_EQ(headerOf({}, false, {}, Format::tsv),
            "latitude\tdoy\tra\tdr\tdelta\ta\tomega\th\tsumh\tb\tp\n");
  // A jsonl row carries its own keys, so there is no header line, not even an empty one.
  EXPECT_EQ(headerOf({}, false, {}, Format::jsonl), "");
  EXPECT_EQ(headerOf({}, true, {}), "latitude,date,doy,ra,dr,delta,a,omega,h,sumh,b,p\n");
  // Names are quoted as csv fields: a comma or a quote puts the name in quotes, and a quote inside
  // is doubled.
  EXPECT_EQ(headerOf(named({"id", "name, full", "say \"x\""}), true, {}),
            "id,\"name, full\",\"say \"\"x\"\"\",latitude,date,doy,ra,dr,delta,a,omega,h,sumh,b,"
            "p\n");
}

// The daily table writes every quantity of the library's list, by its key
// and in its order, and a key in --columns picks the column of that very
// quantity.
TEST(Columns, TheDailyQuantitiesAreTheLibrarysList) {
  for (const bool dated : {false, true}) {
    SCOPED_TRACE(dated);
    std::string expected = dated ? "latitude,date,doy" : "latitude,doy";
    for (const DailyQuantity& entry : kDailyQuantities) expected.append(",").append(entry.key);
    EXPECT_EQ(headerOf({}, dated, {}), expected + "\n");
  }
  for (const DailyQuantity& entry : kDailyQuantities) {
    SCOPED_TRACE(entry.name);
    // Chosen from a dated table with no station columns, so a key can only mean the computed
    // column.
    const Parsed<TableColumns> chosen = chooseColumns({}, true, std::string(entry.key));
    ASSERT_TRUE(chosen) << chosen.problem();
    ASSERT_EQ(chosen->chosen.size(), 1u);
    const Quantity quantity = chosen->chosen[0].quantity;
    ASSERT_TRUE(isDaily(quantity));
    // Comparing the entry's column, and not just its key, shows that the key led to the same
    // quantity and not to a neighbour in the list.
    EXPECT_EQ(dailyEntry(quantity).column, entry.column);
    EXPECT_EQ(dailyEntry(quantity).inCalendarYear, entry.inCalendarYear);
  }
}

TEST(Columns, ListChoosesAndOrders) {
  EXPECT_EQ(headerOf(named({"id"}), true, "ra,id,date"), "ra,id,date\n");
  EXPECT_EQ(headerOf({}, false, "p"), "p\n");
  const Parsed<TableColumns> chosen = chooseColumns(named({"id", "elev"}), false, "elev,doy");
  ASSERT_TRUE(chosen);
  // The number is the column's place in the station file, not in the list: elev is named first but
  // is station column 1. A station column carries Quantity::latitude whatever it holds, so the
  // station number has to be looked at before the quantity.
  EXPECT_EQ(chosen->chosen,
            (std::vector<Column>{{Quantity::latitude, 1}, {Quantity::doy, Column::kNoStation}}));
}

// An unnamed column (a spreadsheet's index, say) keeps its place with an
// empty name in the header, and goes by its key in --columns.
TEST(Columns, UnnamedStationColumns) {
  // Keys are handed in with the names and not worked out from the place in this vector: the third
  // column goes by "column 4".
  const StationColumns stations{{"", "id", ""}, {"column 1", "id", "column 4"}};
  const struct {
    std::optional<std::string> list;
    Format format;
    std::string header;
  } cases[] = {
      {{}, Format::csv, ",id,,latitude,doy,ra,dr,delta,a,omega,h,sumh,b,p\n"},
      {{}, Format::tsv, "\tid\t\tlatitude\tdoy\tra\tdr\tdelta\ta\tomega\th\tsumh\tb\tp\n"},
      {"column 4,id,doy", Format::csv, ",id,doy\n"},
      {"column 1,column 4", Format::tsv, "\t\n"},
      {"doy,column 1", Format::csv, "doy,\n"},
      {"", Format::csv,
       "refused: unknown column '' in --columns: this table has column 1,id,column "
       "4,latitude,doy,ra,dr,delta,a,omega,h,sumh,b,p"},
  };
  // Picking both unnamed columns in tsv leaves two empty names and the tab between them. An empty
  // entry in the list finds neither, because the keys are matched, and the refusal lists keys as
  // well.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list.value_or("(all)"));
    EXPECT_EQ(headerOf(stations, false, c.list, c.format), c.header);
  }
}

TEST(Columns, Refusals) {
  // Only a dated table has a date column, so here the name is as unknown as a misspelt one.
  EXPECT_EQ(headerOf({}, false, "ra,date"),
            "refused: unknown column 'date' in --columns: this table has "
            "latitude,doy,ra,dr,delta,a,omega,h,sumh,b,p");
  // Names are matched with their case.
  EXPECT_EQ(headerOf(named({"id"}), true, "RA"),
            "refused: unknown column 'RA' in --columns: this table has "
            "id,latitude,date,doy,ra,dr,delta,a,omega,h,sumh,b,p");
  EXPECT_EQ(headerOf({}, false, ""),
            "refused: unknown column '' in --columns: this table has "
            "latitude,doy,ra,dr,delta,a,omega,h,sumh,b,p");
  EXPECT_EQ(headerOf({}, false, "ra,ra"), "refused: column 'ra' is named twice in --columns");
  // Two station columns may share a name as long as the list doesn't ask for it, since the name
  // alone can't tell which is meant; by default both are written, as the next case shows.
  EXPECT_EQ(headerOf(named({"x", "x"}), false, "x"),
            "refused: column 'x' in --columns: the station file has more than one of that name");
  EXPECT_EQ(headerOf(named({"x", "x"}), false, {}),
            "x,x,latitude,doy,ra,dr,delta,a,omega,h,sumh,b,p\n");
  EXPECT_EQ(headerOf(named({"doy"}), false, {}),
            "refused: the station file's column 'doy' has the name of a computed column; rename "
            "it with --rename=doy=NEW");
  // The clash depends on the table: "date" is refused in a dated one and is an ordinary station
  // column in an undated one, as the next case shows.
  EXPECT_EQ(headerOf(named({"date"}), true, {}),
            "refused: the station file's column 'date' has the name of a computed column; rename "
            "it with --rename=date=NEW");
  EXPECT_EQ(headerOf(named({"date"}), false, {}),
            "date,latitude,doy,ra,dr,delta,a,omega,h,sumh,b,p\n");
  // The message shows the tab as a backslash and a t, so the refusal itself stays on one line.
  EXPECT_EQ(headerOf(named({"a\tb"}), false, {}, Format::tsv),
            "refused: the station file's column 'a\\tb': a tab or line break cannot be written in "
            "tsv");
}

// A station column with a computed column's name is refused only when it
// would be written: by default, or named in --columns; left out, it is no
// clash.
TEST(Columns, AClashMattersOnlyForAWrittenColumn) {
  const std::string refusedH =
      "refused: the station file's column 'h' has the name of a computed column; rename it "
      "with --rename=h=NEW";
  const struct {
    std::vector<std::string> names;
    std::optional<std::string> list;
    std::string header;
  } cases[] = {
      {{"id", "h"}, {}, refusedH},
      {{"id", "h"}, "h", refusedH},
      {{"id", "h"}, "id,h,doy", refusedH},
      {{"id", "h"}, "id,doy,ra", "id,doy,ra\n"},
      {{"id", "h"}, "id,ra,doy", "id,ra,doy\n"},
      {{"b", "p"}, "sumh", "sumh\n"},
  };
  // Naming h in the list doesn't settle which h is meant, so it is refused just like the default
  // choice. With "sumh" alone, station columns b and p both clash by name yet neither is written,
  // and the header is accepted.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list.value_or("(all)"));
    EXPECT_EQ(headerOf(named(c.names), true, c.list), c.header);
  }
}

// The station file's latitude column stands where the computed latitude
// would, under its own name; "latitude" still names it in --columns unless
// another station column has that name.
TEST(Columns, TheStationsLatitudeKeepsItsName) {
  const auto withLatitude = [](std::vector<std::string> names) {
    StationColumns stations = named(std::move(names));
    // The index of the last name: 1 for {"id", "lat"}, 0 for {"lat"}.
    stations.latitude = stations.names.size() - 1;
    return stations;
  };
  const struct {
    std::vector<std::string> names;  // the latitude column last
    std::optional<std::string> list;
    std::string header;
  } cases[] = {
      {{"id", "lat"}, {}, "id,lat,doy,ra,dr,delta,a,omega,h,sumh,b,p\n"},
      {{"id", "Lat"}, "Lat,doy", "Lat,doy\n"},
      {{"id", "lat"}, "latitude,doy,id", "lat,doy,id\n"},
      {{"latitude", "phi"}, "latitude,phi", "latitude,phi\n"},
      {{"id", "lat"}, "lat,latitude", "refused: column 'latitude' is named twice in --columns"},
      {{"id", "doy"},
       {},
       "refused: the station file's column 'doy' has the name of a computed column; rename it "
       "with --rename=doy=NEW"},
  };
  // "lat,latitude" names one column by its own name and by the alias, hence the refusal as a
  // duplicate. With {"latitude", "phi"} the alias gives way to the real station column, so both
  // can be written. Being the latitude column doesn't excuse a clash: one called "doy" is refused.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list.value_or("(all)"));
    EXPECT_EQ(headerOf(withLatitude(c.names), false, c.list), c.header);
  }
  const Parsed<TableColumns> chosen = chooseColumns(withLatitude({"id", "lat"}), false, "latitude");
  ASSERT_TRUE(chosen) << chosen.problem();
  // The alias leads to station column 1, so the file's own text is written and not a computed
  // latitude.
  EXPECT_EQ(chosen->chosen, (std::vector<Column>{{Quantity::latitude, 1}}));
  // The hourly table follows the same rule: lat takes the place of latitude, ahead of longitude.
  const Parsed<TableColumns> hourly = choosePeriodColumns(withLatitude({"lat"}), {});
  ASSERT_TRUE(hourly) << hourly.problem();
  EXPECT_EQ(*headerLine(*hourly, Format::csv), "lat,longitude,time,doy,ra,omega,omega1,omega2\n");
}

TEST(FieldText, EachFormatsForm) {
  const struct {
    const char* text;
    const char* csv;
    const char* tsv;  // nullptr: refused
    const char* json;
  } cases[] = {
      {"Uccle", "Uccle", "Uccle", "\"Uccle\""},
      {"", "", "", "\"\""},
      {"a,b", "\"a,b\"", "a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\"", "say \"hi\"", "\"say \\\"hi\\\"\""},
      {"two\nlines", "\"two\nlines\"", nullptr, "\"two\\u000alines\""},
      {"cr\rlf", "\"cr\rlf\"", nullptr, "\"cr\\u000dlf\""},
      {"a\tb", "a\tb", nullptr, "\"a\\u0009b\""},
      {"back\\slash", "back\\slash", "back\\slash", "\"back\\\\slash\""},
      {"Zürich 東京 😀", "Zürich 東京 😀", "Zürich 東京 😀", "\"Zürich 東京 😀\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(*fieldText(c.text, Format::csv), c.csv);
    const Parsed<std::string> tsv = fieldText(c.text, Format::tsv);
    if (c.tsv) {
      EXPECT_EQ(*tsv, c.tsv);
    } else {
      EXPECT_EQ(tsv.problem(), "a tab or line break cannot be written in tsv");
    }
    EXPECT_EQ(*fieldText(c.text, Format::jsonl), c.json);
  }
  // Bytes that merely resemble UTF-8 are refused too: sequences the standard forbids, or that end
  // early, count as invalid.
  for (const char* bad :
       {"\xFF", "Z\xFCrich", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82"})
    EXPECT_EQ(fieldText(bad, Format::jsonl).problem(), "not valid UTF-8, which jsonl needs") << bad;
  EXPECT_EQ(*fieldText("Z\xFCrich", Format::csv), "Z\xFCrich");  // csv takes the bytes as they are
}

}  // namespace
}  // namespace vexlo::table
