/*
 * Reads latitudes from the arguments, from grids or from standard input and writes their rows in
 * order. runCommand() parses the options and runs a Table, which submits each latitude as a job to
 * RowPipeline; the rows come back through TableOutput, which puts the header in front, to
 * StandardOutput. A false from the pipeline means that the table is over, and ended() finds out
 * why and picks the message. The reading methods return an exit status, and the first that is not
 * kSuccess ends the run. A bad latitude drains the pipeline first, so its message follows the rows
 * before it.
 */
#include "table/command.h"

#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "numbers/latitude_text.h"
#include "platform/write_all.h"
#include "table/grid.h"
#include "table/line_reader.h"
#include "table/options.h"
#include "table/pipeline.h"
#include "table/quoting.h"
#include "table/rows.h"
#include "table/standard_output.h"
#include "vexlo/version.h"

namespace vexlo::table {

using numbers::describe;
using numbers::LatitudeProblem;
using numbers::LatitudeReading;
using numbers::readLatitude;
namespace {

constexpr std::string_view kProgram = "vexlo-table";

// One line on standard error; a failure to write it has nowhere to go.
void message(std::string_view text) {
  const std::string line = std::string(kProgram) + ": " + std::string(text) + "\n";
  platform::writeAll(2, line.data(), line.size());
}

int defaultJobs() {
  // hardware_concurrency() returns 0 when the number is unknown, so one thread is the fallback;
  // otherwise the count is held to kMostJobs.
  const unsigned processors = std::thread::hardware_concurrency();
  if (processors == 0) return 1;
  return processors > static_cast<unsigned>(kMostJobs) ? kMostJobs : static_cast<int>(processors);
}

// "standard input, line 7: " for a latitude read from there.
std::string placeOf(std::int64_t line) {
  if (line == 0) return "";
  return "standard input, line " + std::to_string(line) + ": ";
}

// The rows on standard output, with the header in front of the first ones.
class TableOutput : public RowSink {
 public:
  TableOutput(StandardOutput& out, Format format, bool header)
      : out_(out), header_(header ? headerLine(format) : std::string_view()) {}

  bool take(std::string_view rows) override {
    // Empty rows must not bring out the header; they only ask whether the output still works.
    if (rows.empty()) return !out_.failed();
    return writeHeader() && out_.write(rows);
  }

  // A table without rows still has its header.
  bool writeHeader() {
    if (!header_.empty() && !out_.write(header_)) return false;
    // Cleared once written, so the header goes out a single time however many batches follow.
    header_ = {};
    return !out_.failed();
  }

 private:
  StandardOutput& out_;
  std::string_view header_;  // until it is written
};

// The latitudes of one run, read in order and handed to the pipeline.
class Table {
 public:
  explicit Table(const TableOptions& options)
      : options_(options),
        output_(out_, options.format, options.header),
        pipeline_(RowStyle{options.format, options.units}, options.polar, options.jobs, output_) {}

  int run() {
    const int status = options_.sources.empty() ? readStandardInput() : readSources();
    if (status != kSuccess) return status;
    // The drain comes first, so that take() has put the header before any rows; writeHeader() then
    // finds it already cleared, unless there were none.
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
    std::variant<Grid, std::string> parsed = Grid::parse(text);
    if (const std::string* problem = std::get_if<std::string>(&parsed))
      return usageError("invalid grid " + inQuotes(text) + ": " + *problem);
    Grid& grid = std::get<Grid>(parsed);
    // Each point comes as text and goes through latitude() like an argument, so one that
    // readLatitude() refuses fails when it is reached, after the rows of the points before it.
    while (std::optional<std::string> point = grid.next()) {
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
          // If the table has already ended for another reason, ended() tells of that instead of
          // the read error.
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

  static std::string_view trimmed(std::string_view line) {
    // For "  12.5\t" the first position is 2 and the last 5, so 4 characters are kept. A line of
    // blanks returns early, because the subtraction needs a real position.
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return line.substr(first, line.find_last_not_of(" \t") - first + 1);
  }

  int latitude(std::string_view text, std::int64_t line) {
    const LatitudeReading reading = readLatitude(text);
    if (reading.problem != LatitudeProblem::none)
      return usageError(placeOf(line) + "invalid latitude " + inQuotes(text) + ": " +
                        std::string(describe(reading.problem)));
    // The job owns a copy of its text: the reader behind a line is gone when readStandardInput()
    // returns, while jobs may still wait for the drain in run().
    if (!pipeline_.submit({reading.value, std::string(text), line})) return ended();
    return kSuccess;
  }

  // The rows before the error go out first.
  int usageError(const std::string& text) {
    // Should an earlier latitude have stopped the table, ended() reports that, and the status is
    // kFailure rather than kUsageError.
    if (!pipeline_.drain()) return ended();
    message(text);
    return kUsageError;
  }

  // The table ended early: a write failed, or a polar day stopped it.
  int ended() {
    if (out_.failed()) return writeFailure();
    if (const std::optional<PolarStop>& stop = pipeline_.polarStop()) {
      message(placeOf(stop->job.line) + "latitude " + inQuotes(stop->job.text) + ": no " +
              (stop->noSunrise ? "sunrise" : "sunset") + " on day " + std::to_string(stop->day) +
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

  // Held by reference: runCommand() keeps the parsed command line until run() returns. The order
  // of the next three members matters: output_ refers to out_ and pipeline_ to output_, so each is
  // built after what it uses and destroyed before it.
  const TableOptions& options_;
  StandardOutput out_;
  TableOutput output_;
  RowPipeline pipeline_;
};

int writeText(std::string_view text) {
  StandardOutput out;
  // A failure of close() counts like one of write(), so the text is a success only when both went
  // well.
  if (out.write(text) && out.close()) return kSuccess;
  message("write error on standard output: " + std::string(std::strerror(out.error())));
  return kFailure;
}

}  // namespace

int runCommand(int argc, char** argv) {
  std::vector<std::string_view> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  try {
    const std::variant<CommandLine, UsageError> parsed = parseCommandLine(args, defaultJobs());
    if (const UsageError* error = std::get_if<UsageError>(&parsed)) {
      message(error->message);
      return kUsageError;
    }
    const CommandLine& line = std::get<CommandLine>(parsed);
    switch (line.action) {
      case Action::help:
        return writeText(usageText());
      case Action::version:
        return writeText(std::string(kProgram) + " " + kVersion + "\n");
      case Action::table:
        break;
    }
    return Table(line.options).run();
  } catch (const std::bad_alloc&) {
    message("out of memory");
    return kFailure;
  }
}

}  // namespace vexlo::table
