/*
 * Drives one run from start-up to exit status. The options are read and applied to diagnostics and
 * console first, then the latitude is read and the header and both tables go to the report. One
 * Run object carries the options, the report and the year through these steps. It outlives a
 * RunEnd thrown on the way, so the end sequence can still close the report, finish the console
 * output and print the completion notice.
 */
#include "run/program.h"

#include <cstdlib>
#include <new>
#include <optional>

#include "console/console_output.h"
#include "console/latitude_reader.h"
#include "diagnostics/diagnostics.h"
#include "diagnostics/fault_guard.h"
#include "numbers/layouts.h"
#include "numbers/record_builder.h"
#include "platform/signals.h"
#include "platform/standard_streams.h"
#include "report/report_file.h"
#include "report/table_rows.h"
#include "run/options.h"
#include "run/report_passes.h"

namespace vexlo::run {
namespace {

using diagnostics::numberOf;
using diagnostics::Statement;

constexpr int kNormalEndStatus = 3;

constexpr const char* kCompletionNotice = "Program Completed\nPress Enter to Continue.";

// Both tables go to the report through its row writer, a run of days at a
// time.
class ReportRows final : public RowWriter {
 public:
  explicit ReportRows(report::ReportFile& file) : file_(file) {}

  void writeFirstTableRows(std::int32_t firstDay, std::int32_t days,
                           const FirstTableColumns& columns) override {
    // The qualifier is needed: the bare name would find this member, not the free function.
    report::writeFirstTableRows(file_, firstDay, days, columns);
  }
  void writeSecondTableRows(std::int32_t firstDay, std::int32_t days,
                            const SecondTableColumns& columns) override {
    report::writeSecondTableRows(file_, firstDay, days, columns);
  }

 private:
  // Not owned; the file must outlive this object.
  report::ReportFile& file_;
};

// The report stays empty until runProper creates it, so a run that ends during start-up has none.
struct Run {
  RunOptions options;
  std::optional<report::ReportFile> report;
  ReportYear year;
};

void applyOptions(const RunOptions& options) {
  diagnostics::Settings settings;
  settings.minimumPrintSeverity = options.minimumPrintSeverity;
  settings.ignoreMode = options.ignoreMode;
  settings.diagnosticUnit = options.diagnosticUnit;
  settings.outputUnit = options.outputUnit;
  settings.copyFile = options.copyFile;
  settings.fileNameSetting = options.fileNameSetting;
  diagnostics::configure(settings);
  console::configure({options.olderStyleReads});
}

void startUp(Run& run, int argc, const char* const* argv) {
  platform::ignoreFileSizeSignal();
  platform::probeStandardStreams();
  // A reader that goes away must not kill the run before its report is safe.
  platform::ignoreBrokenPipeSignal();

  // An unset variable is passed as nullopt, which keeps it distinct from one that is set but
  // empty.
  const char* runopts = std::getenv("RUNOPTS");
  OptionReading reading =
      readOptions(runopts ? std::optional<std::string_view>(runopts) : std::nullopt,
                  commandLineText(argc, argv));
  run.options = reading.options;
  applyOptions(run.options);
  if (std::string echo = echoText(reading); !echo.empty()) {
    platform::standardOutput().write(echo);
    platform::standardOutput().flush();
  }
  // There is no keep-awake service to ask for on this platform (option Ra).
  if (!reading.valid)
    diagnostics::reportStartupWarning(diagnostics::Diagnostic::kInvalidRunTimeOption);
  // Comes after applyOptions, which hands over the diagnostic unit and copy file before their
  // descriptors are asked for here.
  if (run.options.faultHandler)
    diagnostics::installFaultGuard(diagnostics::diagnosticDescriptor(),
                                   diagnostics::copyFileDescriptor());
  // The floating-point environment is the default one: every exception
  // masked, round to nearest, double-precision SSE arithmetic.
}

void runProper(Run& run) {
  run.report.emplace(run.options.lineFeedOnlyFor(report::kReportUnit),
                     report::bufferSizeFromSetting(std::getenv("fu15bf")));
  report::ReportFile& file = *run.report;
  file.connect(numberOf(Statement::kConnect));
  run.year.N = kDaysInYear;

  console::writeLatitudePrompt();  // the prompt's statement raises nothing
  console::endLineBeforeRead();
  console::readLatitude(platform::standardInput(), run.options.inputUnit, run.year.days.LATITUDE);

  run.year.SUMH = 0.0f;
  // The number is set ahead of each write because a report failure carries the last one given.
  file.setStatement(numberOf(Statement::kHeader));
  numbers::writeRecords(numbers::layouts::kHeader, {}, file);
  endRunOnLatitudeBeyondThePoles(run.year.days.LATITUDE);

  ReportRows rows(file);
  file.setStatement(numberOf(Statement::kFirstTableRow));
  // Must run before secondPass: it fills the H and P columns and leaves in SUMH the total that
  // every second-table call is given.
  firstPass(run.year, rows);
  file.setStatement(numberOf(Statement::kSecondTableRow));
  secondPass(run.year, rows);
  diagnostics::endCall(kNormalEndStatus);
}

// A line longer than kLinePieceChars arrives in several pieces, so reading goes on until one ends
// the line. Any status other than piece also returns, so the loop does not spin when input stops.
void waitForEnter() {
  platform::TextInput& input = platform::standardInput();
  for (;;) {
    platform::TextInput::Piece piece = input.readPiece(platform::kLinePieceChars);
    if (piece.status != platform::TextInput::Status::piece || piece.endsLine) return;
  }
}

int endSequence(Run& run) {
  diagnostics::markEnding();
  // A run can end before the report exists or is connected; then there is nothing to close.
  if (run.report && run.report->isConnected()) run.report->close();
  console::completeOutput();
  platform::standardError().endPendingLine();
  platform::standardError().flush();

  diagnostics::setNoticeInProgress(true);
  diagnostics::writeLine(kCompletionNotice, false);
  diagnostics::setNoticeInProgress(false);
  // Waits only if both the diagnostic output and standard input are consoles, so a redirected run
  // does not stop for a key.
  if (platform::isConsole(diagnostics::diagnosticDescriptor()) && platform::isConsole(0))
    waitForEnter();
  platform::standardOutput().flush();
  return diagnostics::exitStatus();
}

}  // namespace

// The inner handler lets a RunEnd fall through to endSequence while run is still alive. A failed
// allocation goes to the outer handler instead; run is destroyed by then and endSequence does not
// complete.
int runProgram(int argc, const char* const* argv) {
  try {
    Run run;
    try {
      startUp(run, argc, argv);
      runProper(run);
    } catch (const diagnostics::RunEnd&) {
    }
    return endSequence(run);
  } catch (const std::bad_alloc&) {
    diagnostics::endRunOutOfMemory();
  }
}

}  // namespace vexlo::run
