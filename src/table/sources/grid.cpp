/*
 * Walks a range of latitudes in exact integer steps. Grid::parse splits the text at its colons,
 * scans the three numbers, and brings them to whole counts of one shared decimal unit, 10^-scale.
 * Grid::next then only adds and compares integers and writes each point back as decimal text, so
 * no rounding builds up along the way. The checks in parse run before the scaling because they
 * keep its products within 128 bits.
 */
#include "table/sources/grid.h"

#include <algorithm>
#include <array>

#include "numbers/decimal_text.h"

namespace vexlo::table {

using numbers::DecimalText;
using numbers::scanDecimal;
namespace {

constexpr int kMostDecimalPlaces = 30;
// A step of 1000 or more gives START alone, as any step beyond 180 does; it
// is taken as 1000 so that it stays in range of the integers.
constexpr std::int64_t kLongestStepExponent = 3;  // 0.digits x 10^3 is below 1000
constexpr std::int64_t kLongStep = 1000;

struct Part {
  DecimalText number;
  int places = 0;  // digits after the point
};

// The number's value is 0.digits x 10^exponent, so 2.5 has digits 25 and exponent 1, which gives 2
// - 1 = 1 place.
std::optional<Part> scanPart(std::string_view text) {
  std::optional<DecimalText> number = scanDecimal(text);
  if (!number) return std::nullopt;
  Part part{*number, 0};
  if (!part.number.digits.empty()) {
    const std::int64_t places =
        static_cast<std::int64_t>(part.number.digits.size()) - part.number.exponent;
    // The clamp keeps the cast to int in range, yet leaves one value above the limit so that parse
    // still refuses the number.
    part.places = static_cast<int>(std::clamp<std::int64_t>(places, 0, kMostDecimalPlaces + 1));
  }
  return part;
}

GridInteger powerOfTen(int n) {
  GridInteger p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

// The number in units of 10^-scale; it is known to fit.
GridInteger scaled(const DecimalText& number, int scale) {
  if (number.digits.empty()) return 0;  // its exponent may be anything
  GridInteger value = 0;
  for (char c : number.digits) value = value * 10 + (c - '0');
  // For 2.5 at scale 2 the digits give 25 and the shift is 2 + 1 - 2 = 1, so the result is 250.
  // The shift is not negative as long as the scale covers the number's own places.
  const std::int64_t shift =
      scale + number.exponent - static_cast<std::int64_t>(number.digits.size());
  value *= powerOfTen(static_cast<int>(shift));
  return number.negative ? -value : value;
}

// 0.digits x 10^exponent is at most 90.
bool withinPoles(const DecimalText& number) {
  // The sign plays no part, so this one test serves both poles. With exponent 2 the first two
  // digits are the whole degrees: 90 passes, while 90.5 has a third digit and fails.
  if (number.digits.empty()) return true;
  if (number.exponent != 2) return number.exponent < 2;
  std::string padded = number.digits.substr(0, 2);
  if (padded.size() < 2) padded += '0';
  return padded < "90" || (padded == "90" && number.digits.size() <= 2);
}

// Digits come out lowest first and are padded to at least scale + 1, so that one always stands
// before the point: -1 at scale 2 becomes 001 and then "-0.01".
std::string textOf(GridInteger value, int scale) {
  const bool negative = value < 0;
  if (negative) value = -value;
  std::string digits;
  do {
    digits += static_cast<char>('0' + static_cast<int>(value % 10));
    value /= 10;
  } while (value != 0);
  while (static_cast<int>(digits.size()) <= scale) digits += '0';
  std::reverse(digits.begin(), digits.end());
  std::string text = negative ? "-" : "";
  const std::size_t integerDigits = digits.size() - static_cast<std::size_t>(scale);
  text.append(digits, 0, integerDigits);
  std::string_view fraction = std::string_view(digits).substr(integerDigits);
  while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
  if (!fraction.empty()) {
    text += '.';
    text += fraction;
  }
  return text;
}

}  // namespace

Grid::Grid(GridInteger start, GridInteger stop, GridInteger step, int scale)
    : point_(start), stop_(stop), step_(step), scale_(scale) {}

Parsed<Grid> Grid::parse(std::string_view text) {
  std::array<std::string_view, 3> texts;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const std::size_t colon = text.find(':');
    // A colon must be found in the first two rounds and must not be in the last, which refuses
    // both too few and too many parts.
    if ((colon == std::string_view::npos) != (i == texts.size() - 1))
      return failed("not of the form START:STOP:STEP");
    texts[i] = text.substr(0, colon);
    if (colon != std::string_view::npos) text.remove_prefix(colon + 1);
  }
  constexpr const char* kNames[] = {"START", "STOP", "STEP"};
  std::array<Part, 3> parts;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    std::optional<Part> part = scanPart(texts[i]);
    if (!part) return failed(std::string(kNames[i]) + " is not a plain decimal number");
    parts[i] = *part;
  }
  auto& [start, stop, step] = parts;
  if (!withinPoles(start.number)) return failed("START is not between -90 and 90");
  if (!withinPoles(stop.number)) return failed("STOP is not between -90 and 90");
  // With a step of zero, next() would never pass STOP and the walk would not end.
  if (step.number.digits.empty()) return failed("STEP is zero");
  const bool longStep = step.number.exponent > kLongestStepExponent;
  if (longStep) step.places = 0;
  // The finest of the three sets the unit: 10:0:-2.5 has scale 1 and becomes 100, 0 and -25.
  const int scale = std::max({start.places, stop.places, step.places});
  if (scale > kMostDecimalPlaces)
    return failed("more than " + std::to_string(kMostDecimalPlaces) + " digits after the point");

  const GridInteger first = scaled(start.number, scale);
  const GridInteger last = scaled(stop.number, scale);
  const GridInteger longIncrement =
      (step.number.negative ? -kLongStep : kLongStep) * powerOfTen(scale);
  const GridInteger increment = longStep ? longIncrement : scaled(step.number, scale);
  // When START equals STOP, neither test holds and a step of either sign passes.
  if ((last > first && increment < 0) || (last < first && increment > 0))
    return failed("STEP leads away from STOP");
  return Grid(first, last, increment, scale);
}

std::optional<std::string> Grid::next() {
  if (done_) return std::nullopt;
  std::string text = textOf(point_, scale_);
  const GridInteger following = point_ + step_;
  // The end is noted one point ahead, so the current text is still returned: 0:1:0.3 counts 0, 3,
  // 6, 9 and stops because 12 is beyond 10.
  if (step_ > 0 ? following > stop_ : following < stop_) {
    done_ = true;
  } else {
    point_ = following;
  }
  return text;
}

}  // namespace vexlo::table
