#include "session/manual_terminal.h"

#include <charconv>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "datafiles/picklists/picklists.h"
#include "platform/comms/event_timer.h"
#include "platform/kit/commands.h"
#include "platform/kit/menu.h"
#include "platform/screen/key_codes.h"
#include "platform/screen/keyboard.h"
#include "session/activity_log.h"
#include "session/capture.h"
#include "session/conference.h"
#include "session/connection.h"
#include "session/dispatcher.h"
#include "session/online_shell.h"
#include "session/online_ui.h"
#include "session/session_context.h"
#include "session/session_window.h"
#include "session/terminal_level.h"
#include "session/window_talk.h"
#include "shared/config/config.h"
#include "shared/ui/furniture.h"
#include "shared/ui/questions.h"
#include "shared/ui/sound.h"

namespace kv {

namespace {

constexpr size_t kTableBSize = 132;
constexpr uint8_t kCaptureNameLength = 64;
constexpr uint8_t kScriptNameLength = 64;
constexpr uint8_t kGoTargetLength = 20;
constexpr uint8_t kWrapWidthLength = 3;
constexpr int kSmallestWrapWidth = 11;
constexpr uint32_t kAfterReviewMs = 250;

// The text padded with blanks to `columns` screen columns: the switching
// write's characters 01h-03h take none.
std::string PadColumns(std::string text, int columns) {
  int shown = 0;
  for (char c : text) shown += (c >= 1 && c <= 3) ? 0 : 1;
  if (shown < columns) text.append(static_cast<size_t>(columns - shown), ' ');
  return text;
}

// A question of the terminal: Esc or an empty answer leaves the command
// without effect. Accepted answers are trimmed.
bool Ask(std::string_view prompt, uint8_t length, std::string& answer) {
  return InputLine(prompt, true, true, length, answer) && !answer.empty();
}

// What Review leaves behind of a click (the button's release after the
// press that closed it) must not reach the terminal as a click of its own;
// other keys keep their order.
void DropPendingMouseEvents() {
  Keyboard& keyboard = TheKeyboard();
  std::vector<KeyEvent> kept;
  while (keyboard.KeyPressed()) {
    KeyEvent key = keyboard.ReadEvent();
    if (!IsMouseKey(key.code)) kept.push_back(key);
  }
  for (const KeyEvent& key : kept) keyboard.StuffKey(key);
}

void RedrawMenuBarAndWindow(SessionWindow& w) { talk::DrawSessionWindow(w); }

void SendGo(SessionWindow& w, std::string_view target) { TheSession().parts.sendGo(w, target); }

void ShowTerminalLine() {
  OnlineUi& ui = TheOnlineUi();
  ui.WriteRow(ui.ScreenRows(), 1, TerminalBottomLine(ui.ScreenCols()));
}

// The log-on and log-off write their progress on the bottom row; the
// terminal's own line comes back after them.
void LogOnFromTerminal(SessionWindow& w) {
  ConnectHost(w);
  // The log-on takes transfers away; in the terminal they stay allowed.
  w.SetFlag(kHostTransferAllowed, true);
  ShowTerminalLine();
}

void LogOffFromTerminal(SessionWindow& w) {
  LogOff(w);
  ShowTerminalLine();
}

// Forum entry and GO while offline dial and log on first; when that fails
// nothing is sent.
void GoOnline(SessionWindow& w, const std::string& target) {
  if (!w.Online()) LogOnFromTerminal(w);
  if (w.Online()) SendGo(w, target);
}

void CaptureCommand(SessionWindow& w) {
  if (CaptureOpen()) {
    OpenCapture("", false, false);
  } else {
    std::string name = OfferedCaptureName();
    if (Ask("Capture file name: ", kCaptureNameLength, name)) {
      OfferedCaptureName() = name;
      // A file that cannot be opened shows as "[Off]" on the bar.
      OpenCapture(name, true, false);
    }
  }
  RedrawMenuBarAndWindow(w);
}

void ExternalsCommand(SessionWindow& w) {
  const ExternalEntry* chosen = PickExternal();
  if (!chosen) return;
  // The entry lives in a list the next pick loads anew.
  const std::string command = chosen->Command();
  const bool throughShell = chosen->RunThroughShell(), waitForKey = chosen->WaitForKey();
  RunExternalProgram(w, command, throughShell, waitForKey);
}

void ReviewCommand(SessionWindow& w) {
  if (!Config().ScrollbackOn()) {
    TheOnlineUi().ShowMessage("Scrollback buffer disabled");
    return;
  }
  w.ShowScrollback();
  DelayMs(kAfterReviewMs);
  DropPendingMouseEvents();
}

void ScriptsCommand(SessionWindow& w) {
  std::string name;
  if (Ask("Script name: ", kScriptNameLength, name)) w.RunScript(name);
}

bool ParseNumber(std::string_view text, int& n) {
  if (text.empty()) return false;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  return error == std::errc() && end == text.data() + text.size();
}

void WrapWidthCommand(SessionWindow& w) {
  std::string answer = std::to_string(w.wrapWidth);
  if (!Ask("New wrap width:", kWrapWidthLength, answer)) return;
  int n = 0;
  if (!ParseNumber(answer, n)) return;
  if (n >= kSmallestWrapWidth && n < w.Width() - 2) {
    w.wrapWidth = n;
    TheSession().wrapWidth = n;
  }
  DrawConferenceLine(w);
}

void EnterForumCommand(SessionWindow& w) {
  const ForumNode* forum = PickForum();
  if (!forum) return;
  // Dialling may load the forum list anew: the node is not kept.
  const std::string target = forum->ServicePrefix() + ":" + forum->ForumId();
  GoOnline(w, target);
}

void GoCommand(SessionWindow& w) {
  std::string target;
  if (Ask("GO to: ", kGoTargetLength, target)) GoOnline(w, target);
}

// One command of the terminal loop; the window's last command says which.
void CarryOut(SessionWindow& w) {
  const bool conference = w.Flag(kConferenceOn);
  switch (w.LastCommand()) {
    case kCmdConference:
      // Toggled by the next poll, as if Alt-F had been typed.
      w.SetLastCommand(kCmdNone);
      TheKeyboard().StuffKey(AltKeyCode('F'));
      break;
    case kCmdCapture: CaptureCommand(w); break;
    case kCmdExternals:
      if (!conference) ExternalsCommand(w);
      break;
    case kCmdReview: ReviewCommand(w); break;
    case kCmdScripts:
      if (!conference && !w.Flag(kScriptRunning)) ScriptsCommand(w);
      break;
    case kCmdAddresses: PickAddressEntry(); break;  // only looked at
    case kCmdEnterForum:
      if (conference) WrapWidthCommand(w);
      else EnterForumCommand(w);
      break;
    case kCmdLogOn:
      if (!conference && !w.Online()) LogOnFromTerminal(w);
      break;
    case kCmdLogOff:
      if (!conference && w.Online()) LogOffFromTerminal(w);
      break;
    case kCmdGo:
      if (!conference) GoCommand(w);
      break;
    default: break;
  }
}

bool MouseOnMenuBar(SessionWindow& w) {
  Menu* bar = w.MenuBar();
  return bar && bar->Holds(w.Processor().MouseRow(), w.Processor().MouseCol());
}

// What the terminal changes for its run and puts back at its end, also
// when an abort leaves it: the key table, the scrollback switch, the
// display switch. Nothing is drawn here.
class TerminalSettings {
 public:
  explicit TerminalSettings(SessionWindow& w)
      : w_(w), scrollbackWas_(Config().ScrollbackOn()), displayWasOff_(w.Flag(kDisplayOff)) {
    w_.Processor().SetTable(KeyTableB());
    Config().SetScrollbackOn(true);
    // A terminal chosen while the display was off (during the password)
    // must show the line.
    w_.SetFlag(kDisplayOff, false);
  }
  ~TerminalSettings() {
    Config().SetScrollbackOn(scrollbackWas_);
    w_.Processor().SetTable(KeyTableA());
    w_.SetFlag(kDisplayOff, displayWasOff_);
  }
  TerminalSettings(const TerminalSettings&) = delete;
  TerminalSettings& operator=(const TerminalSettings&) = delete;

 private:
  SessionWindow& w_;
  bool scrollbackWas_;
  bool displayWasOff_;
};

}  // namespace

KeyTable KeyTableB() {
  KeyTable table(kTableBSize);
  const std::pair<uint16_t, uint16_t> bindings[] = {
      {kKeyEsc, kCmdAbort},  // leave the terminal
      {kKeyAltX, kCmdQuit},  // leave the terminal
      {kKeyMouseRelease, kCmdMouseSelect},
      {kKeyMousePress, kCmdMousePress},
      {kKeyF10, kCmdMenu},
      {AltKeyCode('C'), kCmdCapture},
      {kKeyAltE, kCmdExternals},
      {kKeyPgUp, kCmdReview},
      {AltKeyCode('R'), kCmdReview},
      {kKeyAltS, kCmdScripts},
      {AltKeyCode('A'), kCmdAddresses},
      {AltKeyCode('O'), kCmdOtherMenu},
      {AltKeyCode('F'), kCmdConference},
  };
  for (const auto& [key, command] : bindings) table.Bind(key, static_cast<uint8_t>(command));
  BindConferenceEditingKeys(table);
  return table;
}

std::string& OfferedCaptureName() { return TheSession().offeredCaptureName; }

std::string TerminalBottomLine(int screenCols) {
  return PadColumns("\x01" "F10" "\x01" "-Menu   **Manual terminal mode**", screenCols - 9);
}

void MenuBarChoice(SessionWindow& w) {
  Menu* bar = w.MenuBar();
  if (!bar) return;
  bar->Process();
  if (bar->LastCommand() != kCmdSelect) return;
  if (bar->ChosenKey() == ItemKey(TerminalItem::Other)) {
    OtherSubmenu(w);
    return;
  }
  w.SetLastCommand(TerminalMenuCommand(bar->ChosenKey()));
}

void OtherSubmenu(SessionWindow& w) {
  std::unique_ptr<Menu> submenu;
  int status = w.Flag(kConferenceOn) ? BuildConferenceSubmenu(submenu) : BuildOnlineSubmenu(submenu);
  if (status != 0 || !submenu) {
    TheOnlineUi().ShowMessage("Error initializing submenu");
    return;
  }
  submenu->SetErrorProc([&w](uint16_t code, const std::string& text) { w.ReportError(code, text); });
  submenu->Process();
  submenu->Erase();
  if (submenu->LastCommand() == kCmdSelect) w.SetLastCommand(TerminalMenuCommand(submenu->ChosenKey()));
}

void ManualTerminal(SessionWindow& w) {
  OnlineUi& ui = TheOnlineUi();
  w.SetFlag(kScriptRunning, false);
  w.SetFlag(kHostTransferAllowed, true);
  w.SetInactivityTimer(false);
  {
    TerminalSettings settings(w);
    RedrawMenuBarAndWindow(w);
    ShowTerminalLine();
    // The terminal shows the pointer itself; the flag tells the display.
    w.SetMouseCursorOn(true);
    FallingSound();

    for (;;) {
      // A key script that ran out can never leave the terminal.
      if (TheKeyboard().Exhausted() && !w.Port().CharReady()) TheKeyboard().NoteExhaustedWait();
      w.PollSession();
      const uint16_t command = w.LastCommand();
      if (command == kCmdMenu) {
        MenuBarChoice(w);
      } else if (command == kCmdOtherMenu) {
        TheKeyboard().StuffKey(CharKeyCode('O'));
        MenuBarChoice(w);
      } else if ((command == kCmdMouseSelect || command == kCmdMousePress) && MouseOnMenuBar(w)) {
        // The menu takes the click itself.
        TheKeyboard().StuffKey(w.LastKey(), w.Processor().MouseCol(), w.Processor().MouseRow());
        MenuBarChoice(w);
      }
      CarryOut(w);
      const uint16_t last = w.LastCommand();
      if (last == kCmdQuit || last == kCmdError || last == kCmdAbort) break;
    }

    if (w.Flag(kConferenceOn)) LeaveConference(w);
    w.SetMouseCursorOn(false);
    if (Menu* bar = w.MenuBar()) bar->Erase();
    w.SetTerminalAfterForum(false);
  }  // the scrollback switch, key table A and the display switch go back

  ui.WriteRow(1, 1, PadColumns(AutomaticLine(0), ui.ScreenCols() - 8));
  ui.WriteRow(ui.ScreenRows(), 1, PadColumns(BannerText(), ui.ScreenCols() - 9));
  w.SetInactivityTimer(true);
  w.SetFlag(kHostTransferAllowed, false);
  FallingSound();
}

void RunTimedTerminal(SessionWindow& w) {
  talk::StartStepTimer(w);
  TheSession().parts.manualTerminal(w);
  LogManualTerminal(talk::StepTimerSeconds(w));
}

void TerminalAtForumBoundary(SessionWindow& w) {
  if (w.TerminalAfterForum()) RunTimedTerminal(w);
}

}  // namespace kv
