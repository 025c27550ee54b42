// Arbitrary command lines through vexlo-table's option parser, and the
// latitudes and grids it hands on through their readers. The bytes are the
// arguments, separated by NUL bytes.
//
// Checked on every input:
//   - the same arguments read twice give the same result;
//   - a usage error is one line of text in one of the known forms;
//   - --jobs stays from 1 to 1024, and is the default unless given;
//   - the values of --hourly are the defaults without it; with it there
//     are dates and a longitude or a station file, a period that divides
//     the day, an offset within 14 hours and a longitude within 180 degrees;
//   - help and version come only from their options;
//   - every latitude and grid text was one of the arguments, or the value
//     part of one;
//   - the options written out again in their canonical spelling read back
//     to the same options;
//   - a latitude that reads lies between -90 and 90, and its shortest
//     decimal reads back as the same single;
//   - every point of a grid (the first few thousand) reads as a latitude,
//     and the points move from START towards STOP, never back.
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "numbers/latitude_text.h"
#include "numbers/number_format.h"
#include "table/command/options.h"
#include "table/sources/grid.h"
#include "table/sources/latitude_argument.h"
#include "table/text/period_text.h"
#include "vexlo/hourly.h"

namespace {

namespace table = vexlo::table;
namespace numbers = vexlo::numbers;

constexpr int kDefaultJobs = 4;
constexpr int kPointsWalked = 4000;

[[noreturn]] void fail() { __builtin_trap(); }
void check(bool condition) {
  if (!condition) fail();
}

std::vector<std::string> split(std::string_view input) {
  std::vector<std::string> args;
  for (;;) {
    const std::size_t nul = input.find('\0');
    args.emplace_back(input.substr(0, nul));
    if (nul == std::string_view::npos) return args;
    input.remove_prefix(nul + 1);
  }
}

table::Parsed<table::CommandLine> parse(const std::vector<std::string>& args) {
  const std::vector<std::string_view> views(args.begin(), args.end());
  return table::parseCommandLine(views, kDefaultJobs);
}

bool same(const table::Parsed<table::CommandLine>& a, const table::Parsed<table::CommandLine>& b) {
  if (static_cast<bool>(a) != static_cast<bool>(b)) return false;
  if (!a) return a.problem() == b.problem();
  return a->action == b->action && a->options == b->options;
}

bool mentioned(const std::vector<std::string>& args, std::string_view text) {
  for (const std::string& arg : args) {
    if (arg == text) return true;
    const std::size_t equals = arg.find('=');
    if (equals != std::string::npos && std::string_view(arg).substr(equals + 1) == text)
      return true;
  }
  return false;
}

void checkError(const std::string& m) {
  check(!m.empty() && m.find('\n') == std::string::npos);
  check(m.starts_with("unrecognized option '") || m.starts_with("option '--") ||
        m.starts_with("invalid value '") || m.starts_with("invalid date '") ||
        m.starts_with("invalid longitude '") || m.starts_with("invalid latitude '") ||
        m.starts_with("--"));
}

bool looksLikeOption(std::string_view text) {
  return text.size() > 1 && text[0] == '-' && !(text[1] >= '0' && text[1] <= '9') && text[1] != '.';
}

// The options in their canonical spelling; nothing when a latitude cannot
// be written so that it stays a latitude in its place, or a longitude's
// shortest decimal does not read back as it (a subnormal single, or
// 7.038531e-26: fuzz_period_text.cpp).
std::optional<std::vector<std::string>> rebuilt(const table::TableOptions& o) {
  static const char* const kFormats[] = {"csv", "tsv", "jsonl"};
  static const char* const kUnits[] = {"MJ", "W", "mm"};
  static const char* const kPolicies[] = {"clip", "nan", "stop"};
  std::vector<std::string> args = {std::string("--format=") + kFormats[static_cast<int>(o.format)],
                                   std::string("--polar=") + kPolicies[static_cast<int>(o.polar)],
                                   "--jobs=" + std::to_string(o.jobs)};
  // A weather file's table has no ra unit to choose.
  if (!o.weather) args.push_back(std::string("--units=") + kUnits[static_cast<int>(o.units)]);
  if (!o.header) args.push_back("--no-header");
  if (o.declination == vexlo::Declination::fao56) args.push_back("--declination=fao56");
  if (o.dates) {
    char first[table::kDateLength], last[table::kDateLength];
    table::writeDate(first, o.dates->first);
    table::writeDate(last, o.dates->last);
    args.push_back("--dates=" + std::string(first, sizeof first) + ":" +
                   std::string(last, sizeof last));
  }
  if (o.stations) args.push_back("--stations=" + *o.stations);
  // Taken with any station file, though only a weather file's join reads it.
  if (o.stations) args.push_back("--station-column=" + o.stationColumn);
  if (o.latitudeColumn) args.push_back("--lat-column=" + *o.latitudeColumn);
  if (o.longitudeColumn) args.push_back("--lon-column=" + *o.longitudeColumn);
  if (o.delimiter)
    args.push_back(*o.delimiter == '\t' ? std::string("--delimiter=tab")
                                        : std::string("--delimiter=") + *o.delimiter);
  if (o.decimalComma) args.push_back("--decimal=,");
  if (o.encoding == table::Encoding::latin1) args.push_back("--encoding=latin-1");
  for (const auto& [old, renamed] : o.renames) args.push_back("--rename=" + old + "=" + renamed);
  if (o.columns) args.push_back("--columns=" + *o.columns);
  if (o.hourly) {
    args.push_back("--hourly");
    args.push_back("--period=" + std::to_string(o.periodMinutes));
    char offset[table::kLongestOffset];
    args.push_back("--utc-offset=" +
                   std::string(offset, table::writeUtcOffset(offset, o.utcOffset)));
  }
  if (o.longitude) {
    char degrees[numbers::kLongestNumber];
    const std::string text(degrees,
                           numbers::writeSingle(degrees, *o.longitude, numbers::NonFinite::words));
    const table::Parsed<float> back = table::parseLongitude(text);
    if (!back || std::bit_cast<std::uint32_t>(*back) != std::bit_cast<std::uint32_t>(*o.longitude))
      return std::nullopt;
    args.push_back("--longitude=" + text);
  }
  if (o.weather) {
    args.push_back("--weather=" + *o.weather);
    if (o.labelledByEnd) args.push_back("--time-label=end");
    static const char* const kUnitTexts[] = {
        "degC",    "degF", "K",    "kPa", "hPa",  "percent", "fraction", "MJ/m2", "W/m2",
        "langley", "m/s",  "km/h", "mph", "knot", "kg/kg",   "g/kg",     "hours"};
    const table::InputUnits defaults;
    for (std::size_t v = 0; v < table::kWeatherVariables; ++v)
      if (o.inputUnits.of[v] != defaults.of[v])
        args.push_back("--input-units=" + std::string(table::kWeatherVariableNames[v]) + "=" +
                       kUnitTexts[static_cast<int>(o.inputUnits.of[v])]);
    for (const std::string& text : o.missing) args.push_back("--missing=" + text);
    if (o.latitude) {
      char degrees[numbers::kLongestNumber];
      const std::string text(degrees,
                             numbers::writeSingle(degrees, *o.latitude, numbers::NonFinite::words));
      const table::Parsed<float> back = table::parseLatitude(text);
      if (!back || std::bit_cast<std::uint32_t>(*back) != std::bit_cast<std::uint32_t>(*o.latitude))
        return std::nullopt;
      args.push_back("--latitude=" + text);
    }
    const auto decimal = [](double value) {
      char text[numbers::kLongestNumber];
      return std::string(text, numbers::writeDouble(text, value, numbers::NonFinite::words));
    };
    if (o.elevation) args.push_back("--elevation=" + decimal(*o.elevation));
    args.push_back("--wind-height=" + decimal(o.windHeight));
    std::string methods;
    for (const vexlo::et::Method method : o.methods)
      methods.append(methods.empty() ? "" : ",").append(vexlo::et::methodName(method));
    args.push_back("--et=" + methods);
    if (o.clearSky == vexlo::et::ClearSky::full) args.push_back("--rso=full");
    args.push_back("--krs=" + decimal(o.kRs));
    args.push_back("--ko=" + decimal(o.ko));
    if (o.estimate) args.push_back("--estimate");
    if (o.localTimes) {
      char offset[table::kLongestOffset];
      args.push_back("--utc-offset=" +
                     std::string(offset, table::writeUtcOffset(offset, o.utcOffset)));
    }
  }
  for (const table::LatitudeSource& source : o.sources) {
    if (source.kind == table::LatitudeSource::Kind::grid) {
      args.push_back("--grid=" + source.text);
    } else {
      if (looksLikeOption(source.text) || source.text == "--") return std::nullopt;
      args.push_back(source.text);
    }
  }
  return args;
}

void checkLatitude(const std::string& text) {
  const numbers::LatitudeReading reading = numbers::readLatitude(text);
  check(!numbers::describe(reading.problem).empty() ||
        reading.problem == numbers::LatitudeProblem::none);
  if (reading.problem != numbers::LatitudeProblem::none) return;
  check(reading.value >= -90.0f && reading.value <= 90.0f);
  char digits[numbers::kLongestNumber + 16];
  char* end = numbers::writeSingle(digits, reading.value, numbers::NonFinite::words);
  float back = 0.0f;
  const auto result = std::from_chars(digits, end, back);
  check(result.ec == std::errc() && result.ptr == end);
  check(std::bit_cast<std::uint32_t>(back) == std::bit_cast<std::uint32_t>(reading.value));
}

void checkGrid(const std::string& text) {
  table::Parsed<table::Grid> grid = table::Grid::parse(text);
  if (!grid) {
    check(!grid.problem().empty());
    return;
  }
  std::optional<float> previous;
  int direction = 0;  // once the points have moved: +1 up, -1 down
  for (int i = 0; i < kPointsWalked; ++i) {
    const std::optional<std::string> point = grid->next();
    if (!point) break;
    const numbers::LatitudeReading reading = numbers::readLatitude(*point);
    check(reading.problem == numbers::LatitudeProblem::none);
    if (previous && reading.value != *previous) {
      const int step = reading.value > *previous ? 1 : -1;
      check(direction == 0 || direction == step);
      direction = step;
    }
    previous = reading.value;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> args =
      split(std::string_view(reinterpret_cast<const char*>(data), size));
  const auto parsed = parse(args);
  check(same(parsed, parse(args)));
  if (!parsed) {
    checkError(parsed.problem());
    return 0;
  }
  const table::CommandLine& line = *parsed;
  const table::TableOptions& o = line.options;
  check(o.jobs >= 1 && o.jobs <= table::kMostJobs);
  bool jobsGiven = false;
  for (const std::string& arg : args) jobsGiven = jobsGiven || arg.starts_with("--jobs");
  if (!jobsGiven) check(o.jobs == kDefaultJobs);
  if (line.action == table::Action::help) check(mentioned(args, "-h") || mentioned(args, "--help"));
  if (line.action == table::Action::version) check(mentioned(args, "--version"));
  if (line.action != table::Action::table) return 0;
  if (o.weather) {
    // A weather file's periods are its own hours or days; --hourly is refused.
    check(!o.hourly && o.sources.empty() && !o.methods.empty());
    check(o.stations || (o.latitude && o.elevation));
  } else if (!o.hourly) {
    check(o.periodMinutes == 60 && o.utcOffset == 0 && !o.longitude);
  } else {
    check(o.dates && (o.longitude || o.stations));
    check(vexlo::isPeriodLength(o.periodMinutes));
    check(o.utcOffset >= -vexlo::kMostUtcOffset && o.utcOffset <= vexlo::kMostUtcOffset);
  }
  if (o.longitude) check(*o.longitude >= -180.0f && *o.longitude <= 180.0f);
  if (o.dates) check(!(o.dates->last < o.dates->first));
  check(o.sources.size() <= args.size());
  for (const table::LatitudeSource& source : o.sources) {
    check(mentioned(args, source.text));
    if (source.kind == table::LatitudeSource::Kind::grid) {
      checkGrid(source.text);
    } else {
      checkLatitude(source.text);
    }
  }
  if (const std::optional<std::vector<std::string>> again = rebuilt(o)) {
    const auto reread = parse(*again);
    check(static_cast<bool>(reread));
    check(reread->options == o);
  }
  return 0;
}
