/*
 * Checks the texts and number forms of communication status codes, and the CRC-16 table, a known
 * result and the receiver's check.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/comms/crc16.h"
#include "platform/comms/status.h"
#include "platform/dos/fields.h"

namespace kv {
namespace {

TEST(CommStatus, TextsByRecordedOrBaseCode) {
  struct Case {
    int code;
    const char* text;
  } cases[] = {
      {2923, "Timed out waiting for data"},
      {12923, "Timed out waiting for data"},
      {12926, "User aborted while waiting"},
      {19950, "Modem returned error (or other misc errors)"},
      {19902, "Cancel requested"},
      {19911, "Incomming file already exists"},
      {19915, "Incorrect CRC or checksum received"},
      {10008, "Insufficient memory"},
  };
  for (const auto& c : cases) EXPECT_EQ(StatusText(c.code), c.text) << c.code;
  EXPECT_EQ(StatusText(19980), "") << "the B+ layer's own range";
  // A base code is recorded with 10000 added, so 2923 becomes 12923; 19902 is already in recorded
  // form, and 0 stays 0.
  EXPECT_EQ(RecordedStatus(2923), 12923);
  EXPECT_EQ(RecordedStatus(19902), 19902);
  EXPECT_EQ(RecordedStatus(0), 0);
  EXPECT_EQ(BaseStatus(12923), 2923);
}

TEST(Crc16, CcittTableAndKnownVector) {
  const auto& t = Crc16Table();
  EXPECT_EQ(t[0], 0x0000);
  EXPECT_EQ(t[1], 0x1021);
  EXPECT_EQ(t[255], 0x1EF0);
  const std::string v = "123456789";
  EXPECT_EQ(Crc16(AsBytes(v)), 0x29B1);
  // The receiver's check: running the CRC over the data and then over the
  // received check bytes (high byte first) gives 0.
  uint16_t crc = Crc16(AsBytes(v));
  // The CRC is 0x29B1. Feeding 0x29 cancels the high byte and leaves 0xB100; feeding 0xB1 then
  // cancels the rest.
  crc = Crc16Update(crc, crc >> 8);
  EXPECT_EQ(Crc16Update(crc, 0xB1), 0);
}

}  // namespace
}  // namespace kv
