// The scrollback review on the rig, drawn on the program's screen.

#include <gtest/gtest.h>

#include <string>

#include "platform/kit/window.h"
#include "platform/screen/keyboard.h"
#include "platform/screen/screen.h"
#include "session/rig.h"
#include "session/session_window.h"
#include "shared/config/config.h"

namespace kv {
namespace {

// The rig's session window (rows 2 to 24) with a scrollback of "line 1".."line n".
struct Review {
  explicit Review(int lines) {
    Config().SetScrollbackOn(true);
    rig.window().Draw();
    rig.window().WriteText(5, 1, "what the session showed");
    for (int i = 1; i <= lines; ++i) rig.window().ScrollbackLine("line " + std::to_string(i));
    // The dump comes last, so it holds the drawn window and its text, which the review covers and
    // has to put back.
    before = TheScreen().DumpText();
  }
  ~Review() { Config().SetScrollbackOn(false); }
  // Stuffs the keys and runs the review. When it next waits for a key, the
  // rows are noted and Esc is given.
  void Run(std::initializer_list<KeyEvent> keys) {
    for (const KeyEvent& k : keys) TheKeyboard().StuffKey(k);
    TheKeyboard().SetExhaustedHandler([this] {
      // The rows are taken at the first wait only. If the stuffed keys end the review by
      // themselves, the handler is not reached and waited stays false, which WaysOut relies on.
      if (waited) return;
      waited = true;
      bar = TheScreen().RowText(1);
      top = TheScreen().RowText(2);
      seventh = TheScreen().RowText(8);
      bottom = TheScreen().RowText(24);
      TheKeyboard().StuffKey(kKeyEsc);
    });
    rig.Guarded([&] { rig.window().ShowScrollback(); });
    // The handler captures this, so it must be gone before the Review is.
    TheKeyboard().SetExhaustedHandler(nullptr);
  }

  test::SessionRig rig;
  std::string before;
  bool waited = false;
  std::string bar, top, seventh, bottom;
};

TEST(ReviewTest, OpensOnTheLastPageWhichEndsAtTheNewestLine) {
  Review r(30);
  r.Run({});
  EXPECT_EQ(r.top, "line 8");
  EXPECT_EQ(r.bottom, "line 30");
  EXPECT_EQ(r.bar, " Return");
  EXPECT_EQ(TheScreen().DumpText(), r.before) << "the window and the bar's row are restored";

  // A second rig installs its own clock, screen and keyboard source, so the checks on the first
  // one's screen have to come before this line.
  Review few(5);
  few.Run({});
  EXPECT_EQ(few.top, "line 1") << "fewer lines than rows: from the first";
  EXPECT_EQ(few.seventh, "") << "rows past the last line are blank";
}

TEST(ReviewTest, KeysMoveThePage) {
  struct Case {
    const char* name;
    std::initializer_list<KeyEvent> keys;
    std::string top;  // row 2 when the review waits after the keys
  } cases[] = {
      {"up", {{kKeyUp}}, "line 7"},
      {"down stops at the last page", {{kKeyDown}, {kKeyDown}}, "line 8"},
      {"page up", {{kKeyPgUp}}, "line 1"},
      {"page up, page down", {{kKeyPgUp}, {kKeyPgDn}}, "line 8"},
      {"up, page down stops at the last page", {{kKeyUp}, {kKeyUp}, {kKeyPgDn}}, "line 8"},
      {"home", {{kKeyHome}}, "line 1"},
      {"home, down", {{kKeyHome}, {kKeyDown}}, "line 2"},
      {"home, end", {{kKeyHome}, {kKeyEnd}}, "line 8"},
      {"other keys do nothing", {{kKeyF1}, {0x1E61}}, "line 8"},
  };
  for (const Case& c : cases) {
    Review r(30);
    r.Run(c.keys);
    EXPECT_EQ(r.top, c.top) << c.name;
    EXPECT_EQ(TheScreen().DumpText(), r.before) << c.name;
  }
}

// The bar's label, a blank and "Return", fills columns 1 to 7 of row 1: a release at column 7
// leaves and one at column 8 does not.
TEST(ReviewTest, WaysOut) {
  struct Case {
    const char* name;
    KeyEvent key;
    bool leaves;
  } cases[] = {
      {"Esc", {kKeyEsc, 0, 0}, true},
      {"Alt-R", {0x1300, 0, 0}, true},
      {"right button", {kKeyMouseRightRelease, 40, 10}, true},
      {"left press on Return", {kKeyMousePress, 2, 1}, true},
      {"left release on Return", {kKeyMouseRelease, 7, 1}, true},
      {"left release beside it", {kKeyMouseRelease, 8, 1}, false},
      {"left release in the window", {kKeyMouseRelease, 3, 5}, false},
  };
  for (const Case& c : cases) {
    Review r(30);
    r.Run({c.key});
    // A key that leaves ends the review before it waits again. After one that does not, the
    // handler runs, sets waited and ends the review with Esc.
    EXPECT_EQ(r.waited, !c.leaves) << c.name;
  }

  // A character from the host ends it at once.
  Review host(30);
  host.rig.HostSendsAt(5000, "x");
  // This handler gives no Esc, so the review is left waiting for the host's character.
  TheKeyboard().SetExhaustedHandler([] {});
  host.rig.Guarded([&] { host.rig.window().ShowScrollback(); });
  TheKeyboard().SetExhaustedHandler(nullptr);
  EXPECT_GE(host.rig.Now(), 5000);
  EXPECT_TRUE(host.rig.port().CharReady()) << "the character is left for the session";
  EXPECT_EQ(TheScreen().DumpText(), host.before);
}

TEST(ReviewTest, NothingToShow) {
  Review empty(0);
  empty.rig.Guarded([&] { empty.rig.window().ShowScrollback(); });
  ASSERT_EQ(empty.rig.errors.size(), 1u);
  EXPECT_EQ(empty.rig.errors[0], (std::pair<uint16_t, std::string>{0, "Nothing to display"}));

  Review off(10);
  // Switched off after the lines are in, so the list is not empty and the setting alone keeps the
  // review closed.
  Config().SetScrollbackOn(false);
  // The Esc is a probe: an opened review would read it and leave the queue empty.
  TheKeyboard().StuffKey(kKeyEsc);
  off.rig.Guarded([&] { off.rig.window().ShowScrollback(); });
  EXPECT_EQ(TheKeyboard().Queued(), 1u) << "not opened while the scrollback is off";
  EXPECT_TRUE(off.rig.errors.empty());

  // The new rig resets the keyboard, so the Esc left in the queue above is not counted, and the
  // constructor switches the scrollback on again.
  Review busy(10);
  // Sent at time 0, the character is on the line before this call returns, because At() runs what
  // is due at once.
  busy.rig.HostSends("x");
  TheKeyboard().StuffKey(kKeyEsc);
  busy.rig.Guarded([&] { busy.rig.window().ShowScrollback(); });
  EXPECT_EQ(TheKeyboard().Queued(), 1u) << "not opened while a character waits";
}

}  // namespace
}  // namespace kv
