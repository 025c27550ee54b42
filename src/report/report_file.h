#pragma once
// The report file: connected before the prompt, opened at its first write,
// written through an output buffer, and at close cut back to exactly the
// complete records this run wrote, so nothing of an older report remains
// after them. A run that ends before its first write leaves an existing
// file as it was.
//
// From the first write's open until it is cut back and closed, the report
// is held under an exclusive advisory lock (a second run in the same
// directory waits for it, then writes its own whole report), termination
// signals are held back, and the processor-fault handler knows how to cut
// it back.
//
// A failure is raised as diagnostic 22 (72 when the name is a directory's)
// through diagnostics::endRunOn, which may end the run by unwinding through
// the report file. When it returns, the operation is abandoned and the file
// written no further.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "numbers/record_builder.h"
#include "platform/files.h"

namespace vexlo::report {

inline constexpr int kReportUnit = 15;
inline constexpr const char* kReportFileName = "VEXLO.OUT";
inline constexpr std::size_t kDefaultBufferSize = 8192;

// The buffer size that the environment variable "fu15bf" asks for: n x 1024
// bytes for a positive decimal n, else the default.
std::size_t bufferSizeFromSetting(const char* value);

class ReportFile final : public numbers::RecordSink {
 public:
  ReportFile(bool lineFeedOnly, std::size_t bufferSize);

  // Statement numbers are the caller's: each failure's diagnostic carries
  // the one its records belong to.
  void connect(int statement);
  // The statement number the next records belong to.
  void setStatement(int statement) { statement_ = statement; }
  void putRecord(std::string_view chars, bool lastOfStatement) override;

  // A record written in place: beginRecord gives room for its length
  // characters in the output buffer, the caller fills exactly that many,
  // and endRecord terminates it. nullptr means the file takes no records
  // (it could not be opened, or a write failed): the caller writes nothing
  // and does not end the record.
  char* beginRecord(std::size_t length) {
    if (state_ != State::open || writeFailed_) [[unlikely]] {
      if (!readyForRecords()) return nullptr;
    }
    if (length + kTerminatorRoom > capacity_ - used_) [[unlikely]]
      grow(length);
    return buffer_.get() + used_;
  }
  void endRecord(std::size_t length) {
    std::memcpy(buffer_.get() + used_ + length, terminator_, kTerminatorRoom);
    used_ += length + terminatorLength_;
    recordEnds_.push_back(written_ + used_);
    if (used_ >= bufferSize_) [[unlikely]]
      flushFullBuffer();
  }

  // Records of one length written in place, a run of them at a time:
  // beginRecords gives room for up to `count` of them, `stride` apart, each
  // already followed by its terminator, as many as the buffer takes before
  // it is written out (at least one). The caller fills the `length`
  // characters of each and hands the run over with endRecords. A null
  // `first` means the file takes no records.
  struct RecordRoom {
    char* first;
    std::size_t count;
    std::size_t stride;
  };
  RecordRoom beginRecords(std::size_t length, std::size_t count);
  void endRecords(std::size_t length, std::size_t count);

  void close();

  bool isConnected() const { return state_ != State::notConnected; }
  // The length of the complete records that have reached the file: where
  // it is cut back to when a write fails.
  std::uint64_t completeRecordsOnFile() const { return completeOnFile_; }

 private:
  enum class State { notConnected, connected, open, unusable, closed };
  enum class Failure { call, readOnly, directory };
  static constexpr std::size_t kTerminatorRoom = 2;

  bool readyForRecords();
  bool openForWriting();
  void grow(std::size_t length);
  bool flushFullBuffer();
  bool writeOut(std::size_t size);
  void endRunOn(Failure failure, platform::FileFailure call = {});
  void endRunOnWriteFailure(platform::FileFailure call);
  // Where the last record that lies wholly within the first `bytes` ends,
  // for `bytes` no fewer than those written out already.
  std::uint64_t completeRecordsWithin(std::uint64_t bytes) const;

  char terminator_[kTerminatorRoom];
  std::size_t terminatorLength_;
  std::size_t bufferSize_;
  State state_ = State::notConnected;
  bool connected_ = false;
  bool foundDirectory_ = false;
  bool ownerMayWrite_ = true;
  bool writeFailed_ = false;
  int fd_ = -1;
  int readWriteError_ = 0;  // see platform::OpenResult
  int statement_ = 0;
  // The output buffer: used_ bytes of records not yet written out.
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0;
  std::size_t used_ = 0;
  std::uint64_t written_ = 0;  // bytes that reached the file
  // The end offset of every record still in the buffer, and of the last
  // complete record that reached the file.
  std::vector<std::uint64_t> recordEnds_;
  std::uint64_t completeOnFile_ = 0;
};

}  // namespace vexlo::report
