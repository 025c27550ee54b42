#pragma once
// A text that rows are written into, at its end, by whoever holds the room
// for them: the writers ask for room, write into it and say where they
// ended. Clearing keeps its room for the next text.
#include <cstddef>
#include <memory>
#include <string_view>
#include <utility>

namespace vexlo::table {

class TextBuffer {
 public:
  std::string_view text() const { return {data_.get(), size_}; }
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }
  void clear() { size_ = 0; }
  void swap(TextBuffer& other) noexcept {
    data_.swap(other.data_);
    std::swap(capacity_, other.capacity_);
    std::swap(size_, other.size_);
  }
  // Empty, and its room given back.
  void release() {
    data_.reset();
    capacity_ = size_ = 0;
  }
  // Room for `capacity` bytes in all, kept by the text.
  void reserve(std::size_t capacity);
  // Where `bytes` more can be written, behind the text.
  char* room(std::size_t bytes);
  // The text now ends at `end`, within the room.
  void grew(const char* end) { size_ = static_cast<std::size_t>(end - data_.get()); }

 private:
  std::unique_ptr<char[]> data_;
  std::size_t capacity_ = 0;
  std::size_t size_ = 0;
};

}  // namespace vexlo::table
