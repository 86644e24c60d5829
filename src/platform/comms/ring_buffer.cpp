/*
 * Bulk copies through the ring's contiguous pieces. Filled or free space wraps at most once, so
 * two rounds suffice.
 */
#include "platform/comms/ring_buffer.h"

#include <cstring>

namespace kv {

// With capacity 8, head 6 and 4 bytes stored, it copies 2, then 2 from the start.
size_t RingBuffer::Take(uint8_t* out, size_t n) {
  size_t taken = 0;
  while (taken < n && !Empty()) {
    size_t piece = 0;
    const uint8_t* from = ReadPiece(piece);
    size_t k = piece < n - taken ? piece : n - taken;
    std::memcpy(out + taken, from, k);
    Consume(k);
    taken += k;
  }
  return taken;
}

size_t RingBuffer::Put(const uint8_t* in, size_t n) {
  size_t put = 0;
  while (put < n && !Full()) {
    size_t piece = 0;
    uint8_t* to = WritePiece(piece);
    size_t k = piece < n - put ? piece : n - put;
    std::memcpy(to, in + put, k);
    Commit(k);
    put += k;
  }
  return put;
}

}  // namespace kv
