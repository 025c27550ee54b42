#include "report/table_rows.h"

#include <array>
#include <cstring>
#include <utility>

#include "numbers/field_editing.h"
#include "numbers/fixed_point_fast.h"

namespace vexlo::report {

using numbers::editFixedExactly;
using numbers::editInteger;
using numbers::PlannedField;
using numbers::RecordPlan;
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
template <const RecordPlan& Plan, std::size_t... T>
[[gnu::always_inline]] inline void placeTexts(char* row, std::index_sequence<T...>) {
  (std::memcpy(row + Plan.texts[T].column, Plan.characters.data() + Plan.texts[T].column,
               static_cast<std::size_t>(Plan.texts[T].length)),
   ...);
}

template <const RecordPlan& Plan>
[[gnu::always_inline]] inline void placeTexts(char* row) {
  placeTexts<Plan>(row, std::make_index_sequence<Plan.textCount>());
}

using Latitude = RepeatedField<kFirstTablePlan.fields[2]>;
using TotalOfTheYear = RepeatedField<kSecondTablePlan.fields[2]>;

// The reals of a row's fields after DOY, in the plan's order; the one at the
// repeated field has none, its characters being made once for the run.
template <std::size_t Count>
using RealColumns = std::array<const float*, Count>;

template <const RecordPlan& Plan, std::size_t Repeated, std::size_t Field, std::size_t Count>
[[gnu::always_inline]] inline void editColumn(const RealColumns<Count>& reals, std::size_t d,
                                              const RepeatedField<Plan.fields[Repeated]>& repeated,
                                              char* row) {
  if constexpr (Field == Repeated) {
    repeated.copyInto(row);
  } else {
    editReal<Plan.fields[Field]>(reals[Field - 1][d], row + Plan.fields[Field].column);
  }
}

// Day d of the columns as the plan's row: DOY, then every real field.
template <const RecordPlan& Plan, std::size_t Repeated, std::size_t Count, std::size_t... K>
[[gnu::always_inline]] inline void formatRow(std::int32_t DOY, const RealColumns<Count>& reals,
                                             std::size_t d,
                                             const RepeatedField<Plan.fields[Repeated]>& repeated,
                                             char* row, std::index_sequence<K...>) {
  placeTexts<Plan>(row);
  editInteger<Plan.fields[0]>(DOY, row + Plan.fields[0].column);
  (editColumn<Plan, Repeated, K + 1>(reals, d, repeated, row), ...);
}

template <const RecordPlan& Plan, std::size_t Repeated, std::size_t Count>
[[gnu::always_inline]] inline void formatRow(std::int32_t DOY, const RealColumns<Count>& reals,
                                             std::size_t d,
                                             const RepeatedField<Plan.fields[Repeated]>& repeated,
                                             char* row) {
  static_assert(Count + 1 == Plan.fieldCount);
  formatRow<Plan, Repeated>(DOY, reals, d, repeated, row, std::make_index_sequence<Count>());
}

RealColumns<9> realsOf(const FirstTableColumns& c) {
  return {c.RA, nullptr, c.DR, c.DELTA, c.A, c.OMEGA, c.H, c.SUMH, c.B};
}
RealColumns<3> realsOf(const SecondTableColumns& c) { return {c.H, nullptr, c.P}; }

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

// The rows of `days` days of one table, from firstDay on; the repeated
// field's characters are made once.
template <const RecordPlan& Plan, std::size_t Repeated, std::size_t Count>
void writeTable(ReportFile& file, std::int32_t firstDay, std::int32_t days,
                const RealColumns<Count>& reals, float repeatedValue) {
  const RepeatedField<Plan.fields[Repeated]> repeated(repeatedValue);
  writeRows(file, static_cast<std::size_t>(Plan.length), days, [&](std::int32_t k, char* row) {
    formatRow<Plan, Repeated>(firstDay + k, reals, static_cast<std::size_t>(k), repeated, row);
  });
}

// LATITUDE and SUMH, the third field of each table, stand the same in every
// row.
constexpr std::size_t kRepeatedField = 2;

}  // namespace

void writeFirstTableRows(ReportFile& file, std::int32_t firstDay, std::int32_t days,
                         const FirstTableColumns& columns) {
  writeTable<kFirstTablePlan, kRepeatedField>(file, firstDay, days, realsOf(columns),
                                              columns.LATITUDE);
}

void writeSecondTableRows(ReportFile& file, std::int32_t firstDay, std::int32_t days,
                          const SecondTableColumns& columns) {
  writeTable<kSecondTablePlan, kRepeatedField>(file, firstDay, days, realsOf(columns),
                                               columns.SUMH);
}

void formatFirstTableRowForTesting(std::int32_t DOY, const FirstTableColumns& columns, char* out) {
  formatRow<kFirstTablePlan, kRepeatedField>(DOY, realsOf(columns), 0, Latitude(columns.LATITUDE),
                                             out);
}

void formatSecondTableRowForTesting(std::int32_t DOY, const SecondTableColumns& columns,
                                    char* out) {
  formatRow<kSecondTablePlan, kRepeatedField>(DOY, realsOf(columns), 0,
                                              TotalOfTheYear(columns.SUMH), out);
}

}  // namespace vexlo::report
