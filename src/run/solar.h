#pragma once
// The daily solar quantities. Every named quantity is stored in single
// precision; inside a formula the operands are widened exactly, every
// operation is done in double precision, and the result is rounded once on
// assignment. Arguments of the elementary functions are singles.
#include <array>
#include <cstdint>

namespace vexlo::run {

inline constexpr int kDaysInYear = 365;

struct FirstTableRow {
  std::int32_t DOY;
  float RA, LATITUDE, DR, DELTA, A, OMEGA, H, SUMH, B;
};

struct SecondTableRow {
  std::int32_t DOY;
  float H, SUMH, P;
};

// The values that live for the whole run.
struct SolarYear {
  std::int32_t N = kDaysInYear;
  float LATITUDE = 0.0f;
  float SUMH = 0.0f;
  std::array<float, kDaysInYear + 1> H{};  // elements 1 to N
  std::array<float, kDaysInYear + 1> RA{};
  std::array<float, kDaysInYear + 1> P{};

  // The sine and cosine of PHI, the same every day: taken on day 1, at the
  // place of their first call, and reused.
  bool phiFunctionsKnown = false;
  float sinPhi = 0.0f;
  float cosPhi = 0.0f;
};

class RowWriter {
 public:
  virtual ~RowWriter() = default;
  virtual void writeFirstTableRow(const FirstTableRow& row) = 0;
  virtual void writeSecondTableRow(const SecondTableRow& row) = 0;
};

// One day of the first pass; updates H, RA and SUMH of the year.
FirstTableRow computeDay(SolarYear& year, std::int32_t DOY);

void firstPass(SolarYear& year, RowWriter& writer);
void secondPass(SolarYear& year, RowWriter& writer);

}  // namespace vexlo::run
