#pragma once
// The rows of one latitude's days, one line per day, in the columns a table
// has (columns.h; by default latitude, doy and each of the library's daily
// quantities, latitude,doy,ra,dr,...,p) as csv (commas), tsv (tabs) or jsonl
// (one JSON object per line), each line ended by a line feed alone. Only ra depends on the units:
// MJ is the binary32 value itself, W and mm are converted from it in binary64 (ra x 1e6 / 86400, ra
// x 0.408), rounded once to binary32 and written as the shortest decimal, like every other value.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "numbers/number_format.h"
#include "table/rows/columns.h"
#include "table/text/calendar_text.h"
#include "table/text/style.h"
#include "table/text/text_buffer.h"
#include "vexlo/solar.h"

namespace vexlo::table {

using numbers::kLongestNumber;
using numbers::NonFinite;

// The columns of a table without dates or stations, in their order.
std::vector<Column> undatedColumns();

struct RowStyle {
  Format format = Format::csv;
  Units units = Units::MJ;
  std::vector<Column> columns = undatedColumns();
  // The names of the station columns (JSON keys), which must be UTF-8 for
  // jsonl.
  std::vector<std::string> stationNames = {};
};

// A number's text, with the room its block copies need.
struct NumberText {
  char bytes[kLongestNumber];
  std::size_t length = 0;
};

// A piece of punctuation, padded so that it is copied as one block.
struct Piece {
  char bytes[16];
  std::size_t length;
};

// Each copy is a whole block; the room behind the row takes the excess.
inline char* put(char* out, const Piece& piece) {
  std::memcpy(out, piece.bytes, sizeof piece.bytes);
  return out + piece.length;
}

inline char* put(char* out, const NumberText& number) {
  std::memcpy(out, number.bytes, sizeof number.bytes);
  return out + number.length;
}

// ra in the unit asked for, from the MJ m-2 of a period of `seconds`: the
// conversion in binary64, rounded once to binary32.
inline float convertedRadiation(float RA, Units units, double seconds) {
  switch (units) {
    case Units::MJ:
      break;
    case Units::W:
      return static_cast<float>(static_cast<double>(RA) * 1e6 / seconds);
    case Units::mm:
      return static_cast<float>(static_cast<double>(RA) * 0.408);
  }
  return RA;
}

// One step of a row: the same text on every row (station columns, the
// latitude and longitude with their punctuation), or a column of the day or
// period.
struct RowStep {
  Quantity quantity;
  const Piece* before;
  std::size_t textStart = 0;  // of the same text, in the row's sameText_
  std::size_t textLength = 0;
  bool same = false;
};

class RowPlan;

// Quantities as a type, for the rows written unrolled.
template <Quantity... quantities>
struct QuantityList {};

// The steps of a row in `plan`'s style: the columns that are the same on
// every row of a run (station columns, the latitude, the longitude), with the
// punctuation between them, become one text, kept in `sameText`.
void planRowSteps(const RowPlan& plan, std::span<const std::string> stationTexts, float latitude,
                  float longitude, std::vector<RowStep>& steps, std::string& sameText);

// One row from its steps: the same texts copied, each other column's
// punctuation followed by writeValue(out, quantity).
template <class WriteValue>
char* writeRowSteps(char* out, std::span<const RowStep> steps, const std::string& sameText,
                    const WriteValue& writeValue) {
  for (const RowStep& step : steps) {
    if (step.same) {
      std::memcpy(out, sameText.data() + step.textStart, step.textLength);
      out += step.textLength;
    } else {
      out = put(out, *step.before);
      out = writeValue(out, step.quantity);
    }
  }
  return out;
}

// A style made ready for writing: what stands before each column and after
// the last one.
class RowPlan {
 public:
  explicit RowPlan(RowStyle style);

  const RowStyle& style() const { return style_; }
  const Piece& before(std::size_t column) const { return before_[column]; }
  // The same for any column, a station column's JSON key included.
  const std::string& beforeText(std::size_t column) const { return beforeText_[column]; }
  const Piece& end() const { return end_; }
  bool dated() const { return dated_; }

 private:
  RowStyle style_;
  std::vector<Piece> before_;
  std::vector<std::string> beforeText_;
  Piece end_;
  bool dated_ = false;
};

// The room a row of any style takes at most, besides its station fields.
inline constexpr std::size_t kRowRoom = 400;

// Room for the rows of a whole calendar year in any style.
class YearText {
 public:
  std::string_view text() const { return own_.text(); }

  // Replaces the text with days firstDOY to lastDOY of `year` (none when
  // lastDOY < firstDOY). Without `sharesKnown` the p column is NaN (a year
  // that --polar=stop ended never reaches its total). `stationTexts` are
  // the station's fields in the file's order, already written in the
  // style's format (fieldText).
  void writeRows(const RowPlan& plan, const SolarCalendarYear& year, std::int32_t firstDOY,
                 std::int32_t lastDOY, bool sharesKnown,
                 std::span<const std::string> stationTexts = {});
  // The same rows, put behind the text of `out` instead.
  void appendRows(TextBuffer& out, const RowPlan& plan, const SolarCalendarYear& year,
                  std::int32_t firstDOY, std::int32_t lastDOY, bool sharesKnown,
                  std::span<const std::string> stationTexts = {});

 private:
  struct CachedText {
    bool valid = false;
    std::uint32_t bits = 0;
    NonFinite style = NonFinite::words;
    NumberText text;
  };
  // DR, a separator and DELTA, for csv and tsv: one text to copy.
  struct CachedPair {
    bool valid = false;
    char separator = 0;
    std::uint32_t DR = 0, DELTA = 0;
    std::size_t length = 0;
    char bytes[2 * kLongestNumber];
  };
  struct DayTexts {
    CachedText DR, DELTA;
    CachedPair separated;
  };
  using Step = RowStep;

  // What the values of a row are taken from.
  struct Values {
    const SolarCalendarYear& year;
    Units units;
    NonFinite nonFinite;
    bool sharesKnown;
    const Piece* end;
    char separator;  // between the values of csv and tsv
  };

  static const NumberText& cached(CachedText& cache, float value, NonFinite style);
  static const CachedPair& cached(CachedPair& pair, float DR, float DELTA, char separator);
  template <Quantity quantity>
  char* writeDaily(char* out, std::size_t d, const Values& v);
  char* writeValue(char* out, Quantity quantity, std::size_t d, const Values& v);
  template <bool separated, Quantity... quantities>
  char* writeDayValues(char* out, const Step* steps, std::size_t d, const Values& v,
                       QuantityList<quantities...>);
  template <bool dated, bool separated>
  char* writeFullRows(char* out, std::size_t first, std::size_t end, const Values& v);
  char* writeChosenRows(char* out, std::size_t first, std::size_t end, const Values& v);
  bool fullRows(bool dated) const;
  void prepare(const RowPlan& plan, const SolarCalendarYear& year,
               std::span<const std::string> stationTexts);

  TextBuffer own_;
  std::vector<Step> steps_;
  std::string sameText_;
  std::array<DayTexts, kMostDaysInYear> sameEveryYear_;
  std::int32_t datesOfYear_ = 0;  // the year the dates are for; 0 for none
  bool datesQuoted_ = false;      // as JSON strings
  std::array<NumberText, kMostDaysInYear> dates_;
};

}  // namespace vexlo::table
