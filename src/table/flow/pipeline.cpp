#include "table/flow/pipeline.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <system_error>

namespace vexlo::table {
namespace {

// Batches in flight beyond one per job: the one being written and one ready
// behind it, so that neither the writer nor a worker waits for the other.
constexpr std::size_t kSpareBatches = 2;
// The room the batches in flight ask for at most, whatever the number of
// jobs; many jobs get smaller batches, and fewer of them in flight than
// slots in the window once each holds a year at least.
constexpr std::size_t kWindowBytes = std::size_t{32} << 20;
// Many jobs share the window's bytes, but a batch stays large enough that
// handing it on costs little beside its rows; the window then holds fewer
// batches than it has slots.
constexpr std::size_t kLeastBatchBytes = std::size_t{256} << 10;
// The room a row asks for beyond its text while it is written (rows.cpp):
// a batch's buffer has room for its last year's rows from the start, with
// half a batch for rows longer than guessed, so that it seldom grows.
constexpr std::size_t kRowRoom = 400;
// A row of the default columns in csv is about 100 bytes; the guess only
// decides where a batch ends.
constexpr std::size_t kBytesPerRow = 100;
// The rows of a year in any style, with their room, unless a station's
// columns make them longer.
constexpr std::size_t kRewriteBytes = 2 * kRowRoom * (kMostDaysInYear + 1);

}  // namespace

struct RowPipeline::Batch {
  std::vector<TableJob> jobs;
  std::size_t bytes = 0;   // the rows' likely size
  std::size_t room = 0;    // what the largest job asks for beyond that while written
  std::size_t charge = 0;  // what it counts in the window's bytes
  std::size_t held = 0;    // the room of `text` as the window counts it
  TextBuffer text;
  // The job whose year stopped, the last rows of the batch.
  bool stopped = false;
  std::size_t stopIndex = 0;
  std::int32_t stopDay = 0;
  bool noSunrise = false;
  bool finished = false;
  bool outOfMemory = false;  // no rows: they are computed again when it is written
};

RowPipeline::RowPipeline(TableSettings settings, int jobs, RowSink& sink)
    : plan_(std::move(settings.style)),
      solar_(settings.solar),
      periods_(settings.periods),
      sink_(sink),
      jobs_(static_cast<std::size_t>(jobs < 1 ? 1 : jobs)),
      window_(jobs_ + kSpareBatches) {
  batchBytes_ =
      std::min(settings.batchBytes, std::max(kWindowBytes / window_.size(), kLeastBatchBytes));
  openBytes_ = batchBytes_;
  windowBatches_ = window_.size();
  windowBytes_ = kWindowBytes;
  for (std::unique_ptr<Batch>& b : window_) b = std::make_unique<Batch>();
  if (jobs_ > 1) workers_.reserve(jobs_);
  spares_.reserve(window_.size());
  // What computing a latitude alone needs, had from the start: when memory
  // runs short, the threads and the batches have taken the rest.
  rewriteScratch_ = std::make_unique<Scratch>();
  rewriteText_.reserve(kRewriteBytes);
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
  const std::size_t bytes = estimatedBytes(job);
  std::size_t rows = job.lastDOY < job.firstDOY ? 0 : job.lastDOY - job.firstDOY + 1;
  if (periods_) rows = 0;  // a few weeks of periods: their room is small
  b.jobs.push_back(std::move(job));
  b.bytes += bytes;
  b.room = std::max(b.room, rows * kRowRoom + kRowRoom);
  if (b.bytes >= openBytes_) handOn();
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

// Under the lock: no room for another batch in flight. One batch may always
// be, however large.
bool RowPipeline::windowFull() const {
  const std::uint64_t inFlight = submitted_ - writtenCount_;
  if (inFlight == 0) return false;
  return inFlight >= windowBatches_ || inFlightBytes_ >= windowBytes_;
}

// The next batch, empty, once the window has room for it.
void RowPipeline::openBatch() {
  std::unique_lock lock(mutex_);
  while (!ended_ && windowFull()) {
    if (writer_.joinable()) {
      written_.wait(lock, [this] { return ended_ || !windowFull(); });
    } else {
      writeHead(lock, true);
    }
  }
  if (ended_) return;
  openBytes_ = batchBytes_;
  Batch& b = batch(submitted_);
  b.jobs.clear();
  b.bytes = 0;
  b.room = 0;
  b.text.clear();
  if (b.held == 0 && !spares_.empty()) {
    b.text.swap(spares_.back());
    b.held = b.text.capacity();
    spares_.pop_back();
  }
  b.stopped = false;
  b.finished = false;
  b.outOfMemory = false;
  open_ = true;
  lock.unlock();
  // The room for a batch of rows, had once for the slot (no other thread
  // uses it now); without it the batch grows while it is computed.
  try {
    b.text.reserve(openBytes_ + openBytes_ / 2 + kRowRoom * (kMostDaysInYear + 1));
  } catch (const std::bad_alloc&) {
  }
}

// The batch gathered goes to a worker, or without one is computed here.
void RowPipeline::handOn() {
  open_ = false;
  startThreads();
  Batch& b = batch(submitted_);
  const bool here = workers_.empty();
  if (here) computeHere(b);
  std::unique_lock lock(mutex_);
  b.charge = std::max(b.text.capacity(), b.bytes + b.bytes / 2 + b.room);
  inFlightBytes_ += b.charge;
  if (here) {
    ++taken_;
    finish(b);
  }
  ++submitted_;
  if (here) {
    headFinished_.notify_all();
  } else {
    workWaiting_.notify_one();
  }
  if (!writer_.joinable())
    while (writeHead(lock, false)) {
    }
}

// The rows of a batch on the calling thread; without the memory for them it
// is left to be computed again when it is written.
void RowPipeline::computeHere(Batch& b) {
  try {
    if (!callerScratch_) callerScratch_ = std::make_unique<Scratch>();
    compute(b, *callerScratch_);
  } catch (const std::bad_alloc&) {
    b.text.release();
    b.stopped = false;
    b.outOfMemory = true;
  }
}

// Under the lock: the batch's rows are ready (or it found no memory for
// them).
void RowPipeline::finish(Batch& b) {
  heldBytes_ = heldBytes_ - b.held + b.text.capacity();
  b.held = b.text.capacity();
  b.finished = true;
}

// Under the lock, of a batch no thread is using: its room given back.
void RowPipeline::release(Batch& b) {
  b.text.release();
  heldBytes_ -= b.held;
  b.held = 0;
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
  bool wrote = false;
  if (head.outOfMemory) {
    wrote = rewrite(lock, head);
  } else {
    lock.unlock();
    wrote = sink_.take(head.text.text());
    lock.lock();
  }
  if (ended_ || quit_) return false;  // memory ran out, or the table quit meanwhile
  if (!wrote) {
    ended_ = true;
  } else if (head.stopped) {
    TableJob& job = head.jobs[head.stopIndex];
    polarStop_ = PolarStop{std::move(job), head.stopDay, head.noSunrise};
    ended_ = true;
  }
  inFlightBytes_ -= head.charge;
  // The buffer goes to the next batch opened, unless the buffers kept come
  // to more than twice the window's bytes.
  if (heldBytes_ > 2 * windowBytes_) {
    release(head);
  } else if (head.held != 0) {
    spares_.emplace_back();  // room reserved for every slot's buffer
    spares_.back().swap(head.text);
    head.held = 0;
  }
  ++writtenCount_;
  written_.notify_all();
  return !ended_;
}

// Under the lock: the head found no memory for its rows. The window shrinks,
// the batches behind it give back their room to be computed again in their
// turn, and the head's latitudes are computed and written one at a time.
// The table ends when even that finds no memory.
bool RowPipeline::rewrite(std::unique_lock<std::mutex>& lock, Batch& head) {
  windowBatches_ = std::max<std::size_t>(1, windowBatches_ / 2);
  windowBytes_ = std::max<std::size_t>(1, windowBytes_ / 2);
  batchBytes_ = std::max<std::size_t>(1, batchBytes_ / 2);
  const auto allFinished = [this] {
    if (taken_ < submitted_) return false;
    for (std::uint64_t i = writtenCount_; i < submitted_; ++i)
      if (!batch(i).finished) return false;
    return true;
  };
  headFinished_.wait(lock, [&] { return quit_ || allFinished(); });
  if (quit_) return false;
  for (std::uint64_t i = writtenCount_ + 1; i < submitted_; ++i) {
    Batch& b = batch(i);
    release(b);
    b.stopped = false;
    b.outOfMemory = true;
  }
  release(head);
  lock.unlock();
  bool wrote = true;
  try {
    for (std::size_t i = 0; i < head.jobs.size() && wrote; ++i) {
      rewriteText_.clear();
      bool noSunrise = false;
      const std::int32_t stopDay =
          computeJob(head.jobs[i], *rewriteScratch_, rewriteText_, noSunrise);
      wrote = sink_.take(rewriteText_.text());
      if (stopDay != 0) {
        head.stopped = true;
        head.stopIndex = i;
        head.stopDay = stopDay;
        head.noSunrise = noSunrise;
        break;
      }
    }
  } catch (const std::bad_alloc&) {
    lock.lock();
    outOfMemory_ = true;
    ended_ = true;
    written_.notify_all();
    return false;
  }
  lock.lock();
  return wrote;
}

// The writer first, then a worker more for each batch handed on that no idle
// worker will take, up to the jobs. The first thread that cannot be started
// leaves the table to those there are.
void RowPipeline::startThreads() {
  if (refused_) return;
  if (!writer_.joinable()) {
    try {
      writer_ = std::thread(&RowPipeline::write, this);
    } catch (const std::system_error&) {
      refuseThreads();
      return;
    } catch (const std::bad_alloc&) {
      refuseThreads();
      return;
    }
  }
  if (jobs_ == 1 || workers_.size() == jobs_) return;
  {
    std::lock_guard lock(mutex_);
    // The batch about to be handed on counts too.
    if (submitted_ - taken_ + 1 <= idleWorkers_) return;
  }
  try {
    workers_.emplace_back(&RowPipeline::work, this, std::make_unique<Scratch>());
  } catch (const std::system_error&) {
    refuseThreads();
  } catch (const std::bad_alloc&) {
    refuseThreads();
  }
}

void RowPipeline::refuseThreads() {
  refused_ = true;
  const std::size_t wanted = jobs_ == 1 ? 1 : jobs_ + 1;
  sink_.startedThreads((writer_.joinable() ? 1 : 0) + workers_.size(), wanted);
}

void RowPipeline::write() {
  try {
    std::unique_lock lock(mutex_);
    while (!quit_ && !ended_) writeHead(lock, true);
  } catch (const std::bad_alloc&) {
    endOutOfMemory();
  }
}

void RowPipeline::endOutOfMemory() {
  std::lock_guard lock(mutex_);
  outOfMemory_ = true;
  ended_ = true;
  written_.notify_all();
}

void RowPipeline::work(std::unique_ptr<Scratch> scratch) {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idleWorkers_;
    workWaiting_.wait(lock, [this] { return quit_ || taken_ < submitted_; });
    --idleWorkers_;
    if (quit_) return;
    const std::uint64_t index = taken_++;
    Batch& b = batch(index);
    // Once the table has ended nothing more is written.
    if (!ended_) {
      lock.unlock();
      try {
        compute(b, *scratch);
      } catch (const std::bad_alloc&) {
        b.text.release();
        b.stopped = false;
        b.outOfMemory = true;
      }
      lock.lock();
    }
    finish(b);
    // The writer waits for the head, or for every batch when memory ran short.
    headFinished_.notify_all();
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
  b.text.clear();
  b.text.reserve(b.bytes + b.bytes / 2 + b.room);
  for (std::size_t i = 0; i < b.jobs.size(); ++i) {
    bool noSunrise = false;
    const std::int32_t stopDay = computeJob(b.jobs[i], scratch, b.text, noSunrise);
    if (stopDay != 0) {
      b.stopped = true;
      b.stopIndex = i;
      b.stopDay = stopDay;
      b.noSunrise = noSunrise;
      return;
    }
  }
}

// The rows of one job behind `out`; the day that stopped them, or 0.
std::int32_t RowPipeline::computeJob(const TableJob& job, Scratch& scratch, TextBuffer& out,
                                     bool& noSunrise) const {
  return periods_ ? computePeriods(job, scratch, out, noSunrise)
                  : computeDays(job, scratch, out, noSunrise);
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
