/*
 * Checks reports against the fixed layout and against reference runs, and returns gtest assertion
 * results whose messages describe the mismatch. A report is first cut into records by
 * splitRecords; the checks for a partial and for a complete report then share one test of the
 * first table and add their own rule for the number of records. Comparisons with a complete report
 * take it from a cache filled on first use, so a test process runs the program once per reference
 * input. Record indexes count from 0, columns from 1.
 */
#include "e2e/expectations.h"

#include <map>

namespace e2e {
namespace {

// Once a non-blank character is found, the search from the end must succeed too, so the length
// cannot wrap. Only blanks are removed.
std::string trimmed(const std::string& text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Right-aligns the day in five columns, so 172 gets two blanks in front. The day must have at most
// five characters, or the subtraction wraps around; the callers here pass 1 to 365.
std::string dayField(int day) {
  std::string digits = std::to_string(day);
  return std::string(5 - digits.size(), ' ') + digits;
}

::testing::AssertionResult checkFirstTable(const Records& records, int rows,
                                           const std::string& latitudeField) {
  if (!records.complete)
    return ::testing::AssertionFailure() << "the last record is not terminated";
  // This is a lower bound, since a complete report has the second table after these rows. It must
  // come before the indexing below, which reaches up to record 1 + rows.
  if (records.lines.size() < 2u + static_cast<size_t>(rows))
    return ::testing::AssertionFailure() << "only " << records.lines.size() << " records";
  if (records.lines[0] != kHeader)
    return ::testing::AssertionFailure() << "header is \"" << printable(records.lines[0]) << "\"";
  if (!records.lines[1].empty())
    return ::testing::AssertionFailure() << "record 2 is \"" << printable(records.lines[1]) << "\"";
  for (int day = 1; day <= rows; ++day) {
    const std::string& row = records.lines[1 + static_cast<size_t>(day)];
    // The latitude field has to be given with its padding, exactly ten characters wide. The
    // computed columns are not looked at here.
    if (row.size() != kFirstTableRowLength || columns(row, 1, 5) != dayField(day) ||
        columns(row, 16, 17) != "  " || columns(row, 18, 27) != latitudeField)
      return ::testing::AssertionFailure()
             << "first-table row of day " << day << " is \"" << printable(row) << "\"";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace

const Result& referenceRun(const std::string& inputBytes) {
  // A std::map keeps its elements in place when others are added, so references handed out earlier
  // stay valid. Failed runs are stored as well, which is why callers check the result themselves.
  static std::map<std::string, Result> done;
  auto found = done.find(inputBytes);
  // The lookup comes first because the arguments of emplace are evaluated in any case, and that
  // would start the program again for a known input.
  if (found == done.end()) found = done.emplace(inputBytes, run(pipedInput(inputBytes))).first;
  return found->second;
}

::testing::AssertionResult sameReportAs(const std::string& report,
                                        const std::string& referenceInput) {
  const Result& reference = referenceRun(referenceInput);
  const std::string& expected = reference.report.bytes;
  // The reference is checked before the comparison, so that two equally broken reports do not
  // count as a match.
  if (!reference.finishedCleanly() || reference.exitCode != 3 ||
      expected.size() != kCompleteReportBytes)
    return ::testing::AssertionFailure() << "the reference run for \"" << printable(referenceInput)
                                         << "\" gave no complete report:\n"
                                         << reference.describe();
  if (report == expected) return ::testing::AssertionSuccess();
  Records got = splitRecords(report);
  Records want = splitRecords(expected);
  // Finds the first record that differs. If one report is merely shorter, the index stops at its
  // end: 173 matching records lead to a message about record 174 with "(none)" on the shorter
  // side.
  size_t index = 0;
  while (index < got.lines.size() && index < want.lines.size() &&
         got.lines[index] == want.lines[index])
    ++index;
  auto failure = ::testing::AssertionFailure();
  failure << "report of " << report.size() << " bytes differs from the " << expected.size()
          << "-byte report for \"" << printable(referenceInput) << "\" at record " << index + 1
          << ":\n";
  failure << "  got:  \"" << (index < got.lines.size() ? printable(got.lines[index]) : "(none)")
          << "\"\n";
  failure << "  want: \"" << (index < want.lines.size() ? printable(want.lines[index]) : "(none)")
          << "\"";
  return failure;
}

std::string columns(const std::string& record, size_t first, size_t last) {
  // substr throws for a start beyond the end, so such a field is returned as empty. A last column
  // beyond the end is only clipped; it must not lie before the first. Columns 18 to 27 become
  // substr(17, 10).
  if (first < 1 || first > record.size()) return "";
  return record.substr(first - 1, last - first + 1);
}

std::string recordAt(const std::string& report, size_t index) {
  Records records = splitRecords(report);
  // An empty result is ambiguous: index 1 of a well-formed report gives one too, as that record is
  // empty.
  return index < records.lines.size() ? records.lines[index] : "";
}

::testing::AssertionResult hasFirstTableRows(const std::string& report, int rows,
                                             const std::string& latitudeField,
                                             const std::string& terminator) {
  Records records = splitRecords(report, terminator);
  auto firstTable = checkFirstTable(records, rows, latitudeField);
  if (!firstTable) return firstTable;
  // The shared check accepts further records, so the exact number is tested here: 171 rows need
  // 173 records.
  if (records.lines.size() != 2u + static_cast<size_t>(rows))
    return ::testing::AssertionFailure()
           << records.lines.size() << " records instead of " << 2 + rows;
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult isCompleteReport(const std::string& report,
                                            const std::string& latitudeField,
                                            const std::string& terminator) {
  constexpr int kDays = 365;
  Records records = splitRecords(report, terminator);
  auto firstTable = checkFirstTable(records, kDays, latitudeField);
  if (!firstTable) return firstTable;
  if (records.lines.size() != 2u + 2u * kDays)
    return ::testing::AssertionFailure() << records.lines.size() << " records instead of 732";
  // SUMH is a running sum, so the row of day 365 holds the yearly total, 4380.000 at latitude 45.
  // Every row of the second table must repeat it.
  const std::string totalInFirstTable = trimmed(columns(records.lines[1 + kDays], 78, 87));
  for (int day = 1; day <= kDays; ++day) {
    const std::string& first = records.lines[1 + static_cast<size_t>(day)];
    const std::string& second = records.lines[1 + kDays + static_cast<size_t>(day)];
    // The numbers are compared as printed text, trimmed because H is ten columns wide in the first
    // table and eleven in the second. The last field, columns 28 to 38, is not checked.
    if (second.size() != kSecondTableRowLength || columns(second, 1, 5) != dayField(day) ||
        trimmed(columns(second, 6, 16)) != trimmed(columns(first, 68, 77)) ||
        trimmed(columns(second, 17, 27)) != totalInFirstTable)
      return ::testing::AssertionFailure()
             << "second-table row of day " << day << " is \"" << printable(second)
             << "\" (first-table row \"" << printable(first) << "\")";
  }
  return ::testing::AssertionSuccess();
}

std::string olderReport(std::size_t size) {
  std::string bytes;
  while (bytes.size() < size) bytes += "an older report line\r\n";
  // The line is 22 bytes long with its CR LF, so a size of 50 builds 66 bytes and cuts them back
  // to two whole lines and 6 characters.
  bytes.resize(size);
  return bytes;
}

const std::string& olderReport200000() {
  // Built once and shared. 200000 is 9090 lines of 22 bytes plus 20, so the text ends right before
  // a CR LF.
  static const std::string bytes = olderReport(200000);
  return bytes;
}

const std::string& completeReportFor(const std::string& inputBytes) {
  const Result& reference = referenceRun(inputBytes);
  // An EXPECT, because ASSERT macros need a function returning void. After a failure the caller
  // still gets the bytes, whatever their size.
  EXPECT_EQ(reference.report.bytes.size(), kCompleteReportBytes) << reference.describe();
  return reference.report.bytes;
}

std::size_t wholeRecordsWithin(const std::string& report, std::size_t limit) {
  std::size_t end = 0;
  // A record counts only if its CR LF also fits. In a complete report the first records end at 95,
  // 97 and 196, so a limit of 100 gives 97 and a limit of 94 gives 0.
  for (std::size_t next = report.find("\r\n"); next != std::string::npos && next + 2 <= limit;
       next = report.find("\r\n", next + 2))
    end = next + 2;
  return end;
}

::testing::AssertionResult holdsCompleteRecordsOnly(const ReportAfter& report,
                                                    const std::string& oldContent) {
  if (report.kind != ReportAfter::Kind::file)
    return ::testing::AssertionFailure() << "VEXLO.OUT is not a regular file";
  const std::string& bytes = report.bytes;
  // Comes first because old content may end in the middle of a line, which the record check below
  // would reject.
  if (bytes == oldContent) return ::testing::AssertionSuccess();
  const std::string& full = completeReportFor("45\n");
  std::size_t same = 0;
  while (same < bytes.size() && same < full.size() && bytes[same] == full[same]) ++same;
  // Stopping early means a differing byte or a file longer than the complete report; both are
  // refused.
  if (same < bytes.size())
    return ::testing::AssertionFailure()
           << "VEXLO.OUT (" << bytes.size() << " bytes) is neither its old content ("
           << oldContent.size() << " bytes) nor a beginning of the complete report: byte " << same
           << " differs, from there \"" << printable(bytes.substr(same, 120)) << "\"";
  // A matching beginning may still be cut anywhere: 96 bytes would end between the CR and LF of
  // the empty record. An empty file passes as zero records.
  const bool endsWithRecord = bytes.empty() || (bytes.size() >= 2 && bytes.ends_with("\r\n"));
  if (!endsWithRecord)
    return ::testing::AssertionFailure()
           << "VEXLO.OUT ends within a record after " << bytes.size() << " bytes: \"..."
           << printable(bytes.substr(bytes.size() > 40 ? bytes.size() - 40 : 0)) << "\"";
  return ::testing::AssertionSuccess();
}

}  // namespace e2e
