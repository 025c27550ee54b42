#include "report/report_file.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "platform/signals.h"
#include "report/fault_cut_back.h"

namespace vexlo::report {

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

ReportFile::ReportFile(ReportFailureHandler onFailure, bool lineFeedOnly, std::size_t bufferSize)
    : onFailure_(onFailure), terminator_(lineFeedOnly ? "\n" : "\r\n"), bufferSize_(bufferSize) {
  // The buffer grows with what is written, so a huge setting costs nothing
  // until the report itself is that large. It is written out once it
  // reaches its size, so it holds one record more at most: room for a table
  // row beyond the size saves growing it. A full report has 732 records.
  buffer_.reserve(std::min<std::size_t>(bufferSize_, 64 * 1024) + 256);
  recordEnds_.reserve(1024);
}

void ReportFile::endRunOn(ReportFailure::Kind kind, platform::FileFailure call) {
  onFailure_(ReportFailure{kind, call, statement_, connected_});
}

// A descriptor that could only be opened for reading refuses every write
// for the reason the read-write open was refused.
void ReportFile::endRunOnWriteFailure(platform::FileFailure call) {
  if (readWriteError_ != 0) call.error = readWriteError_;
  endRunOn(ReportFailure::Kind::Call, call);
}

void ReportFile::connect(int statement) {
  statement_ = statement;
  const platform::Lookup found = platform::findOrCreate(kReportFileName);
  if (!found.result.ok) {
    // Whatever stands under the name is left as it is.
    state_ = State::Unusable;
    endRunOn(ReportFailure::Kind::Call, found.result.failure);
    return;
  }
  state_ = State::Connected;
  foundDirectory_ = found.status.isDirectory;
  ownerMayWrite_ = found.status.ownerMayWrite;
  connected_ = true;
}

bool ReportFile::openForWriting() {
  if (foundDirectory_) {
    state_ = State::Unusable;
    endRunOn(ReportFailure::Kind::Directory);
    return false;
  }
  const platform::OpenResult opened = platform::openExisting(kReportFileName, !ownerMayWrite_);
  if (opened.fd < 0) {
    state_ = State::Unusable;
    endRunOn(ReportFailure::Kind::Call, opened.failure);
    return false;
  }
  fd_ = opened.fd;
  if (!ownerMayWrite_) {
    state_ = State::Unusable;
    endRunOn(ReportFailure::Kind::ReadOnly);
    return false;
  }
  readWriteError_ = opened.readWriteError;
  // Held for about a millisecond: the whole report is computed and written
  // from here on, never a prompt.
  platform::lockExclusive(fd_);
  platform::holdTerminationSignals();
  state_ = State::Open;
  return true;
}

void ReportFile::putRecord(std::string_view chars, bool /*lastOfStatement*/) {
  if (state_ != State::Open || writeFailed_) {
    if (state_ == State::Connected && !openForWriting()) return;
    if (state_ != State::Open || writeFailed_) return;
  }
  buffer_.append(chars);
  for (const char c : terminator_) buffer_.push_back(c);
  recordEnds_.push_back(written_ + buffer_.size());
  if (buffer_.size() >= bufferSize_) flushFullBuffer();
}

bool ReportFile::flushFullBuffer() {
  while (buffer_.size() >= bufferSize_) {
    if (!writeOut(bufferSize_)) return false;
  }
  return true;
}

bool ReportFile::writeOut(std::size_t size) {
  const std::uint64_t end = written_ + size;
  armFaultCutBack(fd_, {completeRecordsWithin(written_), end, completeRecordsWithin(end)});
  std::size_t written = 0;
  const platform::FileResult result = platform::writeBytes(fd_, buffer_.data(), size, written);
  written_ += written;
  if (!result.ok) {
    writeFailed_ = true;
    buffer_.clear();
    endRunOnWriteFailure(result.failure);
    return false;
  }
  buffer_.erase(0, size);
  return true;
}

std::uint64_t ReportFile::completeRecordsWithin(std::uint64_t bytes) const {
  auto after = std::upper_bound(recordEnds_.begin(), recordEnds_.end(), bytes);
  return after == recordEnds_.begin() ? 0 : *(after - 1);
}

void ReportFile::close() {
  if (fd_ < 0) {
    state_ = State::Closed;
    return;
  }
  // A termination signal that came while the report was written ends the
  // process once the report is whole and closed, after any diagnostic of
  // the closing.
  struct ReleaseSignalsOnLeaving {
    ~ReleaseSignalsOnLeaving() { platform::releaseTerminationSignals(); }
  } releaseSignals;
  if (state_ == State::Open) {
    if (!writeFailed_ && !buffer_.empty()) writeOut(buffer_.size());
    // After a failed write the file may end inside a record; it keeps the
    // complete records only. A file this run has not changed keeps its
    // old content.
    if (written_ > 0) {
      const platform::FileResult cut = platform::cutBack(fd_, completeRecordsWithin(written_));
      if (!cut.ok) endRunOnWriteFailure(cut.failure);
    }
  }
  disarmFaultCutBack();
  const int fd = fd_;
  fd_ = -1;
  state_ = State::Closed;
  const platform::FileResult closed = platform::closeFile(fd);
  if (!closed.ok) endRunOn(ReportFailure::Kind::Call, closed.failure);
}

}  // namespace vexlo::report
