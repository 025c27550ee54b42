#include "table/pipeline.h"

#include <algorithm>
#include <cmath>
#include <system_error>

namespace vexlo::table {
namespace {

// Batches in flight beyond one per job: the one being written and one ready
// behind it, so that neither the writer nor a worker waits for the other.
constexpr std::size_t kSpareBatches = 2;
// The rows in flight at most, whatever the number of jobs; many jobs get
// smaller batches.
constexpr std::size_t kWindowBytes = std::size_t{32} << 20;
// The room a year's rows ask for beyond the text (rows.cpp): a batch's
// buffer has it from the start, with half a batch for rows longer than
// guessed, so that it seldom grows, and is made once for the whole table.
constexpr std::size_t kYearRoom = 400 * (kMostDaysInYear + 1);
// A row of the default columns in csv is about 100 bytes; the guess only
// decides where a batch ends.
constexpr std::size_t kBytesPerRow = 100;

}  // namespace

struct RowPipeline::Batch {
  std::vector<TableJob> jobs;
  std::size_t bytes = 0;  // the rows' likely size
  TextBuffer text;
  std::optional<PolarStop> stop;  // the job whose year stopped, the last rows of the batch
  bool finished = false;
};

RowPipeline::RowPipeline(TableSettings settings, int jobs, RowSink& sink)
    : plan_(std::move(settings.style)),
      solar_(settings.solar),
      periods_(settings.periods),
      sink_(sink),
      jobs_(static_cast<std::size_t>(jobs < 1 ? 1 : jobs)),
      window_(jobs_ + kSpareBatches) {
  batchBytes_ = std::clamp(kWindowBytes / window_.size(), std::size_t{1}, settings.batchBytes);
  for (std::unique_ptr<Batch>& b : window_) b = std::make_unique<Batch>();
}

RowPipeline::~RowPipeline() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  workWaiting_.notify_all();
  headFinished_.notify_all();
  for (std::thread& worker : workers_) worker.join();
  if (writer_.joinable()) writer_.join();
}

bool RowPipeline::submit(TableJob job) {
  if (ended_) return false;
  if (!open_) openBatch();
  if (ended_) return false;
  Batch& b = batch(submitted_);
  b.bytes += estimatedBytes(job);
  b.jobs.push_back(std::move(job));
  if (b.bytes >= batchBytes_) handOn();
  return !ended_;
}

bool RowPipeline::drain() {
  if (open_) handOn();
  std::unique_lock lock(mutex_);
  while (!ended_ && writtenCount_ < submitted_) {
    if (writer_.joinable()) {
      written_.wait(lock, [this] { return ended_ || writtenCount_ == submitted_; });
    } else {
      writeHead(lock, true);
    }
  }
  return !ended_;
}

// The next batch, empty, once the window has room for it.
void RowPipeline::openBatch() {
  std::unique_lock lock(mutex_);
  while (!ended_ && submitted_ - writtenCount_ == window_.size()) {
    if (writer_.joinable()) {
      written_.wait(lock, [this] { return ended_ || submitted_ - writtenCount_ < window_.size(); });
    } else {
      writeHead(lock, true);
    }
  }
  if (ended_) return;
  Batch& b = batch(submitted_);
  b.jobs.clear();
  b.bytes = 0;
  b.text.clear();
  b.text.reserve(batchBytes_ + batchBytes_ / 2 + kYearRoom);
  b.stop.reset();
  b.finished = false;
  open_ = true;
}

// The batch gathered goes to a worker, or with one job is computed here.
void RowPipeline::handOn() {
  open_ = false;
  startThreads();
  Batch& b = batch(submitted_);
  if (jobs_ == 1) compute(b, callerScratch_);
  std::unique_lock lock(mutex_);
  if (jobs_ == 1) {
    b.finished = true;
    if (submitted_ == writtenCount_) headFinished_.notify_one();
  }
  ++submitted_;
  if (jobs_ > 1) workWaiting_.notify_one();
  if (!writer_.joinable())
    while (writeHead(lock, false)) {
    }
}

// Under the lock: writes the batch at the head of the window once it is
// finished, waiting for that with `wait`. False when nothing was written or
// the table has ended.
bool RowPipeline::writeHead(std::unique_lock<std::mutex>& lock, bool wait) {
  const auto headFinished = [this] {
    return writtenCount_ < submitted_ && batch(writtenCount_).finished;
  };
  if (wait) headFinished_.wait(lock, [&] { return quit_ || ended_ || headFinished(); });
  if (quit_ || ended_ || !headFinished()) return false;
  Batch& head = batch(writtenCount_);
  lock.unlock();
  const bool wrote = sink_.take(head.text.text());
  lock.lock();
  if (!wrote) {
    ended_ = true;
  } else if (head.stop) {
    polarStop_ = std::move(head.stop);
    ended_ = true;
  }
  ++writtenCount_;
  written_.notify_all();
  return !ended_;
}

// The writer first, then a worker more for each batch handed on, up to the
// jobs; without threads to be had, the caller goes on with those there are.
void RowPipeline::startThreads() {
  try {
    if (!writer_.joinable() && !noWriter_) writer_ = std::thread(&RowPipeline::write, this);
  } catch (const std::system_error&) {
    noWriter_ = true;  // the caller writes
  }
  if (jobs_ == 1 || workers_.size() == jobs_) return;
  try {
    workers_.emplace_back(&RowPipeline::work, this);
  } catch (const std::system_error&) {
    jobs_ = std::max<std::size_t>(1, workers_.size());
  }
}

void RowPipeline::write() {
  std::unique_lock lock(mutex_);
  while (!quit_ && !ended_) writeHead(lock, true);
}

void RowPipeline::work() {
  const std::unique_ptr<Scratch> scratch = std::make_unique<Scratch>();
  std::unique_lock lock(mutex_);
  for (;;) {
    workWaiting_.wait(lock, [this] { return quit_ || taken_ < submitted_; });
    if (quit_) return;
    const std::uint64_t index = taken_++;
    Batch& b = batch(index);
    // Once the table has ended nothing more is written.
    if (!ended_) {
      lock.unlock();
      compute(b, *scratch);
      lock.lock();
    }
    b.finished = true;
    if (index == writtenCount_) headFinished_.notify_one();
  }
}

std::size_t RowPipeline::estimatedBytes(const TableJob& job) const {
  std::size_t perRow = kBytesPerRow;
  if (job.stationTexts)
    for (const std::string& text : *job.stationTexts) perRow += text.size() + 1;
  std::size_t rows = job.lastDOY < job.firstDOY ? 0 : job.lastDOY - job.firstDOY + 1;
  if (periods_) rows *= static_cast<std::size_t>(kMinutesPerDay / periods_->minutes);
  return rows * perRow;
}

// The rows of the batch's jobs in order, up to the end of a year that
// stopped.
void RowPipeline::compute(Batch& b, Scratch& scratch) const {
  for (TableJob& job : b.jobs) {
    bool noSunrise = false;
    const std::int32_t stopDay = periods_ ? computePeriods(job, scratch, b.text, noSunrise)
                                          : computeDays(job, scratch, b.text, noSunrise);
    if (stopDay != 0) {
      b.stop = PolarStop{std::move(job), stopDay, noSunrise};
      return;
    }
  }
}

// The rows of the job's days; the day that stopped them, or 0.
std::int32_t RowPipeline::computeDays(const TableJob& job, Scratch& scratch, TextBuffer& out,
                                      bool& noSunrise) const {
  // The whole year, for its totals, and under stop as under nan, whose
  // values stop has up to its stop day: the rows may start after a polar
  // day, and end at the first one among them.
  SolarOptions whole = solar_;
  if (whole.polar == PolarPolicy::stop) whole.polar = PolarPolicy::nan;
  SolarCalendarYear& year = scratch.year;
  computeCalendarYear(job.latitude, job.year, whole, year);
  std::int32_t stopDay = 0;
  if (solar_.polar == PolarPolicy::stop) {
    for (std::int32_t DOY = job.firstDOY; DOY <= job.lastDOY && stopDay == 0; ++DOY)
      if (std::fabs(year.A[static_cast<std::size_t>(DOY - 1)]) > 1.0f) stopDay = DOY;
  }
  const bool stopped = stopDay != 0;
  if (stopped) noSunrise = year.A[static_cast<std::size_t>(stopDay - 1)] > 1.0f;
  const std::span<const std::string> stationTexts =
      job.stationTexts ? std::span<const std::string>(*job.stationTexts)
                       : std::span<const std::string>();
  scratch.rows.appendRows(out, plan_, year, job.firstDOY, stopped ? stopDay - 1 : job.lastDOY,
                          !stopped, stationTexts);
  return stopDay;
}

// The periods of the job's days; under stop they end before the first day
// without sunrise or sunset, which is returned (0 for none).
std::int32_t RowPipeline::computePeriods(const TableJob& job, Scratch& scratch, TextBuffer& out,
                                         bool& noSunrise) const {
  const std::span<const std::string> stationTexts =
      job.stationTexts ? std::span<const std::string>(*job.stationTexts)
                       : std::span<const std::string>();
  const PeriodsOutcome outcome = scratch.periods.appendRows(
      out, plan_, *periods_,
      {job.latitude, job.longitude, job.year, job.firstDOY, job.lastDOY, stationTexts});
  noSunrise = outcome.noSunrise;
  const std::int32_t periodsPerDay = kMinutesPerDay / periods_->minutes;
  return outcome.stopPeriod == 0
             ? 0
             : job.firstDOY + static_cast<std::int32_t>(outcome.stopPeriod - 1) / periodsPerDay;
}

}  // namespace vexlo::table
