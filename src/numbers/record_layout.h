#pragma once
// Record layouts as data: the items a record builder walks to turn a list of
// values into records. Short names follow the usual format notation:
// I(5) is an integer field of width 5, F(10, 3) a fixed-point field of width
// 10 with 3 decimals, X(2) a skip of two columns, repeat(9) makes the next
// field stand nine times, slash() ends a record.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace vexlo::numbers {

struct LayoutItem {
  enum class Kind { literal, skip, integer, fixed, repeat, recordEnd, end };
  Kind kind = Kind::end;
  std::string_view text{};
  int width = 0;
  int decimals = 0;
  int count = 1;
};

using Layout = std::span<const LayoutItem>;

constexpr LayoutItem lit(std::string_view text) { return {LayoutItem::Kind::literal, text}; }
constexpr LayoutItem X(int columns) { return {LayoutItem::Kind::skip, {}, 0, 0, columns}; }
constexpr LayoutItem I(int width) { return {LayoutItem::Kind::integer, {}, width}; }
constexpr LayoutItem F(int width, int decimals) {
  return {LayoutItem::Kind::fixed, {}, width, decimals};
}
constexpr LayoutItem repeat(int count) { return {LayoutItem::Kind::repeat, {}, 0, 0, count}; }
constexpr LayoutItem slash(int count = 1) { return {LayoutItem::Kind::recordEnd, {}, 0, 0, count}; }
constexpr LayoutItem end() { return {LayoutItem::Kind::end}; }

// One value of a value list: an integer for an I field, a real for an F field.
struct Value {
  bool isInteger = false;
  std::int32_t integer = 0;
  float real = 0.0f;
};
constexpr Value integerValue(std::int32_t v) { return {true, v, 0.0f}; }
constexpr Value realValue(float v) { return {false, 0, v}; }

// The one walk over a layout, for the record builder at run time and the
// row planner at compile time: hands the visitor each literal, skip, field
// (with the index of its value) and record end in order, and stops at the
// first field without a value or at the end item. Returns how many values
// the fields took.
template <class Visitor>
constexpr std::size_t walkLayout(Layout layout, std::size_t values, Visitor& visitor) {
  std::size_t next = 0;
  int repeatCount = 1;
  for (const LayoutItem& item : layout) {
    switch (item.kind) {
      case LayoutItem::Kind::literal:
        visitor.literal(item.text);
        break;
      case LayoutItem::Kind::skip:
        visitor.skip(item.count);
        break;
      case LayoutItem::Kind::repeat:
        repeatCount = item.count;
        break;
      case LayoutItem::Kind::integer:
      case LayoutItem::Kind::fixed:
        for (int n = 0; n < repeatCount; ++n) {
          if (next == values) return next;
          visitor.field(item, next++);
        }
        repeatCount = 1;
        break;
      case LayoutItem::Kind::recordEnd:
        for (int n = 0; n < item.count; ++n) visitor.recordEnd();
        break;
      case LayoutItem::Kind::end:
        return next;
    }
  }
  return next;
}

}  // namespace vexlo::numbers
