// Fixed-point fields per second: our F10.3 editor beside snprintf("%10.3f")
// on the same values, report-like and awkward ones mixed.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "numbers/field_editing.h"

namespace {

// Both benchmarks call this before their timed loops and get the same 1475 values: four for each
// of 365 days, plus 15 awkward ones.
std::vector<float> sampleValues() {
  std::vector<float> values;
  for (int day = 1; day <= 365; ++day) {
    values.push_back(10.0f + static_cast<float>(day) * 0.0871f);  // RA-like
    values.push_back(1.0f - static_cast<float>(day) * 1.3e-4f);   // DR-like
    values.push_back(-0.4f + static_cast<float>(day) * 0.0022f);  // DELTA-like
    // Half a thousandth under a whole number lands near a rounding tie: day 1 gives about 11.9995,
    // between 11.999 and 12.000.
    values.push_back(static_cast<float>(day) * 12.0f - 0.0005f);  // SUMH-like
  }
  // The first five are exact ties at three decimals, as 0.0625 is 62.5 thousandths; 250475.6875
  // also needs all ten columns.
  const float awkward[] = {0.0625f,
                           0.1875f,
                           45.0625f,
                           43.8125f,
                           250475.6875f,
                           99999.9921875f,
                           -99999.9921875f,
                           999999.9375f,
                           1.0e-30f,
                           -0.0004f,
                           0.0005f,
                           1.0e20f,
                           std::bit_cast<float>(0x7F800000u),
                           std::bit_cast<float>(0xFFC00000u),
                           0.0f};
  for (float v : awkward) values.push_back(v);
  return values;
}

void BM_EditFixed(benchmark::State& state) {
  const std::vector<float> values = sampleValues();
  // Exactly the field width, with no room for a terminating null.
  char field[10];
  for (auto _ : state) {
    for (float v : values) {
      vexlo::numbers::editFixed(v, 10, 3, field);
      benchmark::DoNotOptimize(field);
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * values.size()));
}
BENCHMARK(BM_EditFixed);

void BM_Snprintf(benchmark::State& state) {
  const std::vector<float> values = sampleValues();
  // Ten is only a minimum width for snprintf: 1.0e20 takes 25 characters and a null.
  char field[64];
  for (auto _ : state) {
    for (float v : values) {
      std::snprintf(field, sizeof field, "%10.3f", static_cast<double>(v));
      benchmark::DoNotOptimize(field);
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * values.size()));
}
BENCHMARK(BM_Snprintf);

}  // namespace
