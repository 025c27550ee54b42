#include "table/text/text_buffer.h"

#include <algorithm>
#include <cstring>

namespace vexlo::table {

void TextBuffer::reserve(std::size_t capacity) {
  if (capacity <= capacity_) return;
  std::unique_ptr<char[]> data(new char[capacity]);
  if (size_ != 0) std::memcpy(data.get(), data_.get(), size_);
  data_ = std::move(data);
  capacity_ = capacity;
}

char* TextBuffer::room(std::size_t bytes) {
  // Grown by half at least, so that text added piece by piece is copied
  // only a few times.
  if (capacity_ - size_ < bytes) reserve(std::max(size_ + bytes, capacity_ + capacity_ / 2));
  return data_.get() + size_;
}

}  // namespace vexlo::table
