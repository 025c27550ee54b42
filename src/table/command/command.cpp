#include "table/command/command.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/threads.h"
#include "platform/write_all.h"
#include "table/command/options.h"
#include "table/command/standard_output.h"
#include "table/command/weather_command.h"
#include "table/flow/pipeline.h"
#include "table/rows/columns.h"
#include "table/rows/rows.h"
#include "table/rows/table_jobs.h"
#include "table/sources/grid.h"
#include "table/sources/latitude_argument.h"
#include "table/sources/line_reader.h"
#include "table/sources/stations.h"
#include "table/text/field_text.h"
#include "table/text/quoting.h"
#include "vexlo/hourly.h"
#include "vexlo/version.h"

namespace vexlo::table {
namespace {

constexpr std::string_view kProgram = "vexlo-table";
// The stack of each thread the table starts: the threads keep their large
// parts on the heap, and a small stack leaves the address space to them.
constexpr std::size_t kThreadStackBytes = std::size_t{256} << 10;

std::optional<PeriodOptions> periodOptions(const TableOptions& options) {
  if (!options.hourly) return std::nullopt;
  return PeriodOptions{
      {options.polar, options.declination}, options.periodMinutes, options.utcOffset};
}

// One line on standard error; a failure to write it has nowhere to go. A
// short line takes no memory, so that running out of it can still be told.
void message(std::string_view text) {
  char line[512];
  const std::size_t size = kProgram.size() + 2 + text.size() + 1;
  if (size > sizeof line) {
    const std::string whole = std::string(kProgram) + ": " + std::string(text) + "\n";
    platform::writeAll(2, whole.data(), whole.size());
    return;
  }
  char* out = std::copy(kProgram.begin(), kProgram.end(), line);
  *out++ = ':';
  *out++ = ' ';
  out = std::copy(text.begin(), text.end(), out);
  *out = '\n';
  platform::writeAll(2, line, size);
}

int defaultJobs() {
  const unsigned processors = std::thread::hardware_concurrency();
  if (processors == 0) return 1;
  return processors > static_cast<unsigned>(kMostJobs) ? kMostJobs : static_cast<int>(processors);
}

// "standard input, line 7: " for a latitude read from there.
std::string placeOf(std::int64_t line) {
  if (line == 0) return "";
  return "standard input, line " + std::to_string(line) + ": ";
}

// How messages name a file: as given, unless it needs quotes to stay
// readable.
std::string fileName(const std::string& path) {
  const std::string quoted = inQuotes(path);
  return quoted == "'" + path + "'" ? path : quoted;
}

using RowPipeline = OrderedPipeline<TableJobs>;

// The rows on standard output, with the header in front of the first ones.
class TableOutput : public RowSink {
 public:
  TableOutput(StandardOutput& out, std::string header) : out_(out), header_(std::move(header)) {}

  bool take(std::string_view rows) override {
    if (rows.empty()) return !out_.failed();
    return writeHeader() && out_.write(rows);
  }

  void startedThreads(std::size_t started, std::size_t wanted) override {
    message((started == 0 ? std::string("started none") : "started " + std::to_string(started)) +
            " of " + std::to_string(wanted) + (wanted == 1 ? " thread" : " threads") +
            "; going on with " + (started == 0 ? "the main thread alone" : "those"));
  }

  // A table without rows still has its header.
  bool writeHeader() {
    if (!header_.empty() && !out_.write(header_)) return false;
    header_.clear();
    return !out_.failed();
  }

 private:
  StandardOutput& out_;
  std::string header_;  // until it is written
};

// The station file of --stations, open; nothing without one.
struct StationSource {
  int fd = -1;
  std::unique_ptr<StationFile> file;
  StationSource() = default;
  StationSource(const StationSource&) = delete;
  StationSource& operator=(const StationSource&) = delete;
  ~StationSource() {
    if (fd > 0) platform::closeFile(fd);
  }
};

// The note of the empty records a station file had.
void noteSkipped(const StationFile& file) {
  const std::int64_t skipped = file.skipped();
  if (skipped > 0)
    message(file.name() + ": skipped " + std::to_string(skipped) + " empty " +
            (skipped == 1 ? "record" : "records"));
}

// The latitudes of one run, read in order and handed to the pipeline.
class Table {
 public:
  Table(const TableOptions& options, const TableColumns& columns, std::string header,
        StationFile* stations)
      : options_(options),
        stations_(stations),
        output_(out_, std::move(header)),
        pipeline_(
            TableJobs(TableSettings{
                RowStyle{options.format, options.units, columns.chosen, columns.stations.keys},
                SolarOptions{options.polar, options.declination}, periodOptions(options)}),
            options.jobs, output_) {}

  int run() {
    int status = kSuccess;
    try {
      status = stations_                  ? readStations()
               : options_.sources.empty() ? readStandardInput()
                                          : readSources();
    } catch (const std::bad_alloc&) {
      // The rows handed on before are written or not, whole batches in
      // order: what is on standard output is the table's beginning.
      message(stations_ ? "out of memory while reading the station file"
                        : "out of memory while reading the latitudes");
      return kFailure;
    }
    if (status != kSuccess) return status;
    if (!pipeline_.drain() || !output_.writeHeader()) return ended();
    if (!out_.close()) return writeFailure();
    return kSuccess;
  }

 private:
  int readSources() {
    for (const LatitudeSource& source : options_.sources) {
      const int status = source.kind == LatitudeSource::Kind::grid ? walkGrid(source.text)
                                                                   : latitude(source.text, 0);
      if (status != kSuccess) return status;
    }
    return kSuccess;
  }

  int walkGrid(const std::string& text) {
    Parsed<Grid> grid = Grid::parse(text);
    if (!grid) return usageError("invalid grid " + inQuotes(text) + ": " + grid.problem());
    while (std::optional<std::string> point = grid->next()) {
      const int status = latitude(*point, 0);
      if (status != kSuccess) return status;
    }
    return kSuccess;
  }

  int readStandardInput() {
    LineReader input;
    std::string_view line;
    for (;;) {
      // Rows already computed go out before the wait for more input, so a
      // latitude typed or piped in gets its rows at once.
      if (!input.ready() && !pipeline_.drain()) return ended();
      switch (input.next(line)) {
        case LineReader::Status::end:
          return kSuccess;
        case LineReader::Status::error:
          if (!pipeline_.drain()) return ended();
          message("read error on standard input: " + std::string(std::strerror(input.error())));
          return kFailure;
        case LineReader::Status::tooLong:
          return usageError(placeOf(input.lineNumber()) + "line longer than " +
                            std::to_string(kLongestLine) + " bytes, beginning " +
                            inQuotes(input.head()));
        case LineReader::Status::line:
          break;
      }
      const std::string_view text = trimmed(line);
      if (text.empty() || text.front() == '#') continue;
      const int status = latitude(text, input.lineNumber());
      if (status != kSuccess) return status;
    }
  }

  int readStations() {
    Station station;
    bool submitted = false;
    for (;;) {
      // As for standard input: rows go out before the wait for more.
      if (!stations_->ready() && !pipeline_.drain()) return ended();
      Parsed<bool> read = stations_->next(station, options_.format);
      if (!read)
        return usageError(read.problem() +
                          (submitted ? "; the rows of the stations before it were written" : ""));
      if (!*read) break;
      TableJob job;
      job.latitude = station.latitude;
      job.text = std::move(station.latitudeText);
      job.place = std::move(station.place);
      job.stationTexts = std::move(station.texts);
      job.longitude =
          stations_->hasLongitude() ? station.longitude : options_.longitude.value_or(0);
      if (!submit(std::move(job))) return ended();
      submitted = true;
    }
    if (stations_->error() == 0) {
      noteSkipped(*stations_);
      return kSuccess;
    }
    if (!pipeline_.drain()) return ended();
    message("read error on " + stations_->name() + ": " + std::strerror(stations_->error()));
    return kFailure;
  }

  static std::string_view trimmed(std::string_view line) {
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return line.substr(first, line.find_last_not_of(" \t") - first + 1);
  }

  int latitude(std::string_view text, std::int64_t line) {
    Parsed<float> value = parseLatitude(text);
    if (!value) return usageError(placeOf(line) + value.problem());
    TableJob job;
    job.latitude = *value;
    job.text = std::string(text);
    job.place = placeOf(line);
    job.longitude = options_.longitude.value_or(0.0f);
    if (!submit(std::move(job))) return ended();
    return kSuccess;
  }

  // One job for each calendar year the dates touch; the 365-day year is
  // that of a common year. The pipeline cuts a job whose rows are long.
  bool submit(TableJob job) {
    if (!options_.dates) return pipeline_.submit(std::move(job));
    const CalendarDay first = calendarDay(options_.dates->first);
    const CalendarDay last = calendarDay(options_.dates->last);
    for (std::int32_t year = first.year; year <= last.year; ++year) {
      TableJob piece = job;
      piece.year = year;
      piece.firstDOY = year == first.year ? first.DOY : 1;
      piece.lastDOY = year == last.year ? last.DOY : daysInYear(year);
      if (!pipeline_.submit(std::move(piece))) return false;
    }
    return true;
  }

  // The rows before the error go out first.
  int usageError(const std::string& text) {
    if (!pipeline_.drain()) return ended();
    message(text);
    return kUsageError;
  }

  // The table ended early: a write failed, or a polar day stopped it.
  int ended() {
    if (out_.failed()) return writeFailure();
    if (pipeline_.outOfMemory()) {
      message("out of memory while computing the rows");
      return kFailure;
    }
    if (const std::optional<RowPipeline::Stopped>& stopped = pipeline_.stopped()) {
      const TableJob& job = stopped->job;
      const PolarStop& stop = stopped->stop;
      std::string day = "day " + std::to_string(stop.day);
      if (options_.dates) {
        char date[kDateLength];
        writeDate(date, calendarDate({job.year, stop.day}));
        day = std::string(date, kDateLength);
      }
      message(job.place + "latitude " + inQuotes(job.text) + ": no " +
              (stop.side == PolarSide::noSunrise ? "sunrise" : "sunset") + " on " + day +
              " (--polar=stop)");
      // What was written must still reach its file.
      if (!out_.close()) return writeFailure();
    }
    return kFailure;
  }

  int writeFailure() {
    message("write error on standard output: " + std::string(std::strerror(out_.error())));
    return kFailure;
  }

  const TableOptions& options_;
  StationFile* stations_;
  StandardOutput out_;
  TableOutput output_;
  RowPipeline pipeline_;
};

int writeText(std::string_view text) {
  StandardOutput out;
  if (out.write(text) && out.close()) return kSuccess;
  message("write error on standard output: " + std::string(std::strerror(out.error())));
  return kFailure;
}

StationReading stationReading(const TableOptions& options) {
  StationReading reading;
  reading.dialect = {options.delimiter, options.encoding};
  reading.decimalComma = options.decimalComma;
  reading.latitudeColumn = options.latitudeColumn;
  reading.longitudeColumn = options.longitudeColumn;
  reading.renames = options.renames;
  reading.takesLongitude = options.hourly;
  return reading;
}

// A station file opened and its header read; the failure is a usage
// error, or a read error when `readError` is set.
Parsed<StationColumns> openStation(const TableOptions& options, const std::string& name,
                                   StationSource& source, int& readError) {
  source.file =
      std::make_unique<StationFile>(source.fd < 0 ? 0 : source.fd, name, stationReading(options));
  Parsed<StationColumns> names = source.file->readHeader();
  readError = source.file->error();
  if (readError != 0) return failed("read error on " + name + ": " + std::strerror(readError));
  if (names && options.hourly && source.file->hasLongitude() == options.longitude.has_value())
    return failed(options.longitude
                      ? "--longitude cannot be given with the longitude column of " + name
                      : "--hourly needs a longitude: " + name +
                            " has no lon or longitude column; give --longitude=DEG or "
                            "--lon-column=NAME");
  return names;
}

// Every station of a file read, as the table would read it, and nothing
// kept: so that a bad record late in the file is told before any row is
// written.
Parsed<bool> checkStations(const TableOptions& options, StationSource& source, int& readError) {
  Station station;
  for (;;) {
    Parsed<bool> read = source.file->next(station, options.format);
    if (!read) return read;
    if (!*read) break;
  }
  readError = source.file->error();
  if (readError != 0)
    return failed("read error on " + source.file->name() + ": " + std::strerror(readError));
  return true;
}

// The station file opened and its header read, and a file given by name
// that is an ordinary file read whole first; `source` is then the file
// opened again for the rows (opened at once, so the same file). Standard
// input, a pipe or a device is read once, as it comes.
Parsed<StationColumns> openStations(const TableOptions& options, StationSource& source,
                                    int& readError) {
  const std::string& path = *options.stations;
  const bool standardInput = path == "-";
  const std::string name = standardInput ? "standard input" : fileName(path);
  std::error_code unknown;
  const bool ordinary = !standardInput && std::filesystem::is_regular_file(path, unknown);
  StationSource check;
  if (ordinary) {
    check.fd = platform::openForReading(path.c_str());
    if (check.fd < 0) return failed("cannot open " + fileName(path) + ": " + std::strerror(errno));
  }
  source.fd = standardInput ? -1 : platform::openForReading(path.c_str());
  if (source.fd < 0 && !standardInput)
    return failed("cannot open " + fileName(path) + ": " + std::strerror(errno));
  if (!ordinary) return openStation(options, name, source, readError);

  Parsed<StationColumns> names = openStation(options, name, check, readError);
  if (!names) return names;
  if (Parsed<bool> whole = checkStations(options, check, readError); !whole)
    return failed(whole.problem());
  Parsed<StationColumns> again = openStation(options, name, source, readError);
  if (!again) return again;
  if (again->names != names->names || source.file->headerFields() != check.file->headerFields())
    return failed(name + ": changed while it was read");
  return again;
}

// The columns of the table and its header, checked before anything is written.
Parsed<std::string> prepareColumns(const TableOptions& options, StationColumns stations,
                                   TableColumns& columns) {
  if (options.format == Format::jsonl)
    for (const std::string& name : stations.keys)
      if (Parsed<std::string> key = fieldText(name, Format::jsonl); !key)
        return failed("the station file's column " + inQuotes(name) + ": " + key.problem());
  Parsed<TableColumns> chosen =
      options.hourly
          ? choosePeriodColumns(std::move(stations), options.columns)
          : chooseColumns(std::move(stations), options.dates.has_value(), options.columns);
  if (!chosen) return failed(chosen.problem());
  columns = std::move(*chosen);
  Parsed<std::string> header = headerLine(columns, options.format);
  if (!header) return header;
  if (!options.header) header->clear();
  return header;
}

int runTable(const TableOptions& options) {
  if (options.weather) return runWeather(options);
  StationSource stations;
  StationColumns stationColumns;
  if (options.stations) {
    int readError = 0;
    Parsed<StationColumns> names = openStations(options, stations, readError);
    if (!names) {
      message(names.problem());
      return readError != 0 ? kFailure : kUsageError;
    }
    stationColumns = std::move(*names);
  }
  TableColumns columns;
  Parsed<std::string> header = prepareColumns(options, std::move(stationColumns), columns);
  if (!header) {
    message(header.problem());
    return kUsageError;
  }
  // A pipe's room for one batch: the writer then hands the reader a whole
  // batch at once instead of waking it for every 64 KiB.
  platform::widenPipe(1, kBatchBytes);
  platform::setThreadStackSize(kThreadStackBytes);
  // On the heap: the table's parts are large, and the stack may not grow
  // under an address-space limit.
  std::unique_ptr<Table> table;
  try {
    table = std::make_unique<Table>(options, columns, std::move(*header), stations.file.get());
  } catch (const std::bad_alloc&) {
    message("out of memory while preparing the table");
    return kFailure;
  }
  return table->run();
}

}  // namespace

void writeMessage(std::string_view text) { message(text); }

int runCommand(int argc, char** argv) {
  std::vector<std::string_view> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  try {
    const Parsed<CommandLine> line = parseCommandLine(args, defaultJobs());
    if (!line) {
      message(line.problem());
      return kUsageError;
    }
    switch (line->action) {
      case Action::help:
        return writeText(usageText());
      case Action::version:
        return writeText(std::string(kProgram) + " " + kVersion + "\n");
      case Action::table:
        break;
    }
    return runTable(line->options);
  } catch (const std::bad_alloc&) {
    message("out of memory");
    return kFailure;
  }
}

}  // namespace vexlo::table
