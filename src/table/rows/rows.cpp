#include "table/rows/rows.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <utility>

#include "numbers/number_format.h"
#include "table/text/field_text.h"

namespace vexlo::table {

using numbers::writeDouble;
using numbers::writeInteger;
using numbers::writeSingle;
namespace {

// The longest text of a single, "-1.17549435e-38".
constexpr std::size_t kLongestSingle = 15;

// What stands before a computed column at most: ',"key":' in jsonl.
constexpr std::size_t longestBefore(Quantity quantity) { return nameOf(quantity).size() + 4; }

// Each is one Piece.
constexpr bool everyBeforeFits() {
  for (std::size_t i = 0; i < kAllQuantities; ++i)
    if (longestBefore(static_cast<Quantity>(i)) > sizeof(Piece{}.bytes)) return false;
  return true;
}
static_assert(everyBeforeFits(), "a column's name is too long for its jsonl key's Piece");

// The longest row of the daily table's computed columns in any style, its
// end "}\n" included (a date is shorter than a single).
constexpr std::size_t longestRow() {
  std::size_t bytes = 2;
  for (std::size_t i = 0; i < kQuantities; ++i)
    bytes += longestBefore(static_cast<Quantity>(i)) + kLongestSingle;
  return bytes;
}

// The row of computed columns and the room for the block copies behind it
// (a value's writer may use kLongestNumber bytes). The station columns come
// on top.
static_assert(longestRow() + kLongestNumber <= kRowRoom,
              "a row of every daily quantity needs more room");

constexpr Piece piece(std::string_view text) {
  Piece p{};
  for (std::size_t i = 0; i < text.size(); ++i) p.bytes[i] = text[i];
  p.length = text.size();
  return p;
}

// The day numbers' texts, four bytes of room each, copied as one block.
struct DayNumberTexts {
  char text[kMostDaysInYear][4];
  std::uint8_t length[kMostDaysInYear];
};

constexpr DayNumberTexts makeDayNumberTexts() {
  DayNumberTexts t{};
  for (int DOY = 1; DOY <= kMostDaysInYear; ++DOY) {
    char digits[3] = {};
    int n = 0;
    for (int v = DOY; v != 0; v /= 10) digits[n++] = static_cast<char>('0' + v % 10);
    for (int i = 0; i < n; ++i) t.text[DOY - 1][i] = digits[n - 1 - i];
    t.length[DOY - 1] = static_cast<std::uint8_t>(n);
  }
  return t;
}

constexpr DayNumberTexts kDayNumberTexts = makeDayNumberTexts();

char* writeDay(char* out, std::int32_t DOY) {
  const auto i = static_cast<std::uint32_t>(DOY - 1);
  if (i >= static_cast<std::uint32_t>(kMostDaysInYear)) return writeInteger(out, DOY);
  std::memcpy(out, kDayNumberTexts.text[i], 4);
  return out + kDayNumberTexts.length[i];
}

}  // namespace

std::vector<Column> undatedColumns() {
  std::vector<Column> columns;
  for (std::size_t i = 0; i < kQuantities; ++i) {
    const auto quantity = static_cast<Quantity>(i);
    if (quantity != Quantity::date) columns.push_back({quantity, Column::kNoStation});
  }
  return columns;
}

RowPlan::RowPlan(RowStyle style) : style_(std::move(style)) {
  const bool json = style_.format == Format::jsonl;
  const std::string_view separator = style_.format == Format::tsv ? "\t" : ",";
  for (std::size_t i = 0; i < style_.columns.size(); ++i) {
    const Column& c = style_.columns[i];
    dated_ = dated_ || (!c.isStation() && c.quantity == Quantity::date);
    std::string before(i == 0 ? "" : separator);
    if (json) {
      const std::string name =
          c.isStation() ? style_.stationNames[c.station] : std::string(nameOf(c.quantity));
      const Parsed<std::string> key = fieldText(name, Format::jsonl);
      before = (i == 0 ? "{" : ",") + (key ? *key : "\"\"") + ":";
    }
    // Only a station column's, which goes with its text, may be long.
    before_.push_back(piece(c.isStation() ? "" : before));
    beforeText_.push_back(std::move(before));
  }
  end_ = piece(json ? (style_.columns.empty() ? "{}\n" : "}\n") : "\n");
}

const NumberText& YearText::cached(CachedText& cache, float value, NonFinite style) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  if (!cache.valid || cache.bits != bits || cache.style != style) {
    cache.text.length =
        static_cast<std::size_t>(writeSingle(cache.text.bytes, value, style) - cache.text.bytes);
    cache.bits = bits;
    cache.style = style;
    cache.valid = true;
  }
  return cache.text;
}

const YearText::CachedPair& YearText::cached(CachedPair& pair, float DR, float DELTA,
                                             char separator) {
  const std::uint32_t drBits = std::bit_cast<std::uint32_t>(DR);
  const std::uint32_t deltaBits = std::bit_cast<std::uint32_t>(DELTA);
  if (!pair.valid || pair.DR != drBits || pair.DELTA != deltaBits || pair.separator != separator) {
    char* out = writeSingle(pair.bytes, DR, NonFinite::words);
    *out++ = separator;
    out = writeSingle(out, DELTA, NonFinite::words);
    pair.length = static_cast<std::size_t>(out - pair.bytes);
    pair.DR = drBits;
    pair.DELTA = deltaBits;
    pair.separator = separator;
    pair.valid = true;
  }
  return pair;
}

void planRowSteps(const RowPlan& plan, std::span<const std::string> stationTexts, float latitude,
                  float longitude, std::vector<RowStep>& steps, std::string& sameText) {
  const RowStyle& style = plan.style();
  const NonFinite nonFinite = style.format == Format::jsonl ? NonFinite::null : NonFinite::words;
  steps.clear();
  sameText.clear();
  for (std::size_t i = 0; i < style.columns.size(); ++i) {
    const Column& c = style.columns[i];
    const bool same =
        c.isStation() || c.quantity == Quantity::latitude || c.quantity == Quantity::longitude;
    if (!same) {
      steps.push_back({c.quantity, &plan.before(i)});
      continue;
    }
    if (steps.empty() || !steps.back().same)
      steps.push_back({c.quantity, nullptr, sameText.size(), 0, true});
    sameText += plan.beforeText(i);
    if (c.isStation()) {
      sameText += stationTexts[c.station];
    } else {
      char number[kLongestNumber];
      const float value = c.quantity == Quantity::latitude ? latitude : longitude;
      sameText.append(number,
                      static_cast<std::size_t>(writeSingle(number, value, nonFinite) - number));
    }
    steps.back().textLength = sameText.size() - steps.back().textStart;
  }
}

// The steps of a row: the columns that are the same on every row of this
// year, with the punctuation between them, become one text.
void YearText::prepare(const RowPlan& plan, const SolarCalendarYear& year,
                       std::span<const std::string> stationTexts) {
  const bool json = plan.style().format == Format::jsonl;
  planRowSteps(plan, stationTexts, year.LATITUDE, 0.0f, steps_, sameText_);
  if (plan.dated() && (datesOfYear_ != year.year || datesQuoted_ != json)) {
    for (std::int32_t DOY = 1; DOY <= daysInYear(year.year); ++DOY) {
      NumberText& date = dates_[static_cast<std::size_t>(DOY - 1)];
      writeDate(date.bytes, calendarDate({year.year, DOY}));
      date.length = kDateLength;
      if (json) {  // a JSON string
        std::memmove(date.bytes + 1, date.bytes, kDateLength);
        date.bytes[0] = date.bytes[kDateLength + 1] = '"';
        date.length = kDateLength + 2;
      }
    }
    datesOfYear_ = year.year;
    datesQuoted_ = json;
  }
}

namespace {

template <std::size_t from, std::size_t... i>
constexpr auto quantitiesFrom(std::index_sequence<i...>) {
  return QuantityList<static_cast<Quantity>(from + i)...>{};
}

// The quantities numbered from `from` to `to` - 1.
template <std::size_t from, std::size_t to>
using QuantityRange = decltype(quantitiesFrom<from>(std::make_index_sequence<to - from>()));

constexpr std::size_t kDoy = static_cast<std::size_t>(Quantity::doy);
constexpr std::size_t kDR = static_cast<std::size_t>(Quantity::DR);
// In csv and tsv DR and DELTA, while the one follows the other, are written
// as one text.
constexpr bool kPairedDR = static_cast<std::size_t>(Quantity::DELTA) == kDR + 1;

}  // namespace

// A daily quantity's value of day d (0 for day 1), from the library's
// column of it.
template <Quantity quantity>
[[gnu::always_inline]] inline char* YearText::writeDaily(char* out, std::size_t d,
                                                         const Values& v) {
  const SolarCalendarYear& year = v.year;
  if constexpr (quantity == Quantity::RA) {
    return writeSingle(out, convertedRadiation(year.RA[d], v.units, 86400.0), v.nonFinite);
  } else if constexpr (quantity == Quantity::DR) {
    // DR and DELTA depend on the day alone, so their texts mostly come from
    // the year before; the bits decide.
    return put(out, cached(sameEveryYear_[d].DR, year.DR[d], v.nonFinite));
  } else if constexpr (quantity == Quantity::DELTA) {
    return put(out, cached(sameEveryYear_[d].DELTA, year.DELTA[d], v.nonFinite));
  } else {
    constexpr const DailyQuantity& entry = dailyEntry(quantity);
    const float value = (year.*entry.inCalendarYear)[d];
    if constexpr (entry.kind == QuantityKind::year) {
      // Unknown when the year did not reach its end.
      return writeSingle(out, v.sharesKnown ? value : std::numeric_limits<float>::quiet_NaN(),
                         v.nonFinite);
    } else {
      return writeSingle(out, value, v.nonFinite);
    }
  }
}

// One value of day d; a constant `quantity` folds the switch.
[[gnu::always_inline]] inline char* YearText::writeValue(char* out, Quantity quantity,
                                                         std::size_t d, const Values& v) {
  switch (quantity) {
    case Quantity::date:
      return put(out, dates_[d]);
    case Quantity::doy:
      return writeDay(out, v.year.DOY[d]);
#define VEXLO_TABLE_DAILY_CASE(NAME, key, longName, unit, kind) \
  case Quantity::NAME:                                          \
    return writeDaily<Quantity::NAME>(out, d, v);
      VEXLO_DAILY_QUANTITIES(VEXLO_TABLE_DAILY_CASE)
#undef VEXLO_TABLE_DAILY_CASE
    default:
      // The latitude is among the same texts; the columns of periods are
      // not the days' (hourly_rows.h).
      return out;
  }
}

// The values of day d, each after its punctuation, unrolled; csv and tsv
// (`separated`) have one character between the values.
template <bool separated, Quantity... quantities>
[[gnu::always_inline]] inline char* YearText::writeDayValues(char* out, const Step* steps,
                                                             std::size_t d, const Values& v,
                                                             QuantityList<quantities...>) {
  if constexpr (separated) {
    ((*out++ = v.separator, out = writeValue(out, quantities, d, v)), ...);
  } else {
    ((out = put(out, *(steps++)->before), out = writeValue(out, quantities, d, v)), ...);
  }
  return out;
}

// Every column in the usual order: the same text (the station's columns and
// the latitude), then the day's values, written without a lookup per value.
template <bool dated, bool separated>
char* YearText::writeFullRows(char* out, std::size_t first, std::size_t end, const Values& given) {
  // A copy of its own, which the text written cannot alias: what it holds
  // stays in registers.
  const Values v = given;
  const Step* values = steps_.data() + 1;
  const char* same = sameText_.data() + steps_[0].textStart;
  const std::size_t sameLength = steps_[0].textLength;
  // A short same text (a latitude alone) is copied as one block.
  NumberText shortSame;
  const bool isShort = sameLength <= sizeof shortSame.bytes;
  if (isShort) {
    std::memcpy(shortSame.bytes, same, sameLength);
    shortSame.length = sameLength;
  }
  for (std::size_t d = first; d < end; ++d) {
    if (isShort) {
      out = put(out, shortSame);
    } else {
      std::memcpy(out, same, sameLength);
      out += sameLength;
    }
    if constexpr (dated)
      out = writeDayValues<separated>(out, values, d, v, QuantityList<Quantity::date>{});
    if constexpr (separated && kPairedDR) {
      out = writeDayValues<true>(out, values, d, v, QuantityRange<kDoy, kDR>{});
      *out++ = v.separator;
      const CachedPair& pair =
          cached(sameEveryYear_[d].separated, v.year.DR[d], v.year.DELTA[d], v.separator);
      // Two texts of at most 15 characters and the separator.
      std::memcpy(out, pair.bytes, 32);
      out += pair.length;
      out = writeDayValues<true>(out, values, d, v, QuantityRange<kDR + 2, kQuantities>{});
    } else {
      out = writeDayValues<separated>(out, values + (dated ? 1 : 0), d, v,
                                      QuantityRange<kDoy, kQuantities>{});
    }
    if constexpr (separated) {
      *out++ = '\n';
    } else {
      out = put(out, *v.end);
    }
  }
  return out;
}

char* YearText::writeChosenRows(char* out, std::size_t first, std::size_t end, const Values& v) {
  for (std::size_t d = first; d < end; ++d) {
    out = writeRowSteps(out, steps_, sameText_, [&](char* at, Quantity quantity) {
      return writeValue(at, quantity, d, v);
    });
    out = put(out, *v.end);
  }
  return out;
}

// The steps are one same text and then the day's values in the usual order.
bool YearText::fullRows(bool dated) const {
  const std::size_t values = kQuantities - (dated ? 1 : 2);
  if (steps_.size() != values + 1 || !steps_[0].same) return false;
  std::size_t next = static_cast<std::size_t>(dated ? Quantity::date : Quantity::doy);
  for (std::size_t i = 1; i < steps_.size(); ++i)
    if (steps_[i].same || steps_[i].quantity != static_cast<Quantity>(next++)) return false;
  return true;
}

void YearText::writeRows(const RowPlan& plan, const SolarCalendarYear& year, std::int32_t firstDOY,
                         std::int32_t lastDOY, bool sharesKnown,
                         std::span<const std::string> stationTexts) {
  own_.clear();
  appendRows(own_, plan, year, firstDOY, lastDOY, sharesKnown, stationTexts);
}

void YearText::appendRows(TextBuffer& text, const RowPlan& plan, const SolarCalendarYear& year,
                          std::int32_t firstDOY, std::int32_t lastDOY, bool sharesKnown,
                          std::span<const std::string> stationTexts) {
  const RowStyle& style = plan.style();
  prepare(plan, year, stationTexts);
  const std::size_t days =
      lastDOY < firstDOY ? 0 : static_cast<std::size_t>(lastDOY - firstDOY + 1);
  char* const start = text.room(days * (sameText_.size() + kRowRoom) + kRowRoom);

  const bool json = style.format == Format::jsonl;
  const Values values{year,        style.units, json ? NonFinite::null : NonFinite::words,
                      sharesKnown, &plan.end(), style.format == Format::tsv ? '\t' : ','};
  const std::size_t first = static_cast<std::size_t>(firstDOY - 1);
  const std::size_t end = first + days;
  char* out = start;
  if (fullRows(plan.dated())) {
    if (json) {
      out = plan.dated() ? writeFullRows<true, false>(out, first, end, values)
                         : writeFullRows<false, false>(out, first, end, values);
    } else {
      out = plan.dated() ? writeFullRows<true, true>(out, first, end, values)
                         : writeFullRows<false, true>(out, first, end, values);
    }
  } else {
    out = writeChosenRows(out, first, end, values);
  }
  text.grew(out);
}

}  // namespace vexlo::table
