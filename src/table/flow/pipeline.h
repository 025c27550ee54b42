#pragma once
// Jobs in, text out, in the order the jobs came. The jobs are gathered into
// batches whose text fills a buffer of about a mebibyte; each batch is
// computed on a worker thread (on the calling thread with one job), and a
// writer thread of its own hands the finished buffers to the sink in order,
// so the calling thread only reads jobs and the output is kept busy with
// large writes. At most a window of batches (a few more than the jobs, and
// some tens of mebibytes of text whatever the jobs) is in flight: a slow
// reader of the output holds the workers back, so memory does not grow with
// the number of jobs. A job whose text would be larger than a batch is cut
// into pieces by its work, so a batch stays about its size however long
// the job's text is.
//
// A thread that cannot be started leaves the work to those there are: with
// no worker the calling thread computes, with no writer it writes too. A
// batch that finds no memory for its text is computed again, a job at a
// time, once it is the next to be written, with a smaller window from then
// on; only when that fails too does the pipeline end (outOfMemory()). A job
// may end the pipeline too, as its work says: the text of the jobs before
// it and its own are written, nothing after.
//
// What is computed is the work's (BatchWork): the pipeline knows only how
// long a job's text is likely to be and where it is written.
#include <algorithm>
#include <atomic>
#include <concepts>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "table/text/text_buffer.h"

namespace vexlo::table {

// The text a batch gathers, in bytes.
inline constexpr std::size_t kBatchBytes = std::size_t{1} << 20;

// WebAssembly without threads cannot start one: there the calling thread
// computes and writes from the start, without trying, and says nothing.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kThreadsStart = false;
#else
inline constexpr bool kThreadsStart = true;
#endif

// What a pipeline computes. Work::compute runs on several threads at once,
// each with its own Scratch, and must not change the work.
template <class W>
concept BatchWork = std::movable<typename W::Job> && std::copyable<typename W::Stop> &&
    std::default_initializable<typename W::Scratch> &&
    requires(const W& work, const typename W::Job& job, typename W::Job piece,
             typename W::Scratch& scratch, TextBuffer& out, std::size_t bytes) {
  // The job's text, likely, in bytes; it only decides where a batch ends.
  { work.estimatedBytes(job) } -> std::convertible_to<std::size_t>;
  // What the job's text asks for beyond that while it is written, and
  // that of any job at most.
  { work.writingRoom(job) } -> std::convertible_to<std::size_t>;
  { work.mostWritingRoom() } -> std::convertible_to<std::size_t>;
  // The room a job computed alone needs for its text, kept from the
  // start for when memory runs short.
  { work.aloneBytes() } -> std::convertible_to<std::size_t>;
  // Hands the job on in pieces, in order, each likely within `bytes`
  // where a piece can be that small, to a callable that returns false
  // to stop; whose texts are together the job's. False when stopped.
  {
    work.cut(std::move(piece), bytes, [](typename W::Job) { return true; })
    } -> std::same_as<bool>;
  // Writes the job's text behind `out`; a Stop when the pipeline ends
  // with that text.
  { work.compute(job, scratch, out) } -> std::same_as<std::optional<typename W::Stop>>;
};

// Where finished text goes, a batch at a time, in order, from the writer
// thread.
class RowSink {
 public:
  virtual ~RowSink() = default;
  // False when the text could not be written; the pipeline then ends.
  virtual bool take(std::string_view rows) = 0;
  // Called once, on the thread that submits, when a thread could not be
  // started: `started` of the `wanted` threads run and no more are tried.
  virtual void startedThreads(std::size_t started, std::size_t wanted) {
    static_cast<void>(started);
    static_cast<void>(wanted);
  }
};

template <BatchWork Work>
class OrderedPipeline {
 public:
  using Job = typename Work::Job;
  using Stop = typename Work::Stop;
  // The job that ended the pipeline, and what it said.
  struct Stopped {
    Job job;
    Stop stop;
  };

  // `batchBytes` 1 makes each job a batch of its own (a job is cut into
  // pieces of no less than 256 KiB).
  OrderedPipeline(Work work, int jobs, RowSink& sink, std::size_t batchBytes = kBatchBytes);
  ~OrderedPipeline();
  OrderedPipeline(const OrderedPipeline&) = delete;
  OrderedPipeline& operator=(const OrderedPipeline&) = delete;

  // Hands one job on; earlier text may be written meanwhile. False once the
  // pipeline has ended: the sink failed, or a job stopped it (its text and
  // that of the jobs before it were written; stopped() tells which).
  bool submit(Job job);

  // Hands on the batch gathered so far and waits until the text of every
  // job handed on is written. False as submit(). Afterwards the sink is not
  // in use until the next submit().
  bool drain();

  const std::optional<Stopped>& stopped() const { return stopped_; }
  // The pipeline ended because the text of a job found no memory, even
  // computed alone.
  bool outOfMemory() const { return outOfMemory_; }

 private:
  using Scratch = typename Work::Scratch;
  struct Batch {
    std::vector<Job> jobs;
    std::size_t bytes = 0;   // the text's likely size
    std::size_t room = 0;    // what the largest job asks for beyond that while written
    std::size_t charge = 0;  // what it counts in the window's bytes
    std::size_t held = 0;    // the room of `text` as the window counts it
    TextBuffer text;
    // The job that stopped the pipeline, the last text of the batch.
    std::optional<Stop> stop;
    std::size_t stopIndex = 0;
    bool finished = false;
    bool outOfMemory = false;  // no text: it is computed again when it is written
  };

  // Batches in flight beyond one per job: the one being written and one
  // ready behind it, so that neither the writer nor a worker waits for the
  // other.
  static constexpr std::size_t kSpareBatches = 2;
  // The room the batches in flight ask for at most, whatever the number of
  // jobs; many jobs get smaller batches, and fewer of them in flight than
  // slots in the window once each holds a large job.
  static constexpr std::size_t kWindowBytes = std::size_t{32} << 20;
  // Many jobs share the window's bytes, but a batch stays large enough that
  // handing it on costs little beside its text; the window then holds fewer
  // batches than it has slots.
  static constexpr std::size_t kLeastBatchBytes = std::size_t{256} << 10;

  Batch& batch(std::uint64_t index) { return *window_[index % window_.size()]; }
  bool submitPiece(Job job);
  bool windowFull() const;
  void openBatch();
  void handOn();
  void computeHere(Batch& batch);
  bool writeHead(std::unique_lock<std::mutex>& lock, bool wait);
  bool rewrite(std::unique_lock<std::mutex>& lock, Batch& head);
  void finish(Batch& batch);
  void release(Batch& batch);
  void compute(Batch& batch, Scratch& scratch) const;
  void startThreads();
  void refuseThreads();
  void work(std::unique_ptr<Scratch> scratch);
  void write();
  void endOutOfMemory();

  const Work work_;
  RowSink& sink_;
  const std::size_t jobs_;
  std::optional<Stopped> stopped_;  // set by the writer before it ends the pipeline

  std::vector<std::unique_ptr<Batch>> window_;
  std::vector<TextBuffer> spares_;          // buffers of batches written, for the next ones
  std::unique_ptr<Scratch> callerScratch_;  // without a worker
  // Of whoever writes, for the text of a batch computed again.
  std::unique_ptr<Scratch> rewriteScratch_;
  TextBuffer rewriteText_;
  bool open_ = false;      // the batch at index submitted_ is being gathered
  std::size_t openBytes_;  // the text a batch gathers, as the window last allowed
  bool refused_ = false;   // a thread could not be started; no more are tried
  std::mutex mutex_;
  std::condition_variable workWaiting_;
  std::condition_variable headFinished_;  // or the pipeline quit
  std::condition_variable written_;       // a batch left the window, or the pipeline ended
  // Under the lock from here on.
  std::uint64_t submitted_ = 0;     // batches handed on
  std::uint64_t taken_ = 0;         // of these, the ones a worker has started
  std::uint64_t writtenCount_ = 0;  // of these, the ones the writer is done with
  std::size_t idleWorkers_ = 0;     // waiting for a batch
  std::size_t batchBytes_;          // a batch's text, smaller once memory ran short
  std::size_t windowBatches_;       // batches in flight at most
  std::size_t windowBytes_;         // text in flight at most, as guessed
  std::size_t inFlightBytes_ = 0;   // of the batches handed on and not yet written
  std::size_t heldBytes_ = 0;       // the room the batches' buffers hold
  // The writer met a failure or a stop, or memory ran out; set under the
  // lock.
  std::atomic<bool> ended_ = false;
  bool outOfMemory_ = false;
  bool quit_ = false;
  std::vector<std::thread> workers_;
  std::thread writer_;
};

template <BatchWork Work>
OrderedPipeline<Work>::OrderedPipeline(Work work, int jobs, RowSink& sink, std::size_t batchBytes)
    : work_(std::move(work)),
      sink_(sink),
      jobs_(static_cast<std::size_t>(jobs < 1 ? 1 : jobs)),
      window_(jobs_ + kSpareBatches) {
  batchBytes_ = std::min(batchBytes, std::max(kWindowBytes / window_.size(), kLeastBatchBytes));
  openBytes_ = batchBytes_;
  windowBatches_ = window_.size();
  windowBytes_ = kWindowBytes;
  for (std::unique_ptr<Batch>& b : window_) b = std::make_unique<Batch>();
  if (jobs_ > 1) workers_.reserve(jobs_);
  spares_.reserve(window_.size());
  // What computing a job alone needs, had from the start: when memory runs
  // short, the threads and the batches have taken the rest.
  rewriteScratch_ = std::make_unique<Scratch>();
  rewriteText_.reserve(work_.aloneBytes());
}

template <BatchWork Work>
OrderedPipeline<Work>::~OrderedPipeline() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  workWaiting_.notify_all();
  headFinished_.notify_all();
  for (std::thread& worker : workers_) worker.join();
  if (writer_.joinable()) writer_.join();
}

template <BatchWork Work>
bool OrderedPipeline<Work>::submit(Job job) {
  if (ended_) return false;
  // Pieces of the batch's size as it was last opened, smaller once memory
  // ran short, but not so small that handing one on costs more than its
  // text.
  return work_.cut(std::move(job), std::max(openBytes_, kLeastBatchBytes),
                   [this](Job piece) { return submitPiece(std::move(piece)); });
}

template <BatchWork Work>
bool OrderedPipeline<Work>::submitPiece(Job job) {
  if (ended_) return false;
  if (!open_) openBatch();
  if (ended_) return false;
  Batch& b = batch(submitted_);
  const std::size_t bytes = work_.estimatedBytes(job);
  b.room = std::max<std::size_t>(b.room, work_.writingRoom(job));
  b.jobs.push_back(std::move(job));
  b.bytes += bytes;
  if (b.bytes >= openBytes_) handOn();
  return !ended_;
}

template <BatchWork Work>
bool OrderedPipeline<Work>::drain() {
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
template <BatchWork Work>
bool OrderedPipeline<Work>::windowFull() const {
  const std::uint64_t inFlight = submitted_ - writtenCount_;
  if (inFlight == 0) return false;
  return inFlight >= windowBatches_ || inFlightBytes_ >= windowBytes_;
}

// The next batch, empty, once the window has room for it.
template <BatchWork Work>
void OrderedPipeline<Work>::openBatch() {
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
  b.stop.reset();
  b.finished = false;
  b.outOfMemory = false;
  open_ = true;
  lock.unlock();
  // The room for a batch of text, had once for the slot (no other thread
  // uses it now); without it the batch grows while it is computed.
  try {
    b.text.reserve(openBytes_ + openBytes_ / 2 + work_.mostWritingRoom());
  } catch (const std::bad_alloc&) {
  }
}

// The batch gathered goes to a worker, or without one is computed here.
template <BatchWork Work>
void OrderedPipeline<Work>::handOn() {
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

// The text of a batch on the calling thread; without the memory for it the
// batch is left to be computed again when it is written.
template <BatchWork Work>
void OrderedPipeline<Work>::computeHere(Batch& b) {
  try {
    if (!callerScratch_) callerScratch_ = std::make_unique<Scratch>();
    compute(b, *callerScratch_);
  } catch (const std::bad_alloc&) {
    b.text.release();
    b.stop.reset();
    b.outOfMemory = true;
  }
}

// Under the lock: the batch's text is ready (or it found no memory for it).
template <BatchWork Work>
void OrderedPipeline<Work>::finish(Batch& b) {
  heldBytes_ = heldBytes_ - b.held + b.text.capacity();
  b.held = b.text.capacity();
  b.finished = true;
}

// Under the lock, of a batch no thread is using: its room given back.
template <BatchWork Work>
void OrderedPipeline<Work>::release(Batch& b) {
  b.text.release();
  heldBytes_ -= b.held;
  b.held = 0;
}

// Under the lock: writes the batch at the head of the window once it is
// finished, waiting for that with `wait`. False when nothing was written or
// the pipeline has ended.
template <BatchWork Work>
bool OrderedPipeline<Work>::writeHead(std::unique_lock<std::mutex>& lock, bool wait) {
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
  if (ended_ || quit_) return false;  // memory ran out, or the pipeline quit meanwhile
  if (!wrote) {
    ended_ = true;
  } else if (head.stop) {
    stopped_ = Stopped{std::move(head.jobs[head.stopIndex]), *head.stop};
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

// Under the lock: the head found no memory for its text. The window
// shrinks, the batches behind it give back their room to be computed again
// in their turn, and the head's jobs are computed and written one at a
// time. The pipeline ends when even that finds no memory.
template <BatchWork Work>
bool OrderedPipeline<Work>::rewrite(std::unique_lock<std::mutex>& lock, Batch& head) {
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
    b.stop.reset();
    b.outOfMemory = true;
  }
  release(head);
  lock.unlock();
  bool wrote = true;
  try {
    for (std::size_t i = 0; i < head.jobs.size() && wrote; ++i) {
      rewriteText_.clear();
      const std::optional<Stop> stop = work_.compute(head.jobs[i], *rewriteScratch_, rewriteText_);
      wrote = sink_.take(rewriteText_.text());
      if (stop) {
        head.stop = stop;
        head.stopIndex = i;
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
// leaves the work to those there are.
template <BatchWork Work>
void OrderedPipeline<Work>::startThreads() {
  if (refused_ || !kThreadsStart) return;
  if (!writer_.joinable()) {
    try {
      writer_ = std::thread(&OrderedPipeline::write, this);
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
    workers_.emplace_back(&OrderedPipeline::work, this, std::make_unique<Scratch>());
  } catch (const std::system_error&) {
    refuseThreads();
  } catch (const std::bad_alloc&) {
    refuseThreads();
  }
}

template <BatchWork Work>
void OrderedPipeline<Work>::refuseThreads() {
  refused_ = true;
  const std::size_t wanted = jobs_ == 1 ? 1 : jobs_ + 1;
  sink_.startedThreads((writer_.joinable() ? 1 : 0) + workers_.size(), wanted);
}

template <BatchWork Work>
void OrderedPipeline<Work>::write() {
  try {
    std::unique_lock lock(mutex_);
    while (!quit_ && !ended_) writeHead(lock, true);
  } catch (const std::bad_alloc&) {
    endOutOfMemory();
  }
}

template <BatchWork Work>
void OrderedPipeline<Work>::endOutOfMemory() {
  std::lock_guard lock(mutex_);
  outOfMemory_ = true;
  ended_ = true;
  written_.notify_all();
}

template <BatchWork Work>
void OrderedPipeline<Work>::work(std::unique_ptr<Scratch> scratch) {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idleWorkers_;
    workWaiting_.wait(lock, [this] { return quit_ || taken_ < submitted_; });
    --idleWorkers_;
    if (quit_) return;
    const std::uint64_t index = taken_++;
    Batch& b = batch(index);
    // Once the pipeline has ended nothing more is written.
    if (!ended_) {
      lock.unlock();
      try {
        compute(b, *scratch);
      } catch (const std::bad_alloc&) {
        b.text.release();
        b.stop.reset();
        b.outOfMemory = true;
      }
      lock.lock();
    }
    finish(b);
    // The writer waits for the head, or for every batch when memory ran short.
    headFinished_.notify_all();
  }
}

// The text of the batch's jobs in order, up to the end of the job that
// stopped.
template <BatchWork Work>
void OrderedPipeline<Work>::compute(Batch& b, Scratch& scratch) const {
  b.text.clear();
  b.text.reserve(b.bytes + b.bytes / 2 + b.room);
  for (std::size_t i = 0; i < b.jobs.size(); ++i) {
    if (std::optional<Stop> stop = work_.compute(b.jobs[i], scratch, b.text)) {
      b.stop = std::move(stop);
      b.stopIndex = i;
      return;
    }
  }
}

}  // namespace vexlo::table
