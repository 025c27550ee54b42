// Prints the version and a few values of the year at 45 and 75 degrees.
#include <vexlo/solar.h>
#include <vexlo/version.h>

#include <cstdio>

int main() {
  const vexlo::SolarYear temperate = vexlo::computeYear(45.0f, vexlo::PolarPolicy::clip);
  const vexlo::SolarYear polar = vexlo::computeYear(75.0f, vexlo::PolarPolicy::stop);
  std::printf("vexlo %s\n", vexlo::kVersion);
  std::printf("RA %.9g H %.9g\n", temperate.RA[0], temperate.H[171]);
  std::printf("stop day %d\n", polar.outcome.stopDay);
  return 0;
}
