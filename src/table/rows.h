#pragma once
// The rows of one latitude's year, one line per day, in the column order
//   latitude,doy,ra,dr,delta,a,omega,h,sumh,b,p
// as csv (commas), tsv (tabs) or jsonl (one JSON object per line), each line
// ended by a line feed alone. Only ra depends on the units: MJ is the
// binary32 value itself, W and mm are computed from it in binary64
// (ra x 1e6 / 86400, ra x 0.408) and written as the shortest binary64
// decimal.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "numbers/number_format.h"
#include "table/options.h"
#include "vexlo/solar.h"

namespace vexlo::table {

using numbers::kLongestNumber;
using numbers::NonFinite;

struct RowStyle {
  Format format = Format::csv;
  Units units = Units::MJ;
};

// The header line with its line feed; empty for jsonl, which has none.
std::string_view headerLine(Format format);

// A number's text, with the room its block copies need.
struct NumberText {
  char bytes[kLongestNumber];
  std::size_t length = 0;
};

// Room for the rows of a whole year in any style.
class YearText {
 public:
  YearText();
  std::string_view text() const { return {data_.get(), size_}; }

  // Replaces the text with days 1 to `days` of `year`; without `sharesKnown`
  // the p column is NaN (a year that --polar=stop ended never reaches its
  // total).
  void writeRows(const RowStyle& style, const SolarYear& year, int days, bool sharesKnown);

 private:
  struct CachedText {
    bool valid = false;
    std::uint32_t bits = 0;
    NonFinite style = NonFinite::words;
    NumberText text;
  };
  struct DayTexts {
    CachedText DR, DELTA;
  };

  static const NumberText& cached(CachedText& cache, float value, NonFinite style);

  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::array<DayTexts, kDaysInYear> sameEveryYear_;
};

}  // namespace vexlo::table
