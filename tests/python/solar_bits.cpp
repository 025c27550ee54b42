// Prints the solar library's years bit for bit, for the Python tests to
// compare with: `solar_bits POLICY` reads latitudes from standard input, one
// binary32 bit pattern in hex a line, and writes for each one line: the
// latitude's bits, the stop day, then DOY and the bits of RA, DR, DELTA, A,
// OMEGA, H, SUMH, B and P of each day, all in hex, separated by blanks.
// Under the stop policy the days after the stop day and every P are 0.
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "vexlo/solar.h"

namespace {

bool policyNamed(const char* name, vexlo::PolarPolicy& policy) {
  const struct {
    const char* name;
    vexlo::PolarPolicy policy;
  } policies[] = {{"clip", vexlo::PolarPolicy::clip},
                  {"nan", vexlo::PolarPolicy::nan},
                  {"stop", vexlo::PolarPolicy::stop}};
  for (const auto& p : policies)
    if (std::strcmp(name, p.name) == 0) {
      policy = p.policy;
      return true;
    }
  return false;
}

void printYear(std::uint32_t latitudeBits, vexlo::PolarPolicy policy) {
  // A year as a value starts zeroed: what the stop policy leaves unwritten
  // prints as 0.
  const vexlo::SolarYear year = vexlo::computeYear(std::bit_cast<float>(latitudeBits), policy);
  std::printf("%08x %x", latitudeBits, static_cast<unsigned>(year.outcome.stopDay));
  for (std::size_t d = 0; d < static_cast<std::size_t>(vexlo::kDaysInYear); ++d) {
    std::printf(" %x", static_cast<unsigned>(year.DOY[d]));
    for (float v : {year.RA[d], year.DR[d], year.DELTA[d], year.A[d], year.OMEGA[d], year.H[d],
                    year.SUMH[d], year.B[d], year.P[d]})
      std::printf(" %x", std::bit_cast<std::uint32_t>(v));
  }
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  vexlo::PolarPolicy policy;
  if (argc != 2 || !policyNamed(argv[1], policy)) {
    std::fprintf(stderr, "usage: solar_bits clip|nan|stop < latitude bits\n");
    return 2;
  }
  unsigned bits = 0;
  while (std::scanf("%x", &bits) == 1) printYear(bits, policy);
  return std::ferror(stdout) || std::fflush(stdout) != 0 ? 1 : 0;
}
