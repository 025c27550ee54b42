// The report's output buffer size comes from "fu15bf"; whatever it holds,
// the report is the same.
#include <gtest/gtest.h>

#include "e2e/expectations.h"
#include "e2e/harness.h"

namespace e2e {
namespace {

// 512 MiB is 536870912 bytes, about a quarter of the setting 2147483647, so a program that
// reserved a buffer of that size would hit the limit instead of passing unnoticed.
constexpr rlim_t kAddressSpaceLimit = rlim_t{512} * 1024 * 1024;

TEST(BufferSize, ReportDoesNotDependOnTheBufferSetting) {
  // The values cover tiny sizes, zero, a negative number, a word, a leading blank and numbers too
  // large for an integer type: 4294967297 is 2^32 + 1 and would turn into 1 if cut to 32 bits.
  for (const char* setting : {"1", "3", "7", "64", "0", "-5", "abc", "", " 8",
                              "99999999999999999999", "2147483647", "4294967297"}) {
    SCOPED_TRACE(std::string("fu15bf=\"") + setting + "\"");
    Scenario scenario = pipedInput("45\n");
    scenario.env = {{"fu15bf", setting}};
    scenario.addressSpaceLimit = kAddressSpaceLimit;
    Result r = run(scenario);
    ASSERT_TRUE(r.finishedCleanly()) << r.describe();
    EXPECT_EQ(r.exitCode, 3) << r.describe();
    EXPECT_EQ(r.out, kPromptRedirected);
    EXPECT_EQ(r.err, kNotice);
    EXPECT_EQ(r.report.bytes.size(), kCompleteReportBytes);
    EXPECT_TRUE(sameReportAs(r.report.bytes, "45\n"));
  }
}

TEST(BufferSize, RowsBeforeADiagnosticAreKeptWithAnyBuffer) {
  for (const char* setting : {"1", "64", "99999999999999999999"}) {
    SCOPED_TRACE(std::string("fu15bf=") + setting);
    Scenario scenario = pipedInput("66.55\n");
    scenario.env = {{"fu15bf", setting}};
    scenario.addressSpaceLimit = kAddressSpaceLimit;
    Result r = run(scenario);
    ASSERT_TRUE(r.finishedCleanly()) << r.describe();
    EXPECT_EQ(r.exitCode, 8) << r.describe();
    // The run stops with status 8 before day 172 is written, so exactly 2 + 171 = 173 whole
    // records must have reached the file, even when the buffer is larger than all of them
    // together.
    EXPECT_TRUE(hasFirstTableRows(r.report.bytes, 171, "    66.550"));
  }
}

}  // namespace
}  // namespace e2e
