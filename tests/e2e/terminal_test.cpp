// The dialogue on a terminal: the prompt's carriage control, the line end
// written just before the program waits, and the wait for Enter at the end.
#include <gtest/gtest.h>

#include "e2e/expectations.h"
#include "e2e/harness.h"

namespace e2e {
namespace {

// Sets the three streams and the script; the other Scenario fields keep their defaults. A test
// that needs a timeout, arguments or input bytes sets them on the returned object before it calls
// run().
Scenario onTerminal(Input input, Output out, Output err, std::vector<Step> script) {
  Scenario scenario;
  scenario.input = input;
  scenario.out = out;
  scenario.err = err;
  scenario.script = std::move(script);
  return scenario;
}

TEST(Terminal, WholeDialogueOnOneTerminal) {
  Result r =
      run(onTerminal(Input::terminal, Output::terminal, Output::terminal,
                     {waitFor(kPromptOnTerminal), expectRunning(300), snapshot(), type("45\n"),
                      waitFor(kNotice), expectRunning(300), snapshot(), type("\n")}));
  // The fatal check comes first because the comparisons below mean little for a run that did not
  // finish; describe() puts the run's details into the failure message.
  ASSERT_TRUE(r.finishedCleanly()) << r.describe();
  EXPECT_EQ(r.exitCode, 3) << r.describe();
  // Fatal because the next lines index the vector: its two entries come from the two expectRunning
  // steps, in script order.
  ASSERT_EQ(r.runningChecks.size(), 2u);
  EXPECT_TRUE(r.runningChecks[0]) << "must wait for the latitude";
  EXPECT_TRUE(r.runningChecks[1]) << "must wait for Enter after the notice";
  ASSERT_EQ(r.terminalSnapshots.size(), 2u);
  EXPECT_EQ(r.terminalSnapshots[0], kPromptOnTerminal);
  // The typed "45" is not in the expected text, so what the terminal holds here is the program's
  // output without an echo of the input.
  EXPECT_EQ(r.terminalSnapshots[1], kPromptOnTerminal + kNotice);
  EXPECT_EQ(r.terminal, kPromptOnTerminal + kNotice);
  EXPECT_TRUE(sameReportAs(r.report.bytes, "45\n"));
}

TEST(Terminal, ReportIsCompleteWhileTheNoticeWaits) {
  Result r = run(onTerminal(Input::terminal, Output::terminal, Output::terminal,
                            {waitFor(kPromptOnTerminal), snapshot(), type("45\n"), waitFor(kNotice),
                             expectRunning(300), snapshot(), type("\n")}));
  ASSERT_TRUE(r.finishedCleanly()) << r.describe();
  // One snapshot() step records the terminal and the report together, so index 0 is the state at
  // the prompt and index 1 the state during the wait for Enter.
  ASSERT_EQ(r.reportSnapshots.size(), 2u);
  // Created empty before the prompt, complete on disk before the notice.
  EXPECT_EQ(r.reportSnapshots[0].kind, ReportAfter::Kind::file);
  EXPECT_EQ(r.reportSnapshots[0].bytes, "");
  // The second argument is the latitude line that was typed; it selects the report to compare
  // with.
  EXPECT_TRUE(sameReportAs(r.reportSnapshots[1].bytes, "45\n"))
      << "the report as seen during the wait";
  EXPECT_EQ(r.terminal, r.terminalSnapshots[1]) << "nothing may be written after the wait";
}

TEST(Terminal, StdinAndStderrOnTheTerminalWaitForEnter) {
  // The script types at once: the prompt goes to the pipe, so waiting for it on the terminal would
  // never succeed.
  Result r = run(onTerminal(Input::terminal, Output::pipe, Output::terminal,
                            {type("45\n"), waitFor(kNotice), expectRunning(300), type("\n")}));
  ASSERT_TRUE(r.finishedCleanly()) << r.describe();
  EXPECT_EQ(r.exitCode, 3) << r.describe();
  ASSERT_EQ(r.runningChecks.size(), 1u);
  EXPECT_TRUE(r.runningChecks[0]) << "must wait for Enter after the notice";
  // Standard output is no terminal: no carriage control in front, and the
  // held-back line end comes at the end of the run.
  EXPECT_EQ(r.out, kPromptRedirected);
  EXPECT_EQ(r.terminal, kNotice);
}

TEST(Terminal, NoWaitWhenStandardErrorIsRedirected) {
  Scenario scenario = onTerminal(Input::terminal, Output::terminal, Output::pipe,
                                 {waitFor(kPromptOnTerminal), type("45\n")});
  // The script sends no second line, so a program that did wait for Enter would hang until these
  // ten seconds run out instead of finishing cleanly.
  scenario.timeout = std::chrono::seconds(10);
  Result r = run(scenario);
  ASSERT_TRUE(r.finishedCleanly()) << r.describe();
  EXPECT_EQ(r.exitCode, 3) << r.describe();
  EXPECT_EQ(r.err, kNotice);
  EXPECT_EQ(r.terminal, kPromptOnTerminal);
}

TEST(Terminal, StdinFromAFileWritesTheHeldLineEndAtTheEnd) {
  // The script is empty because the latitude comes from inputBytes. Both output streams share the
  // terminal, which makes the order of the held line end (standard output) and the notice
  // (standard error) visible.
  Scenario scenario = onTerminal(Input::file, Output::terminal, Output::terminal, {});
  scenario.inputBytes = "45\n";
  scenario.timeout = std::chrono::seconds(10);
  Result r = run(scenario);
  ASSERT_TRUE(r.finishedCleanly()) << r.describe();
  EXPECT_EQ(r.exitCode, 3) << r.describe();
  // The units are completed before the notice is shown.
  EXPECT_EQ(r.terminal, kPromptBeforeHeldLineEnd + "\r\n" + kNotice);
  EXPECT_TRUE(sameReportAs(r.report.bytes, "45\n"));
}

TEST(Terminal, StdinFromAPipeDoesNotGetTheLineEndBeforeTheRead) {
  // The pipe stays open and empty during the running check, so the program is really blocked in
  // its read when the snapshot is taken. No Enter is sent for the notice: with standard input on a
  // pipe the run has to end without one, even though standard error is a terminal.
  Scenario scenario = onTerminal(Input::livePipe, Output::terminal, Output::terminal,
                                 {waitFor(kPromptBeforeHeldLineEnd), expectRunning(300), snapshot(),
                                  type("45\n"), closeInput()});
  scenario.timeout = std::chrono::seconds(10);
  Result r = run(scenario);
  ASSERT_TRUE(r.finishedCleanly()) << r.describe();
  EXPECT_EQ(r.exitCode, 3) << r.describe();
  ASSERT_EQ(r.runningChecks.size(), 1u);
  EXPECT_TRUE(r.runningChecks[0]) << "must wait for the latitude";
  ASSERT_EQ(r.terminalSnapshots.size(), 1u);
  // The script's waitFor shows that the prompt arrived; this exact comparison shows that no line
  // end followed it while the program was blocked.
  EXPECT_EQ(r.terminalSnapshots[0], kPromptBeforeHeldLineEnd);
  EXPECT_EQ(r.terminal, kPromptBeforeHeldLineEnd + "\r\n" + kNotice);
}

TEST(Terminal, RestOfTheLatitudeLineIsNotTheEnter) {
  // If " degrees north" and its line end were left over for the final wait, the program would be
  // gone before the running check. The exit code stays 3, as for a plain "45".
  Result r = run(onTerminal(Input::terminal, Output::terminal, Output::terminal,
                            {waitFor(kPromptOnTerminal), type("45 degrees north\n"),
                             waitFor(kNotice), expectRunning(300), type("\n")}));
  ASSERT_TRUE(r.finishedCleanly()) << r.describe();
  EXPECT_EQ(r.exitCode, 3) << r.describe();
  ASSERT_EQ(r.runningChecks.size(), 1u);
  EXPECT_TRUE(r.runningChecks[0]) << "must still wait for Enter";
}

TEST(Terminal, DiagnosticIsFollowedByTheWaitForEnter) {
  Result r = run(onTerminal(Input::terminal, Output::terminal, Output::terminal,
                            {waitFor(kPromptOnTerminal), type("75\n"), waitFor(kNotice),
                             expectRunning(300), type("\n")}));
  ASSERT_TRUE(r.finishedCleanly()) << r.describe();
  EXPECT_EQ(r.exitCode, 8) << r.describe();
  ASSERT_EQ(r.runningChecks.size(), 1u);
  EXPECT_TRUE(r.runningChecks[0]) << "must wait for Enter after a diagnostic too";
  // The reported argument is -1.51266277, below zero, so latitude 75 ends in the square root
  // diagnostic with exit code 8 instead of 3.
  EXPECT_EQ(r.terminal, kPromptOnTerminal +
                            diagnosticThenNotice("In SQRT(x), x.lt.0.0 (x=-0.151266277e+01).\r\n"));
  // The header was written before the calculation failed, and it survives the diagnostic. With end
  // of input at the prompt, in the next test, not even the header is there.
  EXPECT_EQ(r.report.bytes, kHeaderOnly);
}

// "\x04" is Ctrl-D, which a terminal in its usual line mode turns into end of file when it is
// typed at the start of a line. There is no running check, since the test leaves open whether the
// program waits.
TEST(Terminal, EndOfInputTypedAtThePrompt) {
  // Whether the wait for Enter follows an end of file typed on the terminal
  // is the line reader's business; a second line releases it either way.
  Result r =
      run(onTerminal(Input::terminal, Output::terminal, Output::terminal,
                     {waitFor(kPromptOnTerminal), type("\x04"), waitFor(kNotice), type("\n")}));
  ASSERT_TRUE(r.finishedCleanly()) << r.describe();
  EXPECT_EQ(r.exitCode, 12) << r.describe();
  EXPECT_EQ(r.terminal, kPromptOnTerminal + diagnosticThenNotice(kEndOfInput));
  EXPECT_EQ(r.report.bytes, "");
}

TEST(Terminal, OlderStyleReadLeavesTheCursorOnTheLastPromptLine) {
  Scenario scenario = onTerminal(Input::terminal, Output::terminal, Output::terminal,
                                 {waitFor(kPromptBeforeHeldLineEnd), expectRunning(300), snapshot(),
                                  type("45\n"), waitFor(kNotice), type("\n")});
  // This argument alone changes the prompt: the streams are the same three terminals as in the
  // first test, yet the line end is still held back while the program waits for the latitude.
  scenario.args = {"-Wl,X7"};
  Result r = run(scenario);
  ASSERT_TRUE(r.finishedCleanly()) << r.describe();
  EXPECT_EQ(r.exitCode, 3) << r.describe();
  ASSERT_EQ(r.terminalSnapshots.size(), 1u);
  EXPECT_EQ(r.terminalSnapshots[0], kPromptBeforeHeldLineEnd);
}

}  // namespace
}  // namespace e2e
