/*
 * Checks how the words of a command line become a set of options, an action or an error message.
 * Each word list goes through parse() with a fixed processor count. What comes back is compared
 * with a whole TableOptions built up from defaults(), with the action alone, or with the exact
 * text of the problem. Since whole option sets are compared, an option that disturbs a field other
 * than its own also fails. The last test reads the usage text, which has to name the options.
 */
#include "table/options.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace vexlo::table {
namespace {

constexpr int kProcessors = 6;

// The views in args point into the strings of words, so those strings must live through the call.
// The case tables below keep them alive for the whole test.
Parsed<CommandLine> parse(const std::vector<std::string>& words) {
  std::vector<std::string_view> args(words.begin(), words.end());
  return parseCommandLine(args, kProcessors);
}

// The text stays unread in the expected source, so "-0" and "45x" are compared as written and not
// as numbers.
LatitudeSource latitude(std::string text) { return {LatitudeSource::Kind::latitude, text}; }
LatitudeSource grid(std::string text) { return {LatitudeSource::Kind::grid, text}; }

// The default of jobs is the processor count handed to the parser, so it is filled in here; the
// other fields keep their initial values. The cases that give --format=csv, --units=MJ or
// --polar=clip and expect defaults() thereby pin those values as the defaults.
TableOptions defaults() {
  TableOptions o;
  o.jobs = kProcessors;
  return o;
}

struct Accepted {
  std::vector<std::string> args;
  TableOptions expected;
};

// A plain function pointer takes only lambdas without captures, so a case cannot depend on outside
// state. Each call starts from fresh defaults, and a case states just the fields it changes.
TableOptions with(void (*change)(TableOptions&)) {
  TableOptions o = defaults();
  change(o);
  return o;
}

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
         o.format = Format::tsv;
         // Four sources come from six argument words: "--grid" and "-1:0:1" make one between them,
         // and --format=tsv adds none.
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
         o.sources = {latitude("--help"), latitude("-h"), latitude("--")};
       })},
      // "--" alone leaves standard input.
      {{"--"}, defaults()},
  };
  for (const Accepted& c : cases) {
    std::string trace;
    // The brackets make an empty word visible as [], which tells it from an empty command line.
    for (const std::string& a : c.args) trace += "[" + a + "] ";
    SCOPED_TRACE(trace);
    const auto parsed = parse(c.args);
    // A refused case ends the test here, before *parsed is used without a value; the rows after it
    // are then not run.
    ASSERT_TRUE(parsed) << parsed.problem();
    const CommandLine& line = *parsed;
    EXPECT_EQ(line.action, Action::table);
    EXPECT_EQ(line.options, c.expected);
  }
}

// Words behind --help or --version are not judged: --bogus and --jobs=0 are errors in the next
// test, yet here they do no harm. Words before them, such as 45 or --format=tsv, do not keep the
// action from being chosen.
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

// Messages are compared in full, so rewording one in the parser means changing it here too. The
// --jobs cases stand just outside both bounds, 0 and 1025, and include twenty nines, a number too
// large for 64 bits that must be refused and not wrapped round. In the last case the tab byte
// comes back as a backslash and a t.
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
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const auto parsed = parse(c.args);
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.problem(), c.message);
  }
}

TEST(Options, UsageNamesEveryOption) {
  const std::string_view usage = usageText();
  EXPECT_TRUE(usage.starts_with("Usage: vexlo-table [OPTIONS] [LATITUDE...]\n"));
  // The equals sign is part of what is sought for options that take a value, so the usage text
  // must show them in that spelling.
  for (const char* option : {"--format=", "--no-header", "--units=", "--polar=", "--grid=",
                             "--jobs=", "-h, --help", "--version"})
    EXPECT_NE(usage.find(option), std::string_view::npos) << option;
  EXPECT_TRUE(usage.ends_with("\n"));
}

}  // namespace
}  // namespace vexlo::table
