#pragma once
// vexlo-table --weather: a weather file's records in, their reference
// evapotranspiration out, a row for each record in the file's order. The
// exit status is the table's (command.h); a bad value ends the table with
// 2 after the rows before it.
#include "table/command/options.h"

namespace vexlo::table {

int runWeather(const TableOptions& options);

}  // namespace vexlo::table
