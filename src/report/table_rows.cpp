#include "report/table_rows.h"

#include <cstring>
#include <utility>

#include "numbers/field_editing.h"
#include "numbers/fixed_point_fast.h"

namespace vexlo::report {

using numbers::editFixedExactly;
using numbers::editInteger;
using numbers::PlannedField;
using numbers::RowPlan;
using numbers::trySmallInteger;
using numbers::tryThreeDecimals;
namespace {

// The fields of each plan, in the order of its values.
static_assert(kFirstTablePlan.fieldCount == 10 && kFirstTablePlan.integers == 1 &&
              kFirstTablePlan.fields[0].isInteger);
static_assert(kSecondTablePlan.fieldCount == 4 && kSecondTablePlan.integers == 1 &&
              kSecondTablePlan.fields[0].isInteger);

// The shorter ways decline rarely: the procedure then edits the field, out
// of the way of the row's own code.
[[gnu::noinline]] void editFixedByProcedure(float value, int width, int decimals, char* out) {
  editFixedExactly(value, width, decimals, out);
}
[[gnu::noinline]] void editIntegerOutOfLine(std::int32_t value, int width, char* out) {
  editInteger(value, width, out);
}

template <PlannedField Field>
[[gnu::always_inline]] inline void editReal(float value, char* out) {
  if constexpr (Field.decimals == 3 && Field.width >= 10 && Field.width <= 16) {
    if (tryThreeDecimals<Field.width>(value, out)) return;
  }
  editFixedByProcedure(value, Field.width, Field.decimals, out);
}

template <PlannedField Field>
[[gnu::always_inline]] inline void editInteger(std::int32_t value, char* out) {
  if constexpr (Field.width >= 4 && Field.width <= 8) {
    if (trySmallInteger<Field.width>(value, out)) return;
  }
  editIntegerOutOfLine(value, Field.width, out);
}

// A field whose value is the same in every row of a run of days: edited
// once, then copied.
template <PlannedField Field>
class RepeatedField {
 public:
  explicit RepeatedField(float value) { editReal<Field>(value, text_); }
  void copyInto(char* row) const { std::memcpy(row + Field.column, text_, Field.width); }

 private:
  char text_[Field.width];
};

// The text between the fields: the layout's literals and skipped columns.
template <const RowPlan& Plan, std::size_t... T>
[[gnu::always_inline]] inline void placeTexts(char* row, std::index_sequence<T...>) {
  (std::memcpy(row + Plan.texts[T].column, Plan.characters.data() + Plan.texts[T].column,
               static_cast<std::size_t>(Plan.texts[T].length)),
   ...);
}

template <const RowPlan& Plan>
[[gnu::always_inline]] inline void placeTexts(char* row) {
  placeTexts<Plan>(row, std::make_index_sequence<Plan.textCount>());
}

using Latitude = RepeatedField<kFirstTablePlan.fields[2]>;
using TotalOfTheYear = RepeatedField<kSecondTablePlan.fields[2]>;

[[gnu::always_inline]] inline void formatFirst(std::int32_t DOY, const FirstTableColumns& c,
                                               std::size_t d, const Latitude& latitude, char* row) {
  constexpr const RowPlan& plan = kFirstTablePlan;
  placeTexts<plan>(row);
  editInteger<plan.fields[0]>(DOY, row + plan.fields[0].column);
  editReal<plan.fields[1]>(c.RA[d], row + plan.fields[1].column);
  latitude.copyInto(row);
  editReal<plan.fields[3]>(c.DR[d], row + plan.fields[3].column);
  editReal<plan.fields[4]>(c.DELTA[d], row + plan.fields[4].column);
  editReal<plan.fields[5]>(c.A[d], row + plan.fields[5].column);
  editReal<plan.fields[6]>(c.OMEGA[d], row + plan.fields[6].column);
  editReal<plan.fields[7]>(c.H[d], row + plan.fields[7].column);
  editReal<plan.fields[8]>(c.SUMH[d], row + plan.fields[8].column);
  editReal<plan.fields[9]>(c.B[d], row + plan.fields[9].column);
}

[[gnu::always_inline]] inline void formatSecond(std::int32_t DOY, const SecondTableColumns& c,
                                                std::size_t d, const TotalOfTheYear& total,
                                                char* row) {
  constexpr const RowPlan& plan = kSecondTablePlan;
  placeTexts<plan>(row);
  editInteger<plan.fields[0]>(DOY, row + plan.fields[0].column);
  editReal<plan.fields[1]>(c.H[d], row + plan.fields[1].column);
  total.copyInto(row);
  editReal<plan.fields[3]>(c.P[d], row + plan.fields[3].column);
}

// Rows 0 to days - 1, each formatted in its place in the report's buffer.
template <class FormatRow>
[[gnu::always_inline]] inline void writeRows(ReportFile& file, std::size_t length,
                                             std::int32_t days, FormatRow formatRow) {
  for (std::int32_t k = 0; k < days;) {
    const ReportFile::RecordRoom room =
        file.beginRecords(length, static_cast<std::size_t>(days - k));
    if (room.first == nullptr) return;
    char* row = room.first;
    for (std::size_t n = 0; n < room.count; ++n, ++k, row += room.stride) formatRow(k, row);
    file.endRecords(length, room.count);
  }
}

}  // namespace

void writeFirstTableRows(ReportFile& file, std::int32_t firstDay, std::int32_t days,
                         const FirstTableColumns& columns) {
  const Latitude latitude(columns.LATITUDE);
  writeRows(file, kFirstTableRowLength, days, [&](std::int32_t k, char* row) {
    formatFirst(firstDay + k, columns, static_cast<std::size_t>(k), latitude, row);
  });
}

void writeSecondTableRows(ReportFile& file, std::int32_t firstDay, std::int32_t days,
                          const SecondTableColumns& columns) {
  const TotalOfTheYear total(columns.SUMH);
  writeRows(file, kSecondTableRowLength, days, [&](std::int32_t k, char* row) {
    formatSecond(firstDay + k, columns, static_cast<std::size_t>(k), total, row);
  });
}

void formatFirstTableRow(std::int32_t DOY, const FirstTableColumns& columns, char* out) {
  formatFirst(DOY, columns, 0, Latitude(columns.LATITUDE), out);
}

void formatSecondTableRow(std::int32_t DOY, const SecondTableColumns& columns, char* out) {
  formatSecond(DOY, columns, 0, TotalOfTheYear(columns.SUMH), out);
}

}  // namespace vexlo::report
