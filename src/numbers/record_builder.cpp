#include "numbers/record_builder.h"

#include <algorithm>
#include <string>

#include "numbers/field_editing.h"

namespace vexlo::numbers {
namespace {

// The record under construction: its characters and a skip target not yet
// reached. Columns only move to the right, so the current column is the
// record's length except while a skip is pending.
class Record {
 public:
  // A pending target is never left of the record's end; 0 is no target.
  void skip(int columns) {
    target_ = std::max(target_, chars_.size()) + static_cast<std::size_t>(std::max(columns, 0));
  }

  // Room for n characters at the current column, after any pending skip;
  // columns passed over that hold nothing yet become blanks.
  char* place(std::size_t n) {
    if (target_ > chars_.size()) chars_.resize(target_, ' ');
    target_ = 0;
    const std::size_t start = chars_.size();
    chars_.resize(start + n, ' ');
    return chars_.data() + start;
  }

  void handTo(RecordSink& sink, bool last) {
    sink.putRecord(chars_, last);
    chars_.clear();
    target_ = 0;
  }

 private:
  std::string chars_;
  std::size_t target_ = 0;
};

void editField(const LayoutItem& item, const Value& value, char* out) {
  if (item.kind == LayoutItem::Kind::Integer)
    editInteger(value.integer, item.width, out);
  else
    editFixed(value.real, item.width, item.decimals, out);
}

}  // namespace

void writeRecords(Layout layout, std::span<const Value> values, RecordSink& sink) {
  Record record;
  std::size_t next = 0;
  int repeatCount = 1;
  for (const LayoutItem& item : layout) {
    switch (item.kind) {
      case LayoutItem::Kind::Literal:
        item.text.copy(record.place(item.text.size()), item.text.size());
        break;
      case LayoutItem::Kind::Skip:
        record.skip(item.count);
        break;
      case LayoutItem::Kind::Repeat:
        repeatCount = item.count;
        break;
      case LayoutItem::Kind::Integer:
      case LayoutItem::Kind::Fixed:
        // The walk stops at the first repetition without a value.
        for (int n = 0; n < repeatCount; ++n) {
          if (next == values.size()) return record.handTo(sink, true);
          const auto width = static_cast<std::size_t>(std::max(item.width, 0));
          editField(item, values[next++], record.place(width));
        }
        repeatCount = 1;
        break;
      case LayoutItem::Kind::RecordEnd:
        for (int n = 0; n < item.count; ++n) record.handTo(sink, false);
        break;
      case LayoutItem::Kind::End:
        return record.handTo(sink, true);
    }
  }
  record.handTo(sink, true);
}

}  // namespace vexlo::numbers
