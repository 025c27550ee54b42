#pragma once
// The interruptible computation of vexlo._core: rows (latitudes, stations)
// times elements (days, dates, periods) cut into pieces of at most some
// hundreds of microseconds, computed by the calling thread without the GIL,
// which runs the signal handlers (Ctrl-C) between them, and by as many
// helper threads as the work repays. A piece is either several whole rows
// or one span of one row's elements, so a long row does not hold up a
// signal any more than many short ones do.
//
// The library's values of an element do not depend on where a span of
// elements begins or ends (a dated day is taken from its whole calendar
// year, a period from its own day), so the pieces give the bits of one
// call over the whole row.
#include <pybind11/pybind11.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace vexlo::python {

// The costs below are in units of about ten nanoseconds of one thread's
// work (a year of days costs some hundreds, a period a few).
//
// What a piece costs at most: some hundreds of microseconds. Small enough
// for the calling thread to run a signal's handler soon, large enough that
// the shared counter is touched rarely.
inline constexpr std::size_t kPieceCost = std::size_t{1} << 15;

// The work that repays waking a sleeping helper thread (and, the first
// time, starting it): a call of less is computed on the calling thread
// alone unless helpers are awake already. A woken helper begins some tens
// of microseconds late, but the caller does not wait for it (it computes
// from the start and waits only for pieces begun), and once woken the
// helpers stay awake for the calls that follow. Measured
// (bench/python_calls.py, 15 processors): at 2^13 a loop of 21
// station-years never wakes them and takes 40-45 microseconds a call; at
// 2^12, 25-30.
inline constexpr std::size_t kHelperCost = std::size_t{1} << 12;

// The work that repays a helper that is still awake (it looks for the next
// call for kHelperSpin after its last one): it begins within a microsecond
// or so. Each helper is offered about this much at least; at 2^11 the
// helpers of one station-year of hours outnumber what they gain (15 threads
// for some 200 microseconds of work), slower than at 2^12.
inline constexpr std::size_t kAwakeHelperCost = std::size_t{1} << 12;

// How long a helper, or a caller waiting for helpers, looks for what it
// waits for before it sleeps: calls that follow one another (a loop over
// stations) find their helpers awake, and a helper's last piece usually
// ends within it. Bounded, so an idle module burns no processor.
inline constexpr std::chrono::microseconds kHelperSpin{50};

// Pieces per thread, where there are helpers: a thread that starts late or
// is held up leaves its pieces to the others.
inline constexpr std::size_t kPiecesPerThread = 8;

// The smallest piece among helpers, that the counter and the GIL's release
// and return are paid a few times over.
inline constexpr std::size_t kLeastPieceCost = std::size_t{1} << 10;

// The processors, counted once: the count reads a file each time.
inline unsigned processors() {
  static const unsigned count = std::max(1u, std::thread::hardware_concurrency());
  return count;
}

// Spins on `done()` until `until`; whether it came true.
template <class Done>
bool spinUntil(std::chrono::steady_clock::time_point until, const Done& done) {
  for (unsigned round = 0;; ++round) {
    if (done()) return true;
    if (round % 64 == 63 && std::chrono::steady_clock::now() >= until) return false;
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }
}

// The helper threads of the module: started as calls first need them, then
// kept, waiting for the next call that offers them work (awake for a while
// after each call, then asleep). One call at a time has them; a call made
// meanwhile (from another Python thread) computes on its own thread alone.
// An awake helper takes its share of an offer without the lock, which many
// helpers at once would otherwise queue on, each put to sleep and woken.
class Helpers {
 public:
  // A call's work: work(context) takes and computes pieces until none is
  // left. `offered` helpers may join it; `finished` counts those done.
  struct Job {
    void (*work)(const void* context);
    const void* context;
    unsigned offered = 0;
    std::atomic<unsigned> finished{0};
  };

  static Helpers& get() { return *current().load(); }

  // In a child process after fork: the parent's helpers are not there, and
  // one of them may have held the lock. The old ones are left as they are.
  static void forget() { current().store(new Helpers); }

  // Offers `job` to `wanted` helpers, waking (or starting) sleeping ones
  // only when `wakeSleepers`, to those awake otherwise; the helpers offered
  // it, 0 when another call has them or none is awake.
  unsigned offer(Job& job, unsigned wanted, bool wakeSleepers) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (job_.load(std::memory_order_relaxed) != nullptr) return 0;
    const unsigned awake = awake_.load(std::memory_order_relaxed);
    if (wakeSleepers) {
      while (started_ < wanted) {
        try {
          std::thread([this] { serve(); }).detach();
        } catch (const std::system_error&) {
          break;  // no more threads to be had: those there share the work
        }
        ++started_;
      }
      wanted = std::min(wanted, started_);
    } else {
      wanted = std::min(wanted, awake);
    }
    if (wanted == 0) return 0;
    job.offered = wanted;
    job_.store(&job, std::memory_order_relaxed);
    wanted_.store(static_cast<int>(wanted), std::memory_order_release);
    // Those awake take it first; as many sleepers as are still wanted.
    if (wakeSleepers)
      for (unsigned i = awake, woken = 0; i < wanted && woken < sleeping_; ++i, ++woken)
        wake_.notify_one();
    return wanted;
  }

  // Takes `job` back: no helper joins it after this; returns once those
  // that did have left it.
  void withdraw(Job& job) {
    const auto joined =
        job.offered - static_cast<unsigned>(wanted_.exchange(0, std::memory_order_acq_rel));
    const auto allDone = [&] { return job.finished.load() == joined; };
    const auto until = std::chrono::steady_clock::now() + kHelperSpin;
    if (!spinUntil(until, allDone)) {
      std::unique_lock<std::mutex> lock(mutex_);
      callerWaits_.store(true);
      done_.wait(lock, allDone);
      callerWaits_.store(false);
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    job_.store(nullptr, std::memory_order_relaxed);
  }

 private:
  Helpers() = default;

  static std::atomic<Helpers*>& current() {
    static std::atomic<Helpers*> helpers{new Helpers};
    return helpers;
  }

  // One helper's share of the offer, if one is left.
  bool claim() {
    int left = wanted_.load(std::memory_order_relaxed);
    while (left > 0)
      if (wanted_.compare_exchange_weak(left, left - 1, std::memory_order_acq_rel)) return true;
    return false;
  }

  [[noreturn]] void serve() {
    for (;;) {
      // Awake for a while, then asleep until an offer that wakes it.
      awake_.fetch_add(1, std::memory_order_relaxed);
      bool claimed =
          spinUntil(std::chrono::steady_clock::now() + kHelperSpin, [&] { return claim(); });
      awake_.fetch_sub(1, std::memory_order_relaxed);
      if (!claimed) {
        std::unique_lock<std::mutex> lock(mutex_);
        ++sleeping_;
        wake_.wait(lock, [&] { return wanted_.load(std::memory_order_relaxed) > 0; });
        --sleeping_;
        lock.unlock();
        claimed = claim();
      }
      if (!claimed) continue;
      // The offer claimed is the job's until its caller has seen this
      // helper finish.
      Job* job = job_.load(std::memory_order_relaxed);
      job->work(job->context);
      job->finished.fetch_add(1);
      if (callerWaits_.load()) {
        const std::lock_guard<std::mutex> lock(mutex_);
        done_.notify_all();
      }
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  unsigned started_ = 0;
  unsigned sleeping_ = 0;
  // The job offered, and the helpers still wanted in it.
  std::atomic<Job*> job_{nullptr};
  std::atomic<int> wanted_{0};
  // Helpers looking for an offer without sleeping; whether the caller
  // sleeps until its helpers finish.
  std::atomic<unsigned> awake_{0};
  std::atomic<bool> callerWaits_{false};
};

// The first element (in the order of rows, then of elements) where a
// computation stopped on a day without sunrise or sunset, and what the
// piece had to say of it (a stop day, say).
struct Stop {
  std::size_t row = 0;
  std::size_t element = 0;
  std::int32_t detail = 0;
};

// The elements of a row in spans: span i is [cuts[i], cuts[i + 1]). One span
// means whole rows, `rowCost` each, `pieceCost` of them at most to a piece.
// `threads` compute it, the calling one among them, where helpers are
// awake; where they sleep, `wokenThreads` (1: the calling thread alone).
struct ElementSpans {
  std::vector<std::size_t> cuts;
  std::size_t rowCost = 1;
  std::size_t pieceCost = kPieceCost;
  unsigned threads = 1;
  unsigned wokenThreads = 1;
};

// The threads that `cost` repays, up to `jobs` (0: one per processor), and
// the cost of their pieces.
inline void shareOut(std::size_t cost, unsigned jobs, ElementSpans& spans) {
  if (jobs == 0) jobs = processors();
  const auto repaid = [&](std::size_t each) {
    return static_cast<unsigned>(std::clamp<std::size_t>(cost / each, 1, std::max(1u, jobs)));
  };
  spans.threads = repaid(kAwakeHelperCost);
  spans.wokenThreads = repaid(kHelperCost);
  if (spans.threads > 1)
    spans.pieceCost = std::clamp<std::size_t>(cost / (spans.threads * kPiecesPerThread),
                                              kLeastPieceCost, kPieceCost);
}

// Spans of `elements` elements that cost `cost(i)` each (i from 0), in each
// of `rows` rows, for `jobs` threads: a span ends once it has cost its
// piece's cost, at the next element where startsWell(i) says a span may
// start without work over again (a new year of dated days, say), or at
// twice that cost anyway.
template <class Cost, class StartsWell>
ElementSpans spansByCost(std::size_t rows, std::size_t elements, unsigned jobs, const Cost& cost,
                         const StartsWell& startsWell) {
  ElementSpans spans;
  std::size_t total = 0;
  for (std::size_t i = 0; i < elements; ++i) total += cost(i);
  spans.rowCost = std::max<std::size_t>(1, total);
  shareOut(rows * spans.rowCost, jobs, spans);
  spans.cuts.push_back(0);
  std::size_t spent = 0;
  for (std::size_t i = 0; i < elements; ++i) {
    if (spent >= spans.pieceCost && (spent >= 2 * spans.pieceCost || startsWell(i))) {
      spans.cuts.push_back(i);
      spent = 0;
    }
    spent += cost(i);
  }
  spans.cuts.push_back(elements);
  return spans;
}

// Spans of elements of equal cost, each a good start.
inline ElementSpans evenSpans(std::size_t rows, std::size_t elements, unsigned jobs,
                              std::size_t costPerElement) {
  return spansByCost(
      rows, elements, jobs, [costPerElement](std::size_t) { return costPerElement; },
      [](std::size_t) { return true; });
}

// Rows of `elements` elements computed whole, `rowCost` each.
inline ElementSpans wholeRows(std::size_t rows, std::size_t elements, unsigned jobs,
                              std::size_t rowCost) {
  ElementSpans spans{{0, elements}, std::max<std::size_t>(1, rowCost)};
  shareOut(rows * spans.rowCost, jobs, spans);
  return spans;
}

// Computes every element of `rows` rows by computeSpan(row, begin, end) on
// the spans' threads, interruptibly. computeSpan
// returns the first element of [begin, end) where its row stops, with its
// detail, or nothing. Spans after the first stop found may be left
// uncomputed. When a signal's handler raises (KeyboardInterrupt), the
// threads finish their pieces and the exception propagates.
template <class ComputeSpan>
std::optional<Stop> computePieces(std::size_t rows, const ElementSpans& spans,
                                  const ComputeSpan& computeSpan) {
  const std::size_t spansPerRow = spans.cuts.size() - 1;
  const std::size_t elements = spans.cuts.back();
  if (rows == 0 || elements == 0) return std::nullopt;
  // Whole rows are taken a few at a time, a long row a span at a time.
  const std::size_t rowsPerPiece =
      spansPerRow > 1 ? 1 : std::max<std::size_t>(1, spans.pieceCost / spans.rowCost);
  const std::size_t pieces =
      spansPerRow > 1 ? rows * spansPerRow : (rows + rowsPerPiece - 1) / rowsPerPiece;

  std::atomic<std::size_t> next{0};
  std::atomic<bool> interrupted{false};
  // The first stop as rows * elements + element, for a quick look; `first`
  // holds it whole.
  const std::size_t none = rows * elements;
  std::atomic<std::size_t> firstAt{none};
  std::mutex stopping;
  Stop first;

  const auto stopAt = [&](std::size_t row, std::size_t element, std::int32_t detail) {
    const std::lock_guard<std::mutex> lock(stopping);
    const std::size_t at = row * elements + element;
    if (at >= firstAt.load(std::memory_order_relaxed)) return;
    first = {row, element, detail};
    firstAt.store(at, std::memory_order_relaxed);
  };
  // The pieces are handed out by turns from `threads` stretches of them,
  // so that the threads at work at once write far apart: neighbouring rows
  // (and spans) share a cache line where one ends and the next begins, and
  // two threads writing them together pass it back and forth for each
  // column. Turn t takes piece (t % threads) * stretch + t / threads; the
  // turns past the last piece are skipped.
  const auto threads = static_cast<unsigned>(std::min<std::size_t>(spans.threads, pieces));
  const std::size_t stretch = (pieces + threads - 1) / threads;
  const std::size_t turns = stretch * threads;
  // Takes one piece and computes it; false once none is left.
  const auto computeOne = [&]() -> bool {
    if (interrupted.load(std::memory_order_relaxed)) return false;
    std::size_t piece = pieces;
    while (piece >= pieces) {
      const std::size_t turn = next.fetch_add(1, std::memory_order_relaxed);
      if (turn >= turns) return false;
      piece = turn % threads * stretch + turn / threads;
    }
    std::size_t row = piece;
    std::size_t rowEnd = piece + 1;
    std::size_t begin = 0;
    std::size_t end = elements;
    if (spansPerRow > 1) {
      row = piece / spansPerRow;
      rowEnd = row + 1;
      begin = spans.cuts[piece % spansPerRow];
      end = spans.cuts[piece % spansPerRow + 1];
    } else {
      row = piece * rowsPerPiece;
      rowEnd = std::min(rows, row + rowsPerPiece);
    }
    for (; row < rowEnd; ++row) {
      // Nothing after the first stop is needed: only it is named.
      if (row * elements + begin > firstAt.load(std::memory_order_relaxed)) return true;
      if (const std::optional<std::pair<std::size_t, std::int32_t>> stop =
              computeSpan(row, begin, end))
        stopAt(row, stop->first, stop->second);
    }
    return true;
  };
  const auto work = [&] {
    while (computeOne()) {
    }
  };

  // The calling thread computes pieces too, between its looks for a signal;
  // helpers join in only where the work repays waking them.
  Helpers::Job job{[](const void* w) { (*static_cast<decltype(&work)>(w))(); }, &work};
  Helpers& helpers = Helpers::get();
  const bool offered = threads > 1 && helpers.offer(job, threads - 1, spans.wokenThreads > 1) > 0;
  // What is left once the calling thread finds no piece is the helpers'
  // last pieces: the last of them to finish wakes it.
  const auto withdraw = [&] {
    if (!offered) return;
    const pybind11::gil_scoped_release released;
    helpers.withdraw(job);
  };
  // Among helpers the pieces are small, for the threads to share them
  // evenly; the calling thread takes as many of them as make a piece of
  // kPieceCost before it takes the GIL back to look for a signal.
  const std::size_t piecesPerLook = std::max<std::size_t>(1, kPieceCost / spans.pieceCost);
  for (;;) {
    bool more = true;
    {
      const pybind11::gil_scoped_release released;
      for (std::size_t i = 0; more && i < piecesPerLook; ++i) more = computeOne();
    }
    if (!more) break;
    if (PyErr_CheckSignals() != 0) {
      interrupted.store(true, std::memory_order_relaxed);
      withdraw();
      throw pybind11::error_already_set();
    }
  }
  withdraw();

  if (firstAt.load() == none) return std::nullopt;
  return first;
}

}  // namespace vexlo::python
