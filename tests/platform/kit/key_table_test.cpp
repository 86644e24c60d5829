#include "platform/kit/key_table.h"

#include <gtest/gtest.h>

#include "platform/dos/fields.h"
#include "platform/kit/command_processor.h"
#include "platform/kit/commands.h"
#include "platform/screen/key_codes.h"

namespace kv {
namespace {

// The automatic-mode table of the online session: 102 bytes, 64 in use.
KeyTable AutomaticModeTable() {
  KeyTable t(102);
  const std::pair<uint16_t, uint8_t> entries[] = {
      {kKeyEsc, 181}, {kKeyAltX, 4},   {kKeyAltT, 182},         {kKeyAltS, 183},
      {kKeyMouseRelease, 6}, {kKeyMousePress, 134}, {kKeyF10, 210}, {kKeyAltE, 181},
      {kKeyHome, 8},  {kKeyEnd, 9},    {kKeyLeft, 10},          {kKeyRight, 11},
      {kKeyIns, 30},  {kKeyDel, 25},   {kKeyCtrlLeft, 16},      {kKeyCtrlRight, 17},
  };
  for (const auto& [key, cmd] : entries) EXPECT_TRUE(t.Bind(key, cmd));
  return t;
}

TEST(KeyTables, PackedFormOfTheAutomaticModeTable) {
  KeyTable t = AutomaticModeTable();
  EXPECT_EQ(t.Size(), 102u);
  EXPECT_EQ(t.Used(), 64u);
  const std::vector<uint8_t> head = {0x02, 0x1B, 181, 0x03, 0x00, 0x2D, 4, 0x03, 0x00, 0x14, 182};
  EXPECT_TRUE(std::equal(head.begin(), head.end(), t.Bytes().begin()));
  EXPECT_EQ(t.Bytes()[63], 0);
  // The same table read back from its bytes answers the same.
  KeyTable copy = KeyTable::FromBytes(t.Bytes());
  EXPECT_EQ(copy.Entries(), t.Entries());

  struct Case {
    uint16_t key;
    int command;
  } cases[] = {
      {kKeyEsc, 181}, {kKeyAltE, 181}, {kKeyAltX, 4},  {kKeyAltT, 182}, {kKeyF10, 210},
      {kKeyCtrlLeft, 16}, {kKeyMousePress, 134}, {kKeyUp, -1}, {kKeyEnter, -1}, {0x1E61, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(t.Lookup(c.key), c.command) << KeyName(c.key);
}

TEST(KeyTables, LookupsFallBackToTheDefaultCommand) {
  CommandProcessor cp(AutomaticModeTable());
  struct Case {
    uint16_t key;
    uint16_t command;
  } cases[] = {
      {kKeyEsc, 181},          // bound
      {0x1E61, kCmdChar},      // a character key
      {kKeyEnter, kCmdChar},   // Enter is a character when the table does not bind it
      {kKeyUp, kCmdNone},      // no character, not bound
      {kKeyMouseRightRelease, kCmdNone},
  };
  for (const auto& c : cases) EXPECT_EQ(cp.CommandFor(c.key), c.command) << KeyName(c.key);
}

TEST(KeyTables, BindingsAddedAtRunTimeUseTheSpareRoom) {
  KeyTable t = AutomaticModeTable();
  // The 38 spare bytes take eight entries of a key without a character and
  // two of a character key; the ending 0 always stays.
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(t.Bind(FunctionKeyCode(1 + i, kModCtrl), static_cast<uint8_t>(220 + i)));
  EXPECT_EQ(t.Used(), 96u);
  EXPECT_TRUE(t.Bind(0x1071, 241));
  EXPECT_EQ(t.Used(), 99u);
  EXPECT_FALSE(t.Bind(kKeyUp, 240));
  EXPECT_EQ(t.Lookup(kKeyUp), -1);
  EXPECT_TRUE(t.Bind(0x1177, 242));
  EXPECT_EQ(t.Used(), 102u);
  EXPECT_EQ(t.Bytes()[101], 0);
  EXPECT_FALSE(t.Bind(0x1265, 243));
  EXPECT_EQ(t.Lookup(0x1071), 241);
  EXPECT_EQ(t.Lookup(FunctionKeyCode(8, kModCtrl)), 227);
  // Rebinding replaces in place; command 0 removes the entry and frees its room.
  EXPECT_TRUE(t.Bind(kKeyF10, 211));
  EXPECT_EQ(t.Lookup(kKeyF10), 211);
  EXPECT_TRUE(t.Unbind(kKeyAltT));
  EXPECT_EQ(t.Lookup(kKeyAltT), -1);
  EXPECT_EQ(t.Lookup(kKeyAltS), 183);  // entries after it still found
  EXPECT_EQ(t.Used(), 98u);
  EXPECT_TRUE(t.Bind(kKeyUp, 240));
  EXPECT_EQ(t.Lookup(kKeyUp), 240);
}

TEST(KeyTables, SecondTableIsConsultedFirstAndCanBeDetached) {
  // The one-entry table the menu attaches: Alt-X to 200.
  KeyTable altX({0x03, 0x00, 0x2D, 0xC8, 0x00});
  EXPECT_EQ(altX.Lookup(kKeyAltX), 200);
  KeyTable escOverride(16);
  escOverride.Bind(kKeyEsc, 201);
  CommandProcessor cp;  // the kit's standard table
  EXPECT_EQ(cp.CommandFor(kKeyAltX), kCmdNone);
  cp.AttachTable(&altX);
  EXPECT_EQ(cp.CommandFor(kKeyAltX), 200);
  EXPECT_EQ(cp.CommandFor(kKeyEsc), kCmdQuit);
  cp.AttachTable(&escOverride);
  EXPECT_EQ(cp.CommandFor(kKeyEsc), 201);
  cp.DetachTable();
  EXPECT_EQ(cp.CommandFor(kKeyAltX), kCmdNone);
  EXPECT_EQ(cp.CommandFor(kKeyEsc), kCmdQuit);
}

TEST(KeyTables, StandardTableGivesTheKitCommands) {
  KeyTable t = StandardKeyTable();
  struct Case {
    uint16_t key;
    uint16_t command;
  } cases[] = {
      {kKeyEnter, kCmdSelect}, {kKeyEsc, kCmdQuit},     {kKeyHome, kCmdHome},       {kKeyEnd, kCmdEnd},
      {kKeyLeft, kCmdLeft},    {kKeyRight, kCmdRight},  {kKeyUp, kCmdUp},           {kKeyDown, kCmdDown},
      {kKeyPgUp, kCmdPageUp},  {kKeyPgDn, kCmdPageDown}, {kKeyF1, kCmdHelp},       {kKeyDel, kCmdDelete},
      {kKeyIns, kCmdInsert},   {kKeyCtrlLeft, kCmdWordLeft}, {kKeyMousePress, kCmdMousePress},
      {kKeyMouseRelease, kCmdMouseSelect}, {kKeyMouseRightRelease, kCmdMouseQuit},
  };
  for (const auto& c : cases) EXPECT_EQ(t.Lookup(c.key), c.command) << KeyName(c.key);
}

TEST(KeyTables, MalformedTablesEndAtTheBrokenEntry) {
  // A length running past the end, and an entry of two keys.
  KeyTable cut = KeyTable::FromBytes(AsBytes(std::string_view("\x02\x1b\x05\x09\x00", 5)));
  EXPECT_EQ(cut.Lookup(kKeyEsc), 5);
  EXPECT_EQ(cut.Used(), 4u);
  KeyTable twoKeys({0x03, 0x0B, 0x02, 0x50, 0x02, 0x1B, 0x04, 0x00});
  EXPECT_EQ(twoKeys.Lookup(0x300B), -1);
  EXPECT_EQ(twoKeys.Lookup(kKeyEsc), 4);
}

}  // namespace
}  // namespace kv
