// The report file's record buffer: records placed in it, whether copied or
// written in place, reach the file whole and in order, and the length of
// the complete records on the file follows every write-out.
#include "report/report_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/recorded_diagnostics.h"

namespace vexlo::report {
namespace {

// Each test runs in a fresh directory of its own, and the report file must
// raise no diagnostic.
class RecordBufferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vexlo-record-buffer.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(directory_);
    testing_support::recordDiagnostics(true);
  }
  void TearDown() override {
    EXPECT_TRUE(testing_support::observed().empty()) << "the report file failed";
    diagnostics::resetForTesting();
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(directory_);
  }

  static std::string reportBytes() {
    std::ifstream file(kReportFileName, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
  }

 private:
  std::filesystem::path directory_;
  std::filesystem::path previous_;
};

std::string recordText(int k, std::size_t length) {
  std::string text(length, static_cast<char>('a' + k % 26));
  text[0] = '|';
  return text;
}

// Where the last of the records ending at `ends` that lies within the first
// `bytes` ends.
std::size_t lastEndWithin(const std::vector<std::size_t>& ends, std::size_t bytes) {
  std::size_t last = 0;
  for (const std::size_t end : ends)
    if (end <= bytes) last = end;
  return last;
}

TEST_F(RecordBufferTest, CompleteRecordsFollowEveryWriteOut) {
  const struct {
    bool lineFeedOnly;
    std::size_t bufferSize;
    std::size_t recordLength;
  } cases[] = {{false, 1024, 97}, {true, 1024, 38}, {false, 8192, 97}, {false, 1024, 3000}};
  for (const auto& c : cases) {
    SCOPED_TRACE("record length " + std::to_string(c.recordLength) + ", buffer " +
                 std::to_string(c.bufferSize));
    std::filesystem::remove(kReportFileName);
    const std::size_t terminator = c.lineFeedOnly ? 1 : 2;
    std::string expected;
    std::vector<std::size_t> ends;
    {
      ReportFile file(c.lineFeedOnly, c.bufferSize);
      file.connect(10);
      for (int k = 0; k < 60; ++k) {
        const std::string text = recordText(k, c.recordLength);
        // Every other record is written in place, the others copied.
        if (k % 2 == 0) {
          char* room = file.beginRecord(text.size());
          ASSERT_NE(room, nullptr);
          text.copy(room, text.size());
          file.endRecord(text.size());
        } else {
          file.putRecord(text, true);
        }
        expected += text + (c.lineFeedOnly ? "\n" : "\r\n");
        ends.push_back(expected.size());
        // The buffer goes out in whole buffer sizes; the records that lie
        // whole in what went out are complete on the file.
        ASSERT_EQ(file.completeRecordsOnFile(),
                  lastEndWithin(ends, expected.size() / c.bufferSize * c.bufferSize))
            << "record " << k;
      }
      file.close();
      EXPECT_EQ(file.completeRecordsOnFile(), expected.size());
    }
    EXPECT_EQ(reportBytes(), expected);
    EXPECT_EQ(expected.size(), 60 * (c.recordLength + terminator));
  }
}

// Runs of records written in place end at the record that fills the
// buffer, so the file receives the same writes as one record at a time.
TEST_F(RecordBufferTest, RunsOfRecordsStopWhereTheBufferIsFull) {
  for (const bool lineFeedOnly : {false, true}) {
    SCOPED_TRACE(lineFeedOnly ? "line feeds" : "carriage returns and line feeds");
    std::filesystem::remove(kReportFileName);
    const std::string terminator = lineFeedOnly ? "\n" : "\r\n";
    constexpr std::size_t kLength = 97;
    constexpr std::size_t kBuffer = 1024;
    const std::size_t stride = kLength + terminator.size();
    std::string expected;
    ReportFile file(lineFeedOnly, kBuffer);
    file.connect(10);
    file.putRecord("header", false);
    expected += "header" + terminator;
    std::vector<std::size_t> ends = {expected.size()};
    int next = 0;
    while (next < 40) {
      const ReportFile::RecordRoom room = file.beginRecords(kLength, 40 - next);
      ASSERT_NE(room.first, nullptr);
      ASSERT_EQ(room.stride, stride);
      // As many as reach the next buffer size, and no more.
      const std::size_t fill = (kBuffer - expected.size() % kBuffer + stride - 1) / stride;
      ASSERT_EQ(room.count, std::min<std::size_t>(fill, 40 - next));
      for (std::size_t k = 0; k < room.count; ++k) {
        const std::string text = recordText(next, kLength);
        // The terminators are in place already.
        ASSERT_EQ(std::string(room.first + k * stride + kLength, terminator.size()), terminator);
        text.copy(room.first + k * stride, kLength);
        expected += text + terminator;
        ends.push_back(expected.size());
        ++next;
      }
      file.endRecords(kLength, room.count);
      ASSERT_EQ(file.completeRecordsOnFile(),
                lastEndWithin(ends, expected.size() / kBuffer * kBuffer));
    }
    file.close();
    EXPECT_EQ(reportBytes(), expected);
  }
}

TEST_F(RecordBufferTest, EmptyRecordsAreTerminatedToo) {
  ReportFile file(false, 1024);
  file.connect(10);
  file.putRecord("", false);
  file.putRecord("x", true);
  char* room = file.beginRecord(0);
  ASSERT_NE(room, nullptr);
  file.endRecord(0);
  file.close();
  EXPECT_EQ(reportBytes(), "\r\nx\r\n\r\n");
}

}  // namespace
}  // namespace vexlo::report
