#include "table/options.h"

#include <charconv>
#include <optional>

#include "table/quoting.h"

namespace vexlo::table {
namespace {

constexpr std::string_view kUsage =
    "Usage: vexlo-table [OPTIONS] [LATITUDE...]\n"
    "Write the daily extraterrestrial radiation and day length of a 365-day year,\n"
    "one row per day, for each latitude (decimal degrees, north positive).\n"
    "Latitudes come from the arguments and --grid, in the order given; without\n"
    "either, from standard input, one per line (blank lines and lines starting\n"
    "with '#' are skipped).\n"
    "\n"
    "  --format=FORMAT    csv (default), tsv, or jsonl (one JSON object a row)\n"
    "  --no-header        no header line in csv and tsv\n"
    "  --units=UNITS      the ra column in MJ (MJ m-2 day-1, default), W (W m-2)\n"
    "                     or mm (equivalent evaporation, mm day-1)\n"
    "  --polar=POLICY     a day without sunrise or sunset: clip (default; omega\n"
    "                     0 or 3.14159, h 0 or 24), nan (NaN values), or stop\n"
    "                     (end with exit status 1, as vexlo does)\n"
    "  --grid=START:STOP:STEP\n"
    "                     the latitudes START, START+STEP, ... up to STOP,\n"
    "                     computed exactly in decimal\n"
    "  --jobs=N           compute with N threads (default: the processors)\n"
    "  -h, --help         show this help and exit\n"
    "      --version      show the version and exit\n"
    "\n"
    "Columns: latitude,doy,ra,dr,delta,a,omega,h,sumh,b,p. Each value is the\n"
    "shortest decimal that reads back as the same single-precision number.\n"
    "A negative latitude may be given as such (vexlo-table -33.75); after '--'\n"
    "every argument is a latitude.\n"
    "\n"
    "Exit status: 0 success, 1 a failure while running (a polar day under\n"
    "--polar=stop, a read or write error), 2 a usage error (an unknown option,\n"
    "a bad latitude or grid).\n";

struct Choice {
  std::string_view text;
  int value;
};

constexpr Choice kFormats[] = {{"csv", static_cast<int>(Format::csv)},
                               {"tsv", static_cast<int>(Format::tsv)},
                               {"jsonl", static_cast<int>(Format::jsonl)}};
constexpr Choice kUnits[] = {{"MJ", static_cast<int>(Units::MJ)},
                             {"W", static_cast<int>(Units::W)},
                             {"mm", static_cast<int>(Units::mm)}};
constexpr Choice kPolicies[] = {{"clip", static_cast<int>(PolarPolicy::clip)},
                                {"nan", static_cast<int>(PolarPolicy::nan)},
                                {"stop", static_cast<int>(PolarPolicy::stop)}};

template <std::size_t N>
std::optional<int> choose(const Choice (&choices)[N], std::string_view text) {
  for (const Choice& c : choices)
    if (c.text == text) return c.value;
  return std::nullopt;
}

UsageError invalidValue(std::string_view name, std::string_view value, std::string_view expected) {
  return {"invalid value " + inQuotes(value) + " for --" + std::string(name) + ": expected " +
          std::string(expected)};
}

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
  return arg.size() > 1 && arg[0] == '-' && !isDigit(arg[1]) && arg[1] != '.';
}

class Parser {
 public:
  Parser(std::span<const std::string_view> args, int defaultJobs) : args_(args) {
    line_.options.jobs = defaultJobs;
  }

  std::variant<CommandLine, UsageError> parse() {
    bool optionsEnded = false;
    while (next_ < args_.size()) {
      const std::string_view arg = args_[next_++];
      if (optionsEnded || !looksLikeOption(arg)) {
        line_.options.sources.push_back({LatitudeSource::Kind::latitude, std::string(arg)});
      } else if (arg == "--") {
        optionsEnded = true;
      } else if (arg == "-h") {
        line_.action = Action::help;
        return line_;
      } else if (arg.starts_with("--")) {
        if (std::optional<UsageError> error = longOption(arg)) return *error;
        if (line_.action != Action::table) return line_;
      } else {
        return UsageError{"unrecognized option " + inQuotes(arg)};
      }
    }
    return line_;
  }

 private:
  // Returns an error, or nothing when the option was taken.
  std::optional<UsageError> longOption(std::string_view arg) {
    const std::size_t equals = arg.find('=');
    const std::string_view name =
        arg.substr(2, equals == std::string_view::npos ? arg.npos : equals - 2);
    std::optional<std::string_view> value;
    if (equals != std::string_view::npos) value = arg.substr(equals + 1);

    if (name == "help" || name == "version" || name == "no-header") {
      if (value) return UsageError{"option '--" + std::string(name) + "' takes no value"};
      if (name == "help") line_.action = Action::help;
      if (name == "version") line_.action = Action::version;
      if (name == "no-header") line_.options.header = false;
      return std::nullopt;
    }
    if (name != "format" && name != "units" && name != "polar" && name != "jobs" && name != "grid")
      return UsageError{"unrecognized option " + inQuotes(arg)};
    if (!value) {
      if (next_ == args_.size())
        return UsageError{"option '--" + std::string(name) + "' needs a value"};
      value = args_[next_++];
    }
    return setValue(name, *value);
  }

  std::optional<UsageError> setValue(std::string_view name, std::string_view value) {
    TableOptions& o = line_.options;
    if (name == "grid") {
      o.sources.push_back({LatitudeSource::Kind::grid, std::string(value)});
    } else if (name == "format") {
      const std::optional<int> v = choose(kFormats, value);
      if (!v) return invalidValue(name, value, "csv, tsv or jsonl");
      o.format = static_cast<Format>(*v);
    } else if (name == "units") {
      const std::optional<int> v = choose(kUnits, value);
      if (!v) return invalidValue(name, value, "MJ, W or mm");
      o.units = static_cast<Units>(*v);
    } else if (name == "polar") {
      const std::optional<int> v = choose(kPolicies, value);
      if (!v) return invalidValue(name, value, "clip, nan or stop");
      o.polar = static_cast<PolarPolicy>(*v);
    } else {
      const std::optional<int> n = jobCount(value);
      if (!n)
        return invalidValue(name, value, "a whole number from 1 to " + std::to_string(kMostJobs));
      o.jobs = *n;
    }
    return std::nullopt;
  }

  std::span<const std::string_view> args_;
  std::size_t next_ = 0;
  CommandLine line_;
};

}  // namespace

std::variant<CommandLine, UsageError> parseCommandLine(std::span<const std::string_view> args,
                                                       int defaultJobs) {
  return Parser(args, defaultJobs).parse();
}

std::string_view usageText() { return kUsage; }

}  // namespace vexlo::table
