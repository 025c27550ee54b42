// Describing results: a run's status and files in words, the report split
// into records, and bytes shown with their control characters escaped.
#include <cstdio>
#include <cstring>
#include <sstream>

#include "e2e/harness.h"
#include "e2e/harness_launch.h"

namespace e2e {
namespace {

using detail::kExecFailed;
using detail::kSetupFailed;

// A run past its limit was killed, so it would also show a signal; the time limit is tested first
// to name the cause. The wording for 126 and 127 ends in a question mark because the program can
// return those codes itself.
std::string statusText(const Result& r) {
  std::ostringstream text;
  if (r.timedOut)
    text << "killed after the time limit";
  else if (r.exited && r.exitCode == kExecFailed)
    text << "exit 127 (could not start the program?)";
  else if (r.exited && r.exitCode == kSetupFailed)
    text << "exit 126 (child scenario failed?)";
  else if (r.exited)
    text << "exit " << r.exitCode;
  else
    text << "signal " << r.signal << " (" << strsignal(r.signal) << ")";
  return text.str();
}

// Only a regular file leaves the switch and gets a size; its contents are not shown.
std::string reportText(const ReportAfter& report) {
  switch (report.kind) {
    case ReportAfter::Kind::absent:
      return "absent";
    case ReportAfter::Kind::directory:
      return "a directory";
    case ReportAfter::Kind::other:
      return "not a regular file";
    case ReportAfter::Kind::file:
      break;
  }
  return std::to_string(report.bytes.size()) + " bytes";
}

}  // namespace

// The exit code plays no part here: a run that ends with exit 3 counts as finished, while a death
// by signal, a timeout or one failed script step does not.
bool Result::finishedCleanly() const { return exited && !timedOut && scriptFailures.empty(); }

std::string Result::describe() const {
  std::ostringstream text;
  text << "program " << (program.empty() ? programPath() : program) << ": " << statusText(*this)
       << "\n"
       << "stdout: \"" << printable(out) << "\"\n"
       << "stderr: \"" << printable(err) << "\"\n";
  if (!terminal.empty()) text << "terminal: \"" << printable(terminal) << "\"\n";
  text << "VEXLO.OUT: " << reportText(report) << "\n";
  for (const auto& failure : scriptFailures) text << failure << "\n";
  return text.str();
}

// With "\n" as terminator, "a\nb" gives the records a and b and complete = false, while "a\n"
// gives a alone and leaves complete as it was. Empty input gives no records. The terminator must
// not be empty, or start would never move on.
Records splitRecords(const std::string& bytes, const std::string& terminator) {
  Records records;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find(terminator, start);
    if (end == std::string::npos) {
      records.lines.push_back(bytes.substr(start));
      records.complete = false;
      break;
    }
    records.lines.push_back(bytes.substr(start, end - start));
    start = end + terminator.size();
  }
  return records;
}

std::string printable(const std::string& bytes) {
  // The limit counts input bytes, not characters written: 3000 bytes that all need a \x escape
  // become 12000 characters.
  constexpr size_t kShown = 3000;
  std::string text;
  for (size_t i = 0; i < bytes.size() && i < kShown; ++i) {
    // Plain char may be signed, so without the cast a byte such as 0xff would be negative and miss
    // the range test below.
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    switch (c) {
      case '\r':
        text += "\\r";
        break;
      case '\n':
        text += "\\n";
        break;
      case '\t':
        text += "\\t";
        break;
      case '"':
        text += "\\\"";
        break;
      case '\\':
        text += "\\\\";
        break;
      default:
        if (c < 0x20 || c >= 0x7f) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\x%02x", c);
          text += escape;
        } else {
          text += static_cast<char>(c);
        }
    }
  }
  // The full size is added only when something was cut off.
  if (bytes.size() > kShown) text += "... (" + std::to_string(bytes.size()) + " bytes)";
  return text;
}

}  // namespace e2e
