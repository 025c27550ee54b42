/*
 * Computes the text that the end-to-end tests expect from the program, by calling the library
 * directly and formatting its results separately. A year's arrays come from computeYear and become
 * either table rows in csv, tsv or jsonl, or the records of the report, which pass through the
 * library's record writer into a sink that collects them. Both paths end before the day on which
 * the library stopped, if there is one. Small readers go the other way and turn printed fields
 * back into binary32 values, and a helper describes a run of the table program without starting
 * it.
 */
#include "e2e/table_expectations.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "numbers/layouts.h"
#include "numbers/record_builder.h"

namespace e2e {
namespace {

// JSON has no notation for NaN or infinity, so jsonl gets null where the other formats get a word.
// Finite values take the shortest digits that read back to the same binary32.
std::string text(float v, TableFormat format) {
  if (!std::isfinite(v)) {
    if (format == TableFormat::jsonl) return "null";
    return std::isnan(v) ? "nan" : (v < 0 ? "-inf" : "inf");
  }
  char buffer[64];
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
}

// MJ leaves the switch and prints ra unconverted. The other units are computed in double and
// rounded to single once.
std::string raText(float RA, TableFormat format, TableUnits units) {
  switch (units) {
    case TableUnits::MJ:
      break;
    case TableUnits::W:
      return text(static_cast<float>(static_cast<double>(RA) * 1e6 / 86400), format);
    case TableUnits::mm:
      return text(static_cast<float>(static_cast<double>(RA) * 0.408), format);
  }
  return text(RA, format);
}

// Keeps every record, each ended with CR LF as the report file ends them.
class ReportText : public vexlo::numbers::RecordSink {
 public:
  void putRecord(std::string_view chars, bool) override {
    bytes.append(chars);
    bytes += "\r\n";
  }
  std::string bytes;
};

}  // namespace

Scenario tableRun(std::vector<std::string> args, std::string input) {
  Scenario scenario;
  scenario.program = tableProgramPath();
  scenario.args = std::move(args);
  scenario.inputBytes = std::move(input);
  return scenario;
}

// The rows come without a header, which the caller has to put in front for csv and tsv.
std::string expectedRows(float latitude, vexlo::PolarPolicy polar, TableFormat format,
                         TableUnits units) {
  const vexlo::SolarYear year = vexlo::computeYear(latitude, polar);
  // 0 means the year was completed. Otherwise it is the first day without a result, counted from
  // 1: a stop on day 141 leaves 140 rows.
  const int stop = year.outcome.stopDay;
  const int days = stop ? stop - 1 : vexlo::kDaysInYear;
  static constexpr const char* kNames[] = {"latitude", "doy", "ra",   "dr", "delta", "a",
                                           "omega",    "h",   "sumh", "b",  "p"};
  std::string rows;
  for (int d = 0; d < days; ++d) {
    const std::size_t i = static_cast<std::size_t>(d);
    // Must stay in the order of kNames, since the two are paired by index. In a stopped year p has
    // no value and is written as nan, or null in jsonl.
    const std::string values[] = {text(year.LATITUDE, format),
                                  std::to_string(year.DOY[i]),
                                  raText(year.RA[i], format, units),
                                  text(year.DR[i], format),
                                  text(year.DELTA[i], format),
                                  text(year.A[i], format),
                                  text(year.OMEGA[i], format),
                                  text(year.H[i], format),
                                  text(year.SUMH[i], format),
                                  text(year.B[i], format),
                                  stop ? text(NAN, format) : text(year.P[i], format)};
    for (std::size_t c = 0; c < std::size(values); ++c) {
      if (format == TableFormat::jsonl) {
        // The first column opens the object and later ones begin with a comma. Values go in
        // unquoted, as they are numbers or null.
        rows += (c == 0 ? "{\"" : ",\"") + std::string(kNames[c]) + "\":" + values[c];
      } else {
        if (c > 0) rows += format == TableFormat::csv ? ',' : '\t';
        rows += values[c];
      }
    }
    rows += format == TableFormat::jsonl ? "}\n" : "\n";
  }
  return rows;
}

std::string reportFromLibrary(float latitude) {
  namespace numbers = vexlo::numbers;
  const vexlo::SolarYear year = vexlo::computeYear(latitude, vexlo::PolarPolicy::stop);
  const int stop = year.outcome.stopDay;
  ReportText out;
  numbers::writeRecords(numbers::layouts::kHeader, {}, out);
  for (int d = 0; d < (stop ? stop - 1 : vexlo::kDaysInYear); ++d) {
    const std::size_t i = static_cast<std::size_t>(d);
    // The layout takes the values by position. Here the latitude is third, after ra, unlike in the
    // table, where it comes first.
    const numbers::Value row[] = {
        numbers::integerValue(year.DOY[i]), numbers::realValue(year.RA[i]),
        numbers::realValue(latitude),       numbers::realValue(year.DR[i]),
        numbers::realValue(year.DELTA[i]),  numbers::realValue(year.A[i]),
        numbers::realValue(year.OMEGA[i]),  numbers::realValue(year.H[i]),
        numbers::realValue(year.SUMH[i]),   numbers::realValue(year.B[i])};
    numbers::writeRecords(numbers::layouts::kFirstTableRow, row, out);
  }
  // The second table needs the total of the full year, so a stopped year's report ends after its
  // first table.
  if (stop) return out.bytes;
  // The running sum on the last day is the year's total, repeated on each row of the second table.
  const float total = year.SUMH[vexlo::kDaysInYear - 1];
  for (std::size_t i = 0; i < static_cast<std::size_t>(vexlo::kDaysInYear); ++i) {
    const numbers::Value row[] = {numbers::integerValue(year.DOY[i]), numbers::realValue(year.H[i]),
                                  numbers::realValue(total), numbers::realValue(year.P[i])};
    numbers::writeRecords(numbers::layouts::kSecondTableRow, row, out);
  }
  return out.bytes;
}

float singleOf(const std::string& text) { return std::strtof(text.c_str(), nullptr); }

// Splits at each comma without regard to quotes, so it suits rows of plain numbers and not quoted
// station names. An empty line gives one empty field. The views point into the caller's text,
// which must outlive them.
std::vector<std::string_view> fields(std::string_view line) {
  std::vector<std::string_view> all;
  for (;;) {
    const std::size_t comma = line.find(',');
    all.push_back(line.substr(0, comma));
    if (comma == std::string_view::npos) return all;
    line.remove_prefix(comma + 1);
  }
}

// The number has to fill the field: "4x5" fails because parsing ends at the x, and an empty field
// fails too. Use value only after a true result.
bool readSingle(std::string_view field, float& value) {
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  return error == std::errc() && end == field.data() + field.size();
}

}  // namespace e2e
