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
  if (item.kind == LayoutItem::Kind::integer)
    editInteger(value.integer, item.width, out);
  else
    editFixed(value.real, item.width, item.decimals, out);
}

}  // namespace

void writeRecords(Layout layout, std::span<const Value> values, RecordSink& sink) {
  struct Builder {
    std::span<const Value> values;
    RecordSink& sink;
    Record record;

    void literal(std::string_view text) { text.copy(record.place(text.size()), text.size()); }
    void skip(int columns) { record.skip(columns); }
    void field(const LayoutItem& item, std::size_t value) {
      const auto width = static_cast<std::size_t>(std::max(item.width, 0));
      editField(item, values[value], record.place(width));
    }
    void recordEnd() { record.handTo(sink, false); }
  } builder{values, sink, {}};
  walkLayout(layout, values.size(), builder);
  builder.record.handTo(sink, true);
}

}  // namespace vexlo::numbers
