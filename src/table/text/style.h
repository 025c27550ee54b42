#pragma once
// How a table is written: its format (csv, tsv or jsonl) and the unit of its
// ra column. Every writer of rows and fields needs these; only the command
// line sets them.
namespace vexlo::table {

enum class Format { csv, tsv, jsonl };
enum class Units { MJ, W, mm };

}  // namespace vexlo::table
