/*
 * Runs the --weather table from start to exit status. runWeather opens the weather file, checks
 * its header, takes the stations from a file or from the options and settles the columns; only
 * then does it build a WeatherTable, whose run() reads the rows. The reading loop finds each
 * record's station, tallies the inputs it lacks and gathers records into jobs. The pipeline
 * computes the jobs and hands their text to WeatherOutput, which writes to standard output.
 * Problems with options or data end in kUsageError; read, write and memory failures end in
 * kFailure.
 */
#include "table/command/weather_command.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/files.h"
#include "table/command/command.h"
#include "table/command/standard_output.h"
#include "table/flow/pipeline.h"
#include "table/rows/weather_rows.h"
#include "table/sources/weather.h"
#include "table/text/quoting.h"

namespace vexlo::table {
namespace {

// Records gathered into one job: enough that handing a job on costs little
// beside its rows.
constexpr std::size_t kRowsPerJob = 1024;

// The name as messages show it: a path stays bare when quoting does no more than put ' on both
// sides, and otherwise appears in its quoted form.
std::string fileName(const std::string& path) {
  if (path == "-") return "standard input";
  const std::string quoted = inQuotes(path);
  return quoted == "'" + path + "'" ? path : quoted;
}

// The rows on standard output, the header in front of the first ones.
class WeatherOutput : public RowSink {
 public:
  WeatherOutput(StandardOutput& out, std::string header) : out_(out), header_(std::move(header)) {}
  // Empty text does not bring the header out; it only reports whether output still works.
  bool take(std::string_view rows) override {
    if (rows.empty()) return !out_.failed();
    return writeHeader() && out_.write(rows);
  }
  void startedThreads(std::size_t started, std::size_t wanted) override {
    writeMessage("started " + std::to_string(started) + " of " + std::to_string(wanted) +
                 (wanted == 1 ? " thread" : " threads") + "; going on with " +
                 (started == 0 ? "the main thread alone" : "those"));
  }
  // Clearing the header after it is written makes later calls write nothing, so both take() and
  // the end of run() may call this. A header that was empty from the start, as without a header
  // line, passes straight through.
  bool writeHeader() {
    if (!header_.empty() && !out_.write(header_)) return false;
    header_.clear();
    return !out_.failed();
  }

 private:
  StandardOutput& out_;
  std::string header_;
};

// What the end-of-run note says of a station.
struct StationCount {
  std::string name;
  std::int64_t rows = 0;
  // Rows for which at least one method lacks an input; a row counts once here however many methods
  // it fails.
  std::int64_t without = 0;
  // Rows lacking each input, indexed by bit number. One row can raise several of these, so
  // together they may exceed `without`.
  std::int64_t lacking[kLackingCount] = {};
  // One flag for each entry of methods_, in the same order.
  std::vector<bool> methodLacked;
};

// An open file, closed at the end.
struct OpenFile {
  int fd = -1;
  OpenFile() = default;
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() {
    if (fd > 0) platform::closeFile(fd);
  }
};

// Standard input is returned without being stored in `file`, so the destructor leaves it open. For
// a path, `file` owns the descriptor and must outlive whatever reads from the returned number.
Parsed<int> openInput(const std::string& path, OpenFile& file) {
  if (path == "-") return 0;
  file.fd = platform::openForReading(path.c_str());
  if (file.fd < 0) return failed("cannot open " + fileName(path) + ": " + std::strerror(errno));
  return file.fd;
}

// Reads on the calling thread and leaves the computing to the pipeline. One of `stations` and
// `single` is null: with a station file each row is looked up by name, without one all rows share
// the single station.
class WeatherTable {
 public:
  WeatherTable(const TableOptions& options, WeatherFile& file, WeatherSettings settings,
               std::string header, const WeatherStations* stations, const WeatherStation* single,
               std::string stationsName)
      : options_(options),
        file_(file),
        methods_(settings.methods),
        hourly_(settings.hourly),
        stations_(stations),
        single_(single),
        stationsName_(std::move(stationsName)),
        output_(out_, std::move(header)),
        work_(std::move(settings)),
        pipeline_(work_, options.jobs, output_) {}

  // The header is written again after draining so that a file without rows still yields one. The
  // notes wait until close() has succeeded, so they appear only for a table that went out whole.
  int run() {
    int status = kSuccess;
    try {
      status = readRows();
    } catch (const std::bad_alloc&) {
      writeMessage("out of memory while reading the weather file");
      return kFailure;
    }
    if (status != kSuccess) return status;
    if (!pipeline_.drain() || !output_.writeHeader()) return ended();
    if (!out_.close()) return writeFailure();
    noteCounts();
    return kSuccess;
  }

 private:
  int readRows() {
    WeatherRow row;
    for (;;) {
      // When the file is not ready, the rows gathered so far go on even if they are fewer than a
      // full job, so they do not wait for the next record.
      if (!file_.ready() && !handOn()) return ended();
      Parsed<bool> got = file_.next(row, options_.format);
      if (!got) return badValue(got.problem());
      // False ends the loop for a read error as well as for the end of the file; file_.error()
      // tells them apart below.
      if (!*got) break;
      const WeatherStation* station = single_;
      if (stations_) {
        station = stations_->find(row.station);
        if (station == nullptr)
          return badValue(file_.name() + ", line " + std::to_string(row.line) + ", column " +
                          inQuotes(options_.stationColumn) + ": a station not in " + stationsName_ +
                          " " + inQuotes(row.station));
      }
      // Both the tally and the fcd step read the row, so they come before it is moved into the
      // job.
      count(row);
      if (hourly_) {
        // Each hourly row gets the fcd left by its station's previous row, starting at 1.0, and
        // then updates it. This is done here, in file order, because jobs may be computed side by
        // side: with a single station and full jobs, row 1025 opens the second job but needs the
        // value left by row 1024.
        double& fcd = fcd_.try_emplace(station, 1.0).first->second;
        job_.fcd.push_back(fcd);
        fcd = work_.fcdAfter(row, *station, fcd);
      }
      job_.stations.push_back(station);
      job_.rows.push_back(std::move(row));
      row = WeatherRow();
      if (job_.rows.size() >= kRowsPerJob && !handOn()) return ended();
    }
    if (!handOn()) return ended();
    if (file_.error() != 0) {
      // The rows read before the error are written before the message.
      if (!pipeline_.drain()) return ended();
      writeMessage("read error on " + file_.name() + ": " + std::strerror(file_.error()));
      return kFailure;
    }
    return kSuccess;
  }

  // The job gathered goes to the pipeline.
  bool handOn() {
    // An empty job is not submitted, so callers may hand on at any time. False means the pipeline
    // takes no more, and callers then return ended() to report why.
    if (job_.rows.empty()) return true;
    WeatherJob job = std::move(job_);
    job_ = WeatherJob();
    return pipeline_.submit(std::move(job));
  }

  void count(const WeatherRow& row) {
    // The index is the size before the new entry is added, which is that entry's position; for a
    // known name the stored position is kept. counts_ thus stays in order of first appearance,
    // which is the order of the notes.
    auto [at, first] = index_.try_emplace(row.station, counts_.size());
    if (first) {
      counts_.emplace_back();
      counts_.back().name = row.station;
      counts_.back().methodLacked.assign(methods_.size(), false);
    }
    StationCount& c = counts_[at->second];
    ++c.rows;
    std::uint32_t lacking = 0;
    for (std::size_t m = 0; m < methods_.size(); ++m) {
      const std::uint32_t bits = lackingInputs(row, methods_[m], hourly_, options_.estimate);
      if (bits != 0) c.methodLacked[m] = true;
      // Bits are merged over the methods so that an input two methods lack counts once: 0b100 and
      // 0b110 give 0b110, raising lacking[1] and lacking[2] by one each and `without` by one.
      lacking |= bits;
    }
    if (lacking == 0) return;
    ++c.without;
    for (std::size_t l = 0; l < kLackingCount; ++l)
      if ((lacking >> l & 1U) != 0) ++c.lacking[l];
  }

  // One line for each station with rows without ET.
  void noteCounts() const {
    for (const StationCount& c : counts_) {
      if (c.without == 0) continue;
      // The finished line has the shape "station 'A': 3 of 10 rows without X, Y (missing: p 2, q
      // 3)"; without a station file the weather file's name stands in front.
      std::string line = stations_ ? "station " + inQuotes(c.name) : file_.name();
      line += ": " + std::to_string(c.without) + " of " + std::to_string(c.rows) + " rows without ";
      bool first = true;
      for (std::size_t m = 0; m < methods_.size(); ++m) {
        if (!c.methodLacked[m]) continue;
        line.append(first ? "" : ", ").append(methodColumn(methods_[m]));
        first = false;
      }
      line += " (missing:";
      first = true;
      for (std::size_t l = 0; l < kLackingCount; ++l) {
        if (c.lacking[l] == 0) continue;
        line.append(first ? " " : ", ")
            .append(kLackingNames[l])
            .append(" ")
            .append(std::to_string(c.lacking[l]));
        first = false;
      }
      writeMessage(line + ")");
    }
  }

  // The rows before the bad value go out first.
  int badValue(const std::string& problem) {
    // If the pipeline or the output fails on these earlier rows, that failure is reported in place
    // of this problem.
    if (!handOn() || !pipeline_.drain()) return ended();
    writeMessage(problem);
    return kUsageError;
  }

  // Turns a false from the pipeline or the output into one message and a status. A write failure
  // comes first; a problem that stopped the pipeline is told only after the output has closed, and
  // a failure to close takes its place.
  int ended() {
    if (out_.failed()) return writeFailure();
    if (pipeline_.outOfMemory()) {
      writeMessage("out of memory while computing the rows");
      return kFailure;
    }
    if (const auto& stopped = pipeline_.stopped()) {
      if (!out_.close()) return writeFailure();
      writeMessage(stopped->stop.problem);
      return kUsageError;
    }
    return kFailure;
  }

  int writeFailure() {
    writeMessage("write error on standard output: " + std::string(std::strerror(out_.error())));
    return kFailure;
  }

  const TableOptions& options_;
  WeatherFile& file_;
  // Copied, like hourly_, before the constructor moves the settings into work_; both must stay
  // declared ahead of it.
  std::vector<et::Method> methods_;
  bool hourly_;
  const WeatherStations* stations_;
  const WeatherStation* single_;
  std::string stationsName_;
  // The order of these four matters: output_ refers to out_, and pipeline_ is built on work_ and
  // output_. Destruction runs backwards, so the pipeline goes before what it uses.
  StandardOutput out_;
  WeatherOutput output_;
  WeatherJobs work_;
  OrderedPipeline<WeatherJobs> pipeline_;
  WeatherJob job_;
  // Keyed by the station's address, so the stations must stay in place while the table runs.
  std::unordered_map<const WeatherStation*, double> fcd_;
  std::unordered_map<std::string, std::size_t> index_;
  std::vector<StationCount> counts_;
};

}  // namespace

// Needs options.weather set and, without a station file, latitude and elevation too, since they
// are dereferenced unchecked.
int runWeather(const TableOptions& options) {
  const auto usage = [](const std::string& problem) {
    writeMessage(problem);
    return kUsageError;
  };
  if (options.stations && *options.stations == "-" && *options.weather == "-")
    return usage("--weather and --stations cannot both be standard input");
  // Lives until the function returns because rows are read during run(); the station file's
  // descriptor can close at the end of its block, once it has been read.
  OpenFile weatherFd;
  Parsed<int> fd = openInput(*options.weather, weatherFd);
  if (!fd) return usage(fd.problem());
  WeatherReading reading;
  reading.dialect = {options.delimiter, options.encoding};
  reading.decimalComma = options.decimalComma;
  reading.renames = options.renames;
  reading.missing = options.missing;
  reading.units = options.inputUnits;
  if (options.stations) reading.stationColumn = options.stationColumn;
  // Without --utc-offset a time must carry its own offset.
  if (options.localTimes) reading.utcOffset = options.utcOffset;
  WeatherFile file(*fd, fileName(*options.weather), std::move(reading));
  Parsed<WeatherHeader> header = file.readHeader();
  if (!header) {
    // A failed read is kFailure, while a header that was read but does not fit is a usage error.
    if (file.error() != 0) {
      writeMessage("read error on " + file.name() + ": " + std::strerror(file.error()));
      return kFailure;
    }
    return usage(header.problem());
  }
  for (const et::Method method : options.methods)
    if (header->hourly && !hasHourlyForm(method))
      return usage("--et=" + std::string(et::methodName(method)) + " is daily only, and " +
                   file.name() + " has hourly rows (its time column)");

  WeatherStations stations;
  WeatherStation single;
  std::string stationsName;
  if (options.stations) {
    OpenFile stationsFd;
    Parsed<int> sfd = openInput(*options.stations, stationsFd);
    if (!sfd) return usage(sfd.problem());
    stationsName = fileName(*options.stations);
    Parsed<bool> read = stations.read(*sfd, stationsName, {options.delimiter, options.encoding},
                                      options.decimalComma, options.stationColumn,
                                      options.windHeight, header->hourly, options.format);
    if (!read) return usage(read.problem());
  } else {
    // Only hourly rows insist on a longitude; for daily ones 0 is passed when none is given.
    if (header->hourly && !options.longitude)
      return usage(file.name() + " has hourly rows: give the station's --longitude");
    single = singleStation(*options.latitude, options.longitude.value_or(0.0f), *options.elevation,
                           options.windHeight, options.format);
  }
  Parsed<WeatherLayout> layout = chooseWeatherColumns(
      *header, options.methods,
      options.stations ? std::optional<std::string>(options.stationColumn) : std::nullopt,
      options.columns);
  if (!layout) return usage(layout.problem());
  Parsed<std::string> line = weatherHeaderLine(*layout, options.format);
  if (!line) return usage(line.problem());
  // The line is built even when it is not wanted, so a problem in it is still reported; emptied,
  // it makes writeHeader() write nothing.
  if (!options.header) line->clear();
  // Must come before the layout is moved into the settings below.
  file.passThrough(layout->passedColumns);

  WeatherSettings settings;
  settings.format = options.format;
  settings.hourly = header->hourly;
  settings.labelledByEnd = options.labelledByEnd;
  settings.methods = options.methods;
  settings.options.clearSky = options.clearSky;
  settings.options.kRs = options.kRs;
  settings.options.dewPointDepression = options.ko;
  settings.options.estimate = options.estimate;
  settings.options.solar = {options.polar, options.declination};
  settings.layout = std::move(*layout);
  settings.fileName = file.name();
  settings.sunshineColumn = file.columnOf(WeatherVariable::n);
  std::unique_ptr<WeatherTable> table;
  // Covers only the construction; run() catches running out of memory while reading by itself.
  try {
    table = std::make_unique<WeatherTable>(options, file, std::move(settings), std::move(*line),
                                           options.stations ? &stations : nullptr,
                                           options.stations ? nullptr : &single,
                                           std::move(stationsName));
  } catch (const std::bad_alloc&) {
    writeMessage("out of memory while preparing the table");
    return kFailure;
  }
  return table->run();
}

}  // namespace vexlo::table
