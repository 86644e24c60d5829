/*
 * Checks the table-driven view of a fixed-size record. FindField looks a name up in the table,
 * ParseField turns text into bytes at that field's place, and FormatField turns them back into
 * text. A value that cannot be stored makes ParseField return false with a message. The same table
 * is also laid over a buffer that is too short, to show that offsets are checked against its real
 * length.
 */
#include "shared/config/record_layout.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

// The fields fill 22 bytes without a gap, the size of the full records below. Text has 6 bytes,
// one for the length, so it holds 5 characters.
constexpr FieldSpec kFields[] = {
    {"Flag", 0, 1, FieldKind::Flag},  {"Byte", 1, 1, FieldKind::Byte},  {"Char", 2, 1, FieldKind::Char},
    {"Word", 3, 2, FieldKind::Word},  {"Long", 5, 4, FieldKind::Int32}, {"Text", 9, 6, FieldKind::Text},
    {"Raw", 15, 3, FieldKind::Raw},   {"Secret", 18, 4, FieldKind::Secret},
};

// What prints need not be what was typed: 0x1F comes back as 31, on as 1. The field syntax has
// backslash escapes of its own, so the typed a\\b is stored as three characters and printed with
// the backslash doubled again.
TEST(RecordLayout, ValuesParseAndPrintBack) {
  struct Case {
    const char* field;
    const char* in;
    const char* shown;
  } cases[] = {
      {"Flag", "on", "1"},         {"Flag", "off", "0"},          {"Flag", "1", "1"},
      {"Byte", "255", "255"},      {"Byte", "0x1F", "31"},        {"Char", "L", "'L'"},
      {"Word", "2000", "2000"},    {"Long", "-19200", "-19200"},  {"Long", "2147483647", "2147483647"},
      {"Text", "ab c", "\"ab c\""}, {"Text", "a\\\\b", "\"a\\\\b\""}, {"Text", "\\xCCx\\x01", "\"\\xCCx\\x01\""},
      {"Text", "", "\"\""},        {"Raw", "0a 0B ff", "0A 0B FF"},
  };
  uint8_t rec[22] = {};
  for (const auto& c : cases) {
    const FieldSpec* f = FindField(kFields, c.field);
    ASSERT_NE(f, nullptr);
    std::string err;
    ASSERT_TRUE(ParseField(rec, *f, c.in, err)) << c.field << " " << c.in << ": " << err;
    EXPECT_EQ(FormatField(rec, *f), c.shown) << c.field << " " << c.in;
  }
}

// In "01 02 0G" the fault comes after two good bytes, so the value must be read in full before
// anything is stored. The 0x5A fill would show a partial write.
TEST(RecordLayout, BadValuesLeaveTheRecordAlone) {
  struct Case {
    const char* field;
    const char* in;
  } cases[] = {
      {"Byte", "256"},   {"Byte", "-1"},    {"Byte", "x"},     {"Word", "65536"}, {"Long", "2147483648"},
      {"Char", "ab"},    {"Text", "123456"}, {"Text", "\\q"},  {"Text", "\\x4"},  {"Raw", "01 02"},
      {"Raw", "01 02 0G"}, {"Flag", "maybe"}, {"Flag", "7"},    {"Flag", "0x1"},   {"Flag", "01"},
      {"Flag", ""},      {"Secret", "pw"},
  };
  uint8_t rec[22];
  for (auto& b : rec) b = 0x5A;
  for (const auto& c : cases) {
    const FieldSpec* f = FindField(kFields, c.field);
    ASSERT_NE(f, nullptr);
    std::string err;
    EXPECT_FALSE(ParseField(rec, *f, c.in, err)) << c.field << " " << c.in;
    EXPECT_FALSE(err.empty());
  }
  for (auto b : rec) EXPECT_EQ(b, 0x5A);
}

TEST(RecordLayout, SecretsAreNeverShownAndNamesIgnoreCase) {
  uint8_t rec[22] = {};
  const FieldSpec* f = FindField(kFields, "sEcReT");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(FormatField(rec, *f), "(empty)");
  rec[18] = 3;
  rec[19] = 'p';
  rec[20] = 'w';
  rec[21] = 'd';
  EXPECT_EQ(FormatField(rec, *f), "(set)");
  EXPECT_EQ(FindField(kFields, "Nope"), nullptr);
}

TEST(RecordLayout, TextKeepsTheBytesBehindItsLength) {
  struct R : FixedRecord<8> {
    bool Put(std::string_view t) { return SetText(0, 7, t); }
  } r;
  ASSERT_TRUE(r.Put("abcdefg"));
  ASSERT_TRUE(r.Put("xy"));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.Data()), 8), "\x02xycdefg");
  EXPECT_FALSE(r.Put("12345678"));
  EXPECT_EQ(r.Data()[0], 2);
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// A record shorter than a field, as a layout fault would make it: nothing
// is read or written past its end.
TEST(RecordLayout, AFieldPastTheRecordsEndIsNeitherReadNorWritten) {
  // Text spans bytes 9 to 14, so it starts inside these 12 bytes and ends outside; Raw and Secret
  // begin at 15 and 18.
  uint8_t rec[12];
  for (auto& b : rec) b = 0x5A;
  for (const char* name : {"Text", "Raw", "Secret"}) {
    const FieldSpec* f = FindField(kFields, name);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(FormatField(rec, *f), "(outside the record)") << name;
    std::string err;
    EXPECT_FALSE(ParseField(rec, *f, "00", err)) << name;
    EXPECT_EQ(err, "the field lies outside the record") << name;
  }
  for (auto b : rec) EXPECT_EQ(b, 0x5A);

  // The field codecs themselves: 0 and an empty text outside, no write.
  EXPECT_EQ(GetU16(rec, 11), 0);
  EXPECT_EQ(GetU32(rec, 9), 0u);
  EXPECT_EQ(GetU32(rec, 8), 0x5A5A5A5Au);
  EXPECT_EQ(GetU8(rec, 12), 0);
  EXPECT_EQ(GetPString(rec, 9, 5), "");
  // SIZE_MAX + 2 wraps to 1, which a plain sum compared with the size would accept.
  EXPECT_EQ(GetU16(rec, SIZE_MAX), 0) << "an offset that would wrap around";
  PutU16(rec, 11, 0x1234);
  PutU32(rec, 10, 1);
  PutU8(rec, 12, 1);
  // The room of the whole field counts, not that of the text: 1 + 4 bytes from 8 reach byte 12,
  // although ab alone would fit.
  EXPECT_FALSE(PutPString(rec, 8, 4, "ab"));
  for (auto b : rec) EXPECT_EQ(b, 0x5A);

  // A record made from a short buffer keeps the bytes it got and zeros.
  struct R : FixedRecord<16> {
    using FixedRecord::FixedRecord;
  } r(rec);
  EXPECT_EQ(r.Data()[11], 0x5A);
  EXPECT_EQ(r.Data()[12], 0);
}

}  // namespace
}  // namespace kv
