#pragma once
// A fixture for code that raises diagnostics: every request is recorded, and
// messages are kept off the error stream by a minimum print severity that no
// diagnostic reaches.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "diagnostics/diagnostics.h"

namespace vexlo::testing_support {

// Above every severity code: nothing is printed.
inline constexpr auto kNothingPrinted =
    static_cast<diagnostics::Severity>(diagnostics::kUnrecoverable + 1);

inline std::vector<diagnostics::Request>& observed() {
  static std::vector<diagnostics::Request> requests;
  return requests;
}

// A request's record characters are the raiser's only while it is handled.
inline std::deque<std::string>& observedRecordChars() {
  static std::deque<std::string> chars;
  return chars;
}

inline void keepRequest(const diagnostics::Request& request) {
  diagnostics::Request kept = request;
  if (kept.record) kept.record->chars = observedRecordChars().emplace_back(request.record->chars);
  observed().push_back(std::move(kept));
}

// A fresh facility that records every request and prints nothing.
inline void recordDiagnostics(bool ignoreMode) {
  diagnostics::resetForTesting();
  diagnostics::Settings settings;
  settings.minimumPrintSeverity = kNothingPrinted;
  settings.ignoreMode = ignoreMode;
  diagnostics::configure(settings);
  observed().clear();
  observedRecordChars().clear();
  diagnostics::setRequestObserverForTesting(keepRequest);
}

class RecordedDiagnostics : public ::testing::Test {
 protected:
  void SetUp() override { useSettings(false); }
  void TearDown() override { diagnostics::resetForTesting(); }

  static void useSettings(bool ignoreMode) { recordDiagnostics(ignoreMode); }
};

}  // namespace vexlo::testing_support
