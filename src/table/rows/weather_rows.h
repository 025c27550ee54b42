#pragma once
// The rows of a weather file: each record's reference evapotranspiration
// by the methods of --et (vexlo/et.h), with the columns --columns picks:
// the time, the station's columns, the terms of the first method, the
// method columns, the flags and the weather file's own columns. A job is a
// run of records in the file's order; the pipeline (flow/pipeline.h) writes
// their rows in that order. Hours carry the low-sun fcd of their station
// from row to row: the reader works it out in order and hands each hour the
// value its station had before it, so any cut of the rows gives the same
// bits.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "table/sources/weather.h"
#include "table/text/parsed.h"
#include "table/text/style.h"
#include "table/text/text_buffer.h"
#include "vexlo/et.h"

namespace vexlo::table {

// The output column of each method.
std::string_view methodColumn(et::Method method);
// A method by its --et name ("short", "fao56", ...).
std::optional<et::Method> methodOfName(std::string_view name);
bool hasHourlyForm(et::Method method);

enum class WeatherTerm : std::uint8_t {
  pressure,
  gamma,
  es,
  ea,
  slope,
  u2,
  ra,
  nMax,
  rso,
  rs,
  fcd,
  rns,
  rnl,
  rn,
  g
};
inline constexpr std::string_view kWeatherTermNames[] = {
    "pressure", "gamma", "es",  "ea",  "slope", "u2", "ra", "n_max",
    "rso",      "rs",    "fcd", "rns", "rnl",   "rn", "g"};

// The station columns of --columns, in the order of WeatherStation::texts.
inline constexpr std::string_view kWeatherStationColumns[] = {"", "lat", "lon", "elevation",
                                                              "wind_height"};

struct WeatherColumn {
  enum class Kind : std::uint8_t { time, station, term, method, flags, passed };
  Kind kind = Kind::time;
  std::size_t index = 0;  // of the station column, term, method or passed column
};

struct WeatherLayout {
  std::vector<WeatherColumn> columns;
  std::vector<std::string> names;          // each column's header name
  std::vector<std::size_t> passedColumns;  // the weather file's columns passed through
};

// The columns of the table: by default the time, the station column with
// --stations, the method columns and flags; or those `list` names.
Parsed<WeatherLayout> chooseWeatherColumns(const WeatherHeader& header,
                                           const std::vector<et::Method>& methods,
                                           const std::optional<std::string>& stationColumn,
                                           const std::optional<std::string>& list);

// The inputs a method lacks on a row, as the flags name them, in order.
enum class Lacking : std::uint8_t { tmax, tmin, t, ea, rs, u2 };
inline constexpr std::string_view kLackingNames[] = {"tmax", "tmin", "t", "ea", "rs", "u2"};
inline constexpr std::size_t kLackingCount = 6;
// A bit for each Lacking, 0 when the method has all it needs.
std::uint32_t lackingInputs(const WeatherRow& row, et::Method method, bool hourly, bool estimate);

struct WeatherSettings {
  Format format = Format::csv;
  bool hourly = false;
  bool labelledByEnd = false;
  std::vector<et::Method> methods;
  et::Options options;
  WeatherLayout layout;
  // How a message names the file and its sunshine column.
  std::string fileName;
  std::string sunshineColumn;
};

struct WeatherJob {
  std::vector<WeatherRow> rows;
  std::vector<const WeatherStation*> stations;  // of each row
  std::vector<double> fcd;                      // hours: the station's carried fcd before each
};

// A value that ends the table: the row whose sunshine hours exceed N.
struct WeatherStop {
  std::string problem;
};

class WeatherJobs {
 public:
  using Job = WeatherJob;
  using Stop = WeatherStop;
  struct Scratch {};

  explicit WeatherJobs(WeatherSettings settings);

  std::size_t estimatedBytes(const WeatherJob& job) const;
  std::size_t writingRoom(const WeatherJob& job) const;
  std::size_t mostWritingRoom() const { return 0; }
  std::size_t aloneBytes() const { return 1 << 16; }

  template <class Each>
  bool cut(WeatherJob job, std::size_t bytes, Each&& each) const {
    if (estimatedBytes(job) <= bytes || job.rows.size() < 2) return each(std::move(job));
    WeatherJob piece;
    std::size_t pieceBytes = 0;
    for (std::size_t i = 0; i < job.rows.size(); ++i) {
      const std::size_t rowBytes = rowEstimate(job.rows[i]);
      if (!piece.rows.empty() && pieceBytes + rowBytes > bytes) {
        if (!each(std::move(piece))) return false;
        piece = WeatherJob();
        pieceBytes = 0;
      }
      piece.rows.push_back(std::move(job.rows[i]));
      piece.stations.push_back(job.stations[i]);
      if (!job.fcd.empty()) piece.fcd.push_back(job.fcd[i]);
      pieceBytes += rowBytes;
    }
    return piece.rows.empty() || each(std::move(piece));
  }

  std::optional<WeatherStop> compute(const WeatherJob& job, Scratch& scratch,
                                     TextBuffer& out) const;

  // The carried fcd after `row` at `station`, from `before`, as compute
  // will see it.
  double fcdAfter(const WeatherRow& row, const WeatherStation& station, double before) const;

 private:
  std::size_t rowEstimate(const WeatherRow& row) const;

  std::shared_ptr<const WeatherSettings> settings_;
  std::vector<std::string> before_;  // the text before each column, keys in jsonl
  std::string rowEnd_;
  std::size_t sameRowBytes_ = 0;
};

// The header line with its line feed; empty for jsonl.
Parsed<std::string> weatherHeaderLine(const WeatherLayout& layout, Format format);

}  // namespace vexlo::table
