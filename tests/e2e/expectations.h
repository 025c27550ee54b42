// What a user sees of the program: the fixed texts of its dialogue and
// report, and checks of a report's record structure.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "e2e/harness.h"

namespace e2e {

inline const std::string kHeader =
    " DOY     RA        LATITUDE        DR     DELTA       A       OMEGA     H        SUMH       B";
inline const std::string kHeaderOnly = kHeader + "\r\n\r\n";
inline const std::string kNotice = "Program Completed\r\nPress Enter to Continue.\r\n";
inline const std::string kTraceback = " Error occurs at _MAIN__   \r\n";
// The prompt as it reaches a pipe or a file once the run is over: no
// carriage control character in front, the held-back line end at the end.
inline const std::string kPromptRedirected = " ENTER STATION LATITUDE,\r\n\r\n\r\n";
// The prompt on a terminal up to the read, with the line end written just
// before the program waits for the latitude.
inline const std::string kPromptOnTerminal = "\r ENTER STATION LATITUDE,\r\n\r\n\r\n";
inline const std::string kPromptBeforeHeldLineEnd = "\r ENTER STATION LATITUDE,\r\n\r\n";
inline const std::string kEndOfInput =
    "An endfile record was detected in a READ statement (unit= 5).\r\n";

constexpr std::size_t kCompleteReportBytes = 50832;
constexpr std::size_t kCompleteReportBytesLineFeedOnly = 50100;
constexpr std::size_t kFirstTableRowLength = 97;
constexpr std::size_t kSecondTableRowLength = 38;

// Standard error of a run ended by a diagnostic with a traceback line.
inline std::string diagnosticThenNotice(const std::string& lines) {
  return lines + kTraceback + kNotice;
}

// A latitude typed into a pipe, everything else as a user would leave it.
inline Scenario pipedInput(std::string bytes) {
  Scenario scenario;
  scenario.inputBytes = std::move(bytes);
  return scenario;
}

// The run with the given standard input bytes and nothing else special,
// done once per input text and shared by the tests that compare with it.
const Result& referenceRun(const std::string& inputBytes);

// The report holds the header, the empty record and first-table rows for
// days 1 to `rows`, every record ended by `terminator`, and nothing more.
::testing::AssertionResult hasFirstTableRows(const std::string& report, int rows,
                                             const std::string& latitudeField,
                                             const std::string& terminator = "\r\n");

// The report is complete: header, empty record, 365 first-table rows and 365
// second-table rows that agree with the first table in H and SUMH.
::testing::AssertionResult isCompleteReport(const std::string& report,
                                            const std::string& latitudeField,
                                            const std::string& terminator = "\r\n");

// The report equals, byte for byte, the complete report of the
// reference run for `referenceInput`; a failure names the first record
// that differs.
::testing::AssertionResult sameReportAs(const std::string& report,
                                        const std::string& referenceInput);

// Record `index` (0 = the header) of a CR LF report, or "" when there is none.
std::string recordAt(const std::string& report, std::size_t index);

// A field of a record by its 1-based first and last column.
std::string columns(const std::string& record, std::size_t first, std::size_t last);

// An older report of `size` bytes that no run writes: lines of text, the
// last one cut short.
std::string olderReport(std::size_t size);
const std::string& olderReport200000();

// The complete CR LF report of a run given `inputBytes`.
const std::string& completeReportFor(const std::string& inputBytes);

// The length of the longest run of whole records of `report` within `limit` bytes.
std::size_t wholeRecordsWithin(const std::string& report, std::size_t limit);

// The three states a report may be left in: VEXLO.OUT holds its old content
// untouched, or exactly the first records of the complete report for
// latitude 45, each ended by CR LF, and nothing more (which includes the
// whole report). Header and empty record are the same at every latitude.
::testing::AssertionResult holdsCompleteRecordsOnly(const ReportAfter& report,
                                                    const std::string& oldContent);

}  // namespace e2e
