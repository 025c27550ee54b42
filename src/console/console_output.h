#pragma once
// Records written to standard output with first-column carriage control,
// and the line end held back after the prompt until just before the read.
#include <string_view>

#include "numbers/record_builder.h"
#include "platform/standard_streams.h"

namespace vexlo::console {

struct ConsoleSettings {
  bool olderStyleReads = false;  // X7: no line end before a console read
};
void configure(const ConsoleSettings& settings);

// Treats column 1 of each record as carriage control. A record ended by a
// record end gets a line feed; the last record of a write does not, and
// leaves the line end pending.
class ConsoleSink final : public numbers::RecordSink {
 public:
  explicit ConsoleSink(platform::TextOutput& out) : out_(out) {}
  void putRecord(std::string_view chars, bool lastOfStatement) override;

 private:
  platform::TextOutput& out_;
};

// "  ENTER STATION LATITUDE," and two empty records, on standard output.
void writeLatitudePrompt();

// Before a console read: ends the pending line when both standard input and
// standard output are consoles (unless older-style reads are on).
void endLineBeforeRead();

// At the end of the run: writes a line end still pending and flushes.
void completeOutput();

}  // namespace vexlo::console
