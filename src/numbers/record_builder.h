#pragma once
// The record builder walks a layout with a list of values and hands each
// finished record to a sink. The walk stops at the first field without a
// value or at the end of the layout; the record under construction is then
// handed over as the last of the statement, even when it is empty.
#include <span>
#include <string_view>

#include "numbers/record_layout.h"

namespace vexlo::numbers {

class RecordSink {
 public:
  virtual ~RecordSink() = default;
  // chars holds the record without any terminator; lastOfStatement is false
  // for a record ended by a record end item.
  virtual void putRecord(std::string_view chars, bool lastOfStatement) = 0;
};

void writeRecords(Layout layout, std::span<const Value> values, RecordSink& sink);

}  // namespace vexlo::numbers
