/*
 * Wraps the latitude reader of numbers/ in a Parsed result: its value on success, otherwise a
 * message quoting the text and describing the problem.
 */
#include "table/sources/latitude_argument.h"

#include <string>

#include "numbers/latitude_text.h"
#include "table/text/quoting.h"

namespace vexlo::table {

Parsed<float> parseLatitude(std::string_view text) {
  const numbers::LatitudeReading reading = numbers::readLatitude(text);
  if (reading.problem != numbers::LatitudeProblem::none)
    return failed("invalid latitude " + inQuotes(text) + ": " +
                  std::string(describe(reading.problem)));
  return reading.value;
}

}  // namespace vexlo::table
