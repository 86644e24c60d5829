#include "platform/comms/ring_buffer.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

std::string TakeAll(RingBuffer& r) {
  std::string out(r.Size(), '\0');
  out.resize(r.Take(reinterpret_cast<uint8_t*>(out.data()), out.size()));
  return out;
}

size_t PutText(RingBuffer& r, const std::string& s) {
  return r.Put(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

TEST(RingBuffer, BytesComeOutInOrderAcrossTheWrap) {
  RingBuffer r(8);
  EXPECT_EQ(PutText(r, "abcdef"), 6u);
  uint8_t two[2];
  EXPECT_EQ(r.Take(two, 2), 2u);
  EXPECT_EQ(std::string(two, two + 2), "ab");
  // Four more fit; the last two of them wrap to the front of the store.
  EXPECT_EQ(PutText(r, "ghijkl"), 4u);
  EXPECT_TRUE(r.Full());
  EXPECT_FALSE(r.Push('x'));
  // The filled part now lies in two pieces: to the store's end, then from its start.
  size_t n = 0;
  const uint8_t* piece = r.ReadPiece(n);
  EXPECT_EQ(std::string(piece, piece + n), "cdefgh");
  EXPECT_EQ(TakeAll(r), "cdefghij");
  EXPECT_TRUE(r.Empty());
}

TEST(RingBuffer, WritePiecesTakeWhatADeviceReadsIntoThem) {
  RingBuffer r(8);
  PutText(r, "12345");
  r.Consume(3);
  // Free: three bytes to the end of the store, then the three before "45".
  size_t room = 0;
  uint8_t* to = r.WritePiece(room);
  ASSERT_EQ(room, 3u);
  to[0] = 'a';
  to[1] = 'b';
  r.Commit(2);
  to = r.WritePiece(room);
  ASSERT_EQ(room, 1u);
  to[0] = 'c';
  r.Commit(1);
  to = r.WritePiece(room);
  ASSERT_EQ(room, 3u);
  r.Commit(99);  // no more than the free space counts
  EXPECT_TRUE(r.Full());
  EXPECT_EQ(r.Front(), '4');
  EXPECT_EQ(r.Pop(), '4');
  EXPECT_EQ(r.Size(), 7u);
  // Emptied, the ring starts again at the front: the whole store is one piece.
  r.Consume(r.Size());
  r.WritePiece(room);
  EXPECT_EQ(room, 8u);
}

}  // namespace
}  // namespace kv
