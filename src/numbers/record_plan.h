#pragma once
// A record layout turned, at compile time, into the columns of its fields,
// so that a row can be written field by field without walking the layout.
// The plan is made by the walk the record builder takes (walkLayout, in
// record_layout.h) for a given count of values: literals and skips become fixed text around the
// fields, the walk stops at the first field without a value, and the layout must yield one record.
// The first-table row, I5, F10.3, skip 2, 9 x F10.3 with 10 values, plans to an integer field at
// column 0, fixed-point fields at 5 and from 17 on every 10 columns, blanks at 15 and 16, 97
// columns in all.
#include <array>
#include <cstddef>

#include "numbers/record_layout.h"

namespace vexlo::numbers {

struct PlannedField {
  bool isInteger = false;
  int column = 0;  // from 0
  int width = 0;
  int decimals = 0;
  int value = 0;  // its position among the fields of its kind
};

// A run of columns that no field covers, with the text it holds.
struct PlannedText {
  int column = 0;
  int length = 0;
};

struct RecordPlan {
  static constexpr std::size_t kMaxFields = 16;
  static constexpr std::size_t kMaxColumns = 256;

  std::array<PlannedField, kMaxFields> fields{};
  std::size_t fieldCount = 0;
  std::array<PlannedText, kMaxFields + 1> texts{};
  std::size_t textCount = 0;
  std::array<char, kMaxColumns> characters{};  // the text columns; fields are left blank
  int length = 0;
  int integers = 0;
  int reals = 0;
};

// Plans one record of layout with `values` values. A layout that this plan
// cannot stand for (a record end before the walk stops, too many fields or
// columns) fails the compilation.
consteval RecordPlan planRecord(Layout layout, int values) {
  struct Planner {
    RecordPlan plan;
    bool covered[RecordPlan::kMaxColumns] = {};
    int column = 0;
    int pendingTarget = -1;

    constexpr int place(int count) {
      if (pendingTarget > column) {
        for (; column < pendingTarget; ++column) plan.characters[column] = ' ';
      }
      pendingTarget = -1;
      const int at = column;
      column += count;
      if (column > static_cast<int>(RecordPlan::kMaxColumns))
        throw "the row is too long for a plan";
      return at;
    }
    constexpr void literal(std::string_view text) {
      const int at = place(static_cast<int>(text.size()));
      for (std::size_t k = 0; k < text.size(); ++k) plan.characters[at + k] = text[k];
    }
    constexpr void skip(int columns) {
      pendingTarget = (pendingTarget > column ? pendingTarget : column) + columns;
    }
    constexpr void field(const LayoutItem& item, std::size_t) {
      if (plan.fieldCount == RecordPlan::kMaxFields) throw "too many fields for a plan";
      PlannedField& field = plan.fields[plan.fieldCount++];
      field.isInteger = item.kind == LayoutItem::Kind::integer;
      field.width = item.width;
      field.decimals = item.decimals;
      field.value = field.isInteger ? plan.integers++ : plan.reals++;
      field.column = place(item.width);
      for (int k = 0; k < item.width; ++k) covered[field.column + k] = true;
    }
    constexpr void recordEnd() { endsARecord = true; }
    bool endsARecord = false;
  } planner;
  const auto wanted = static_cast<std::size_t>(values);
  if (walkLayout(layout, wanted, planner) != wanted) throw "values left at the end of the layout";
  if (planner.endsARecord) throw "a planned row is one record";
  RecordPlan& plan = planner.plan;
  const bool* covered = planner.covered;
  const int column = planner.column;
  plan.length = column;

  for (int k = 0; k < plan.length;) {
    if (covered[k]) {
      ++k;
      continue;
    }
    PlannedText& text = plan.texts[plan.textCount++];
    text.column = k;
    while (k < plan.length && !covered[k]) ++k;
    text.length = k - text.column;
  }
  return plan;
}

}  // namespace vexlo::numbers
