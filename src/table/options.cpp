/*
 * Turns the command line into a CommandLine, or into a failure whose message says what is wrong.
 * One Parser walks the arguments from left to right: longOption() splits name and value,
 * setValue() stores the value, and checkedTogether() tests combinations after the last argument,
 * so that options can come in any order. Help and version end the walk at once and skip those
 * tests. Latitude and grid texts are collected here in their order, not read as numbers.
 */
#include "table/options.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <optional>
#include <set>

#include "table/period_text.h"
#include "table/quoting.h"

namespace vexlo::table {
namespace {

// Plain text that nothing ties to the tables below: a new choice has to be added here by hand,
// whereas error messages pick it up through listed().
constexpr std::string_view kUsage =
    "Usage: vexlo-table [OPTIONS] [LATITUDE...]\n"
    "Write the daily extraterrestrial radiation and day length of a 365-day year,\n"
    "or of calendar dates, one row per day, for each latitude (decimal degrees,\n"
    "north positive). Latitudes come from the arguments and --grid, in the order\n"
    "given, or from a station file; without any, from standard input, one per\n"
    "line (blank lines and lines starting with '#' are skipped).\n"
    "\n"
    "  --format=FORMAT    csv (default), tsv, or jsonl (one JSON object a row)\n"
    "  --no-header        no header line in csv and tsv\n"
    "  --units=UNITS      the ra column in MJ (MJ m-2 day-1, default), W (W m-2)\n"
    "                     or mm (equivalent evaporation, mm day-1)\n"
    "  --polar=POLICY     a day without sunrise or sunset: clip (default; omega\n"
    "                     0 or 3.14159, h 0 or 24), nan (NaN values), or stop\n"
    "                     (end with exit status 1, as vexlo does)\n"
    "  --declination=FORM cooper (default, as vexlo) or fao56 (FAO-56 eq. 24)\n"
    "  --grid=START:STOP:STEP\n"
    "                     the latitudes START, START+STEP, ... up to STOP,\n"
    "                     computed exactly in decimal\n"
    "  --year=YYYY        the days of calendar year YYYY (1 to 9999), 365 or 366\n"
    "  --dates=START:END  the days from START to END (YYYY-MM-DD), both included\n"
    "  --stations=FILE    the latitudes of a CSV file with a header row ('-' for\n"
    "                     standard input); its other columns go into every row\n"
    "  --lat-column=NAME  the station file's latitude column (default: the one\n"
    "                     named lat or latitude, in any case)\n"
    "  --columns=LIST     the columns to write, in this order (comma-separated)\n"
    "  --hourly           rows of periods of a day, with --year or --dates and a\n"
    "                     longitude, instead of days\n"
    "  --period=MINUTES   the periods' length: 60 (default) or any length that\n"
    "                     divides a day (30, 15, 10, 5, 1, ...)\n"
    "  --longitude=DEG    the longitude, degrees east positive (-180 to 180), or\n"
    "                     a lon or longitude column of the station file\n"
    "  --utc-offset=+HH:MM  periods on a clock this far ahead of UTC (-14:00 to\n"
    "                     +14:00), so written; default UTC, written Z\n"
    "  --jobs=N           compute with N threads (default: the processors)\n"
    "  -h, --help         show this help and exit\n"
    "      --version      show the version and exit\n"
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
    "A negative latitude may be given as such (vexlo-table -33.75); after '--'\n"
    "every argument is a latitude.\n"
    "\n"
    "Exit status: 0 success, 1 a failure while running (a polar day under\n"
    "--polar=stop, a read or write error), 2 a usage error (an unknown option,\n"
    "a bad latitude, grid, date, column or station file).\n";

// Pairs the text a user types with the value it stands for; a table of these serves both choose()
// and its error message.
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
// The options that take a value.
constexpr std::string_view kValued[] = {
    "format", "units",    "polar",      "declination", "jobs",   "grid",      "year",
    "dates",  "stations", "lat-column", "columns",     "period", "longitude", "utc-offset"};

Failure invalidValue(std::string_view name, std::string_view value, std::string_view expected) {
  return failed("invalid value " + inQuotes(value) + " for --" + std::string(name) + ": expected " +
                std::string(expected));
}

// "a, b or c": the texts of the choices, as a failure lists them.
template <class Value, std::size_t N>
std::string listed(const Choice<Value> (&choices)[N]) {
  // Needs at least one choice, which an array always has. The last one is joined by "or", as in
  // "csv, tsv or jsonl".
  std::string list(choices[0].text);
  for (std::size_t i = 1; i < N; ++i)
    list.append(i + 1 == N ? " or " : ", ").append(choices[i].text);
  return list;
}

// Sets `target` to the value the text names, or fails listing the choices.
template <class Value, std::size_t N>
std::optional<Failure> choose(Value& target, const Choice<Value> (&choices)[N],
                              std::string_view name, std::string_view text) {
  // The match is exact, case included, so mj is refused. On failure the target keeps its value.
  for (const Choice<Value>& c : choices) {
    if (c.text != text) continue;
    target = c.value;
    return std::nullopt;
  }
  return invalidValue(name, text, listed(choices));
}

std::optional<int> jobCount(std::string_view text) {
  int n = 0;
  // from_chars takes no leading space or plus sign and reports overflow; comparing end with the
  // end of the text refuses trailing characters, as in 4x.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  if (n < 1 || n > kMostJobs) return std::nullopt;
  return n;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// "-33.75" and "-.5" are negative latitudes, "-x" is an option.
bool looksLikeOption(std::string_view arg) {
  // A lone - is too short to count as an option and so becomes a latitude text.
  return arg.size() > 1 && arg[0] == '-' && !isDigit(arg[1]) && arg[1] != '.';
}

// Holds the state of one parse: the position in the arguments and the result as it grows. Nothing
// resets either, so an object serves for a single call of parse().
class Parser {
 public:
  Parser(std::span<const std::string_view> args, int defaultJobs) : args_(args) {
    line_.options.jobs = defaultJobs;
  }

  Parsed<CommandLine> parse() {
    bool optionsEnded = false;
    while (next_ < args_.size()) {
      // The position moves on before the argument is handled, so that longOption() finds a
      // separate value at next_.
      const std::string_view arg = args_[next_++];
      // Once -- has been seen, even -x is stored as a latitude text.
      if (optionsEnded || !looksLikeOption(arg)) {
        line_.options.sources.push_back({LatitudeSource::Kind::latitude, std::string(arg)});
      } else if (arg == "--") {
        optionsEnded = true;
      } else if (arg == "-h") {
        // Returns at once: arguments after -h are not looked at, but a bad option before it has
        // already failed.
        line_.action = Action::help;
        return line_;
      } else if (arg.starts_with("--")) {
        if (std::optional<Failure> error = longOption(arg)) return std::move(*error);
        // --help or --version was met, so the remaining arguments and the combination tests are
        // skipped here too.
        if (line_.action != Action::table) return line_;
      } else {
        return failed("unrecognized option " + inQuotes(arg));
      }
    }
    return checkedTogether();
  }

 private:
  // The options that cannot go together, once all are read.
  Parsed<CommandLine> checkedTogether() {
    const TableOptions& o = line_.options;
    // Both options write to the same dates field, so only these flags show that both were given.
    if (yearGiven_ && datesGiven_) return failed("--year and --dates cannot be given together");
    if (o.stations && !o.sources.empty())
      return failed("--stations cannot be given with latitude arguments or --grid");
    if (o.latitudeColumn && !o.stations) return failed("--lat-column needs --stations");
    if (std::optional<Failure> error = checkedPeriods()) return std::move(*error);
    return line_;
  }

  // Without --hourly the period options are refused; with it, dates and a possible source of the
  // longitude are required.
  std::optional<Failure> checkedPeriods() const {
    const TableOptions& o = line_.options;
    if (!o.hourly) {
      // The first name in this list that was given is the one reported, whatever the order on the
      // command line.
      for (std::string_view name : {"period", "longitude", "utc-offset"})
        if (periodOptions_.contains(std::string(name)))
          return failed("--" + std::string(name) + " needs --hourly");
      return std::nullopt;
    }
    if (!o.dates) return failed("--hourly needs dates: --year=YYYY or --dates=START:END");
    // A station file is enough at this point, because its columns are not known until it is read.
    if (!o.longitude && !o.stations)
      return failed(
          "--hourly needs a longitude: --longitude=DEG, or a lon or longitude column in "
          "--stations");
    return std::nullopt;
  }

  // Returns an error, or nothing when the option was taken.
  std::optional<Failure> longOption(std::string_view arg) {
    // In --grid=0:1:0.5 the first equals sign is at 6, so the name is the 4 bytes from position 2
    // and the value is all that follows the sign; a value can thus hold further equals signs.
    const std::size_t equals = arg.find('=');
    const std::string_view name =
        arg.substr(2, equals == std::string_view::npos ? arg.npos : equals - 2);
    // Absent and empty differ: --columns takes the next argument as its value, --columns= takes an
    // empty text.
    std::optional<std::string_view> value;
    if (equals != std::string_view::npos) value = arg.substr(equals + 1);

    if (name == "help" || name == "version" || name == "no-header" || name == "hourly") {
      if (value) return failed("option '--" + std::string(name) + "' takes no value");
      if (name == "help") line_.action = Action::help;
      if (name == "version") line_.action = Action::version;
      if (name == "no-header") line_.options.header = false;
      if (name == "hourly") line_.options.hourly = true;
      return std::nullopt;
    }
    if (std::find(std::begin(kValued), std::end(kValued), name) == std::end(kValued))
      return failed("unrecognized option " + inQuotes(arg));
    if (!value) {
      if (next_ == args_.size())
        return failed("option '--" + std::string(name) + "' needs a value");
      // The next argument is the value whatever it looks like: --longitude -3.5 works, and a -- in
      // this place is a value and does not end the options.
      value = args_[next_++];
    }
    return setValue(name, *value);
  }

  // Stores one value. Repeating an option replaces what it stored before, except for --grid, which
  // adds another source each time.
  std::optional<Failure> setValue(std::string_view name, std::string_view value) {
    TableOptions& o = line_.options;
    if (name == "grid") {
      o.sources.push_back({LatitudeSource::Kind::grid, std::string(value)});
    } else if (name == "year" || name == "dates") {
      Parsed<DateSpan> dates = name == "year" ? parseYear(value) : parseDates(value);
      // The message is passed on as the date parser worded it; a new failure is made because the
      // result type differs.
      if (!dates) return failed(dates.problem());
      o.dates = *dates;
      (name == "year" ? yearGiven_ : datesGiven_) = true;
    } else if (name == "stations") {
      if (value.empty()) return invalidValue(name, value, "a file name, or - for standard input");
      o.stations = std::string(value);
    } else if (name == "lat-column") {
      o.latitudeColumn = std::string(value);
    } else if (name == "columns") {
      o.columns = std::string(value);
    } else if (name == "period" || name == "longitude" || name == "utc-offset") {
      return setPeriodValue(name, value);
    } else if (name == "declination") {
      return choose(o.declination, kDeclinations, name, value);
    } else if (name == "format") {
      return choose(o.format, kFormats, name, value);
    } else if (name == "units") {
      return choose(o.units, kUnits, name, value);
    } else if (name == "polar") {
      return choose(o.polar, kPolicies, name, value);
    } else {
      // Of the names in kValued only jobs is left. A name added there without a branch above would
      // end up here and be read as a thread count.
      const std::optional<int> n = jobCount(value);
      if (!n)
        return invalidValue(name, value, "a whole number from 1 to " + std::to_string(kMostJobs));
      o.jobs = *n;
    }
    return std::nullopt;
  }

  std::optional<Failure> setPeriodValue(std::string_view name, std::string_view value) {
    TableOptions& o = line_.options;
    // Noted by name and before the value is read, so that --period=60 without --hourly is refused
    // although it asks for the default length.
    periodOptions_.insert(std::string(name));
    if (name == "period") {
      Parsed<std::int32_t> minutes = parsePeriodLength(value);
      if (!minutes) return failed(minutes.problem());
      o.periodMinutes = *minutes;
    } else if (name == "utc-offset") {
      Parsed<std::int32_t> offset = parseUtcOffset(value);
      if (!offset) return failed(offset.problem());
      o.utcOffset = *offset;
    } else {
      // longitude is the one name left, as setValue() passes on just three.
      Parsed<float> longitude = parseLongitude(value);
      if (!longitude) return failed(longitude.problem());
      o.longitude = *longitude;
    }
    return std::nullopt;
  }

  // A view of the caller's arguments, which must outlive the parser; the texts kept in line_ are
  // copied into strings.
  std::span<const std::string_view> args_;
  std::size_t next_ = 0;
  std::set<std::string> periodOptions_;  // those of --hourly that were given
  CommandLine line_;
  bool yearGiven_ = false;
  bool datesGiven_ = false;
};

}  // namespace

// defaultJobs holds unless --jobs replaces it.
Parsed<CommandLine> parseCommandLine(std::span<const std::string_view> args, int defaultJobs) {
  return Parser(args, defaultJobs).parse();
}

// The text is a constant of the program, so the view stays valid.
std::string_view usageText() { return kUsage; }

}  // namespace vexlo::table
