#include "run/report_failures.h"

#include <cstring>

#include "diagnostics/diagnostics.h"

namespace vexlo::run {
namespace {

using diagnostics::kProtect;
using diagnostics::Parameter;

constexpr int kFileFailure = 22;
constexpr int kDirectory = 72;

}  // namespace

std::string causeText(const platform::FileFailure& failure) {
  const std::string number = std::to_string(failure.error);
  const char* system = std::strerror(failure.error);
  if (failure.lowLevel)
    return std::string(system) + " (" + failure.operation + ", ERRNO=" + number + ", ";
  return std::string(system) + " (" + kProtect + failure.operation + kProtect +
         ", ERRNO=" + number + ", ";
}

void raiseReportFailure(const report::ReportFailure& failure) {
  diagnostics::Request request;
  request.statement = failure.statement;
  switch (failure.kind) {
    case report::ReportFailure::Kind::Directory:
      request.number = kDirectory;
      break;
    case report::ReportFailure::Kind::ReadOnly:
      request.number = kFileFailure;
      request.parameters.push_back(Parameter::ofText("PERMISSION DENIED ("));
      break;
    case report::ReportFailure::Kind::Call:
      request.number = kFileFailure;
      request.parameters.push_back(Parameter::ofText(causeText(failure.call)));
      break;
  }
  request.parameters.push_back(
      failure.connected ? Parameter::ofUnitConnectedTo(report::kReportUnit, report::kReportFileName)
                        : Parameter::ofUnit(report::kReportUnit));
  diagnostics::raise(request);
}

}  // namespace vexlo::run
