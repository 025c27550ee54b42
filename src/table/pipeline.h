#pragma once
// Latitudes in, rows out, in the order the latitudes came. With more than one
// job the years are computed and their rows formatted on worker threads,
// while the calling thread keeps reading latitudes and writing finished rows.
// At most a window of latitudes (a few per job) is in flight: a slow reader
// of the output holds the workers back, so memory does not grow with the
// number of latitudes.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "table/rows.h"
#include "vexlo/solar.h"

namespace vexlo::table {

struct TableJob {
  float latitude = 0.0f;
  std::string text;       // as given, for a message
  std::int64_t line = 0;  // its line on standard input; 0 when not from there
};

// The year that --polar=stop ended.
struct PolarStop {
  TableJob job;
  std::int32_t day = 0;
  bool noSunrise = false;  // A > 1 (polar night); otherwise no sunset (A < -1)
};

// Where finished rows go, a latitude's at a time, in order.
class RowSink {
 public:
  virtual ~RowSink() = default;
  // False when the rows could not be written; the table then ends.
  virtual bool take(std::string_view rows) = 0;
};

class RowPipeline {
 public:
  RowPipeline(RowStyle style, PolarPolicy polar, int jobs, RowSink& sink);
  ~RowPipeline();
  RowPipeline(const RowPipeline&) = delete;
  RowPipeline& operator=(const RowPipeline&) = delete;

  // Hands one latitude on; earlier rows may be written meanwhile. False once
  // the table has ended: the sink failed, or a year stopped at a polar day
  // (its rows up to that day were written; polarStop() tells which).
  bool submit(TableJob job);

  // Writes the rows of every latitude handed on. False as submit().
  bool drain();

  const std::optional<PolarStop>& polarStop() const { return polarStop_; }

 private:
  struct Slot;

  Slot& slot(std::uint64_t index);
  void compute(Slot& slot) const;
  bool deliver(Slot& slot);
  bool writeFinishedInOrder(bool wait);
  void addWorker();
  void work();

  const RowStyle style_;
  const PolarPolicy polar_;
  RowSink& sink_;
  std::size_t jobs_;
  bool ended_ = false;
  std::optional<PolarStop> polarStop_;

  std::vector<std::unique_ptr<Slot>> slots_;  // the window
  std::mutex mutex_;
  std::condition_variable workWaiting_;
  std::condition_variable headFinished_;
  std::uint64_t submitted_ = 0;  // latitudes handed on
  std::uint64_t taken_ = 0;      // of these, the ones a worker has started
  std::uint64_t written_ = 0;    // of these, the ones whose rows are written
  bool quit_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace vexlo::table
