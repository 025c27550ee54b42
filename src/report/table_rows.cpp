#include "report/table_rows.h"

#include <cstring>
#include <utility>

#include "report/field_editing.h"
#include "report/fixed_point_fast.h"

namespace vexlo::report {
namespace {

// The shorter ways decline rarely: the procedure then edits the field, out
// of the way of the row's own code.
[[gnu::noinline]] void editFixedByProcedure(float value, int width, int decimals, char* out) {
  editFixedExactly(value, width, decimals, out);
}
[[gnu::noinline]] void editIntegerOutOfLine(std::int32_t value, int width, char* out) {
  editInteger(value, width, out);
}

template <PlannedField Field>
[[gnu::always_inline]] inline void editField(std::int32_t integer, const float* reals, char* row) {
  char* const out = row + Field.column;
  if constexpr (Field.isInteger) {
    if constexpr (Field.width >= 4 && Field.width <= 8) {
      if (trySmallInteger<Field.width>(integer, out)) return;
    }
    editIntegerOutOfLine(integer, Field.width, out);
  } else {
    const float value = reals[Field.value];
    if constexpr (Field.decimals == 3 && Field.width >= 10 && Field.width <= 16) {
      if (tryThreeDecimals<Field.width>(value, out)) return;
    }
    editFixedByProcedure(value, Field.width, Field.decimals, out);
  }
}

template <const RowPlan& Plan, std::size_t... F, std::size_t... T>
[[gnu::always_inline]] inline void formatRow(std::int32_t integer, const float* reals, char* out,
                                             std::index_sequence<F...>, std::index_sequence<T...>) {
  (std::memcpy(out + Plan.texts[T].column, Plan.characters.data() + Plan.texts[T].column,
               static_cast<std::size_t>(Plan.texts[T].length)),
   ...);
  (editField<Plan.fields[F]>(integer, reals, out), ...);
}

// One integer, the day, and then reals: the rows of both tables.
template <const RowPlan& Plan, std::size_t Reals>
[[gnu::always_inline]] inline void formatTableRow(std::int32_t day,
                                                  std::span<const float, Reals> reals, char* out) {
  static_assert(Plan.integers == 1 && Plan.reals == static_cast<int>(Reals));
  static_assert(Plan.fields[0].isInteger, "the day comes first");
  formatRow<Plan>(day, reals.data(), out, std::make_index_sequence<Plan.fieldCount>(),
                  std::make_index_sequence<Plan.textCount>());
}

template <const RowPlan& Plan, std::size_t Reals>
void writeTableRow(ReportFile& file, std::int32_t day, std::span<const float, Reals> reals) {
  constexpr auto length = static_cast<std::size_t>(Plan.length);
  char* const out = file.beginRecord(length);
  if (out == nullptr) return;
  formatTableRow<Plan>(day, reals, out);
  file.endRecord(length);
}

}  // namespace

void formatFirstTableRow(std::int32_t day, std::span<const float, kFirstTableReals> reals,
                         char* out) {
  formatTableRow<kFirstTablePlan>(day, reals, out);
}

void formatSecondTableRow(std::int32_t day, std::span<const float, kSecondTableReals> reals,
                          char* out) {
  formatTableRow<kSecondTablePlan>(day, reals, out);
}

void writeFirstTableRow(ReportFile& file, std::int32_t day,
                        std::span<const float, kFirstTableReals> reals) {
  writeTableRow<kFirstTablePlan>(file, day, reals);
}

void writeSecondTableRow(ReportFile& file, std::int32_t day,
                         std::span<const float, kSecondTableReals> reals) {
  writeTableRow<kSecondTablePlan>(file, day, reals);
}

}  // namespace vexlo::report
