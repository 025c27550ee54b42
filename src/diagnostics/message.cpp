/*
 * Builds the text of diagnostics from template pieces and already printed parameters. Message
 * lines are joined first and folded second, so a kProtect marker works the same whether it came
 * from a piece or a parameter; capitalising comes last because folding would undo it. The
 * functions share no state and return new strings, except capitalise, which edits its argument in
 * place.
 */
#include "diagnostics/message.h"

#include <algorithm>

#include "diagnostics/catalogue.h"
#include "numbers/field_editing.h"

namespace vexlo::diagnostics {

std::string printedUnit(int unit, UnitName name) {
  std::string text;
  // A one-digit unit gets a leading blank so that it fills two columns: 5 gives " 5", 12 gives
  // "12".
  if (unit >= 0 && unit <= 9) text += ' ';
  text += std::to_string(unit);
  if (name) {
    text += ",FILE=";
    text += *name;
  }
  return text;
}

std::string printedParameter(const Parameter& parameter, UnitName unitName) {
  switch (parameter.kind) {
    case Parameter::Kind::real:
      return numbers::exponentForm(parameter.real);
    case Parameter::Kind::unit:
      return printedUnit(parameter.unit, unitName);
    case Parameter::Kind::text:
      // Text leaves the switch to share the final return, which also serves a kind outside the
      // enumeration.
      break;
  }
  return parameter.text;
}

std::string joinTemplate(std::span<const std::string_view> pieces,
                         std::span<const std::string> parameters) {
  std::string text;
  // Parameter i follows piece i, so the pieces set the length: parameters beyond the last piece
  // are dropped, and a missing one adds nothing.
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    text += pieces[i];
    if (i < parameters.size()) text += parameters[i];
  }
  return text;
}

// Written by index into a string of the full length: the fault guard folds
// its lines at every start-up, and appending byte by byte costs several
// times as much.
std::string foldCase(std::string_view text) {
  std::string folded(text.size(), '\0');
  std::size_t length = 0;
  bool protectedSpan = false;
  for (char c : text) {
    if (c == kProtect) {
      // Markers toggle and are not copied; after an unpaired one the rest of the text keeps its
      // case.
      protectedSpan = !protectedSpan;
      continue;
    }
    folded[length++] =
        !protectedSpan && c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  // Each dropped marker leaves one unused byte at the end, cut off here.
  folded.resize(length);
  return folded;
}

void capitalise(std::string& text, std::size_t from) {
  while (from < text.size() && text[from] == ' ') ++from;
  // Only blanks are skipped. If the first other character is not a-z, such as a digit or a
  // parenthesis, the text stays unchanged.
  if (from < text.size() && text[from] >= 'a' && text[from] <= 'z')
    text[from] = static_cast<char>(text[from] - 'a' + 'A');
}

std::string identifier(Diagnostic number, Severity severity) {
  const std::string digits = std::to_string(numberOf(number));
  std::string text = "jwe";
  // Pads to four digits, so 21 becomes "0021"; the size test keeps the unsigned subtraction from
  // wrapping on longer numbers.
  text.append(digits.size() < 4 ? 4 - digits.size() : 0, '0');
  text += digits;
  text += "i-";
  text += static_cast<char>(severityLetter(severity) - 'A' + 'a');
  text += ' ';
  return text;
}

std::string messageLine(std::span<const std::string_view> pieces,
                        std::span<const std::string> printedParameters) {
  std::string line = foldCase(joinTemplate(pieces, printedParameters));
  capitalise(line);
  return line;
}

std::string standardStyleLine(Diagnostic number, Severity severity,
                              std::span<const std::string_view> pieces,
                              std::span<const std::string> printedParameters) {
  const std::string prefix = identifier(number, severity);
  std::string line = prefix + foldCase(joinTemplate(pieces, printedParameters));
  // Starting after the prefix keeps the "j" of "jwe" in lower case.
  capitalise(line, prefix.size());
  return line;
}

std::string tracebackLine(std::string_view routine) {
  std::string line = " Error occurs at ";
  line += routine;
  // Pads short names to 8 columns and longer ones to 31; beyond that the name sets its own width,
  // so the subtraction below cannot go negative.
  const std::size_t width = routine.size() <= 8 ? 8 : routine.size() <= 31 ? 31 : routine.size();
  line.append(width - routine.size(), ' ');
  line += "  ";
  return line;
}

std::string positionLine(std::uint64_t position) {
  std::string text = "(THE RELATIVE POSITION CAUSING AN ERROR IN A RECORD = ";
  text += std::to_string(position);
  text += " )";
  return foldCase(text);
}

std::string markerLine(std::size_t offset) {
  std::string text(offset, ' ');
  text += '?';
  return text;
}

namespace {

// One summary entry in 38 columns: "jwe", the number and "i" in columns 3 to
// 10, the severity letter in column 20, the count right-aligned ending in
// column 32 (an occurrence count has at most three digits).
std::string summaryEntry(const Occurrences& entry) {
  std::string line(38, ' ');
  // Takes the first eight characters of the identifier, "jwe0909i", and leaves out its severity
  // suffix.
  line.replace(2, 8, identifier(entry.number, entry.severity), 0, 8);
  line[19] = severityLetter(entry.severity);
  const std::string digits = std::to_string(entry.count);
  // A count of 12 starts at index 30 and so ends in column 32.
  std::copy(digits.begin(), digits.end(),
            line.begin() + static_cast<std::ptrdiff_t>(32 - digits.size()));
  return foldCase(line);
}

}  // namespace

std::vector<std::string> summaryLines(std::string_view languageName,
                                      std::span<const Occurrences> counted, int total) {
  std::vector<std::string> lines;
  lines.push_back(foldCase("ERROR SUMMARY (" + protect(languageName) + ")"));
  lines.push_back(foldCase("ERROR NUMBER  ERROR LEVEL  ERROR COUNT"));
  for (const Occurrences& entry : counted) lines.push_back(summaryEntry(entry));
  // The total is printed as passed in, not summed from the entries.
  lines.push_back(foldCase("TOTAL ERROR COUNT = " + std::to_string(total)));
  return lines;
}

}  // namespace vexlo::diagnostics
