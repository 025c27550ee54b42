#pragma once
// The rows of the two tables, written straight into the report's output
// buffer: each field is edited in its place, the report's own fields by the
// fast paths, without walking the layout at run time. The characters are
// those that writeRecords gives for the same layout and values.
#include <cstdint>
#include <span>

#include "report/layouts.h"
#include "report/report_file.h"
#include "report/row_plan.h"

namespace vexlo::report {

// DOY, then RA, LATITUDE, DR, DELTA, A, OMEGA, H, SUMH, B.
inline constexpr std::size_t kFirstTableReals = 9;
// DOY, then H, SUMH, P.
inline constexpr std::size_t kSecondTableReals = 3;

inline constexpr RowPlan kFirstTablePlan = planRow(layouts::kFirstTableRow, 1 + kFirstTableReals);
inline constexpr RowPlan kSecondTablePlan =
    planRow(layouts::kSecondTableRow, 1 + kSecondTableReals);
inline constexpr std::size_t kFirstTableRowLength = kFirstTablePlan.length;
inline constexpr std::size_t kSecondTableRowLength = kSecondTablePlan.length;

// Exactly the row's length of characters at out.
void formatFirstTableRow(std::int32_t day, std::span<const float, kFirstTableReals> reals,
                         char* out);
void formatSecondTableRow(std::int32_t day, std::span<const float, kSecondTableReals> reals,
                          char* out);

// One record of the table in the report file.
void writeFirstTableRow(ReportFile& file, std::int32_t day,
                        std::span<const float, kFirstTableReals> reals);
void writeSecondTableRow(ReportFile& file, std::int32_t day,
                         std::span<const float, kSecondTableReals> reals);

}  // namespace vexlo::report
