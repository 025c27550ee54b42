// Writes the tables of the days of the year (solar/days_of_year.h), one for
// each declination, as C++ definitions with exact hexadecimal literals. Run
// by the build:
//
//   days_of_year_table OUTPUT
#include <cstdio>
#include <cstdlib>

#include "solar/days_of_year.h"

namespace {

// Evaluates computeDayOfYear for every day up to kMostDaysInYear, under each declination, and
// prints the results as rows of two constexpr arrays. A refused argument ends the run with status
// 1, so that no corrective value enters a table.
float refused(vexlo::GuardedFunction, float) {
  std::fputs("days_of_year_table: an argument was refused\n", stderr);
  std::exit(1);
}

void writeTable(std::FILE* out, const char* name, vexlo::Declination declination) {
  std::fprintf(out, "constexpr DayOfYear %s[kMostDaysInYear] = {\n", name);
  for (std::int32_t DOY = 1; DOY <= vexlo::kMostDaysInYear; ++DOY) {
    const vexlo::solar::DayOfYear d = vexlo::solar::computeDayOfYear(DOY, declination, refused);
    // The rows are aggregate initializers, so the values follow the order of DayOfYear's fields.
    // %a loses no bits: 0.5 is written 0x1p-1, with an f after the singles.
    std::fprintf(out, "{%af, %af, %af, %af, %a, %a},\n", static_cast<double>(d.DR),
                 static_cast<double>(d.DELTA), static_cast<double>(d.sinDelta),
                 static_cast<double>(d.cosDelta), d.tanDelta, d.radiationFactor);
  }
  std::fputs("};\n", out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: days_of_year_table OUTPUT\n", stderr);
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::fputs("// Made by days_of_year_table from solar/days_of_year.h; not to be edited.\n", out);
  writeTable(out, "kCooperDays", vexlo::Declination::cooper);
  writeTable(out, "kFao56Days", vexlo::Declination::fao56);
  // Buffered output may reach the disk only here, so a full disk can first show as a failed close.
  if (std::fclose(out) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
