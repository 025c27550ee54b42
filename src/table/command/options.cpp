/*
 * Turns the command line into a CommandLine, or into the message of the first failure. The table
 * kOptions drives both halves: Parser looks an option up there and calls its setter, which writes
 * into the TableOptions held in OptionState, and usageText() prints the same entries as help.
 * Setters judge a value by itself; what depends on several options waits for checkedTogether() and
 * checkedWeather(), since options may come in any order. Help and version end the reading at once,
 * before those joint checks.
 */
#include "table/command/options.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <optional>
#include <set>

#include "table/rows/weather_rows.h"
#include "table/sources/latitude_argument.h"
#include "table/text/period_text.h"
#include "table/text/quoting.h"

namespace vexlo::table {
namespace {

// usageText() puts the lines of the options between this and kUsageClosing, so a new option needs
// an entry in kOptions and no edit here.
constexpr std::string_view kUsageIntro =
    "Usage: vexlo-table [OPTIONS] [LATITUDE...]\n"
    "Write the daily extraterrestrial radiation and day length of a 365-day year,\n"
    "or of calendar dates, one row per day, for each latitude (decimal degrees,\n"
    "north positive). Latitudes come from the arguments and --grid, in the order\n"
    "given, or from a station file; without any, from standard input, one per\n"
    "line (blank lines and lines starting with '#' are skipped).\n"
    "\n";

// Starts with a line feed because the last option's line ends in one: together they leave an empty
// line. This is fixed text, so a change to the columns or the exit statuses has to be made here as
// well.
constexpr std::string_view kUsageClosing =
    "\n"
    "Columns: the station file's, then latitude, date (with --year or --dates),\n"
    "doy, ra, dr, delta, a, omega, h, sumh, b, p. Each value is the shortest\n"
    "decimal that reads back as the same single-precision number. doy is the\n"
    "day of its own year (29 February is day 60); sumh counts from 1 January of\n"
    "it, and p is the share of that whole year's daylight hours.\n"
    "With --hourly: the station file's columns, latitude, longitude, time (the\n"
    "period's start, 2024-10-01T14:00Z), doy (of the period's midpoint), ra (MJ\n"
    "m-2 over the period; W its mean W m-2, mm its equivalent evaporation),\n"
    "omega (the midpoint's solar time angle), omega1 and omega2 (its ends,\n"
    "clipped to sunrise and sunset).\n"
    "With --weather: time (date or time), the station column (with --stations),\n"
    "the --et columns (et0_fao56, etos, etrs, et0_hargreaves, et_priestley_taylor;\n"
    "mm over the period, empty where an input is missing) and flags.\n"
    "A negative latitude may be given as such (vexlo-table -33.75); after '--'\n"
    "every argument is a latitude.\n"
    "\n"
    "Exit status: 0 success, 1 a failure while running (a polar day under\n"
    "--polar=stop, a read or write error), 2 a usage error (an unknown option,\n"
    "a bad latitude, grid, date, column, station file or weather value).\n";

// Where the description of an option starts in the usage text.
constexpr std::size_t kHelpColumn = 21;

// One word that an option accepts and the value it stands for. The arrays of these are template
// arguments of setChoice(), taken by reference, so they have to be objects with static storage.
// Their order is the order in which a failure lists them.
template <class Value>
struct Choice {
  std::string_view text;
  Value value;
};

constexpr Choice<Format> kFormats[] = {
    {"csv", Format::csv}, {"tsv", Format::tsv}, {"jsonl", Format::jsonl}};
constexpr Choice<Units> kUnits[] = {{"MJ", Units::MJ}, {"W", Units::W}, {"mm", Units::mm}};
constexpr Choice<PolarPolicy> kPolicies[] = {
    {"clip", PolarPolicy::clip}, {"nan", PolarPolicy::nan}, {"stop", PolarPolicy::stop}};
constexpr Choice<Declination> kDeclinations[] = {{"cooper", Declination::cooper},
                                                 {"fao56", Declination::fao56}};
// A tab is given by the word tab; the tab character itself matches none of these and is refused.
constexpr Choice<char> kDelimiters[] = {{",", ','}, {";", ';'}, {"tab", '\t'}};
// The value tells whether the separator is a comma, since the field it sets is decimalComma.
constexpr Choice<bool> kDecimals[] = {{".", false}, {",", true}};
// The value goes to labelledByEnd, hence true for end.
constexpr Choice<bool> kTimeLabels[] = {{"start", false}, {"end", true}};
constexpr Choice<et::ClearSky> kClearSkies[] = {{"simple", et::ClearSky::simple},
                                                {"full", et::ClearSky::full}};
constexpr Choice<Encoding> kEncodings[] = {{"utf-8", Encoding::utf8},
                                           {"latin-1", Encoding::latin1}};
// `name` comes without its dashes. A wrong format reads: invalid value 'xml' for --format:
// expected csv, tsv or jsonl.
Failure invalidValue(std::string_view name, std::string_view value, std::string_view expected) {
  return failed("invalid value " + inQuotes(value) + " for --" + std::string(name) + ": expected " +
                std::string(expected));
}

// "a, b or c": the texts of the choices, as a failure lists them.
template <class Value, std::size_t N>
std::string listed(const Choice<Value> (&choices)[N]) {
  // The first text stands outside the loop, so the list has no separator in front. With the three
  // formats, i = 1 appends ", tsv" and i = 2, the last, " or jsonl"; two choices use the " or "
  // alone.
  std::string list(choices[0].text);
  for (std::size_t i = 1; i < N; ++i)
    list.append(i + 1 == N ? " or " : ", ").append(choices[i].text);
  return list;
}

// The whole text has to be one number: from_chars stops at the first character it cannot use, so
// "4x" leaves `end` short of the text's end and is refused, as are a leading space and a plus
// sign. A number too large for int comes back as an error, and one outside 1 to kMostJobs gives
// nothing either.
std::optional<int> jobCount(std::string_view text) {
  int n = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  if (n < 1 || n > kMostJobs) return std::nullopt;
  return n;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// "-33.75" and "-.5" are negative latitudes, "-x" is an option.
bool looksLikeOption(std::string_view arg) {
  // A lone "-" and an empty argument count as latitudes. "--" counts as an option, since its
  // second character is a dash, and parse() then picks it out.
  return arg.size() > 1 && arg[0] == '-' && !isDigit(arg[1]) && arg[1] != '.';
}

}  // namespace

// What the parser knows while it reads the command line.
struct OptionState {
  CommandLine line;
  std::set<std::string_view> given;  // the names of the options read
  std::string_view option;           // the one being read, for a message
};

namespace {

TableOptions& options(OptionState& state) { return state.line.options; }

// Each setter takes the option's value (empty for a flag) and returns its
// failure, if any.

// Sets the field to the value the text names, or fails listing the choices.
template <auto Field, const auto& Choices>
std::optional<Failure> setChoice(OptionState& s, std::string_view text) {
  // The match is exact and case counts: --units=mj is refused with "expected MJ, W or mm".
  for (const auto& choice : Choices) {
    if (choice.text != text) continue;
    options(s).*Field = choice.value;
    return std::nullopt;
  }
  return invalidValue(s.option, text, listed(Choices));
}
// A flag's setter can ignore its value, because longOption() has already refused one.
std::optional<Failure> setNoHeader(OptionState& s, std::string_view) {
  options(s).header = false;
  return std::nullopt;
}
// Grids share one list with the plain latitudes, which keeps the order of the command line. The
// text is not parsed here: a malformed grid is told by Table::walkGrid(), after the rows of the
// sources before it.
std::optional<Failure> setGrid(OptionState& s, std::string_view value) {
  options(s).sources.push_back({LatitudeSource::Kind::grid, std::string(value)});
  return std::nullopt;
}
// Stores what `parse` reads of the value, or fails with its problem.
template <auto Field, auto Parse>
std::optional<Failure> setParsed(OptionState& s, std::string_view value) {
  // The field is assigned, so an option given twice keeps its last value; a failure leaves the
  // field as it was.
  auto parsed = Parse(value);
  if (!parsed) return failed(parsed.problem());
  options(s).*Field = *parsed;
  return std::nullopt;
}
// Keeps the value as it is, to be read once the station file is.
template <auto Field>
std::optional<Failure> setText(OptionState& s, std::string_view value) {
  options(s).*Field = std::string(value);
  return std::nullopt;
}
std::optional<Failure> setStations(OptionState& s, std::string_view value) {
  if (value.empty()) return invalidValue("stations", value, "a file name, or - for standard input");
  return setText<&TableOptions::stations>(s, value);
}
// OLD=NEW,OLD=NEW: each at its first '='; the renames of several --rename
// add up.
std::optional<Failure> setRename(OptionState& s, std::string_view value) {
  // Walks the list from the left: with "a=b,c=d=e" the first turn takes a=b and drops it with its
  // comma, the second finds no comma, takes the rest and splits it into c and d=e.
  std::string_view rest = value;
  for (;;) {
    const std::size_t comma = rest.find(',');
    const std::string_view pair = rest.substr(0, comma);
    const std::size_t equals = pair.find('=');
    // Neither name may be empty, so "a=" and "=b" are refused, and so is a trailing comma, which
    // leaves an empty last pair. Pairs before the bad one are in `renames` by then, but the
    // failure ends the parsing and that state is dropped.
    if (equals == std::string_view::npos || equals == 0 || equals + 1 == pair.size())
      return invalidValue("rename", value, "OLD=NEW, or several separated by commas");
    options(s).renames.emplace_back(pair.substr(0, equals), pair.substr(equals + 1));
    if (comma == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(comma + 1);
  }
}
// A plain decimal number of at least `least`.
template <auto Field, int least>
std::optional<Failure> setNumber(OptionState& s, std::string_view value) {
  // `least` selects one of three rules, because it is an int while one bound is not whole: -1 sets
  // no bound, 0 asks for at least 0 and 1 for at least 0.1. The message below knows these three,
  // so another value would need a text of its own.
  double number = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  // from_chars also reads infinities and NaNs, even with digits in them, as in nan(1). Asking for
  // a digit and refusing these letters keeps them out, while an exponent, as in 1e3, passes.
  const bool plain = !value.empty() &&
                     value.find_first_of("0123456789") != std::string_view::npos &&
                     value.find_first_of("xXpPiInN") == std::string_view::npos;
  // With `least` at 1, 0.1 itself passes and 0.05 fails.
  if (!plain || error != std::errc() || end != value.data() + value.size() ||
      !(least < 0 || number >= least * 0.1))
    return invalidValue(
        s.option, value,
        least < 0 ? std::string("a decimal number")
                  : "a decimal number of at least " + std::string(least == 1 ? "0.1" : "0"));
  options(s).*Field = number;
  return std::nullopt;
}
// Only the name is kept. Its being set is what sends checkedTogether() to checkedWeather() and
// runTable() to runWeather().
std::optional<Failure> setWeather(OptionState& s, std::string_view value) {
  if (value.empty()) return invalidValue("weather", value, "a file name, or - for standard input");
  return setText<&TableOptions::weather>(s, value);
}
std::optional<Failure> setInputUnits(OptionState& s, std::string_view value) {
  return parseInputUnits(value, options(s).inputUnits);
}
// The texts of --missing add up; an empty one is not a marker.
std::optional<Failure> setMissing(OptionState& s, std::string_view value) {
  // "-999,M" appends -999, then M. A leading, doubled or trailing comma gives an empty text and
  // fails, as does "--missing=".
  std::string_view rest = value;
  for (;;) {
    const std::size_t comma = rest.find(',');
    const std::string_view text = rest.substr(0, comma);
    if (text.empty()) return invalidValue("missing", value, "TEXT, or several separated by commas");
    options(s).missing.emplace_back(text);
    if (comma == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(comma + 1);
  }
}
// Uses the parser that Table::latitude() uses, so --latitude takes the same texts as a latitude
// argument.
std::optional<Failure> setLatitude(OptionState& s, std::string_view value) {
  Parsed<float> latitude = parseLatitude(value);
  if (!latitude) return failed(latitude.problem());
  options(s).latitude = *latitude;
  return std::nullopt;
}
std::optional<Failure> setMethods(OptionState& s, std::string_view value) {
  std::vector<et::Method>& methods = options(s).methods;
  // A later --et replaces the list of an earlier one, unlike --rename and --missing, which add up.
  // Without the clear, a method named in both would be refused as a duplicate.
  methods.clear();
  std::string_view rest = value;
  for (;;) {
    const std::size_t comma = rest.find(',');
    const std::optional<et::Method> method = methodOfName(rest.substr(0, comma));
    // An unknown name and a method already in the list get the same message. The order of the
    // command line is kept.
    if (!method || std::find(methods.begin(), methods.end(), *method) != methods.end())
      return invalidValue("et", value,
                          "methods short, tall, fao56, hargreaves or priestley-taylor, each once, "
                          "separated by commas");
    methods.push_back(*method);
    if (comma == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(comma + 1);
  }
}
std::optional<Failure> setEstimate(OptionState& s, std::string_view) {
  options(s).estimate = true;
  return std::nullopt;
}
// The dates and the longitude this needs may still follow on the command line, so they are looked
// for in checkedTogether().
std::optional<Failure> setHourly(OptionState& s, std::string_view) {
  options(s).hourly = true;
  return std::nullopt;
}
std::optional<Failure> setJobs(OptionState& s, std::string_view value) {
  const std::optional<int> n = jobCount(value);
  // The message takes its limit from the constant that jobCount() tests against, so the two cannot
  // drift apart.
  if (!n)
    return invalidValue("jobs", value, "a whole number from 1 to " + std::to_string(kMostJobs));
  options(s).jobs = *n;
  return std::nullopt;
}
// parse() looks at the action after a setter has run and returns as soon as it is no longer
// Action::table.
std::optional<Failure> setHelp(OptionState& s, std::string_view) {
  s.line.action = Action::help;
  return std::nullopt;
}
std::optional<Failure> setVersion(OptionState& s, std::string_view) {
  s.line.action = Action::version;
  return std::nullopt;
}

// In the order of the usage text.
constexpr OptionEntry kOptions[] = {
    {"format", "FORMAT", "csv (default), tsv, or jsonl (one JSON object a row)",
     setChoice<&TableOptions::format, kFormats>},
    {"no-header", "", "no header line in csv and tsv", setNoHeader},
    {"units", "UNITS",
     "the ra column in MJ (MJ m-2 day-1, default), W (W m-2)\n"
     "or mm (equivalent evaporation, mm day-1)",
     setChoice<&TableOptions::units, kUnits>},
    {"polar", "POLICY",
     "a day without sunrise or sunset: clip (default; omega\n"
     "0 or 3.14159, h 0 or 24), nan (NaN values), or stop\n"
     "(end with exit status 1, as vexlo does)",
     setChoice<&TableOptions::polar, kPolicies>},
    {"declination", "FORM", "cooper (default, as vexlo) or fao56 (FAO-56 eq. 24)",
     setChoice<&TableOptions::declination, kDeclinations>},
    {"grid", "START:STOP:STEP",
     "the latitudes START, START+STEP, ... up to STOP,\n"
     "computed exactly in decimal",
     setGrid},
    {"year", "YYYY", "the days of calendar year YYYY (1 to 9999), 365 or 366",
     setParsed<&TableOptions::dates, parseYear>},
    {"dates", "START:END", "the days from START to END (YYYY-MM-DD), both included",
     setParsed<&TableOptions::dates, parseDates>},
    {"stations", "FILE",
     "the latitudes of a CSV file with a header row ('-' for\n"
     "standard input); its other columns go into every row",
     setStations},
    {"lat-column", "NAME",
     "the station file's latitude column (default: the one\n"
     "named lat or latitude, in any case)",
     setText<&TableOptions::latitudeColumn>, "stations"},
    {"lon-column", "NAME",
     "the station file's longitude column for --hourly\n"
     "(default: the one named lon or longitude, in any case)",
     setText<&TableOptions::longitudeColumn>, "stations"},
    {"delimiter", "DELIM",
     "the station file's delimiter: ',', ';' or tab (default:\n"
     "the one of these most often in its header line)",
     setChoice<&TableOptions::delimiter, kDelimiters>, "stations|weather"},
    {"decimal", "SEP",
     "the decimal separator of the station file's latitudes\n"
     "and longitudes: . (default) or , (decimal commas)",
     setChoice<&TableOptions::decimalComma, kDecimals>, "stations|weather"},
    {"encoding", "ENC",
     "the station file's text: utf-8 (default, checked) or\n"
     "latin-1 (written out in UTF-8)",
     setChoice<&TableOptions::encoding, kEncodings>, "stations|weather"},
    {"rename", "OLD=NEW,...",
     "new names for the station file's columns (an unnamed\n"
     "one by its 'column N'), in the header and --columns",
     setRename, "stations|weather"},
    {"columns", "LIST", "the columns to write, in this order (comma-separated)",
     setText<&TableOptions::columns>},
    {"hourly", "",
     "rows of periods of a day, with --year or --dates and a\n"
     "longitude, instead of days",
     setHourly},
    {"period", "MINUTES",
     "the periods' length: 60 (default) or any length that\n"
     "divides a day (30, 15, 10, 5, 1, ...)",
     setParsed<&TableOptions::periodMinutes, parsePeriodLength>, "hourly"},
    {"longitude", "DEG",
     "the longitude, degrees east positive (-180 to 180), or\n"
     "a lon or longitude column of the station file",
     setParsed<&TableOptions::longitude, parseLongitude>, "hourly|weather"},
    {"utc-offset", "+HH:MM",
     "periods on a clock this far ahead of UTC (-14:00 to\n"
     "+14:00), so written; default UTC, written Z",
     setParsed<&TableOptions::utcOffset, parseUtcOffset>, "hourly|weather"},
    {"weather", "FILE",
     "reference evapotranspiration of a weather file's rows\n"
     "('-' for standard input), daily or hourly",
     setWeather},
    {"time-label", "LABEL",
     "a weather row's time is its period's start (default)\n"
     "or its end",
     setChoice<&TableOptions::labelledByEnd, kTimeLabels>, "weather"},
    {"input-units", "VAR=UNIT,...",
     "the units of the weather file's variables (degF, K,\n"
     "hPa, fraction, W/m2, langley, km/h, mph, knot, g/kg)",
     setInputUnits, "weather"},
    {"missing", "TEXT,...",
     "more texts that mark a missing value (beside empty\n"
     "fields, NA and NaN)",
     setMissing, "weather"},
    {"latitude", "DEG", "the weather station's latitude", setLatitude, "weather"},
    {"elevation", "M", "the weather station's elevation, m",
     setNumber<&TableOptions::elevation, -1>, "weather"},
    {"wind-height", "M", "the height of the uz wind, m (default 2)",
     setNumber<&TableOptions::windHeight, 1>, "weather"},
    {"station-column", "NAME",
     "the column of the weather and station files that\n"
     "names a row's station (default id)",
     setText<&TableOptions::stationColumn>, "stations"},
    {"et", "LIST",
     "the methods: fao56 (default), short, tall, hargreaves,\n"
     "priestley-taylor (comma-separated)",
     setMethods, "weather"},
    {"rso", "FORM", "clear-sky radiation: simple (default) or full",
     setChoice<&TableOptions::clearSky, kClearSkies>, "weather"},
    {"krs", "K", "kRs of Rs from the temperature range (default 0.16)",
     setNumber<&TableOptions::kRs, 0>, "weather"},
    {"ko", "DEG", "Ko of ea from tmin - Ko (default 0)", setNumber<&TableOptions::ko, 0>,
     "weather"},
    {"estimate", "",
     "fill missing Rs, ea and wind as FAO-56 chapter 3 does,\n"
     "each named in the flags",
     setEstimate, "weather"},
    {"jobs", "N", "compute with N threads (default: the processors)", setJobs},
    {"help", "", "show this help and exit", setHelp, {}, 'h'},
    {"version", "", "show the version and exit", setVersion},
};

// Names have to match in full: --form does not find --format. The pointer leads into the static
// table and stays good for the whole run.
const OptionEntry* findLong(std::string_view name) {
  for (const OptionEntry& entry : kOptions)
    if (entry.name == name) return &entry;
  return nullptr;
}

// Entries without a letter hold '\0', which the first test keeps from matching.
const OptionEntry* findShort(char letter) {
  for (const OptionEntry& entry : kOptions)
    if (entry.shortName != '\0' && entry.shortName == letter) return &entry;
  return nullptr;
}

// One option's lines of the usage text.
void appendUsage(std::string& usage, const OptionEntry& entry) {
  std::string head = "  ";
  if (entry.shortName != '\0') head.append({'-', entry.shortName, ',', ' '});
  head.append("--").append(entry.name);
  if (!entry.valueName.empty()) head.append("=").append(entry.valueName);
  usage += head;
  // "  --format=FORMAT" has 17 characters and gets 4 spaces; "  --grid=START:STOP:STEP" has 24, so
  // its description starts on the next line. The test is strict because a head of 21 would leave
  // no space before the description.
  if (head.size() < kHelpColumn) {
    usage.append(kHelpColumn - head.size(), ' ');
  } else {
    usage.append("\n").append(kHelpColumn, ' ');
  }
  // Line feeds inside a description get their indent here, so the entries of kOptions carry no
  // spaces for it.
  for (const char c : entry.help) {
    usage += c;
    if (c == '\n') usage.append(kHelpColumn, ' ');
  }
  usage += '\n';
}

// Reads the arguments once, from left to right. next_ is the index of the first one not yet taken;
// parse() advances it, and so does longOption() when a value stands in an argument of its own. One
// Parser serves one parse(), since nothing resets its state.
class Parser {
 public:
  Parser(std::span<const std::string_view> args, int defaultJobs) : args_(args) {
    state_.line.options.jobs = defaultJobs;
  }

  Parsed<CommandLine> parse() {
    bool optionsEnded = false;
    while (next_ < args_.size()) {
      const std::string_view arg = args_[next_++];
      // The order of these tests matters: "--" has two characters, so further down it would be
      // looked up as a short option and then taken for a long one with an empty name.
      if (optionsEnded || !looksLikeOption(arg)) {
        options(state_).sources.push_back({LatitudeSource::Kind::latitude, std::string(arg)});
      } else if (arg == "--") {
        optionsEnded = true;
      } else if (const OptionEntry* entry = arg.size() == 2 ? findShort(arg[1]) : nullptr) {
        // A short option goes to its setter with an empty value and is recorded neither in `given`
        // nor in state_.option. That is enough for -h, the one letter in the table; an option with
        // a value or with joint checks would need more.
        if (std::optional<Failure> error = entry->set(state_, {})) return std::move(*error);
        if (state_.line.action != Action::table) return state_.line;
      } else if (arg.starts_with("--")) {
        if (std::optional<Failure> error = longOption(arg)) return std::move(*error);
        // Arguments after --help or --version are not read, so "--help --bogus" shows the help,
        // while "--bogus --help" fails.
        if (state_.line.action != Action::table) return state_.line;
      } else {
        // A single dash with an unknown letter ends here, and so does -hx: short options cannot be
        // joined.
        return failed("unrecognized option " + inQuotes(arg));
      }
    }
    return checkedTogether();
  }

 private:
  // Asks whether the option stood on the command line, which a field cannot tell when it has a
  // default or when two options share it. `name` has no dashes and must be spelt as in kOptions.
  bool given(std::string_view name) const { return state_.given.contains(name); }

  // The options that cannot go together, once all are read.
  Parsed<CommandLine> checkedTogether() {
    const TableOptions& o = state_.line.options;
    // Both options write to the field `dates`, so only their names show that both were given.
    if (given("year") && given("dates"))
      return failed("--year and --dates cannot be given together");
    if (o.stations && !o.sources.empty())
      return failed("--stations cannot be given with latitude arguments or --grid");
    // This follows the table and not the command line, so of several unmet needs the first in
    // table order is told.
    for (const OptionEntry& entry : kOptions) {
      if (entry.needs.empty() || !given(entry.name)) continue;
      // Of several, the message names the first: the one the option is
      // most often given with.
      std::string_view rest = entry.needs;
      const std::string named = "--" + std::string(rest.substr(0, rest.find('|')));
      bool met = false;
      // `needs` lists alternatives between bars, and one of them is enough. For "stations|weather"
      // the first turn asks for stations, the second for weather; with neither, the failure for
      // --delimiter is "--delimiter needs --stations".
      for (;;) {
        const std::size_t bar = rest.find('|');
        met = met || given(rest.substr(0, bar));
        if (bar == std::string_view::npos) break;
        rest.remove_prefix(bar + 1);
      }
      if (!met) return failed("--" + std::string(entry.name) + " needs " + named);
    }
    // What follows concerns tables of days and periods; a weather table leaves here for checks of
    // its own.
    if (o.weather) return checkedWeather();
    // The entry's `needs` can ask for one of several options but not for two at once, so beside
    // --stations the need for --hourly is checked here.
    if (o.longitudeColumn && !o.hourly) return failed("--lon-column needs --hourly");
    if (o.hourly) {
      if (!o.dates) return failed("--hourly needs dates: --year=YYYY or --dates=START:END");
      // With a station file the longitude may be one of its columns, which shows only once the
      // header is read; openStation() settles it then.
      if (!o.longitude && !o.stations)
        return failed(
            "--hourly needs a longitude: --longitude=DEG, or a lon or longitude column in "
            "--stations");
    }
    return state_.line;
  }

  // A weather file's table: a station, and none of the options of days
  // and periods.
  Parsed<CommandLine> checkedWeather() {
    TableOptions& o = state_.line.options;
    if (!o.sources.empty())
      return failed("--weather cannot be given with latitude arguments or --grid");
    // Names are asked for and not fields, since a default such as that of `units` looks the same
    // as a value given. The needs in the table were checked earlier, so --period without --hourly
    // has failed before this.
    for (const std::string_view other :
         {"hourly", "year", "dates", "units", "period", "lat-column", "lon-column"})
      if (given(other))
        return failed("--" + std::string(other) + " cannot be given with --weather");
    // The place comes from one side only: the station file, or --latitude and --elevation
    // together. A missing --longitude is no failure here.
    if (o.stations) {
      for (const std::string_view own : {"latitude", "longitude", "elevation"})
        if (given(own))
          return failed("--" + std::string(own) +
                        " cannot be given with --stations: each station has its own");
    } else if (!o.latitude || !o.elevation) {
      return failed("--weather needs the station: --latitude and --elevation, or --stations");
    }
    // Empty means that --et was not given, because setMethods() either fails or leaves at least
    // one method.
    if (o.methods.empty()) o.methods.push_back(et::Method::fao56);
    // Being given is what counts, whatever the value, so --utc-offset=+00:00 sets this too.
    o.localTimes = given("utc-offset");
    // ET is computed with FAO-56's declination, as both of its sources do.
    if (!given("declination")) o.declination = Declination::fao56;
    return state_.line;
  }

  // Returns an error, or nothing when the option was taken.
  std::optional<Failure> longOption(std::string_view arg) {
    // In "--format=csv" the first '=' is at 8, which leaves 6 characters, "format", for the name.
    // Later signs stay in the value, as --rename=a=b needs.
    const std::size_t equals = arg.find('=');
    const std::string_view name =
        arg.substr(2, equals == std::string_view::npos ? arg.npos : equals - 2);
    // No value and an empty one differ: "--columns=" has an empty value, while "--columns" takes
    // the next argument. For the same reason "--hourly=" is refused, though nothing follows the
    // sign.
    std::optional<std::string_view> value;
    if (equals != std::string_view::npos) value = arg.substr(equals + 1);

    const OptionEntry* entry = findLong(name);
    if (entry == nullptr) return failed("unrecognized option " + inQuotes(arg));
    if (entry->valueName.empty()) {
      if (value) return failed("option '--" + std::string(name) + "' takes no value");
    } else if (!value) {
      if (next_ == args_.size())
        return failed("option '--" + std::string(name) + "' needs a value");
      // The next argument is taken whatever it looks like: "--longitude -70.5" works, and an
      // option in that place becomes the value.
      value = args_[next_++];
    }
    // Recorded before the setter runs, since setters name the option in their failures through
    // state_.option. The name kept is the table's own, so the view outlasts the arguments.
    state_.given.insert(entry->name);
    state_.option = entry->name;
    return entry->set(state_, value.value_or(std::string_view()));
  }

  // These are views of the caller's arguments, which have to outlive the Parser.
  std::span<const std::string_view> args_;
  std::size_t next_ = 0;
  OptionState state_;
};

}  // namespace

Parsed<CommandLine> parseCommandLine(std::span<const std::string_view> args, int defaultJobs) {
  return Parser(args, defaultJobs).parse();
}

std::span<const OptionEntry> optionTable() { return kOptions; }

std::string_view usageText() {
  // Built on the first call and kept for later ones; being static, the string outlives the call,
  // so the returned view stays valid.
  static const std::string usage = [] {
    std::string text(kUsageIntro);
    for (const OptionEntry& entry : kOptions) appendUsage(text, entry);
    return text.append(kUsageClosing);
  }();
  return usage;
}

}  // namespace vexlo::table
