// Years per second of the solar library: one latitude at a time, and the
// 0.01-degree grid from pole to pole (18,001 latitudes) on one thread.
#include <benchmark/benchmark.h>

#include <vector>

#include "vexlo/solar.h"

namespace {

void BM_YearAsValue(benchmark::State& state) {
  const auto polar = static_cast<vexlo::PolarPolicy>(state.range(0));
  float latitude = -66.0f;
  for (auto _ : state) {
    vexlo::SolarYear year = vexlo::computeYear(latitude, polar);
    benchmark::DoNotOptimize(year);
    latitude = latitude < 66.0f ? latitude + 0.37f : -66.0f;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_YearAsValue)->Arg(0)->Arg(1);  // clip, nan

void BM_GridOfTheWorld(benchmark::State& state) {
  constexpr int kLatitudes = 18001;
  const std::size_t cells = std::size_t{kLatitudes} * vexlo::kDaysInYear;
  std::vector<float> RA(cells), H(cells), P(cells);
  const vexlo::YearColumns grid{.RA = RA.data(), .H = H.data(), .P = P.data()};
  for (auto _ : state) {
    for (int i = 0; i < kLatitudes; ++i) {
      const float latitude = static_cast<float>((i - 9000) / 100.0);
      vexlo::computeYear(latitude, vexlo::PolarPolicy::clip, vexlo::gridRow(grid, i));
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kLatitudes);
}
BENCHMARK(BM_GridOfTheWorld)->Unit(benchmark::kMillisecond);

}  // namespace
