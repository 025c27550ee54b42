// A processor fault during the run proper ends the run at once with the
// fault lines and exit status 240, without the completion notice.
#include <gtest/gtest.h>

#include <csignal>

#include "e2e/expectations.h"
#include "e2e/harness.h"

namespace e2e {
namespace {

// The fault is delivered once the program waits for the latitude, which
// lies inside the run proper: standard input and output on the terminal, so
// that the line end written just before the read tells that it now waits;
// standard error is captured on its own.
Scenario faultAtThePrompt(std::vector<std::string> args) {
  Scenario scenario;
  scenario.input = Input::terminal;
  scenario.out = Output::terminal;
  scenario.args = std::move(args);
  scenario.script = {waitFor(kPromptOnTerminal), sendSignal(SIGILL)};
  scenario.timeout = std::chrono::seconds(10);
  return scenario;
}

TEST(FaultGuard, IllegalInstructionIsReportedWithTheSummary) {
  Result r = run(faultAtThePrompt({}));
  ASSERT_FALSE(r.timedOut) << r.describe();
  ASSERT_TRUE(r.scriptFailures.empty()) << "must be waiting at the prompt: " << r.describe();
  EXPECT_EQ(printable(r.terminal), printable(kPromptOnTerminal));
  ASSERT_TRUE(r.exited) << r.describe();
  EXPECT_EQ(r.exitCode, 240) << r.describe();
  const std::string faultLine =
      "jwe0019i-u The program was terminated abnormally with Exception Code "
      "EXCEPTION_ILLIGAL_INSTRUCTION.\r\n";
  EXPECT_EQ(r.err.substr(0, faultLine.size()), faultLine) << r.describe();
  const std::string total = "error count = 1\r\n";
  ASSERT_GE(r.err.size(), total.size()) << r.describe();
  EXPECT_EQ(r.err.substr(r.err.size() - total.size()), total) << r.describe();
  EXPECT_NE(r.err.find("  jwe0019i         u           1      \r\n"), std::string::npos)
      << r.describe();
  EXPECT_EQ(r.err.find("Program Completed"), std::string::npos)
      << "no completion notice after a fault";
}

TEST(FaultGuard, WithoutTheGuardTheSignalKillsTheProgram) {
  Result r = run(faultAtThePrompt({"-Wl,i"}));
  ASSERT_FALSE(r.timedOut) << r.describe();
  ASSERT_TRUE(r.scriptFailures.empty()) << "must be waiting at the prompt: " << r.describe();
  EXPECT_EQ(printable(r.terminal), printable(kPromptOnTerminal));
  EXPECT_FALSE(r.exited) << r.describe();
  EXPECT_EQ(r.signal, SIGILL) << r.describe();
  EXPECT_EQ(r.err, "");
}

}  // namespace
}  // namespace e2e
