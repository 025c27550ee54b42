/*
 * Turns a failure of the report file into a diagnostic request, choosing the number and cause text
 * by the kind of failure, and hands it to the diagnostics to end the run.
 */
#include "run/report_failures.h"

#include "diagnostics/causes.h"
#include "diagnostics/diagnostics.h"

namespace vexlo::run {

void endRunOnReportFailure(const report::ReportFailure& failure) {
  using diagnostics::Diagnostic;
  using diagnostics::Parameter;
  diagnostics::Request request;
  // The report file carries the statement number it was given.
  request.statement = static_cast<diagnostics::Statement>(failure.statement);
  switch (failure.kind) {
    case report::ReportFailure::Kind::Directory:
      request.number = Diagnostic::kDirectory;
      break;
    case report::ReportFailure::Kind::ReadOnly:
      request.number = Diagnostic::kFileFailure;
      request.parameters.push_back(Parameter::ofText(diagnostics::readOnlyCause()));
      break;
    case report::ReportFailure::Kind::Call:
      request.number = Diagnostic::kFileFailure;
      request.parameters.push_back(Parameter::ofText(diagnostics::failedCallCause(failure.call)));
      break;
  }
  // Added after the switch so that the unit follows the cause: a directory failure has this
  // parameter alone, the other two kinds have the cause first.
  request.parameters.push_back(
      failure.connected ? Parameter::ofUnitConnectedTo(report::kReportUnit, report::kReportFileName)
                        : Parameter::ofUnit(report::kReportUnit));
  diagnostics::endRunOn(request);
}

}  // namespace vexlo::run
