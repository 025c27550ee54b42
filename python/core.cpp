// vexlo._core: years of the solar library as numpy arrays, one row per
// latitude. The package around it checks and converts the arguments; what
// reaches this file is a contiguous array of binary32 latitudes in range, a
// policy name and a number of threads.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "vexlo/solar.h"
#include "vexlo/version.h"

namespace py = pybind11;

namespace {

constexpr std::size_t kDays = vexlo::kDaysInYear;

// Rows a thread takes at a time from the shared counter: a few hundred
// microseconds of work, so the counter is touched rarely, yet a grid of a
// few hundred rows is still shared among the threads.
constexpr std::size_t kRowsPerTake = 16;

vexlo::PolarPolicy policyNamed(std::string_view name) {
  if (name == "clip") return vexlo::PolarPolicy::clip;
  if (name == "nan") return vexlo::PolarPolicy::nan;
  if (name == "stop") return vexlo::PolarPolicy::stop;
  throw py::value_error("polar must be \"clip\", \"nan\" or \"stop\"");
}

// The (rows x 365) arrays of a grid, allocated while the GIL is held.
class GridArrays {
 public:
  explicit GridArrays(std::size_t rows) {
    const std::vector<py::ssize_t> shape{static_cast<py::ssize_t>(rows),
                                         static_cast<py::ssize_t>(kDays)};
    doy_ = py::array_t<std::int32_t>(shape);
    for (auto& column : reals_) column = py::array_t<float>(shape);
  }

  vexlo::YearColumns columns() {
    const auto at = [this](Real r) { return reals_[r].mutable_data(); };
    return {doy_.mutable_data(), at(RA), at(DR),   at(DELTA), at(A),
            at(OMEGA),           at(H),  at(SUMH), at(B),     at(P)};
  }

  // The keys in the order of the report's columns.
  py::dict toDict() const {
    py::dict d;
    d["doy"] = doy_;
    d["ra"] = reals_[RA];
    d["dr"] = reals_[DR];
    d["delta"] = reals_[DELTA];
    d["a"] = reals_[A];
    d["omega"] = reals_[OMEGA];
    d["h"] = reals_[H];
    d["sumh"] = reals_[SUMH];
    d["b"] = reals_[B];
    d["p"] = reals_[P];
    return d;
  }

 private:
  enum Real { RA, DR, DELTA, A, OMEGA, H, SUMH, B, P, kReals };
  py::array_t<std::int32_t> doy_;
  py::array_t<float> reals_[kReals];
};

// Fills the rows of `out` from several threads (the calling one among
// them). Returns the first row that a day without sunrise or sunset stopped,
// under the stop policy; rows after it may be left unfilled.
std::optional<std::size_t> computeRows(const float* latitudes, std::size_t rows,
                                       vexlo::PolarPolicy polar, const vexlo::YearColumns& out,
                                       unsigned threads) {
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> firstStopped{rows};

  const auto work = [&] {
    for (;;) {
      const std::size_t begin = next.fetch_add(kRowsPerTake, std::memory_order_relaxed);
      if (begin >= rows) return;
      const std::size_t end = std::min(rows, begin + kRowsPerTake);
      for (std::size_t row = begin; row < end; ++row) {
        // A row after a stopped one is not needed: only the first is named.
        std::size_t stopped = firstStopped.load(std::memory_order_relaxed);
        if (row > stopped) return;
        if (vexlo::computeYear(latitudes[row], polar, vexlo::gridRow(out, row)).stopDay == 0)
          continue;
        while (row < stopped &&
               !firstStopped.compare_exchange_weak(stopped, row, std::memory_order_relaxed)) {
        }
      }
    }
  };

  std::vector<std::thread> helpers;
  for (unsigned i = 1; i < threads; ++i) {
    try {
      helpers.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // no more threads to be had: those running share the rows
    }
  }
  work();
  for (auto& helper : helpers) helper.join();

  const std::size_t stopped = firstStopped.load();
  if (stopped == rows) return std::nullopt;
  return stopped;
}

unsigned threadsFor(std::size_t rows, unsigned jobs) {
  if (jobs == 0) jobs = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t takes = (rows + kRowsPerTake - 1) / kRowsPerTake;
  return static_cast<unsigned>(std::clamp<std::size_t>(takes, 1, jobs));
}

// compute(latitudes, polar, jobs) -> (columns, stopped row or None, stop day)
py::tuple compute(py::array_t<float, py::array::c_style> latitudes, std::string_view polarName,
                  unsigned jobs) {
  if (latitudes.ndim() != 1) throw py::value_error("latitudes must be one-dimensional");
  const vexlo::PolarPolicy polar = policyNamed(polarName);
  const std::size_t rows = static_cast<std::size_t>(latitudes.shape(0));
  const float* latitude = latitudes.data();

  GridArrays arrays(rows);
  const vexlo::YearColumns out = arrays.columns();
  std::optional<std::size_t> stopped;
  {
    py::gil_scoped_release released;
    stopped = computeRows(latitude, rows, polar, out, threadsFor(rows, jobs));
  }

  if (!stopped) return py::make_tuple(arrays.toDict(), py::none(), 0);
  // The stopped row again, for its stop day; its values are those it had.
  const std::int32_t day =
      vexlo::computeYear(latitude[*stopped], polar, vexlo::gridRow(out, *stopped)).stopDay;
  return py::make_tuple(arrays.toDict(), *stopped, day);
}

}  // namespace

void bindHourly(py::module_& m);  // hourly.cpp

PYBIND11_MODULE(_core, m) {
  m.doc() = "The compiled part of vexlo; use the functions of the vexlo package.";
  m.attr("__version__") = vexlo::kVersion;
  m.attr("DAYS_IN_YEAR") = vexlo::kDaysInYear;
  m.def("compute", &compute, py::arg("latitudes"), py::arg("polar"), py::arg("jobs"),
        "compute(latitudes, polar, jobs) -> (columns, stopped_row, stop_day)\n\n"
        "latitudes: 1-D float32 array in [-90, 90]; polar: 'clip', 'nan' or 'stop';\n"
        "jobs: threads, 0 for the number of processors. The GIL is released.");
  bindHourly(m);
}
