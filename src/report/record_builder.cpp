#include "report/record_builder.h"

#include <algorithm>
#include <vector>

#include "report/field_editing.h"

namespace vexlo::report {
namespace {

// The record under construction: its characters, the current column
// (0-based here) and a skip target not yet reached. The characters live in a
// buffer kept from record to record, so building a row allocates nothing.
class Record {
 public:
  explicit Record(std::vector<char>& buffer) : buffer_(buffer) {}

  void skip(int columns) { target_ = (target_ >= 0 ? target_ : column_) + columns; }

  // Room for n characters at the current column, after any pending skip;
  // columns passed over that hold nothing yet become blanks.
  char* place(std::size_t n) {
    if (target_ >= 0) {
      column_ = target_;
      target_ = -1;
    }
    const std::size_t start = static_cast<std::size_t>(column_);
    if (buffer_.size() < start + n) buffer_.resize(std::max(2 * buffer_.size(), start + n + 128));
    for (std::size_t k = length_; k < start; ++k) buffer_[k] = ' ';
    length_ = std::max(length_, start + n);
    column_ += static_cast<int>(n);
    return buffer_.data() + start;
  }

  void handTo(RecordSink& sink, bool last) {
    sink.putRecord(std::string_view(buffer_.data(), length_), last);
    length_ = 0;
    column_ = 0;
    target_ = -1;
  }

 private:
  std::vector<char>& buffer_;
  std::size_t length_ = 0;
  int column_ = 0;
  int target_ = -1;
};

}  // namespace

void writeRecords(Layout layout, std::span<const Value> values, RecordSink& sink) {
  static std::vector<char> buffer(256);
  Record record(buffer);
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
        for (int n = 0; n < repeatCount; ++n) {
          if (next == values.size()) return record.handTo(sink, true);
          const Value& value = values[next++];
          const auto width = static_cast<std::size_t>(item.width);
          if (item.kind == LayoutItem::Kind::Integer)
            editInteger(value.integer, item.width, record.place(width));
          else
            editFixed(value.real, item.width, item.decimals, record.place(width));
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

}  // namespace vexlo::report
