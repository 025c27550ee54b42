// The report file as found before the run: reused, cut back, left alone
// when the run ends at the prompt, and the diagnostics when it cannot be
// written: read-only, a directory, a FIFO, another user's, on a read-only
// file system.
#include <gtest/gtest.h>

#include "e2e/expectations.h"
#include "e2e/harness.h"

namespace e2e {
namespace {

// Checks what a run does with whatever already lies under the report's name, and how it fails when
// the report cannot be written. The tests build a Scenario from piped input and an optional
// existing entry, hand it to run, and compare exit code, streams and the entry left behind. The
// moment of failure matters throughout: a report that cannot be created fails before the prompt,
// so the output is empty, while an existing entry is refused only after the latitude has been
// read, so the prompt is there. This helper puts a regular file in place, writable by its owner
// unless a mode is given.
Scenario withExistingFile(std::string input, std::string bytes, mode_t mode = 0644) {
  Scenario scenario = pipedInput(std::move(input));
  scenario.existing = {ExistingReport::Kind::file, std::move(bytes), mode, {}};
  return scenario;
}

// An old file longer than the new report must lose its tail and a shorter or empty one must grow.
// Overwriting from the start alone would pass for the short sizes and leave old bytes behind for
// the long one, which the size check catches.
TEST(ReportFile, OlderReportIsOverwrittenAndCutToThisRun) {
  for (std::size_t oldSize :
       {std::size_t{200000}, std::size_t{50833}, std::size_t{10}, std::size_t{0}}) {
    SCOPED_TRACE("existing file of " + std::to_string(oldSize) + " bytes");
    Result r = run(withExistingFile("45\n", olderReport(oldSize)));
    ASSERT_TRUE(r.finishedCleanly()) << r.describe();
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(r.err, kNotice);
    EXPECT_EQ(r.report.bytes.size(), kCompleteReportBytes);
    EXPECT_TRUE(sameReportAs(r.report.bytes, "45\n"));
  }
}

// Empty input ends the run at the READ. Connecting the file before the prompt must therefore not
// truncate it; cutting may only happen once there is a report to write.
TEST(ReportFile, RunEndedAtThePromptLeavesAnExistingFileUntouched) {
  const std::string old = olderReport(200000);
  Result r = run(withExistingFile("", old));
  ASSERT_TRUE(r.finishedCleanly()) << r.describe();
  EXPECT_EQ(r.exitCode, 12);
  EXPECT_EQ(r.out, kPromptRedirected);
  // Written out in full instead of being built with diagnosticThenNotice, so that a wrong text in
  // the shared helper or its constants shows up here.
  EXPECT_EQ(r.err,
            "An endfile record was detected in a READ statement (unit= 5).\r\n"
            " Error occurs at _MAIN__   \r\n"
            "Program Completed\r\nPress Enter to Continue.\r\n");
  // Comparing inside EXPECT_TRUE keeps 200000 bytes out of the failure message, which EXPECT_EQ
  // would print.
  EXPECT_TRUE(r.report.bytes == old)
      << "the old report changed; now " << r.report.bytes.size() << " bytes";
}

// The counterpart without an old file: the report is created before the prompt, so it exists,
// empty, even though no latitude was read.
TEST(ReportFile, RunEndedAtThePromptLeavesANewFileEmpty) {
  Result r = run(pipedInput(""));
  ASSERT_TRUE(r.finishedCleanly()) << r.describe();
  EXPECT_EQ(r.exitCode, 12);
  // The kind comes first because empty bytes alone would not show that a file was created.
  ASSERT_EQ(r.report.kind, ReportAfter::Kind::file) << r.describe();
  EXPECT_EQ(r.report.bytes, "");
}

// All three modes lack the owner's write bit (0200). Mode 0466 is the telling one: group and
// others may write, yet the report is refused.
TEST(ReportFile, ReadOnlyReportIsRefusedAfterTheLatitude) {
  // The owner's write bit decides, also for root, who could write anyway.
  for (mode_t mode : {mode_t{0444}, mode_t{0466}, mode_t{0400}}) {
    // The mode appears in decimal here: 0444 shows as 292, 0466 as 310 and 0400 as 256.
    SCOPED_TRACE("mode " + std::to_string(mode));
    const std::string old = olderReport(1000);
    Result r = run(withExistingFile("45\n", old, mode));
    ASSERT_TRUE(r.finishedCleanly()) << r.describe();
    EXPECT_EQ(r.exitCode, 12) << r.describe();
    EXPECT_EQ(r.out, kPromptRedirected);
    EXPECT_EQ(r.err, diagnosticThenNotice("Permission denied (unit=15).\r\n"));
    EXPECT_EQ(r.report.bytes, old);
    // The run must not change the mode to get its write through.
    EXPECT_EQ(r.report.mode, mode);
  }
}

// The same 0444 file as above, but the input ends first: only the end-of-input diagnostic may
// appear, since the refusal belongs to the writing of the report, not to its connection.
TEST(ReportFile, ReadOnlyReportIsNotTouchedWhenTheRunEndsAtThePrompt) {
  const std::string old = olderReport(1000);
  Result r = run(withExistingFile("", old, 0444));
  ASSERT_TRUE(r.finishedCleanly()) << r.describe();
  EXPECT_EQ(r.exitCode, 12);
  EXPECT_EQ(r.err, diagnosticThenNotice(kEndOfInput));
  EXPECT_EQ(r.report.bytes, old);
}

// Unlike the permission failures, which exit with 12, a directory gives 8.
TEST(ReportFile, DirectoryOfThatNameIsRefusedAfterTheLatitude) {
  Scenario scenario = pipedInput("45\n");
  scenario.existing.kind = ExistingReport::Kind::directory;
  Result r = run(scenario);
  ASSERT_TRUE(r.finishedCleanly()) << r.describe();
  EXPECT_EQ(r.exitCode, 8) << r.describe();
  EXPECT_EQ(r.out, kPromptRedirected);
  EXPECT_EQ(r.err, diagnosticThenNotice(
                       "An I/O statement cannot be executed for a directory (unit=15).\r\n"));
  EXPECT_EQ(r.report.kind, ReportAfter::Kind::directory);
}

TEST(ReportFile, FullDeviceFailsTheWrite) {
  Scenario scenario = pipedInput("45\n");
  // Opening /dev/full succeeds and writing to it fails with ENOSPC (28), so this reaches the write
  // error without filling a disk.
  scenario.existing = {ExistingReport::Kind::symlink, {}, 0, "/dev/full"};
  Result r = run(scenario);
  ASSERT_TRUE(r.finishedCleanly()) << r.describe();
  EXPECT_EQ(r.exitCode, 12) << r.describe();
  EXPECT_EQ(r.out, kPromptRedirected);
  EXPECT_EQ(r.err,
            diagnosticThenNotice("No space left on device (WriteFile, errno=28, unit=15).\r\n"));
}

// The buffer setting for unit 15 must change neither the diagnostic nor the exit status of the
// failed write.
TEST(ReportFile, FullDeviceFailsAlsoWithTheSmallestBuffer) {
  Scenario scenario = pipedInput("45\n");
  scenario.existing = {ExistingReport::Kind::symlink, {}, 0, "/dev/full"};
  scenario.env = {{"fu15bf", "1"}};
  Result r = run(scenario);
  ASSERT_TRUE(r.finishedCleanly()) << r.describe();
  EXPECT_EQ(r.exitCode, 12) << r.describe();
  EXPECT_EQ(r.err,
            diagnosticThenNotice("No space left on device (WriteFile, errno=28, unit=15).\r\n"));
}

TEST(ReportFile, RemovedWorkingDirectoryFailsBeforeThePrompt) {
  Scenario scenario = pipedInput("45\n");
  // The report's relative name cannot be created in a directory that is gone, so the open itself
  // fails with ENOENT (2).
  scenario.removeWorkingDirectory = true;
  Result r = run(scenario);
  ASSERT_TRUE(r.finishedCleanly()) << r.describe();
  EXPECT_EQ(r.exitCode, 12) << r.describe();
  EXPECT_EQ(r.out, "") << "the prompt must not be written";
  EXPECT_EQ(r.err, diagnosticThenNotice("No such file or directory (open, errno=2, unit=15).\r\n"));
}

// Creating a name needs write permission on the directory. Root's capabilities would override
// that, hence the skip where they cannot be dropped.
TEST(ReportFile, RefusedCreationFailsBeforeThePrompt) {
  if (!canDenyDirectoryWrites()) GTEST_SKIP() << "cannot drop the override capabilities here";
  Scenario scenario = pipedInput("45\n");
  scenario.unwritableDirectory = true;
  Result r = run(scenario);
  ASSERT_TRUE(r.finishedCleanly()) << r.describe();
  EXPECT_EQ(r.exitCode, 12) << r.describe();
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, diagnosticThenNotice("Permission denied (open, errno=13, unit=15).\r\n"));
  EXPECT_EQ(r.report.kind, ReportAfter::Kind::absent);
}

// Opening an existing file depends on its own mode, 0644 here, and not on write permission for the
// directory, so this run succeeds where the creation above fails.
TEST(ReportFile, ExistingFileInAnUnwritableDirectoryIsStillWritten) {
  // Nothing but the file itself is written: no temporary file beside it.
  if (!canDenyDirectoryWrites()) GTEST_SKIP() << "cannot drop the override capabilities here";
  Scenario scenario = withExistingFile("45\n", olderReport(200000), 0644);
  scenario.unwritableDirectory = true;
  Result r = run(scenario);
  ASSERT_TRUE(r.finishedCleanly()) << r.describe();
  EXPECT_EQ(r.exitCode, 3) << r.describe();
  EXPECT_EQ(r.err, kNotice);
  EXPECT_TRUE(sameReportAs(r.report.bytes, "45\n"));
}

TEST(ReportFile, SymlinkToAFileIsFollowed) {
  // A symlink whose target does not exist yet: the connection creates it.
  Scenario scenario = pipedInput("45\n");
  scenario.existing = {ExistingReport::Kind::symlink, {}, 0, "target.out"};
  // The report's bytes arrive under the target's name, so that file has to be asked for by name.
  scenario.collect = {"target.out"};
  Result r = run(scenario);
  ASSERT_TRUE(r.finishedCleanly()) << r.describe();
  EXPECT_EQ(r.exitCode, 3) << r.describe();
  // Must stay an ASSERT before the lookup below: operator[] would insert an empty string for a
  // missing file.
  ASSERT_EQ(r.files.count("target.out"), 1u);
  EXPECT_TRUE(sameReportAs(r.files["target.out"], "45\n"));
}

// ------------------------------------------- odd files under the name

struct OddFileCase {
  const char* what;
  ExistingReport existing;
  // True to run as a user other than the entry's owner, so that the last octal digit of the mode
  // decides what may be opened.
  bool otherUser;
  int exitCode;
  std::string err;
  // A FIFO is reported as other. For file, the loop also checks that the old bytes are unchanged.
  ReportAfter::Kind kindAfter;
};

// Opening never blocks: a FIFO is opened without waiting for the other end,
// then refused or written. A file the run may only read is refused for the
// reason its read-write open was refused, not for the read-only descriptor
// the fallback gave.
TEST(ReportFile, OddFilesAreRefusedOrWrittenWithoutBlocking) {
  const std::string old = olderReport(1000);
  const std::string refusedWrite =
      diagnosticThenNotice("Permission denied (WriteFile, errno=13, unit=15).\r\n");
  // The owner's write bit is judged separately from the real access: 0444 gives the plain refusal
  // even to another user. With 0644 that bit is set, but others may only read, so the write fails
  // with errno 13. With 0622 others may only write, and a non-blocking write-only open of a FIFO
  // without a reader fails with ENXIO (6).
  const OddFileCase cases[] = {
      {"a FIFO of mode 0444",
       {ExistingReport::Kind::fifo, {}, 0444, {}},
       false,
       12,
       diagnosticThenNotice("Permission denied (unit=15).\r\n"),
       ReportAfter::Kind::other},
      {"a FIFO of mode 0644, its buffer holds the report",
       {ExistingReport::Kind::fifo, {}, 0644, {}},
       false,
       3,
       kNotice,
       ReportAfter::Kind::other},
      {"another user's file of mode 0644",
       {ExistingReport::Kind::file, old, 0644, {}},
       true,
       12,
       refusedWrite,
       ReportAfter::Kind::file},
      {"another user's FIFO of mode 0644",
       {ExistingReport::Kind::fifo, {}, 0644, {}},
       true,
       12,
       refusedWrite,
       ReportAfter::Kind::other},
      {"another user's FIFO of mode 0444",
       {ExistingReport::Kind::fifo, {}, 0444, {}},
       true,
       12,
       diagnosticThenNotice("Permission denied (unit=15).\r\n"),
       ReportAfter::Kind::other},
      // Only the write-only open is allowed, and nothing reads the FIFO.
      {"another user's FIFO of mode 0622",
       {ExistingReport::Kind::fifo, {}, 0622, {}},
       true,
       12,
       diagnosticThenNotice("No such device or address (CreateFile, errno=6, unit=15).\r\n"),
       ReportAfter::Kind::other},
  };
  const bool otherUserAvailable = canRunAsOtherUser();
  for (const OddFileCase& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.otherUser && !otherUserAvailable) {
      // Records a failure and goes on, so the remaining rows still run; GTEST_SKIP would leave the
      // whole test.
      ADD_FAILURE() << "cannot run as another user here (needs root and setpriv)";
      continue;
    }
    Scenario scenario = pipedInput("45\n");
    scenario.existing = c.existing;
    scenario.otherUser = c.otherUser;
    // Bounds the run in case an open does wait for the other end of the FIFO.
    scenario.timeout = std::chrono::seconds(10);
    Result r = run(scenario);
    ASSERT_TRUE(r.finishedCleanly()) << r.describe();
    EXPECT_EQ(r.exitCode, c.exitCode) << r.describe();
    EXPECT_EQ(r.out, kPromptRedirected);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.report.kind, c.kindAfter);
    if (c.kindAfter == ReportAfter::Kind::file) {
      EXPECT_TRUE(r.report.bytes == old);
    }
  }
}

TEST(ReportFile, ReadOnlyFileSystem) {
  if (!canMountReadOnly()) GTEST_SKIP() << "cannot mount a read-only file system here";
  const std::string old = olderReport(1000);
  {
    // The read-write open is refused but reading is allowed, so the error, EROFS (30), surfaces at
    // the first write, after the prompt.
    SCOPED_TRACE("an existing report: it may be read, not written");
    Scenario scenario = withExistingFile("45\n", old);
    scenario.readOnlyFileSystem = true;
    Result r = run(scenario);
    ASSERT_TRUE(r.finishedCleanly()) << r.describe();
    EXPECT_EQ(r.exitCode, 12) << r.describe();
    EXPECT_EQ(r.out, kPromptRedirected);
    EXPECT_EQ(r.err,
              diagnosticThenNotice("Read-only file system (WriteFile, errno=30, unit=15).\r\n"));
    EXPECT_TRUE(r.report.bytes == old);
  }
  {
    // With nothing to open for reading, the same errno comes from the open instead, and the prompt
    // is never written.
    SCOPED_TRACE("no report: it cannot be created, before the prompt");
    Scenario scenario = pipedInput("45\n");
    scenario.readOnlyFileSystem = true;
    Result r = run(scenario);
    ASSERT_TRUE(r.finishedCleanly()) << r.describe();
    EXPECT_EQ(r.exitCode, 12) << r.describe();
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, diagnosticThenNotice("Read-only file system (open, errno=30, unit=15).\r\n"));
    EXPECT_EQ(r.report.kind, ReportAfter::Kind::absent);
  }
}

}  // namespace
}  // namespace e2e
