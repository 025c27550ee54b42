#include "table/pipeline.h"

#include <cmath>
#include <system_error>

namespace vexlo::table {
namespace {

// Latitudes in flight per job: enough that a worker rarely waits for the
// writer, few enough that the window stays small (about 100 KB each).
constexpr std::size_t kSlotsPerJob = 4;

}  // namespace

struct RowPipeline::Slot {
  TableJob job;
  YearText rows;
  PeriodText periods;  // instead of rows, with --hourly
  std::int32_t stopDay = 0;
  bool noSunrise = false;
  bool finished = false;
};

RowPipeline::RowPipeline(TableSettings settings, int jobs, RowSink& sink)
    : plan_(std::move(settings.style)),
      solar_(settings.solar),
      periods_(settings.periods),
      sink_(sink),
      jobs_(static_cast<std::size_t>(jobs < 1 ? 1 : jobs)),
      slots_(jobs_ == 1 ? 1 : jobs_ * kSlotsPerJob) {}

RowPipeline::~RowPipeline() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  workWaiting_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

RowPipeline::Slot& RowPipeline::slot(std::uint64_t index) {
  std::unique_ptr<Slot>& s = slots_[index % slots_.size()];
  if (!s) s = std::make_unique<Slot>();
  return *s;
}

void RowPipeline::compute(Slot& s) const {
  if (periods_) return computePeriods(s);
  // The whole year, for its totals, and under stop as under nan, whose
  // values stop has up to its stop day: the rows may start after a polar
  // day, and end at the first one among them.
  SolarOptions whole = solar_;
  if (whole.polar == PolarPolicy::stop) whole.polar = PolarPolicy::nan;
  const SolarCalendarYear year = computeCalendarYear(s.job.latitude, s.job.year, whole);
  s.stopDay = 0;
  if (solar_.polar == PolarPolicy::stop) {
    for (std::int32_t DOY = s.job.firstDOY; DOY <= s.job.lastDOY && s.stopDay == 0; ++DOY)
      if (std::fabs(year.A[static_cast<std::size_t>(DOY - 1)]) > 1.0f) s.stopDay = DOY;
  }
  const bool stopped = s.stopDay != 0;
  if (stopped) s.noSunrise = year.A[static_cast<std::size_t>(s.stopDay - 1)] > 1.0f;
  const std::span<const std::string> stationTexts =
      s.job.stationTexts ? std::span<const std::string>(*s.job.stationTexts)
                         : std::span<const std::string>();
  s.rows.writeRows(plan_, year, s.job.firstDOY, stopped ? s.stopDay - 1 : s.job.lastDOY, !stopped,
                   stationTexts);
}

// The periods of the job's days; under stop they end before the first day
// without sunrise or sunset.
void RowPipeline::computePeriods(Slot& s) const {
  const std::span<const std::string> stationTexts =
      s.job.stationTexts ? std::span<const std::string>(*s.job.stationTexts)
                         : std::span<const std::string>();
  const PeriodsOutcome outcome = s.periods.writeRows(
      plan_, *periods_,
      {s.job.latitude, s.job.longitude, s.job.year, s.job.firstDOY, s.job.lastDOY, stationTexts});
  const std::int32_t periodsPerDay = kMinutesPerDay / periods_->minutes;
  s.stopDay =
      outcome.stopPeriod == 0
          ? 0
          : s.job.firstDOY + static_cast<std::int32_t>(outcome.stopPeriod - 1) / periodsPerDay;
  s.noSunrise = outcome.noSunrise;
}

bool RowPipeline::deliver(Slot& s) {
  if (!sink_.take(periods_ ? s.periods.text() : s.rows.text())) {
    ended_ = true;
  } else if (s.stopDay != 0) {
    polarStop_ = PolarStop{std::move(s.job), s.stopDay, s.noSunrise};
    ended_ = true;
  }
  return !ended_;
}

bool RowPipeline::submit(TableJob job) {
  if (ended_) return false;
  if (workers_.size() < jobs_) addWorker();
  if (workers_.empty()) {  // one job: no thread of its own
    Slot& s = slot(0);
    s.job = std::move(job);
    compute(s);
    return deliver(s);
  }
  if (!writeFinishedInOrder(false)) return false;
  while (submitted_ - written_ == slots_.size())
    if (!writeFinishedInOrder(true)) return false;
  {
    std::lock_guard lock(mutex_);
    Slot& s = slot(submitted_);
    s.job = std::move(job);
    s.finished = false;
    ++submitted_;
  }
  workWaiting_.notify_one();
  return true;
}

bool RowPipeline::drain() {
  while (!ended_ && written_ < submitted_)
    if (!writeFinishedInOrder(true)) return false;
  return !ended_;
}

// Writes the finished latitudes at the head of the window, in order; with
// `wait`, at least the head one, waiting for it.
bool RowPipeline::writeFinishedInOrder(bool wait) {
  while (!ended_ && written_ < submitted_) {
    Slot& head = slot(written_);
    {
      std::unique_lock lock(mutex_);
      if (wait) {
        headFinished_.wait(lock, [&head] { return head.finished; });
      } else if (!head.finished) {
        return true;
      }
    }
    wait = false;
    if (!deliver(head)) return false;
    std::lock_guard lock(mutex_);
    ++written_;
  }
  return !ended_;
}

void RowPipeline::addWorker() {
  if (jobs_ == 1) return;
  try {
    workers_.emplace_back(&RowPipeline::work, this);
  } catch (const std::system_error&) {
    // No more threads to be had: go on with those there are.
    jobs_ = workers_.size();
    if (jobs_ == 0) {
      jobs_ = 1;
    }
  }
}

void RowPipeline::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    workWaiting_.wait(lock, [this] { return quit_ || taken_ < submitted_; });
    if (quit_) return;
    const std::uint64_t index = taken_++;
    Slot& s = *slots_[index % slots_.size()];
    lock.unlock();
    compute(s);
    lock.lock();
    s.finished = true;
    if (index == written_) headFinished_.notify_one();
  }
}

}  // namespace vexlo::table
