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

#include "table/hourly_rows.h"
#include "table/rows.h"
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

// How the days are computed and written.
struct TableSettings {
  RowStyle style;
  SolarOptions solar;
  // With --hourly: the rows are the periods of the days (hourly_rows.h).
  std::optional<PeriodOptions> periods = std::nullopt;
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
  RowPipeline(TableSettings settings, int jobs, RowSink& sink);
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
  void computePeriods(Slot& slot) const;
  bool deliver(Slot& slot);
  bool writeFinishedInOrder(bool wait);
  void addWorker();
  void work();

  const RowPlan plan_;
  const SolarOptions solar_;
  const std::optional<PeriodOptions> periods_;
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
