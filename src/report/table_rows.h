#pragma once
// The rows of the two tables, written straight into the report's output
// buffer, a run of days at a time: each field is edited in its place, the
// report's own fields by the fast paths, without walking the layout at run
// time. The value that stands the same in every row (LATITUDE in the first
// table, SUMH in the second) is edited once for the run of days. The
// characters are those that writeRecords gives for the same layout and
// values.
#include <cstddef>
#include <cstdint>

#include "numbers/layouts.h"
#include "numbers/record_plan.h"
#include "report/report_file.h"

namespace vexlo::report {

// DOY, then RA, LATITUDE, DR, DELTA, A, OMEGA, H, SUMH, B.
inline constexpr numbers::RecordPlan kFirstTablePlan =
    numbers::planRecord(numbers::layouts::kFirstTableRow, 1 + 9);
// DOY, then H, SUMH, P.
inline constexpr numbers::RecordPlan kSecondTablePlan =
    numbers::planRecord(numbers::layouts::kSecondTableRow, 1 + 3);
inline constexpr std::size_t kFirstTableRowLength = kFirstTablePlan.length;
inline constexpr std::size_t kSecondTableRowLength = kSecondTablePlan.length;

// The values of the first table for a run of days, column by column:
// element k of each column holds the k-th day of the run.
struct FirstTableColumns {
  const float* RA;
  float LATITUDE;
  const float* DR;
  const float* DELTA;
  const float* A;
  const float* OMEGA;
  const float* H;
  const float* SUMH;
  const float* B;
};

struct SecondTableColumns {
  const float* H;
  float SUMH;
  const float* P;
};

// The rows of `days` days from firstDay on, one record each. A file that
// takes no more records (it failed) gets none.
void writeFirstTableRows(ReportFile& file, std::int32_t firstDay, std::int32_t days,
                         const FirstTableColumns& columns);
void writeSecondTableRows(ReportFile& file, std::int32_t firstDay, std::int32_t days,
                          const SecondTableColumns& columns);

// The characters of the row of day DOY from element 0 of the columns,
// exactly the row's length, at out.
void formatFirstTableRowForTesting(std::int32_t DOY, const FirstTableColumns& columns, char* out);
void formatSecondTableRowForTesting(std::int32_t DOY, const SecondTableColumns& columns, char* out);

}  // namespace vexlo::report
