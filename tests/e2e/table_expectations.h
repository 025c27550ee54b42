// What vexlo-table should write, worked out here from the library's values
// with the standard library's number conversions, and what vexlo's report
// holds for the same values: the yardsticks of the vexlo-table tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/harness.h"
#include "vexlo/solar.h"

namespace e2e {

inline const std::string kCsvHeader = "latitude,doy,ra,dr,delta,a,omega,h,sumh,b,p\n";

// vexlo-table with these arguments and this standard input, in a fresh
// directory like any run.
Scenario tableRun(std::vector<std::string> args, std::string input = "");

enum class TableFormat { csv, tsv, jsonl };
enum class TableUnits { MJ, W, mm };

// The rows of one latitude, without a header, as vexlo-table writes them:
// the days before a stop day (all days without one), p unknown when the
// year stopped.
std::string expectedRows(float latitude, vexlo::PolarPolicy polar,
                         TableFormat format = TableFormat::csv, TableUnits units = TableUnits::MJ);

// vexlo's report for a latitude, edited here from the library's values by
// the report's general record builder: the header, the first-table rows of
// the days before the first polar day, and the second table when there is
// none.
std::string reportFromLibrary(float latitude);

// The single a latitude text reads as, by the standard library (the texts
// used with it have few digits, so that vexlo's reader agrees).
float singleOf(const std::string& text);

// One csv line split at its commas.
std::vector<std::string_view> fields(std::string_view line);

// Reads a csv field back as a single; false when it is not one.
bool readSingle(std::string_view field, float& value);

}  // namespace e2e
