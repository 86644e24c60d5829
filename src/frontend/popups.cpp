/*
 * Puts up modal boxes and turns the user's keys and clicks into an answer. Text is wrapped first,
 * because the wrapped lines decide the size that MakeBox gives the window. The window belongs to a
 * local pointer in the function that shows it, so it lives until that function returns. When
 * MakeBox yields nullptr, the same text goes to ShowMessage or AskYesNo instead. PopupYesNo runs
 * its own command loop, while the input dialogs hand their work to InputLine and PickFile.
 */
#include "frontend/popups.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "frontend/help.h"
#include "platform/dos/files.h"
#include "platform/kit/command_processor.h"
#include "platform/kit/commands.h"
#include "platform/kit/cursor_keeper.h"
#include "platform/kit/keywait.h"
#include "platform/kit/texteditor_model.h"
#include "platform/kit/window.h"
#include "platform/screen/headless.h"
#include "platform/screen/key_codes.h"
#include "platform/screen/screen.h"
#include "shared/ui/frames.h"
#include "shared/ui/messages.h"
#include "shared/ui/questions.h"
#include "shared/ui/sound.h"
#include "shared/ui/ui_state.h"

namespace kv::dialogs {

namespace {

constexpr int kBoxSet = 3;
constexpr std::string_view kYesButton = "[ Yes ]";
constexpr std::string_view kNoButton = "[ No ]";
constexpr int kButtonGap = 3;

// Texts wrap to leave the box a margin on a screen of any width.
int TextWidth() { return std::max(20, TheScreen().Cols() - 16); }

// A centred box whose interior holds rows rows of width columns with a
// blank column on each side; nullptr when the screen has no room for it.
std::unique_ptr<Window> MakeBox(int width, int rows, std::string_view title, std::string_view footer) {
  const Screen& s = TheScreen();
  // A footer or title can be wider than the text: with 10 text columns the 13-character
  // kPopupFooter makes the interior 15 wide, not 12.
  const int inner = std::max({width + 2, static_cast<int>(footer.size()) + 2, static_cast<int>(title.size()) + 2});
  // Both edges count as part of the box: 40 columns on a screen of 80 run from 21 to 60, with 20
  // free on each side.
  const int left = (s.Cols() - inner) / 2 + 1;
  const int top = (s.Rows() - rows) / 2 + 1;
  auto box = std::make_unique<Window>(Rect{left, top, left + inner - 1, top + rows - 1}, SetColours(kBoxSet),
                                      kDefaultWindowOptions | kWinShadow);
  UseBlockFrame(*box);
  box->SetTitle(title);
  box->SetFooter(footer);
  if (box->Status() != 0 || !box->Draw()) return nullptr;
  return box;
}

int Widest(const std::vector<std::string>& lines) {
  int w = 0;
  for (const std::string& l : lines) w = std::max(w, static_cast<int>(l.size()));
  return w;
}

void WriteLines(Window& box, const std::vector<std::string>& lines) {
  // Rows and columns inside the box count from 1; column 2 leaves the blank one at the left.
  for (size_t i = 0; i < lines.size(); ++i) box.WriteText(static_cast<int>(i) + 1, 2, lines[i]);
}

// The box of lines with its footer; nullptr when it could not be made.
std::unique_ptr<Window> OpenLines(const std::vector<std::string>& lines, std::string_view title) {
  auto box = MakeBox(Widest(lines), static_cast<int>(lines.size()), title, kPopupFooter);
  if (box) WriteLines(*box, lines);
  return box;
}

// A text in its box, logged as it shows, until a key or a click; without
// room for the box, the screen services' message box (or its row-2 line).
void ShowText(std::string_view text, std::string_view title) {
  auto box = OpenLines(WrapText(text, TextWidth()), title);
  if (!box) {
    ShowMessage(text);
    return;
  }
  ScreenLog(text);
  WaitForKeyOrClick();
}

CommandProcessor& DialogCommands() {
  // Built on the first call and shared by later dialogs, so a binding changed here would last for
  // the whole run.
  static CommandProcessor processor = [] {
    KeyTable t = StandardKeyTable();
    t.Bind(kKeyTab, kCmdNextField);
    t.Bind(kKeyShiftTab, kCmdPrevField);
    return CommandProcessor(std::move(t));
  }();
  return processor;
}

}  // namespace

std::vector<std::string> WrapText(std::string_view text, int width) {
  // No size limit, so a long text is not cut short; a width below 1 is raised to 1.
  TextEditModel wrap(std::numeric_limits<size_t>::max(), std::max(1, width));
  wrap.SetText(text);
  std::vector<std::string> lines;
  const std::string wrapped = wrap.WrappedText();
  size_t from = 0;
  for (;;) {
    const size_t end = wrapped.find('\r', from);
    // Wrapped lines are parted by "\r", and the piece after the last one is stored too. The result
    // therefore has at least one line, an empty one for an empty piece.
    lines.push_back(wrapped.substr(from, end == std::string::npos ? std::string::npos : end - from));
    if (end == std::string::npos) return lines;
    from = end + 1;
  }
}

void PopupLines(const std::vector<std::string>& lines, std::string_view title) {
  auto box = OpenLines(lines, title);
  if (!box) {
    std::string joined;
    // Lines are joined by one blank and empty lines add nothing: "A", "", "B" becomes "A B".
    for (const std::string& l : lines) joined += (joined.empty() || l.empty() ? "" : " ") + l;
    ShowMessage(joined);
    return;
  }
  for (const std::string& l : lines)
    if (!l.empty()) ScreenLog(l);
  WaitForKeyOrClick();
}

void PopupMessage(std::string_view text) { ShowText(text, ""); }

void PopupError(std::string_view text) {
  // The beep comes first, since ShowText returns only after the user has dealt with the text.
  ErrorBeep();
  ShowText(text, kPopupErrorTitle);
}

int PopupYesNo(std::string_view text, int defaultYes, int helpTopic) {
  std::vector<std::string> lines = WrapText(text, TextWidth());
  const int buttons = static_cast<int>(kYesButton.size() + kNoButton.size()) + kButtonGap;
  const int width = std::max(Widest(lines), buttons);
  lines.emplace_back();
  // An empty line parts the question from the buttons: two lines of text grow to three and the
  // buttons stand in row 4, the last of the box.
  const int buttonRow = static_cast<int>(lines.size()) + 1;
  auto box = MakeBox(width, buttonRow, "", helpTopic != 0 ? " F1 Help " : "");
  if (!box) {
    // No room for the box: the question on row 2 (its Esc is no as well).
    return AskYesNo(text, defaultYes != 0, false) == kAnswerYes ? 1 : 0;
  }
  ScreenLog(text);
  CursorKeeper keepCursor;
  WriteLines(*box, lines);
  // The buttons take 7 + 3 + 6 = 16 columns. With a width of 30, Yes starts at 2 + 14 / 2 = 9 and
  // No at 9 + 7 + 3 = 19.
  const int yesCol = 2 + (width - buttons) / 2;
  const int noCol = yesCol + static_cast<int>(kYesButton.size()) + kButtonGap;
  const Rect& in = box->Interior();
  // Turns a screen position into the answer of the button there, or -1 for the gap and anywhere
  // else. The values 1 and 0 are those of lit and of the result, so they can be used directly.
  auto buttonAt = [&](int row, int col) {
    if (row != in.top + buttonRow - 1) return -1;
    const int c = col - in.left + 1;
    if (c >= yesCol && c < yesCol + static_cast<int>(kYesButton.size())) return 1;
    if (c >= noCol && c < noCol + static_cast<int>(kNoButton.size())) return 0;
    return -1;
  };

  CommandProcessor& keys = DialogCommands();
  SetMouseCursor(keys);
  int lit = defaultYes != 0 ? 1 : 0;
  for (;;) {
    box->WriteText(buttonRow, yesCol, kYesButton, box->Attr(lit == 1 ? kSelectedItemPair : kTextPair));
    box->WriteText(buttonRow, noCol, kNoButton, box->Attr(lit == 0 ? kSelectedItemPair : kTextPair));
    // Two columns in, the cursor stands on the "Y" or "N" of the lit button.
    box->GotoXY(buttonRow, (lit == 1 ? yesCol : noCol) + 2);
    const uint16_t cmd = keys.GetCommand();
    switch (cmd) {
      case kCmdQuit:
      case kCmdMouseQuit: return 0;
      case kCmdSelect: return lit;
      case kCmdLeft:
      case kCmdRight:
      case kCmdNextField:
      // With two buttons, either direction means the other one.
      case kCmdPrevField: lit = 1 - lit; break;
      case kCmdHelp:
        if (helpTopic != 0) ShowHelp(helpTopic);
        break;
      case kCmdMousePress:
      case kCmdMouseSelect: {
        const int b = buttonAt(keys.MouseRow(), keys.MouseCol());
        if (b < 0) break;
        // A press only moves the light; the select command gives the answer.
        if (cmd == kCmdMouseSelect) return b;
        lit = b;
        break;
      }
      case kCmdChar: {
        const uint8_t c = KeyChar(keys.LastKey());
        if (c == 'Y' || c == 'y') return 1;
        if (c == 'N' || c == 'n') return 0;
        break;
      }
      default: break;
    }
  }
}

bool PopupInput(std::string_view prompt, std::string& text, uint8_t length, bool masked) {
  return InputLine(prompt, true, true, length, text, masked);
}

bool PopupFileSelect(std::string_view prompt, std::string_view defaultExtension, std::string& path) {
  // The work is done on a copy, so path keeps its value on every return of false.
  std::string name = path;
  if (!InputLine(prompt, true, true, 79, name) || name.empty()) return false;
  const std::string ext = defaultExtension.empty() ? std::string() : "." + std::string(defaultExtension);
  if (IsDirectory(name)) {
    // With the extension "txt" a directory lists "*.txt"; with none it lists "*.*".
    name = AddDirSep(name) + "*" + (ext.empty() ? ".*" : ext);
  } else {
    const size_t slash = name.find_last_of('/');
    // Only the last part of the path is searched for a dot, so "a.b/notes" still gets its
    // extension.
    const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    if (base.find('.') == std::string::npos) name += ext;
  }
  // Tested last, because the directory case above has just put a "*" into name.
  if (name.find_first_of("*?") != std::string::npos && PickFile(name) != 0) return false;
  path = name;
  return true;
}

void MenuErrorProc(uint16_t code, const std::string& text) {
  PopupError(text.empty() ? "Error " + std::to_string(code % 10000) : text);
}

}  // namespace kv::dialogs
