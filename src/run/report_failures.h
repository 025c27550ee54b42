#pragma once
#include <string>

#include "report/report_file.h"

namespace vexlo::run {

// The cause text diagnostic 22 shows for a failed call of the file layer.
std::string causeText(const platform::FileFailure& failure);

// Raises the diagnostic for a report file failure (22 or 72).
void raiseReportFailure(const report::ReportFailure& failure);

}  // namespace vexlo::run
