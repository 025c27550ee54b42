#pragma once
// The command line of vexlo-table. Options shape the whole table and are all
// read before the first row; the latitudes they come with (arguments and
// --grid) are kept as texts, in the order given, and are read one by one as
// the table is written.
//
// Long options take their value as "--name=value" or as the next argument.
// An argument that starts with "-" and then a digit or a point is a
// latitude ("-33.75"), not an option; after "--" every argument is one.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "table/sources/csv_reader.h"
#include "table/text/calendar_text.h"
#include "table/text/parsed.h"
#include "table/text/style.h"
#include "table/text/weather_units.h"
#include "vexlo/et.h"
#include "vexlo/solar.h"

namespace vexlo::table {

struct LatitudeSource {
  enum class Kind { latitude, grid };
  Kind kind;
  std::string text;
  bool operator==(const LatitudeSource&) const = default;
};

inline constexpr int kMostJobs = 1024;

struct TableOptions {
  Format format = Format::csv;
  bool header = true;
  Units units = Units::MJ;
  PolarPolicy polar = PolarPolicy::clip;
  Declination declination = Declination::cooper;
  int jobs = 1;
  // Empty: the latitudes come from standard input (or the station file).
  std::vector<LatitudeSource> sources;
  // --year or --dates; without them, the 365-day year.
  std::optional<DateSpan> dates;
  // The station file, "-" for standard input.
  std::optional<std::string> stations;
  std::optional<std::string> latitudeColumn;
  std::optional<std::string> longitudeColumn;
  // How the station file is read: its delimiter (none: told from its
  // header), its decimal separator in the latitude and longitude, its
  // encoding, and its columns' new names (old, new).
  std::optional<char> delimiter;
  bool decimalComma = false;
  Encoding encoding = Encoding::utf8;
  std::vector<std::pair<std::string, std::string>> renames;
  // --columns as given; the columns it names are known once the station
  // file's header is read.
  std::optional<std::string> columns;
  // --hourly: rows of periods of `periodMinutes` on a clock `utcOffset`
  // minutes ahead of UTC, at `longitude` or the station file's longitudes.
  bool hourly = false;
  std::int32_t periodMinutes = 60;
  std::int32_t utcOffset = 0;
  std::optional<float> longitude;
  // --weather: the rows are a weather file's records and their reference
  // evapotranspiration; the station is --latitude, --longitude and
  // --elevation, or each row's in --stations.
  std::optional<std::string> weather;
  bool labelledByEnd = false;
  bool localTimes = false;  // --utc-offset given: the clock of times without an offset
  InputUnits inputUnits;
  std::vector<std::string> missing;
  std::optional<float> latitude;
  std::optional<double> elevation;
  double windHeight = 2.0;
  std::string stationColumn = "id";
  std::vector<et::Method> methods;  // empty: fao56
  et::ClearSky clearSky = et::ClearSky::simple;
  double kRs = 0.16;
  double ko = 0.0;
  bool estimate = false;
  bool operator==(const TableOptions&) const = default;
};

enum class Action { table, help, version };

struct CommandLine {
  Action action = Action::table;
  TableOptions options;
};

// `args` is the command line without the program name; `defaultJobs` is
// what --jobs is without the option. A failure is a usage error, its
// message what follows "vexlo-table: ".
Parsed<CommandLine> parseCommandLine(std::span<const std::string_view> args, int defaultJobs);

// One row of vexlo-table's option table: the parser, the usage text and the
// documentation checks all read this table, so an option exists everywhere
// or nowhere.
struct OptionState;
using OptionSetter = std::optional<Failure> (*)(OptionState&, std::string_view value);

struct OptionEntry {
  std::string_view name;       // without "--"
  std::string_view valueName;  // as the usage shows it ("FORMAT"); empty for a flag
  std::string_view help;       // the usage's lines, '\n' between them
  OptionSetter set;
  // The option this one needs, as "hourly", or any of several, as
  // "hourly|weather".
  std::string_view needs = {};
  char shortName = '\0';  // 'h' for -h
};

std::span<const OptionEntry> optionTable();

// The text of --help.
std::string_view usageText();

}  // namespace vexlo::table
