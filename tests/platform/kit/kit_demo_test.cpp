/*
 * Plays a fixed key script through the demo and compares the screen before and after with a stored
 * picture. Both snapshots go into one string, so the order of drawing, keys and snapshots must
 * match the stored file.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "kit_demo_scene.h"
#include "platform/screen/headless.h"
#include "platform/screen/key_script.h"
#include "platform/screen/screen_fixture.h"
#include "testutil/files.h"

namespace kv {
namespace {

using testutil::ReadFile;

using KitDemoTest = ScreenTest;

// The demo's screen before and after a few keys, as the headless dump
// writes it; kit_demo_expected.txt is the picture a person checked.
TEST_F(KitDemoTest, HeadlessDumpMatchesThePicture) {
  std::string got;
  {
    // The inner block destroys the demo before the window stack is checked for being empty.
    KitDemo demo;
    demo.Draw();
    got = ScreenSnapshot(S());
    KeyScript keys = ParseKeyScript("<Down><Down><Alt-T><F10><Mouse-Press 30 12>");
    ASSERT_EQ(keys.error, "");
    TheKeyboard().SetSource(std::make_unique<ScriptKeySource>(keys.steps));
    while (!TheKeyboard().Exhausted()) ASSERT_TRUE(demo.Handle(demo.Processor().GetCommand()));
    got += ScreenSnapshot(S());
    // The script is used up, so the exit key is stuffed in separately, after the second snapshot.
    TheKeyboard().StuffKey(kKeyAltX);
    EXPECT_FALSE(demo.Handle(demo.Processor().GetCommand()));
  }
  EXPECT_EQ(TheWindowStack().Size(), 0u);
  std::string expected = ReadFile(testutil::SourcePath("tests/platform/kit/kit_demo_expected.txt"));
  if (got != expected) {
    std::string actual = ::testing::TempDir() + "kit_demo_actual.txt";
    std::ofstream(actual, std::ios::binary) << got;
    ADD_FAILURE() << "the demo's screen differs from the picture; it is in " << actual;
  }
}

}  // namespace
}  // namespace kv
