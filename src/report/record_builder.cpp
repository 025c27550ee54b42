#include "report/record_builder.h"

#include <algorithm>

#include "report/field_editing.h"

namespace vexlo::report {
namespace {

// The record under construction: its characters and a skip target not yet
// reached. Columns only move to the right, so the current column is the
// record's length except while a skip is pending. The characters live in a
// buffer kept from record to record, so building a row allocates nothing;
// the buffer always has room for the field editors' scratch after the
// record.
class Record {
 public:
  explicit Record(std::vector<char>& buffer)
      : buffer_(buffer), data_(buffer.data()), room_(roomIn(buffer)) {}

  // A pending target is never left of the record's end; 0 is no target.
  void skip(int columns) {
    target_ = std::max(target_, length_) + static_cast<std::size_t>(std::max(columns, 0));
  }

  // Room for n characters at the current column, after any pending skip;
  // columns passed over that hold nothing yet become blanks.
  char* place(std::size_t n) {
    std::size_t start = length_;
    if (target_ > start) {
      if (target_ > room_) grow(target_);
      for (; start < target_; ++start) data_[start] = ' ';
      target_ = 0;
    }
    length_ = start + n;
    if (length_ > room_) grow(length_);
    return data_ + start;
  }

  void handTo(RecordSink& sink, bool last) {
    sink.putRecord(std::string_view(data_, length_), last);
    length_ = 0;
    target_ = 0;
  }

 private:
  static std::size_t roomIn(const std::vector<char>& buffer) {
    return buffer.size() - kFieldScratch;
  }

  void grow(std::size_t needed) {
    buffer_.resize(std::max(2 * buffer_.size(), needed + kFieldScratch + 128));
    data_ = buffer_.data();
    room_ = roomIn(buffer_);
  }

  std::vector<char>& buffer_;
  char* data_;
  std::size_t room_;
  std::size_t length_ = 0;
  std::size_t target_ = 0;
};

// Edits one field per value, side by side from out on.
void editFields(const LayoutItem& item, const Value* values, std::size_t count, char* out) {
  const int width = item.width;
  if (item.kind == LayoutItem::Kind::Integer) {
    for (std::size_t k = 0; k < count; ++k, out += width)
      editIntegerInRecord(values[k].integer, width, out);
    return;
  }
  const int decimals = item.decimals;
  for (std::size_t k = 0; k < count; ++k, out += width)
    editFixedInRecord(values[k].real, width, decimals, out);
}

}  // namespace

void writeRecords(Layout layout, std::span<const Value> values, RecordSink& sink) {
  RecordBuilder().write(layout, values, sink);
}

void RecordBuilder::write(Layout layout, std::span<const Value> values, RecordSink& sink) {
  Record record(buffer_);
  const Value* next = values.data();
  const Value* const end = next + values.size();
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
      case LayoutItem::Kind::Fixed: {
        // The repetitions that have a value stand side by side and are
        // placed at once; the walk stops at the first without one.
        const auto repetitions = static_cast<std::size_t>(std::max(repeatCount, 0));
        const std::size_t filled = std::min(repetitions, static_cast<std::size_t>(end - next));
        if (filled > 0) {
          editFields(item, next, filled,
                     record.place(filled * static_cast<std::size_t>(item.width)));
          next += filled;
        }
        if (filled < repetitions) return record.handTo(sink, true);
        repeatCount = 1;
        break;
      }
      case LayoutItem::Kind::RecordEnd:
        for (int n = 0; n < item.count; ++n) record.handTo(sink, false);
        break;
      case LayoutItem::Kind::End:
        return record.handTo(sink, true);
    }
  }
  record.handTo(sink, true);
}

}  // namespace vexlo::report
