#pragma once
// A fixture for code that raises diagnostics: every request is recorded, and
// messages are kept off the error stream by a minimum print severity that no
// diagnostic reaches.
#include <gtest/gtest.h>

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

// A fresh facility that records every request and prints nothing.
inline void recordDiagnostics(bool ignoreMode) {
  diagnostics::resetForTesting();
  diagnostics::Settings settings;
  settings.minimumPrintSeverity = kNothingPrinted;
  settings.ignoreMode = ignoreMode;
  diagnostics::configure(settings);
  observed().clear();
  diagnostics::setRequestObserverForTesting(
      [](const diagnostics::Request& r) { observed().push_back(r); });
}

class RecordedDiagnostics : public ::testing::Test {
 protected:
  void SetUp() override { useSettings(false); }
  void TearDown() override { diagnostics::resetForTesting(); }

  static void useSettings(bool ignoreMode) { recordDiagnostics(ignoreMode); }
};

}  // namespace vexlo::testing_support
