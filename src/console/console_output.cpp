/*
 * Turns records into text by replacing column 1 with the line motion it asks for. The line end of
 * a statement's last record is held back as a flag on the output, and the next record decides what
 * becomes of it. When no record follows, endLineBeforeRead or completeOutput ends the line.
 */
#include "console/console_output.h"

#include <string>

#include "numbers/layouts.h"

namespace vexlo::console {
namespace {

ConsoleSettings current;

// What column 1 of a record becomes. With a line end pending, it is written
// first ("0" and "1" and blank records), except that "+" overprints instead.
std::string carriageControl(char first, bool pending, bool console, std::size_t length) {
  switch (first) {
    case '\n':
      return pending ? "\n\n" : "\n";
    case '0':
      return pending ? "\n\n" : "\n";
    case '1':
      return pending ? "\n\f" : "\f";
    case '+':
      // Returns to the start of the unfinished line without a line feed.
      if (pending) return "\r";
      break;
    default:
      break;
  }
  if (pending) return "\n";
  if (!console) return "";
  // On a console a lone character is written as it is.
  return length >= 2 ? "\r" : std::string(1, first);
}

}  // namespace

void configure(const ConsoleSettings& settings) { current = settings; }

void ConsoleSink::putRecord(std::string_view chars, bool lastOfStatement) {
  const bool pending = out_.lineEndPending();
  const bool console = out_.isConsole();
  if (chars.empty() && lastOfStatement) {
    if (pending && !console) out_.write("\n");
    out_.setLineEndPending(true);
    return;
  }
  std::string record(chars);
  // Also gives an empty record a first character for record[0] below.
  if (!lastOfStatement) record += '\n';
  std::string text = carriageControl(record[0], pending, console, record.size());
  text.append(record, 1);
  out_.setLineEndPending(lastOfStatement);
  out_.write(text);
}

void writeLatitudePrompt() {
  ConsoleSink sink(platform::standardOutput());
  numbers::writeRecords(numbers::layouts::kPrompt, {}, sink);
}

void endLineBeforeRead() {
  platform::TextOutput& out = platform::standardOutput();
  if (current.olderStyleReads || !platform::isConsole(0) || !out.isConsole()) return;
  out.endPendingLine();
}

void completeOutput() {
  platform::TextOutput& out = platform::standardOutput();
  out.endPendingLine();
  out.flush();
}

}  // namespace vexlo::console
