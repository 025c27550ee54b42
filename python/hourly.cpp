// vexlo._core.hourly: the periods of vexlo/hourly.h for stations x period
// starts, as numpy arrays. The package checks and converts the arguments;
// what reaches this file is two contiguous binary32 arrays of one length
// (latitudes and longitudes in range), the starts as whole minutes since
// 1970-01-01T00:00 UTC, in years 1 to 9999 on the periods' clock, a period
// length that divides a day, the names of a policy and a declination, the
// clock's offset from UTC in minutes, and a number of threads.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "calendar_days.h"
#include "interruptible.h"
#include "option_names.h"
#include "vexlo/hourly.h"
#include "vexlo/solar.h"

namespace py = pybind11;

namespace {

// The package's own helpers: the pieces of a computation, the option names.
using namespace vexlo::python;

// The starts of periods as days and minutes of the clock: the day of the
// start before is kept, as most periods share their start's day with it.
class StartReader {
 public:
  vexlo::PeriodStart operator()(std::int64_t minutes) {
    const std::int64_t day =
        (minutes >= 0 ? minutes : minutes - (vexlo::kMinutesPerDay - 1)) / vexlo::kMinutesPerDay;
    const auto minute = static_cast<std::int32_t>(minutes - day * vexlo::kMinutesPerDay);
    return {days_(day), minute};
  }

 private:
  DayReader days_;
};

// The day of the year of the midpoint of the period from `start`: its own
// day's, or the next one's where the midpoint is past midnight.
std::int32_t midpointDOY(const vexlo::PeriodStart& start, std::int32_t minutes) {
  if (2 * start.minute + minutes < 2 * vexlo::kMinutesPerDay) return start.day.DOY;
  return start.day.DOY < vexlo::daysInYear(start.day.year) ? start.day.DOY + 1 : 1;
}

// The costs of a period for evenSpans, in the units of interruptible.h: its
// start read (a few nanoseconds), its values computed (some tens).
constexpr std::size_t kStartCost = 1;
constexpr std::size_t kPeriodCost = 4;

// hourly(latitudes, longitudes, starts, minutes, polar, declination,
//        utc_offset, jobs)
//   -> (columns, stopped station or None, its day, no sunrise)
py::tuple hourly(py::array_t<float, py::array::c_style> latitudes,
                 py::array_t<float, py::array::c_style> longitudes,
                 py::array_t<std::int64_t, py::array::c_style> startMinutes, std::int32_t minutes,
                 std::string_view polar, std::string_view declination, std::int32_t utcOffset,
                 unsigned jobs) {
  if (latitudes.ndim() != 1 || longitudes.ndim() != 1 || startMinutes.ndim() != 1 ||
      latitudes.shape(0) != longitudes.shape(0))
    throw py::value_error("latitudes and longitudes must be 1-D of one length, starts 1-D");
  if (!vexlo::isPeriodLength(minutes)) throw py::value_error("minutes must divide 1440");
  if (utcOffset < -vexlo::kMostUtcOffset || utcOffset > vexlo::kMostUtcOffset)
    throw py::value_error("utc_offset must be from -840 to 840 minutes");
  vexlo::PeriodOptions options;
  options.solar = {polarNamed(polar), declinationNamed(declination)};
  options.minutes = minutes;
  options.utcOffset = utcOffset;

  const auto stations = static_cast<std::size_t>(latitudes.shape(0));
  const auto periods = static_cast<std::size_t>(startMinutes.shape(0));
  const std::vector<py::ssize_t> shape{static_cast<py::ssize_t>(stations),
                                       static_cast<py::ssize_t>(periods)};
  py::array_t<std::int32_t> doy(static_cast<py::ssize_t>(periods));
  py::array_t<float> ra(shape), omega(shape), omega1(shape), omega2(shape);
  const float* lat = latitudes.data();
  const float* lon = longitudes.data();
  const std::int64_t* minute = startMinutes.data();
  std::int32_t* DOY = doy.mutable_data();
  float* columns[] = {ra.mutable_data(), omega.mutable_data(), omega1.mutable_data(),
                      omega2.mutable_data()};

  // The values of a period do not depend on the periods around it (its day
  // is its midpoint's), so stations and spans of periods are pieces alike.
  const ElementSpans spans = evenSpans(stations, periods, jobs, kPeriodCost);
  std::vector<vexlo::PeriodStart> starts(periods);
  // First the starts as days and minutes of the periods' clock, and the day
  // of each midpoint, which depends on the start alone.
  computePieces(1, evenSpans(1, periods, jobs, kStartCost),
                [&](std::size_t, std::size_t begin, std::size_t end) {
                  StartReader startAt;
                  for (std::size_t i = begin; i < end; ++i) {
                    starts[i] = startAt(minute[i] + utcOffset);
                    DOY[i] = midpointDOY(starts[i], minutes);
                  }
                  return std::optional<std::pair<std::size_t, std::int32_t>>();
                });
  const std::optional<Stop> stopped =
      computePieces(stations, spans, [&](std::size_t s, std::size_t begin, std::size_t end) {
        const std::size_t at = s * periods + begin;
        const vexlo::PeriodsOutcome outcome = vexlo::computePeriods(
            lat[s], lon[s], std::span(starts).subspan(begin, end - begin), options,
            {nullptr, columns[0] + at, columns[1] + at, columns[2] + at, columns[3] + at});
        std::optional<std::pair<std::size_t, std::int32_t>> stop;
        if (outcome.stopPeriod != 0)
          stop = std::pair{begin + outcome.stopPeriod - 1, outcome.noSunrise ? 1 : 0};
        return stop;
      });

  py::dict d;
  d["doy"] = doy;
  d["ra"] = ra;
  d["omega"] = omega;
  d["omega1"] = omega1;
  d["omega2"] = omega2;
  if (!stopped) return py::make_tuple(d, py::none(), 0, false);
  return py::make_tuple(d, stopped->row, DOY[stopped->element], stopped->detail != 0);
}

}  // namespace

void bindHourly(py::module_& m) {
  m.def("hourly", &hourly, py::arg("latitudes"), py::arg("longitudes"), py::arg("starts"),
        py::arg("minutes"), py::arg("polar"), py::arg("declination"), py::arg("utc_offset"),
        py::arg("jobs"),
        "hourly(latitudes, longitudes, starts, minutes, polar, declination, utc_offset, jobs)\n"
        "  -> (columns, stopped_station, stop_day, no_sunrise)\n\n"
        "latitudes, longitudes: 1-D float32 arrays of one length; starts: 1-D int64\n"
        "minutes since 1970-01-01T00:00 UTC; utc_offset: minutes the periods' clock is\n"
        "ahead of UTC; jobs: threads, 0 for the number of processors.\n"
        "The GIL is released while the threads compute;\n"
        "a signal (Ctrl-C) stops them within a few hundredths of a second.");
}
