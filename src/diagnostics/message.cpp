#include "diagnostics/message.h"

#include "diagnostics/catalogue.h"
#include "report/field_editing.h"

namespace vexlo::diagnostics {

std::string printedUnit(int unit, UnitName name) {
  std::string text;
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
    case Parameter::Kind::Real:
      return report::exponentForm(parameter.real);
    case Parameter::Kind::Unit:
      return printedUnit(parameter.unit, unitName);
    case Parameter::Kind::Text:
      break;
  }
  return parameter.text;
}

std::string joinTemplate(std::span<const std::string_view> pieces,
                         std::span<const std::string> parameters) {
  std::string text;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    text += pieces[i];
    if (i < parameters.size()) text += parameters[i];
  }
  return text;
}

std::string foldCase(std::string_view text) {
  std::string folded;
  folded.reserve(text.size());
  bool protectedSpan = false;
  for (char c : text) {
    if (c == kProtect) {
      protectedSpan = !protectedSpan;
    } else if (!protectedSpan && c >= 'A' && c <= 'Z') {
      folded += static_cast<char>(c - 'A' + 'a');
    } else {
      folded += c;
    }
  }
  return folded;
}

void capitalise(std::string& text, std::size_t from) {
  while (from < text.size() && text[from] == ' ') ++from;
  if (from < text.size() && text[from] >= 'a' && text[from] <= 'z')
    text[from] = static_cast<char>(text[from] - 'a' + 'A');
}

std::string identifier(int number, int severity) {
  const std::string digits = std::to_string(number);
  std::string text = "jwe";
  text.append(digits.size() < 4 ? 4 - digits.size() : 0, '0');
  text += digits;
  text += "i-";
  text += static_cast<char>(severityLetter(severity) - 'A' + 'a');
  text += ' ';
  return text;
}

std::string tracebackLine(std::string_view routine) {
  std::string line = " Error occurs at ";
  line += routine;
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

}  // namespace vexlo::diagnostics
