#pragma once
// Composing a diagnostic's text: pieces and printed parameters joined, then
// folded to lower case outside the protected spans, then capitalised. Every
// line the program writes about a failure is composed here from a template
// of the catalogue.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/diagnostics.h"

namespace vexlo::diagnostics {

// The routine every traceback line names: all of the run is the main program.
inline constexpr std::string_view kMainRoutine = "_MAIN__";

// The name a unit is connected to, shown with the file-name setting.
using UnitName = std::optional<std::string_view>;

std::string printedUnit(int unit, UnitName name);
std::string printedParameter(const Parameter& parameter, UnitName unitName);

// Pieces and parameters in template order, before folding.
std::string joinTemplate(std::span<const std::string_view> pieces,
                         std::span<const std::string> parameters);

// Lower-cases A-Z outside protected spans and drops the markers.
std::string foldCase(std::string_view text);

// Upper-cases the first character at or after `from` that is not a blank.
void capitalise(std::string& text, std::size_t from = 0);

// "jwe0909i-w ": the identifier of the standard style.
std::string identifier(Diagnostic number, Severity severity);

// A message line as this program's configuration prints it: joined, folded,
// its first character capitalised.
std::string messageLine(std::span<const std::string_view> pieces,
                        std::span<const std::string> printedParameters = {});

// A message line in the standard style: the identifier in front, the first
// character of the text after it capitalised ("jwe0909i-w An invalid ...").
std::string standardStyleLine(Diagnostic number, Severity severity,
                              std::span<const std::string_view> pieces,
                              std::span<const std::string> printedParameters = {});

// " Error occurs at _MAIN__   "
std::string tracebackLine(std::string_view routine);

// The three record display lines (the position line and the marker line
// only when the offending character is known).
std::string positionLine(std::uint64_t position);
std::string markerLine(std::size_t offset);

// The diagnostics summary: title, heading, one line per counted entry in
// the order given, the total.
struct Occurrences {
  Diagnostic number;
  Severity severity;
  int count;
};
std::vector<std::string> summaryLines(std::string_view languageName,
                                      std::span<const Occurrences> counted, int total);

}  // namespace vexlo::diagnostics
