#pragma once
// A fixture for code that raises diagnostics: every request is recorded, and
// messages are kept off the error stream by a minimum print severity that no
// diagnostic reaches.
#include <gtest/gtest.h>

#include <vector>

#include "diagnostics/diagnostics.h"

namespace vexlo::testing_support {

inline std::vector<diagnostics::Request>& observed() {
  static std::vector<diagnostics::Request> requests;
  return requests;
}

class RecordedDiagnostics : public ::testing::Test {
 protected:
  void SetUp() override { useSettings(false); }
  void TearDown() override { diagnostics::resetForTesting(); }

  static void useSettings(bool ignoreMode) {
    diagnostics::resetForTesting();
    diagnostics::Settings settings;
    settings.minimumPrintSeverity = 17;
    settings.ignoreMode = ignoreMode;
    diagnostics::configure(settings);
    observed().clear();
    diagnostics::setRequestObserverForTesting(
        [](const diagnostics::Request& r) { observed().push_back(r); });
  }
};

}  // namespace vexlo::testing_support
