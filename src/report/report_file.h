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
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "report/record_builder.h"

namespace vexlo::report {

inline constexpr int kReportUnit = 15;
inline constexpr const char* kReportFileName = "VEXLO.OUT";
inline constexpr std::size_t kDefaultBufferSize = 8192;

struct ReportFailure {
  enum class Kind { Call, ReadOnly, Directory };
  Kind kind = Kind::Call;
  platform::FileFailure call;
  int statement = 0;
  bool connected = false;  // the unit was connected to the file when it failed
};

// Told of each failure; the run may end there (by throwing, which unwinds
// through the report file). When it returns, the operation is abandoned and
// the file written no further.
using ReportFailureHandler = void (*)(const ReportFailure&);

// The buffer size that the environment variable "fu15bf" asks for: n x 1024
// bytes for a positive decimal n, else the default.
std::size_t bufferSizeFromSetting(const char* value);

class ReportFile final : public RecordSink {
 public:
  ReportFile(ReportFailureHandler onFailure, bool lineFeedOnly, std::size_t bufferSize);

  // Statement numbers are the caller's: each failure hands back the one its
  // records belong to.
  void connect(int statement);
  // The statement number the next records belong to.
  void setStatement(int statement) { statement_ = statement; }
  void putRecord(std::string_view chars, bool lastOfStatement) override;
  void close();

  bool isConnected() const { return state_ != State::NotConnected; }

 private:
  enum class State { NotConnected, Connected, Open, Unusable, Closed };

  bool openForWriting();
  bool flushFullBuffer();
  bool writeOut(std::size_t size);
  void endRunOn(ReportFailure::Kind kind, platform::FileFailure call = {});
  void endRunOnWriteFailure(platform::FileFailure call);
  // Where the last record that lies wholly within the first `bytes` ends.
  std::uint64_t completeRecordsWithin(std::uint64_t bytes) const;

  ReportFailureHandler onFailure_;
  std::string terminator_;
  std::size_t bufferSize_;
  State state_ = State::NotConnected;
  bool connected_ = false;
  bool foundDirectory_ = false;
  bool ownerMayWrite_ = true;
  bool writeFailed_ = false;
  int fd_ = -1;
  int readWriteError_ = 0;  // see platform::OpenResult
  int statement_ = 0;
  std::string buffer_;
  std::uint64_t written_ = 0;              // bytes that reached the file
  std::vector<std::uint64_t> recordEnds_;  // end offset of every record this run
};

}  // namespace vexlo::report
