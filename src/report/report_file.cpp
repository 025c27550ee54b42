#include "report/report_file.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#include "diagnostics/causes.h"
#include "diagnostics/diagnostics.h"
#include "platform/fault_cut_back.h"
#include "platform/signals.h"
#include "platform/standard_streams.h"

namespace vexlo::report {
namespace {

// Once, on standard error, when another run has held the report for about
// half a second; its line end is the stream's.
void sayWaitingForAnotherRun() {
  platform::TextOutput& err = platform::standardError();
  if (err.endPendingLine() &&
      err.write(std::string("vexlo: waiting for another run to finish writing ") + kReportFileName +
                "\n"))
    err.flush();
}

}  // namespace

std::size_t bufferSizeFromSetting(const char* value) {
  if (value == nullptr || *value == '\0') return kDefaultBufferSize;
  std::size_t kilobytes = 0;
  for (const char* p = value; *p; ++p) {
    if (*p < '0' || *p > '9') return kDefaultBufferSize;
    const std::size_t limit = std::numeric_limits<std::size_t>::max() / 10240;
    kilobytes = std::min(kilobytes * 10 + static_cast<std::size_t>(*p - '0'), limit);
  }
  if (kilobytes == 0) return kDefaultBufferSize;
  return kilobytes * 1024;
}

ReportFile::ReportFile(bool lineFeedOnly, std::size_t bufferSize)
    : terminator_{lineFeedOnly ? '\n' : '\r', '\n'},
      terminatorLength_(lineFeedOnly ? 1 : 2),
      bufferSize_(bufferSize) {
  // The buffer grows with what is written, so a huge setting costs nothing
  // until the report itself is that large. It is written out once it
  // reaches its size, so it holds one record more at most: room for a table
  // row beyond the size saves growing it. A full report has 732 records.
  capacity_ = std::min<std::size_t>(bufferSize_, 64 * 1024) + 256;
  buffer_.reset(new char[capacity_]);
  recordEnds_.reserve(1024);
}

void ReportFile::endRunOn(Failure failure, platform::FileFailure call) {
  using diagnostics::Diagnostic;
  using diagnostics::Parameter;
  diagnostics::Request request;
  request.statement = static_cast<diagnostics::Statement>(statement_);
  switch (failure) {
    case Failure::directory:
      request.number = Diagnostic::kDirectory;
      break;
    case Failure::readOnly:
      request.number = Diagnostic::kFileFailure;
      request.parameters.push_back(Parameter::ofText(diagnostics::readOnlyCause()));
      break;
    case Failure::call:
      request.number = Diagnostic::kFileFailure;
      request.parameters.push_back(Parameter::ofText(diagnostics::failedCallCause(call)));
      break;
  }
  request.parameters.push_back(connected_
                                   ? Parameter::ofUnitConnectedTo(kReportUnit, kReportFileName)
                                   : Parameter::ofUnit(kReportUnit));
  diagnostics::endRunOn(request);
}

// A descriptor that could only be opened for reading refuses every write
// for the reason the read-write open was refused.
void ReportFile::endRunOnWriteFailure(platform::FileFailure call) {
  if (readWriteError_ != 0) call.error = readWriteError_;
  endRunOn(Failure::call, call);
}

void ReportFile::connect(int statement) {
  statement_ = statement;
  const platform::Lookup found = platform::findOrCreate(kReportFileName);
  if (!found.result.ok) {
    // Whatever stands under the name is left as it is.
    state_ = State::unusable;
    endRunOn(Failure::call, found.result.failure);
    return;
  }
  state_ = State::connected;
  foundDirectory_ = found.status.isDirectory;
  ownerMayWrite_ = found.status.ownerMayWrite;
  connected_ = true;
}

bool ReportFile::openForWriting() {
  if (foundDirectory_) {
    state_ = State::unusable;
    endRunOn(Failure::directory);
    return false;
  }
  const platform::OpenResult opened = platform::openExisting(kReportFileName, !ownerMayWrite_);
  if (opened.fd < 0) {
    state_ = State::unusable;
    endRunOn(Failure::call, opened.failure);
    return false;
  }
  fd_ = opened.fd;
  if (!ownerMayWrite_) {
    state_ = State::unusable;
    endRunOn(Failure::readOnly);
    return false;
  }
  readWriteError_ = opened.readWriteError;
  // Held for about a millisecond: the whole report is computed and written
  // from here on, never a prompt.
  platform::lockExclusive(fd_, sayWaitingForAnotherRun);
  platform::holdTerminationSignals();
  state_ = State::open;
  return true;
}

// The first record opens the file; after a failure no record is taken.
bool ReportFile::readyForRecords() {
  if (state_ == State::connected && !openForWriting()) return false;
  return state_ == State::open && !writeFailed_;
}

void ReportFile::putRecord(std::string_view chars, bool /*lastOfStatement*/) {
  char* room = beginRecord(chars.size());
  if (room == nullptr) return;
  chars.copy(room, chars.size());
  endRecord(chars.size());
}

ReportFile::RecordRoom ReportFile::beginRecords(std::size_t length, std::size_t count) {
  if (!readyForRecords()) return {nullptr, 0, 0};
  const std::size_t stride = length + terminatorLength_;
  // The run ends with the record that fills the buffer, which is written
  // out after it as after a single record.
  const std::size_t toFill = used_ < bufferSize_ ? (bufferSize_ - used_ + stride - 1) / stride : 1;
  count = std::clamp<std::size_t>(toFill, 1, std::max<std::size_t>(count, 1));
  const std::size_t room = (count - 1) * stride + length + kTerminatorRoom;
  if (room > capacity_ - used_) grow(room);
  char* const first = buffer_.get() + used_;
  char terminator[kTerminatorRoom];
  std::memcpy(terminator, terminator_, kTerminatorRoom);
  for (char* end = first + length; end < first + count * stride; end += stride)
    std::memcpy(end, terminator, kTerminatorRoom);
  return {first, count, stride};
}

void ReportFile::endRecords(std::size_t length, std::size_t count) {
  const std::size_t stride = length + terminatorLength_;
  const std::size_t known = recordEnds_.size();
  recordEnds_.resize(known + count);
  std::uint64_t end = written_ + used_;
  for (std::size_t k = known; k < known + count; ++k) recordEnds_[k] = end += stride;
  used_ += count * stride;
  if (used_ >= bufferSize_) flushFullBuffer();
}

void ReportFile::grow(std::size_t length) {
  const std::size_t capacity = std::max(2 * capacity_, used_ + length + kTerminatorRoom + 256);
  std::unique_ptr<char[]> larger(new char[capacity]);
  std::memcpy(larger.get(), buffer_.get(), used_);
  buffer_ = std::move(larger);
  capacity_ = capacity;
}

bool ReportFile::flushFullBuffer() {
  while (used_ >= bufferSize_) {
    if (!writeOut(bufferSize_)) return false;
  }
  return true;
}

bool ReportFile::writeOut(std::size_t size) {
  const std::uint64_t end = written_ + size;
  platform::armFaultCutBack(fd_,
                            {completeRecordsWithin(written_), end, completeRecordsWithin(end)});
  std::size_t written = 0;
  const platform::FileResult result = platform::writeBytes(fd_, buffer_.get(), size, written);
  written_ += written;
  // The records that are now whole on the file.
  completeOnFile_ = completeRecordsWithin(written_);
  recordEnds_.erase(recordEnds_.begin(),
                    std::upper_bound(recordEnds_.begin(), recordEnds_.end(), written_));
  if (!result.ok) {
    writeFailed_ = true;
    used_ = 0;
    recordEnds_.clear();
    endRunOnWriteFailure(result.failure);
    return false;
  }
  used_ -= size;
  std::memmove(buffer_.get(), buffer_.get() + size, used_);
  return true;
}

// Records before the buffer's first lie at or before completeOnFile_.
std::uint64_t ReportFile::completeRecordsWithin(std::uint64_t bytes) const {
  auto after = std::upper_bound(recordEnds_.begin(), recordEnds_.end(), bytes);
  return after == recordEnds_.begin() ? completeOnFile_ : *(after - 1);
}

void ReportFile::close() {
  if (fd_ < 0) {
    state_ = State::closed;
    return;
  }
  // A termination signal that came while the report was written ends the
  // process once the report is whole and closed, after any diagnostic of
  // the closing.
  struct ReleaseSignalsOnLeaving {
    ~ReleaseSignalsOnLeaving() { platform::releaseTerminationSignals(); }
  } releaseSignals;
  if (state_ == State::open) {
    if (!writeFailed_ && used_ > 0) writeOut(used_);
    // After a failed write the file may end inside a record; it keeps the
    // complete records only. A file this run has not changed keeps its
    // old content.
    if (written_ > 0) {
      const platform::FileResult cut = platform::cutBack(fd_, completeOnFile_);
      if (!cut.ok) endRunOnWriteFailure(cut.failure);
    }
  }
  platform::disarmFaultCutBack();
  const int fd = fd_;
  fd_ = -1;
  state_ = State::closed;
  const platform::FileResult closed = platform::closeFile(fd);
  if (!closed.ok) endRunOn(Failure::call, closed.failure);
}

}  // namespace vexlo::report
