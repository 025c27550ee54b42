/*
 * Checks how command-line words become an action and a set of table options, or else a message
 * about what is wrong. Each test is a table of cases run through one helper that calls the parser
 * with a fixed processor count. Accepted lines are compared with a default option set that a small
 * function has changed, so a case states just its differences. Help and version cases look at the
 * action alone, and refused lines are compared with the full text of the message.
 */
#include "table/command/options.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace vexlo::table {
namespace {

// Stands in the expected options as the number of jobs when --jobs is absent. No --jobs case below
// asks for 6, so a value from the command line cannot be mistaken for this default.
constexpr int kProcessors = 6;

// Takes the words by reference, and the callers pass the args of a case in their table, so the
// characters outlive the parsed result they inspect.
Parsed<CommandLine> parse(const std::vector<std::string>& words) {
  // The views point into the strings of `words` and copy no characters; a temporary list of words
  // would leave them dangling once it is gone.
  std::vector<std::string_view> args(words.begin(), words.end());
  return parseCommandLine(args, kProcessors);
}

// Holds the text as typed, not a number: "45x" and "" are expected to come through unchanged,
// because reading the words does not judge a latitude.
LatitudeSource latitude(std::string text) { return {LatitudeSource::Kind::latitude, text}; }
// As with a latitude, the START-like text such as "-1:0:1" is expected uncut; only the kind tells
// the two apart in the shared list of sources.
LatitudeSource grid(std::string text) { return {LatitudeSource::Kind::grid, text}; }

// What an empty command line must give. Cases such as --format=csv or --units=MJ expect this same
// value, which pins those spellings as the defaults.
TableOptions defaults() {
  TableOptions o;
  // The one default that comes from the caller of the parser and not from TableOptions itself, so
  // it has to be set here to match what parse() passes.
  o.jobs = kProcessors;
  return o;
}

// One command line that must be read without a problem, with the complete options it must give.
struct Accepted {
  std::vector<std::string> args;
  TableOptions expected;
};

// Starts from a fresh copy of the defaults, so no case sees another's changes. The parameter is a
// plain function pointer: the lambdas in the table convert to it just because they capture
// nothing, and one with a capture would not compile.
TableOptions with(void (*change)(TableOptions&)) {
  TableOptions o = defaults();
  change(o);
  return o;
}

// Values are given both after '=' and as the next word. A new option needs a row here that changes
// its field; where the row expects the defaults, it shows that naming the default value changes
// nothing.
TEST(Options, TakesEveryOptionInBothSpellings) {
  const Accepted cases[] = {
      {{}, defaults()},
      {{"45"}, with([](TableOptions& o) { o.sources = {latitude("45")}; })},
      {{"--format=tsv"}, with([](TableOptions& o) { o.format = Format::tsv; })},
      {{"--format", "jsonl"}, with([](TableOptions& o) { o.format = Format::jsonl; })},
      {{"--format=csv"}, defaults()},
      {{"--no-header"}, with([](TableOptions& o) { o.header = false; })},
      {{"--units=W"}, with([](TableOptions& o) { o.units = Units::W; })},
      {{"--units", "mm"}, with([](TableOptions& o) { o.units = Units::mm; })},
      {{"--units=MJ"}, defaults()},
      {{"--polar=nan"}, with([](TableOptions& o) { o.polar = PolarPolicy::nan; })},
      {{"--polar", "stop"}, with([](TableOptions& o) { o.polar = PolarPolicy::stop; })},
      {{"--polar=clip"}, defaults()},
      {{"--jobs=1"}, with([](TableOptions& o) { o.jobs = 1; })},
      {{"--jobs", "1024"}, with([](TableOptions& o) { o.jobs = 1024; })},
      {{"--jobs=007"}, with([](TableOptions& o) { o.jobs = 7; })},
      // The last of a repeated option holds.
      {{"--format=tsv", "--format=csv"}, defaults()},
      // Latitudes and grids keep their order among the options; the value of
      // --grid may start with a minus sign.
      {{"10", "--grid=0:1:1", "--format=tsv", "-20", "--grid", "-1:0:1"}, with([](TableOptions& o) {
         // The option stands between the sources on the command line, yet it must neither end the
         // list of latitudes nor appear in it.
         o.format = Format::tsv;
         // Four sources from six words: "--format=tsv" is no source, and "--grid" takes the word
         // after it, so "-1:0:1" is a grid and not a latitude, while "-20" is read as a latitude.
         o.sources = {latitude("10"), grid("0:1:1"), latitude("-20"), grid("-1:0:1")};
       })},
      // A minus sign and then a digit or a point is a latitude.
      {{"-33.75", "-.5", "-0"}, with([](TableOptions& o) {
         o.sources = {latitude("-33.75"), latitude("-.5"), latitude("-0")};
       })},
      // A lone minus sign, or a bad latitude, is left for the latitude reader.
      {{"-", "45x", ""}, with([](TableOptions& o) {
         o.sources = {latitude("-"), latitude("45x"), latitude("")};
       })},
      // After "--" everything is a latitude.
      {{"--", "--help", "-h", "--"}, with([](TableOptions& o) {
         // The first "--" is dropped and the second is kept as text. "--help" behind it must not
         // ask for help: the loop below still expects the table action.
         o.sources = {latitude("--help"), latitude("-h"), latitude("--")};
       })},
      // "--" alone leaves standard input.
      {{"--"}, defaults()},
      {{"--declination=fao56"}, with([](TableOptions& o) { o.declination = Declination::fao56; })},
      {{"--declination", "cooper"}, defaults()},
      {{"--year=2024"}, with([](TableOptions& o) {
         // A year is held as the span of its first and last day, both named, so --year=2024 and
         // --dates=2024-01-01:2024-12-31 are expected to fill the same field. Years 1 and 9999 in
         // the cases nearby are the ends of the accepted range.
         o.dates = DateSpan{{2024, 1, 1}, {2024, 12, 31}};
       })},
      {{"--year", "1"}, with([](TableOptions& o) {
         o.dates = DateSpan{{1, 1, 1}, {1, 12, 31}};
       })},
      {{"--dates=2023-12-30:2024-01-02"}, with([](TableOptions& o) {
         o.dates = DateSpan{{2023, 12, 30}, {2024, 1, 2}};
       })},
      // The last of them holds, as for every option.
      {{"--year=2023", "--year=9999"}, with([](TableOptions& o) {
         // Repeating --year replaces the span from 2023, in contrast to --year with --dates, which
         // is refused as a pair.
         o.dates = DateSpan{{9999, 1, 1}, {9999, 12, 31}};
       })},
      {{"--stations=-"}, with([](TableOptions& o) { o.stations.emplace(1, '-'); })},
      {{"--stations", "s.csv", "--lat-column=Breite"}, with([](TableOptions& o) {
         o.stations = "s.csv";
         o.latitudeColumn = "Breite";
       })},
      {{"--columns=date,ra"}, with([](TableOptions& o) { o.columns = "date,ra"; })},
      // How the station file is read.
      {{"--stations=-", "--delimiter=;", "--decimal=,", "--encoding=latin-1"},
       with([](TableOptions& o) {
         // The arguments are a count and a character, giving the one-character text "-". The
         // option's value is kept as that text, not turned into something else that means standard
         // input.
         o.stations.emplace(1, '-');
         o.delimiter = ';';
         o.decimalComma = true;
         o.encoding = Encoding::latin1;
       })},
      {{"--stations=-", "--delimiter", "tab", "--decimal=.", "--encoding=utf-8"},
       with([](TableOptions& o) {
         o.stations.emplace(1, '-');
         // The word "tab" becomes the tab character itself. The decimal point and utf-8 are given
         // as well but change nothing here, so they must be the defaults.
         o.delimiter = '\t';
       })},
      // Renames add up, each at its first '='.
      {{"--stations=-", "--rename=h=height,column 1=index", "--rename", "a=b=c"},
       with([](TableOptions& o) {
         o.stations.emplace(1, '-');
         // Three pairs from two options: the first value is cut at its comma into two, and the
         // second --rename appends to them where other repeated options replace. "a=b=c" renames a
         // to "b=c", and a space inside a name, as in "column 1", is kept.
         o.renames = {{"h", "height"}, {"column 1", "index"}, {"a", "b=c"}};
       })},
      {{"--stations=-", "--hourly", "--year=2024", "--lon-column=lng"}, with([](TableOptions& o) {
         o.stations.emplace(1, '-');
         o.hourly = true;
         o.dates = DateSpan{{2024, 1, 1}, {2024, 12, 31}};
         // The longitude column is accepted here because --hourly is present; the error cases show
         // it refused with --stations alone.
         o.longitudeColumn = "lng";
       })},
  };
  for (const Accepted& c : cases) {
    std::string trace;
    // The brackets make an empty word visible in a failure: the words "-", "45x" and "" are traced
    // as "[-] [45x] [] ".
    for (const std::string& a : c.args) trace += "[" + a + "] ";
    SCOPED_TRACE(trace);
    const auto parsed = parse(c.args);
    // Must come before the result is dereferenced. A failure leaves the whole test, so the cases
    // after it are not run.
    ASSERT_TRUE(parsed) << parsed.problem();
    EXPECT_EQ(parsed->action, Action::table);
    // Compares the options as a whole, not just the field a case is about, so an option that also
    // disturbs another compared field fails its case.
    EXPECT_EQ(parsed->options, c.expected);
  }
}

// The words after the option are not judged: "--bogus" after --version and "--jobs=0" after --help
// would each be an error by themselves. Words before it, such as a latitude, do not prevent it.
// The options are left unchecked.
TEST(Options, HelpAndVersionEndTheReading) {
  const struct {
    std::vector<std::string> args;
    Action action;
  } cases[] = {
      {{"-h"}, Action::help},
      {{"--help"}, Action::help},
      {{"--version"}, Action::version},
      {{"45", "--version", "--bogus"}, Action::version},
      {{"--format=tsv", "--help", "--jobs=0"}, Action::help},
  };
  for (const auto& c : cases) {
    const auto parsed = parse(c.args);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->action, c.action);
  }
}

// The cases also fix what is not accepted as shorthand: "--form" does not stand for --format,
// "-hx" is not read as -h, and "-e5" is an option, not a number, since no digit or point follows
// the minus sign. A job count too large for 64 bits gives the same message as 1025, and a tab
// inside a value is shown as a backslash and a t. Of the February cases, 1900 has 28 days and 2024
// has 29.
TEST(Options, UsageErrorsQuoteWhatIsWrong) {
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--bogus"}, "unrecognized option '--bogus'"},
      {{"--bogus=1"}, "unrecognized option '--bogus=1'"},
      {{"-x"}, "unrecognized option '-x'"},
      {{"-hx"}, "unrecognized option '-hx'"},
      {{"-e5"}, "unrecognized option '-e5'"},
      {{"--form=csv"}, "unrecognized option '--form=csv'"},
      {{"--Format=csv"}, "unrecognized option '--Format=csv'"},
      {{"--=x"}, "unrecognized option '--=x'"},
      {{"45", "--bogus"}, "unrecognized option '--bogus'"},
      {{"--help=yes"}, "option '--help' takes no value"},
      {{"--version="}, "option '--version' takes no value"},
      {{"--no-header=1"}, "option '--no-header' takes no value"},
      {{"--format"}, "option '--format' needs a value"},
      {{"--grid"}, "option '--grid' needs a value"},
      {{"--jobs"}, "option '--jobs' needs a value"},
      {{"--format=xml"}, "invalid value 'xml' for --format: expected csv, tsv or jsonl"},
      {{"--format="}, "invalid value '' for --format: expected csv, tsv or jsonl"},
      {{"--format=CSV"}, "invalid value 'CSV' for --format: expected csv, tsv or jsonl"},
      {{"--units=mj"}, "invalid value 'mj' for --units: expected MJ, W or mm"},
      {{"--polar=clamp"}, "invalid value 'clamp' for --polar: expected clip, nan or stop"},
      {{"--jobs=0"}, "invalid value '0' for --jobs: expected a whole number from 1 to 1024"},
      {{"--jobs=1025"}, "invalid value '1025' for --jobs: expected a whole number from 1 to 1024"},
      {{"--jobs=-1"}, "invalid value '-1' for --jobs: expected a whole number from 1 to 1024"},
      {{"--jobs=+2"}, "invalid value '+2' for --jobs: expected a whole number from 1 to 1024"},
      {{"--jobs=2x"}, "invalid value '2x' for --jobs: expected a whole number from 1 to 1024"},
      {{"--jobs=99999999999999999999"},
       "invalid value '99999999999999999999' for --jobs: expected a whole number from 1 to 1024"},
      {{"--format=a\tb"}, "invalid value 'a\\tb' for --format: expected csv, tsv or jsonl"},
      {{"--declination=FAO56"},
       "invalid value 'FAO56' for --declination: expected cooper or fao56"},
      {{"--year=0"}, "invalid value '0' for --year: expected a year from 1 to 9999"},
      {{"--year=0000"}, "invalid value '0000' for --year: expected a year from 1 to 9999"},
      {{"--year=10000"}, "invalid value '10000' for --year: expected a year from 1 to 9999"},
      {{"--year=-5"}, "invalid value '-5' for --year: expected a year from 1 to 9999"},
      {{"--year=2024.0"}, "invalid value '2024.0' for --year: expected a year from 1 to 9999"},
      {{"--dates=2024-01-01"}, "invalid value '2024-01-01' for --dates: expected START:END"},
      {{"--dates=2023-02-29:2023-03-01"},
       "invalid date '2023-02-29': February 2023 has 28 days (START of --dates)"},
      {{"--dates=2024-01-01:2024-02-30"},
       "invalid date '2024-02-30': February 2024 has 29 days (END of --dates)"},
      {{"--dates=1900-02-29:1900-03-01"},
       "invalid date '1900-02-29': February 1900 has 28 days (START of --dates)"},
      {{"--dates=2024-02-01:2024-01-31"},
       "invalid value '2024-02-01:2024-01-31' for --dates: END is before START"},
      {{"--dates=0000-01-01:0001-01-01"},
       "invalid date '0000-01-01': the year is not from 1 to 9999 (START of --dates)"},
      {{"--dates=2024/01/01:2024/01/02"},
       "invalid date '2024/01/01': expected YYYY-MM-DD (START of --dates)"},
      {{"--dates=2024-1-1:2024-01-02"},
       "invalid date '2024-1-1': expected YYYY-MM-DD (START of --dates)"},
      {{"--dates=2024-01-01:20240102"},
       "invalid date '20240102': expected YYYY-MM-DD (END of --dates)"},
      {{"--dates=2024-13-01:2024-12-02"},
       "invalid date '2024-13-01': there is no month 13 (START of --dates)"},
      {{"--dates=2024-01-00:2024-12-02"},
       "invalid date '2024-01-00': January 2024 has 31 days (START of --dates)"},
      {{"--dates=+024-01-01:2024-12-02"},
       "invalid date '+024-01-01': expected YYYY-MM-DD (START of --dates)"},
      // Either names the days; both together are refused, in any order.
      {{"--year=2024", "--dates=2024-01-01:2024-01-02"},
       "--year and --dates cannot be given together"},
      {{"--dates=2024-01-01:2024-01-02", "--year=2024"},
       "--year and --dates cannot be given together"},
      {{"--stations=s.csv", "45"}, "--stations cannot be given with latitude arguments or --grid"},
      {{"--grid=0:1:1", "--stations=s.csv"},
       "--stations cannot be given with latitude arguments or --grid"},
      {{"--stations="},
       "invalid value '' for --stations: expected a file name, or - for standard input"},
      {{"--lat-column=lat"}, "--lat-column needs --stations"},
      {{"--delimiter=;"}, "--delimiter needs --stations"},
      {{"--stations=-", "--delimiter=|"},
       "invalid value '|' for --delimiter: expected ,, ; or tab"},
      {{"--stations=-", "--decimal=;"}, "invalid value ';' for --decimal: expected . or ,"},
      {{"--stations=-", "--encoding=cp1252"},
       "invalid value 'cp1252' for --encoding: expected utf-8 or latin-1"},
      {{"--stations=-", "--rename=h"},
       "invalid value 'h' for --rename: expected OLD=NEW, or several separated by commas"},
      {{"--stations=-", "--rename=h=x,"},
       "invalid value 'h=x,' for --rename: expected OLD=NEW, or several separated by commas"},
      {{"--stations=-", "--rename==x"},
       "invalid value '=x' for --rename: expected OLD=NEW, or several separated by commas"},
      {{"--stations=-", "--lon-column=lng"}, "--lon-column needs --hourly"},
      {{"--columns"}, "option '--columns' needs a value"},
  };
  for (const auto& c : cases) {
    // Names the case by its expected message, which also appears when the line was wrongly
    // accepted and there is no problem to print.
    SCOPED_TRACE(c.message);
    const auto parsed = parse(c.args);
    ASSERT_FALSE(parsed);
    // The full text must match, so rewording a message, or adding a choice to an option's list of
    // expected values, means changing the rows that quote it.
    EXPECT_EQ(parsed.problem(), c.message);
  }
}

}  // namespace
}  // namespace vexlo::table
