#pragma once
// Latitudes in, rows out, in the order the latitudes came. The latitudes are
// gathered into batches whose rows fill a buffer of about a mebibyte; each
// batch is computed and its rows formatted on a worker thread (on the calling
// thread with one job), and a writer thread of its own hands the finished
// buffers to the sink in order, so the calling thread only reads latitudes
// and the output is kept busy with large writes. At most a window of batches
// (a few more than the jobs, and some tens of mebibytes of rows whatever the
// jobs) is in flight: a slow reader of the output holds the workers back, so
// memory does not grow with the number of latitudes.
//
// A thread that cannot be started leaves the table to those there are: with
// no worker the calling thread computes, with no writer it writes too. A
// batch that finds no memory for its rows is computed again, a latitude at a
// time, once it is the next to be written, with a smaller window from then
// on; only when that fails too does the table end (outOfMemory()).
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "table/rows/hourly_rows.h"
#include "table/rows/rows.h"
#include "vexlo/solar.h"

namespace vexlo::table {

// The rows of one latitude over days firstDOY to lastDOY of one calendar
// year (a table without dates has the 365 days of a common year).
struct TableJob {
  float latitude = 0.0f;
  std::string text;   // as given, for a message
  std::string place;  // where it was read, as a message starts: "standard input, line 7: "
  std::int32_t year = 1;
  std::int32_t firstDOY = 1;
  std::int32_t lastDOY = kDaysInYear;
  // The station's fields in the table's format; none without a station file.
  std::shared_ptr<const std::vector<std::string>> stationTexts;
  float longitude = 0.0f;  // for the periods of --hourly
};

// The year that --polar=stop ended.
struct PolarStop {
  TableJob job;
  std::int32_t day = 0;
  bool noSunrise = false;  // A > 1 (polar night); otherwise no sunset (A < -1)
};

// The rows a batch gathers, in bytes.
inline constexpr std::size_t kBatchBytes = std::size_t{1} << 20;

// How the days are computed and written.
struct TableSettings {
  RowStyle style;
  SolarOptions solar;
  // With --hourly: the rows are the periods of the days (hourly_rows.h).
  std::optional<PeriodOptions> periods = std::nullopt;
  // A batch is handed on once its rows are likely to fill this many bytes;
  // 1 makes each latitude a batch of its own.
  std::size_t batchBytes = kBatchBytes;
};

// Where finished rows go, a batch at a time, in order, from the writer
// thread.
class RowSink {
 public:
  virtual ~RowSink() = default;
  // False when the rows could not be written; the table then ends.
  virtual bool take(std::string_view rows) = 0;
  // Called once, on the thread that submits, when a thread could not be
  // started: `started` of the `wanted` threads run and no more are tried.
  virtual void startedThreads(std::size_t started, std::size_t wanted) {
    static_cast<void>(started);
    static_cast<void>(wanted);
  }
};

class RowPipeline {
 public:
  RowPipeline(TableSettings settings, int jobs, RowSink& sink);
  ~RowPipeline();
  RowPipeline(const RowPipeline&) = delete;
  RowPipeline& operator=(const RowPipeline&) = delete;

  // Hands one latitude on; earlier rows may be written meanwhile. False once
  // the table has ended: the sink failed, or a year stopped at a polar day
  // (its rows up to that day were written; polarStop() tells which).
  bool submit(TableJob job);

  // Hands on the batch gathered so far and waits until the rows of every
  // latitude handed on are written. False as submit(). Afterwards the sink
  // is not in use until the next submit().
  bool drain();

  const std::optional<PolarStop>& polarStop() const { return polarStop_; }
  // The table ended because the rows of a latitude found no memory, even
  // computed alone.
  bool outOfMemory() const { return outOfMemory_; }

 private:
  struct Batch;
  // What a computing thread formats rows with.
  struct Scratch {
    SolarCalendarYear year;  // kept, so that no call clears a new one
    YearText rows;
    PeriodText periods;  // instead of rows, with --hourly
  };

  Batch& batch(std::uint64_t index) { return *window_[index % window_.size()]; }
  bool windowFull() const;
  void openBatch();
  void handOn();
  void computeHere(Batch& batch);
  bool writeHead(std::unique_lock<std::mutex>& lock, bool wait);
  bool rewrite(std::unique_lock<std::mutex>& lock, Batch& head);
  void finish(Batch& batch);
  void release(Batch& batch);
  void compute(Batch& batch, Scratch& scratch) const;
  std::int32_t computeJob(const TableJob& job, Scratch& scratch, TextBuffer& out,
                          bool& noSunrise) const;
  std::int32_t computeDays(const TableJob& job, Scratch& scratch, TextBuffer& out,
                           bool& noSunrise) const;
  std::int32_t computePeriods(const TableJob& job, Scratch& scratch, TextBuffer& out,
                              bool& noSunrise) const;
  std::size_t estimatedBytes(const TableJob& job) const;
  void startThreads();
  void refuseThreads();
  void work(std::unique_ptr<Scratch> scratch);
  void write();
  void endOutOfMemory();

  const RowPlan plan_;
  const SolarOptions solar_;
  const std::optional<PeriodOptions> periods_;
  RowSink& sink_;
  const std::size_t jobs_;
  std::optional<PolarStop> polarStop_;  // set by the writer before it ends the table

  std::vector<std::unique_ptr<Batch>> window_;
  std::vector<TextBuffer> spares_;          // buffers of batches written, for the next ones
  std::unique_ptr<Scratch> callerScratch_;  // without a worker
  // Of whoever writes, for the rows of a batch computed again.
  std::unique_ptr<Scratch> rewriteScratch_;
  TextBuffer rewriteText_;
  bool open_ = false;      // the batch at index submitted_ is being gathered
  std::size_t openBytes_;  // the rows a batch gathers, as the window last allowed
  bool refused_ = false;   // a thread could not be started; no more are tried
  std::mutex mutex_;
  std::condition_variable workWaiting_;
  std::condition_variable headFinished_;  // or the table quit
  std::condition_variable written_;       // a batch left the window, or the table ended
  // Under the lock from here on.
  std::uint64_t submitted_ = 0;     // batches handed on
  std::uint64_t taken_ = 0;         // of these, the ones a worker has started
  std::uint64_t writtenCount_ = 0;  // of these, the ones the writer is done with
  std::size_t idleWorkers_ = 0;     // waiting for a batch
  std::size_t batchBytes_;          // a batch's rows, smaller once memory ran short
  std::size_t windowBatches_;       // batches in flight at most
  std::size_t windowBytes_;         // rows in flight at most, as guessed
  std::size_t inFlightBytes_ = 0;   // of the batches handed on and not yet written
  std::size_t heldBytes_ = 0;       // the room the batches' buffers hold
  // The writer met a failure or a polar stop, or memory ran out; set under
  // the lock.
  std::atomic<bool> ended_ = false;
  bool outOfMemory_ = false;
  bool quit_ = false;
  std::vector<std::thread> workers_;
  std::thread writer_;
};

}  // namespace vexlo::table
