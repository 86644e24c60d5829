// The general configuration screen and the colour selection, driven by keys.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "frontend/colour_model.h"
#include "frontend/config_screens.h"
#include "frontend/form_pages.h"
#include "maintenance_rig.h"
#include "testutil/form_keys.h"
#include "shared/config/colour_sets.h"

namespace kv {
namespace {

using testutil::MaintenanceRig;
using testutil::Tabs;

// The bytes of the record that differ from the other, by offset.
std::map<size_t, uint8_t> Differences(const ConfigRecord& before, const ConfigRecord& after) {
  std::map<size_t, uint8_t> out;
  for (size_t i = 0; i < ConfigRecord::kSize; ++i)
    if (before.Data()[i] != after.Data()[i]) out[i] = after.Data()[i];
  return out;
}

uint8_t AttrAt(const testutil::View& view, int row, int col) {
  return static_cast<uint8_t>(std::stoi(view.attrs[static_cast<size_t>(row - 1)].substr(static_cast<size_t>(col - 1) * 3, 2), nullptr, 16));
}

// Each edit from the defaults changes the bytes of its fields and no other.
TEST(GeneralConfig, AnEditChangesOnlyTheBytesOfItsFields) {
  struct Case {
    const char* what;
    std::string keys;
    std::map<size_t, uint8_t> bytes;
  };
  const Case cases[] = {
      {"printer port LPT2 and confirm exit", "<Down><Down><Space>" + Tabs(11) + "y<F10>", {{81, 1}, {227, 1}}},
      {"printer check mode 4", Tabs(3) + "<Ctrl-Y>4<F10>", {{104, 4}}},
      {"the first Tseng adapter", Tabs(7) + "t<F10>", {{105, 1}}},
      {"monochrome and sound", Tabs(9) + "y" + Tabs(3) + "y<F10>", {{107, 1}, {226, 1}}},
      // Enter on the last field accepts the form.
      {"editor buffer 9999", "<Shift-Tab><Ctrl-Y>9999<Enter>", {{230, 0x0F}, {231, 0x27}}},
      {"printer set-up text", Tabs(4) + "AB<F10>", {{82, 2}, {83, 'A'}, {84, 'B'}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MaintenanceRig rig;
    const ConfigRecord before = Config();
    ConfigRecord edited = before;
    rig.Keys(c.keys);
    EXPECT_TRUE(EditGeneralConfig(edited));
    EXPECT_EQ(Differences(before, edited), c.bytes);
  }
}

TEST(GeneralConfig, CancellingLeavesTheRecordAsItWas) {
  MaintenanceRig rig;
  const ConfigRecord before = Config();
  ConfigRecord edited = before;
  rig.Keys("<Down><Down><Space>" + Tabs(11) + "y<Esc>");
  EXPECT_FALSE(EditGeneralConfig(edited));
  EXPECT_EQ(edited, before);
}

TEST(GeneralConfig, TheEditorBufferSizeStaysInItsRange) {
  for (const char* typed : {"1999", "16001"}) {
    SCOPED_TRACE(typed);
    MaintenanceRig rig;
    ConfigRecord edited = Config();
    const ConfigRecord before = edited;
    // Refused on accept (the message takes a key), then given up.
    rig.Keys(std::string("<Shift-Tab><Ctrl-Y>") + typed + "<F10>x<Esc>");
    EXPECT_FALSE(EditGeneralConfig(edited));
    EXPECT_TRUE(rig.Shown("Enter a number from 2000 to 16000"));
    EXPECT_EQ(edited, before);
  }
}

// A field left alone keeps its byte as it was read: a flag of 5, an
// adapter beyond the named ones, text bytes behind a length.
TEST(GeneralConfig, FieldsLeftAloneKeepTheirBytes) {
  MaintenanceRig rig;
  ConfigRecord odd = Config();
  odd.Data()[226] = 5;             // SoundOn
  odd.SetVideoAdapter(25);         // /Vz
  odd.SetPrinterPort(9);           // no name for it
  odd.Data()[82 + 15] = 0x77;      // behind PrinterSetup's empty text
  ConfigRecord edited = odd;
  rig.Keys(Tabs(13) + "y<F10>");   // confirm exit only
  EXPECT_TRUE(EditGeneralConfig(edited));
  EXPECT_EQ(Differences(odd, edited), (std::map<size_t, uint8_t>{{227, 1}}));
  EXPECT_EQ(AdapterChoices(25).back(), "Other (25)");
  EXPECT_EQ(ByteChoices({"A", "B"}, 9).back(), "Other (9)");
}

TEST(GeneralConfig, ANewDataDirectoryIsOfferedForCreationAndTakesEffectNextStart) {
  MaintenanceRig rig;
  ConfigRecord edited = Config();
  const std::string dir = rig.root / "data";
  rig.Keys("<Ctrl-Y>" + dir + "<F10>yx");
  EXPECT_TRUE(EditGeneralConfig(edited));
  EXPECT_EQ(edited.DataDir(), dir);
  EXPECT_TRUE(std::filesystem::is_directory(dir));
  EXPECT_TRUE(rig.Shown("The new data directory is used from the next start of Kivra"));
}

// Through the menu: General configuration writes KIVRA.CFG, and only the
// bytes of the fields changed differ.
TEST(GeneralConfig, TheMenuCommandWritesTheFileWithOnlyTheEditedBytes) {
  MaintenanceRig rig;
  const std::string before = rig.File("KIVRA.CFG");
  rig.Run("<Alt-C>g<Down><Down><Space>" + Tabs(11) + "y<F10><Alt-X>");
  const std::string after = rig.File("KIVRA.CFG");
  ASSERT_EQ(after.size(), 512u);
  std::map<size_t, uint8_t> diff;
  for (size_t i = 0; i < 512; ++i)
    if (before[i] != after[i]) diff[i] = static_cast<uint8_t>(after[i]);
  EXPECT_EQ(diff, (std::map<size_t, uint8_t>{{81, 1}, {227, 1}}));
}

// ---- colours

TEST(ColourModel, EditsMoveThroughPairsAndChangeOneValue) {
  struct Case {
    const char* what;
    std::vector<ColourEdit> edits;
    int set, pair;
    bool mono;
    uint8_t attribute;
  };
  const uint8_t set1pair0 = BuiltinColourSet(1).Colour(0);  // 0Eh
  const Case cases[] = {
      {"nothing", {}, 1, 0, false, set1pair0},
      {"foreground up", {ColourEdit::kNextForeground}, 1, 0, false, 0x0F},
      {"foreground wraps", {ColourEdit::kNextForeground, ColourEdit::kNextForeground}, 1, 0, false, 0x00},
      {"background down wraps", {ColourEdit::kPrevBackground}, 1, 0, false, 0xFE},
      {"pair before the first is the last", {ColourEdit::kPrevPair}, 1, 30, false, BuiltinColourSet(1).Colour(30)},
      {"set 2, the next pair", {ColourEdit::kOtherSet, ColourEdit::kNextPair}, 2, 1, false, BuiltinColourSet(2).Colour(1)},
      {"monochrome member", {ColourEdit::kOtherMember, ColourEdit::kNextForeground}, 1, 0, true,
       static_cast<uint8_t>(BuiltinColourSet(1).Mono(0) + 1)},
      {"built-in value back", {ColourEdit::kNextBackground, ColourEdit::kBuiltIn}, 1, 0, false, set1pair0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetLiveColourSets();
    ColourModel m;
    for (ColourEdit e : c.edits) m.Apply(e);
    EXPECT_EQ(m.Set(), c.set);
    EXPECT_EQ(m.Pair(), c.pair);
    EXPECT_EQ(m.Mono(), c.mono);
    EXPECT_EQ(m.Attribute(), c.attribute);
    // The other member of the pair is untouched.
    const ColourSet& w = m.Working(c.set);
    EXPECT_EQ(c.mono ? w.Colour(c.pair) : w.Mono(c.pair), c.mono ? BuiltinColourSet(c.set).Colour(c.pair)
                                                                : BuiltinColourSet(c.set).Mono(c.pair));
    EXPECT_EQ(LiveColourSet(1), BuiltinColourSet(1)) << "the live sets change only on commit";
  }
}

TEST(ColourSelection, EnterTakesTheWorkingSetsEscLeavesTheLiveOnes) {
  {
    MaintenanceRig rig;
    rig.Keys("<Right><Tab><Down><PgDn><Enter>");
    EXPECT_TRUE(SelectColours());
    EXPECT_EQ(LiveColourSet(1).Colour(0), 0x0F);
    EXPECT_EQ(LiveColourSet(2).Colour(1), static_cast<uint8_t>(BuiltinColourSet(2).Colour(1) + 0x10));
    EXPECT_EQ(LiveColourSet(3), BuiltinColourSet(3));
  }
  {
    MaintenanceRig rig;
    rig.Keys("<Right><Esc>");
    EXPECT_FALSE(SelectColours());
    EXPECT_EQ(LiveColourSet(1), BuiltinColourSet(1));
  }
  {
    MaintenanceRig rig;
    rig.Keys("<Right><Left><Enter>");  // back where it was: nothing changed
    EXPECT_FALSE(SelectColours());
  }
}

// The preview shows a change before it is accepted: its frame takes pair 2
// of the set being edited.
TEST(ColourSelection, ThePreviewShowsEachChangeAtOnce) {
  MaintenanceRig rig;
  rig.Keys("<Down><Down><Right><Esc>");
  EXPECT_FALSE(SelectColours());
  const uint8_t frame = BuiltinColourSet(1).Colour(2);
  // The preview's top edge is on screen row 10 from column 44.
  const testutil::View* first = testutil::ViewWith(rig.views, 10, "Preview");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(AttrAt(*first, 10, 45), frame);
  const testutil::View& last = rig.views.back();
  ASSERT_NE(last.rows[9].find("Preview"), std::string::npos);
  EXPECT_EQ(AttrAt(last, 10, 45), static_cast<uint8_t>(frame + 1));
  EXPECT_EQ(AttrAt(last, 10, 60), BuiltinColourSet(1).Colour(3)) << "the title keeps its pair";
}

}  // namespace
}  // namespace kv
