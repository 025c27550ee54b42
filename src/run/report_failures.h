#pragma once
#include "report/report_file.h"

namespace vexlo::run {

// The report file's failure handler: reports the failure as diagnostic 22 or
// 72 and ends the run; returns only when the run goes on past it.
void endRunOnReportFailure(const report::ReportFailure& failure);

}  // namespace vexlo::run
