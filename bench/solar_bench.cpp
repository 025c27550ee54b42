// Years per second of the solar library: one latitude at a time, and the
// 0.01-degree grid from pole to pole (18,001 latitudes) on one thread, in
// the lanes that VEXLO_LANES chooses (the context's "lanes" names them) and
// in each target the processor has, by turns in one run.
#include <benchmark/benchmark.h>

#include <vector>

#include "solar/vector_math.h"
#include "vexlo/solar.h"

namespace {

// The lanes in use, in the context printed before the figures.
const bool kLanesInContext = [] {
  benchmark::AddCustomContext("lanes", vexlo::solar::laneTargetInUse().name());
  return true;
}();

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

// The grid in the target given, where the processor has it: the speed of
// one target against another, the bits being the same.
void BM_GridOfTheWorldInLanes(benchmark::State& state) {
  const auto lanes = static_cast<vexlo::solar::Lanes>(state.range(0));
  const vexlo::solar::Lanes before = vexlo::solar::lanesInUse();
  vexlo::solar::useLanes(lanes);
  if (vexlo::solar::lanesInUse() != lanes) {
    vexlo::solar::useLanes(before);
    state.SkipWithError("the processor lacks these lanes");
    return;
  }
  state.SetLabel(vexlo::solar::laneTargetInUse().name());
  BM_GridOfTheWorld(state);
  vexlo::solar::useLanes(before);
}
BENCHMARK(BM_GridOfTheWorldInLanes)
    ->DenseRange(0, static_cast<int>(vexlo::solar::Lanes::avx512))
    ->Unit(benchmark::kMillisecond);

}  // namespace
