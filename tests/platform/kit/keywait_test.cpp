/*
 * Checks the wait for a key or a mouse click, with input scripted through the screen rig. The wait
 * polls the default key test until something counts, and gives 0 once the script is used up.
 */
#include "platform/kit/keywait.h"

#include <gtest/gtest.h>

#include "platform/screen/keyboard.h"
#include "testutil/screen_rig.h"

namespace kv {
namespace {

using testutil::ScreenRig;

TEST(KeyWait, AClickIsConsumedWholeAndLaterKeysKeepTheirOrder) {
  ScreenRig rig;
  rig.Keys("<Click 5 5>ab");
  // The release that follows the press must be swallowed too, or the next wait would not give 'a'.
  EXPECT_EQ(WaitForKeyOrClick(), kKeyMousePress);
  EXPECT_EQ(WaitForKeyOrClick(), CharKeyCode('a'));
  EXPECT_EQ(WaitForKeyOrClick(), CharKeyCode('b'));
}

TEST(KeyWait, DragsDoNotCountAndSpentKeysReturnAtOnce) {
  ScreenRig rig;
  rig.Keys("<Mouse-Drag 1 1><Esc>");
  EXPECT_EQ(WaitForKeyOrClick(), kKeyEsc);
  EXPECT_EQ(WaitForKeyOrClick(), 0);  // nothing will ever come
}

TEST(KeyWait, WaitsThroughTheIdleRoutine) {
  ScreenRig rig;
  rig.Keys("<Wait 2>x");
  int idles = 0;
  SetDefaultKeyTest([&] {
    ++idles;
    return TheKeyboard().KeyPressed();
  });
  EXPECT_EQ(WaitForKeyOrClick(), CharKeyCode('x'));
  EXPECT_GT(idles, 1);
  EXPECT_GE(rig.clock().NowMs(), 2000);
}

}  // namespace
}  // namespace kv
