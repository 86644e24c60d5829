#pragma once
// A byte ring of fixed capacity: bytes go in at the back and come out at
// the front without anything being moved, and the free and the filled
// parts are handed out as contiguous pieces, so a device reads into the
// buffer and writes from it directly.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kv {

class RingBuffer {
 public:
  explicit RingBuffer(size_t capacity) : data_(capacity > 0 ? capacity : 1) {}

  size_t Capacity() const { return data_.size(); }
  size_t Size() const { return size_; }
  size_t Free() const { return data_.size() - size_; }
  bool Empty() const { return size_ == 0; }
  bool Full() const { return size_ == data_.size(); }
  void Clear() { head_ = size_ = 0; }

  // The oldest byte; the buffer must not be empty.
  uint8_t Front() const { return data_[head_]; }
  uint8_t Pop() {
    uint8_t b = data_[head_];
    Consume(1);
    return b;
  }
  // False when full.
  bool Push(uint8_t b) {
    if (Full()) return false;
    data_[Wrap(head_ + size_)] = b;
    ++size_;
    return true;
  }

  // The filled bytes from the front that lie in one piece, and dropping
  // bytes from the front.
  const uint8_t* ReadPiece(size_t& n) const {
    n = size_ == 0 ? 0 : (head_ + size_ <= data_.size() ? size_ : data_.size() - head_);
    return data_.data() + head_;
  }
  void Consume(size_t n) {
    if (n >= size_) {
      head_ = size_ = 0;
      return;
    }
    head_ = Wrap(head_ + n);
    size_ -= n;
  }

  // The free space after the back that lies in one piece, and taking in
  // bytes written there.
  uint8_t* WritePiece(size_t& n) {
    size_t tail = Wrap(head_ + size_);
    n = Full() ? 0 : (tail >= head_ ? data_.size() - tail : head_ - tail);
    return data_.data() + tail;
  }
  void Commit(size_t n) { size_ += n < Free() ? n : Free(); }

  // Copies up to n bytes out of the front (taking them) or into the back.
  size_t Take(uint8_t* out, size_t n);
  size_t Put(const uint8_t* in, size_t n);

 private:
  size_t Wrap(size_t i) const { return i >= data_.size() ? i - data_.size() : i; }

  std::vector<uint8_t> data_;
  size_t head_ = 0;
  size_t size_ = 0;
};

}  // namespace kv
