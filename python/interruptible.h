#pragma once
// The interruptible computation of vexlo._core: rows (latitudes, stations)
// times elements (days, dates, periods) cut into pieces of about a
// millisecond each, computed by the calling thread without the GIL, which
// runs the signal handlers (Ctrl-C) between them, and by as many helper
// threads as the work repays. A
// piece is either several whole rows or one span of one row's elements, so
// a long row does not hold up a signal any more than many short ones do.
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

// What a piece costs at most, in units of about one dated day's copy (some
// tens of nanoseconds): a few milliseconds. Small enough for the calling
// thread to run a signal's handler soon, large enough that the shared
// counter is touched rarely.
inline constexpr std::size_t kPieceCost = std::size_t{1} << 15;

// How often the calling thread looks for a signal while it waits for the
// helpers' last pieces (between its own pieces it looks after each).
inline constexpr auto kSignalCheckInterval = std::chrono::milliseconds(20);

// The work, in units of kPieceCost's, that repays starting a helper thread
// (its start, its wake-up and its join, some tens of microseconds on a busy
// machine): a call of less is computed on the calling thread alone, and
// each helper gets at least about this much.
inline constexpr std::size_t kHelperCost = std::size_t{1} << 14;

// The processors, counted once: the count reads a file each time.
inline unsigned processors() {
  static const unsigned count = std::max(1u, std::thread::hardware_concurrency());
  return count;
}

// The first element (in the order of rows, then of elements) where a
// computation stopped on a day without sunrise or sunset, and what the
// piece had to say of it (a stop day, say).
struct Stop {
  std::size_t row = 0;
  std::size_t element = 0;
  std::int32_t detail = 0;
};

// The elements of a row in spans: span i is [cuts[i], cuts[i + 1]). One span
// means whole rows, `rowCost` each.
struct ElementSpans {
  std::vector<std::size_t> cuts;
  std::size_t rowCost = 1;
};

// Spans of `elements` elements that cost `cost(i)` each (i from 0): a span
// ends once it has cost kPieceCost, at the next element where
// startsWell(i) says a span may start without work over again (a new year
// of dated days, say), or at twice that cost anyway.
template <class Cost, class StartsWell>
ElementSpans spansByCost(std::size_t elements, const Cost& cost, const StartsWell& startsWell) {
  ElementSpans spans;
  spans.cuts.push_back(0);
  std::size_t spent = 0;
  std::size_t total = 0;
  for (std::size_t i = 0; i < elements; ++i) {
    if (spent >= kPieceCost && (spent >= 2 * kPieceCost || startsWell(i))) {
      spans.cuts.push_back(i);
      spent = 0;
    }
    const std::size_t c = cost(i);
    spent += c;
    total += c;
  }
  spans.cuts.push_back(elements);
  spans.rowCost = std::max<std::size_t>(1, total);
  return spans;
}

// Spans of elements of equal cost, each a good start.
inline ElementSpans evenSpans(std::size_t elements, std::size_t costPerElement = 1) {
  return spansByCost(
      elements, [costPerElement](std::size_t) { return costPerElement; },
      [](std::size_t) { return true; });
}

// Computes every element of `rows` rows by computeSpan(row, begin, end) on
// up to `jobs` threads (0: one per processor), interruptibly. computeSpan
// returns the first element of [begin, end) where its row stops, with its
// detail, or nothing. Spans after the first stop found may be left
// uncomputed. When a signal's handler raises (KeyboardInterrupt), the
// threads finish their pieces and the exception propagates.
template <class ComputeSpan>
std::optional<Stop> computePieces(std::size_t rows, const ElementSpans& spans, unsigned jobs,
                                  const ComputeSpan& computeSpan) {
  const std::size_t spansPerRow = spans.cuts.size() - 1;
  const std::size_t elements = spans.cuts.back();
  if (rows == 0 || elements == 0) return std::nullopt;
  // Whole rows are taken a few at a time, a long row a span at a time.
  const std::size_t rowsPerPiece =
      spansPerRow > 1 ? 1 : std::max<std::size_t>(1, kPieceCost / spans.rowCost);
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
  // Takes one piece and computes it; false once none is left.
  const auto computeOne = [&]() -> bool {
    if (interrupted.load(std::memory_order_relaxed)) return false;
    const std::size_t piece = next.fetch_add(1, std::memory_order_relaxed);
    if (piece >= pieces) return false;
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
  // a helper is started only where its share of the work repays its start.
  if (jobs == 0) jobs = processors();
  const std::size_t cost = rows * spans.rowCost;
  const auto threads = static_cast<unsigned>(
      std::clamp<std::size_t>(cost / kHelperCost, 1, std::min<std::size_t>(jobs, pieces)));
  std::mutex mutex;
  std::condition_variable finished;
  unsigned running = 0;
  std::vector<std::thread> helpers;
  for (unsigned i = 1; i < threads; ++i) {
    {
      const std::lock_guard<std::mutex> lock(mutex);
      ++running;
    }
    try {
      helpers.emplace_back([&] {
        work();
        const std::lock_guard<std::mutex> lock(mutex);
        --running;
        finished.notify_one();
      });
    } catch (const std::system_error&) {
      const std::lock_guard<std::mutex> lock(mutex);
      --running;
      break;  // no more threads to be had: those running share the work
    }
  }
  const auto joinAll = [&] {
    const pybind11::gil_scoped_release released;
    for (auto& helper : helpers) helper.join();
  };
  const auto checkSignals = [&] {
    if (PyErr_CheckSignals() == 0) return;
    interrupted.store(true, std::memory_order_relaxed);
    joinAll();
    throw pybind11::error_already_set();
  };

  for (;;) {
    bool more;
    {
      const pybind11::gil_scoped_release released;
      more = computeOne();
    }
    if (!more) break;
    checkSignals();
  }
  // What is left is the helpers' last pieces: the last of them to finish
  // wakes this thread, which looks for a signal meanwhile.
  for (;;) {
    bool done;
    {
      const pybind11::gil_scoped_release released;
      std::unique_lock<std::mutex> lock(mutex);
      done = finished.wait_for(lock, kSignalCheckInterval, [&] { return running == 0; });
    }
    if (done) break;
    checkSignals();
  }
  joinAll();

  if (firstAt.load() == none) return std::nullopt;
  return first;
}

}  // namespace vexlo::python
