#include "shared/ui/messages.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/kit/keywait.h"
#include "platform/kit/window.h"
#include "platform/screen/attributes.h"
#include "platform/screen/headless.h"
#include "platform/screen/screen.h"
#include "shared/ui/frames.h"
#include "shared/ui/freemem.h"
#include "shared/ui/sound.h"
#include "shared/ui/ui_state.h"

namespace kv {

namespace {

constexpr int kMessageRow = 10;
constexpr int kFallbackRow = 2;
constexpr int kErrorRow = 1;

struct BoxState {
  std::unique_ptr<Window> window;
  bool fallback = false;
  CellBlock savedRow;
};

BoxState& MessageState() {
  static BoxState state;
  return state;
}

std::unique_ptr<Window>& ProgressWindow() {
  static std::unique_ptr<Window> window;
  return window;
}

// Columns of a row that the services save and write: the front end leaves
// the last seven to the status clock and its neighbours.
int SavedColumns() {
  int w = TheScreen().Cols();
  return TheUiProgram() == UiProgram::kFrontEnd ? w - 7 : w;
}

CellBlock SaveRow(int row, int cols) { return TheScreen().Save({1, row, cols, row}); }

// A text's rows: a line end starts another.
std::vector<std::string_view> Rows(std::string_view text) {
  std::vector<std::string_view> rows;
  for (size_t from = 0;;) {
    size_t end = text.find('\n', from);
    rows.push_back(text.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from));
    if (end == std::string_view::npos) return rows;
    from = end + 1;
  }
}

// The box of the message and the progress box: interior from row 10 from
// column (W div 2) - 1 - c to (W div 2) + c, c half the text length rounded
// up; a text of several rows (the longest sets the width) takes as many.
std::unique_ptr<Window> MakeBox(std::string_view text, bool withFooter, int set, bool dialogFrame) {
  const int w = TheScreen().Cols();
  const std::vector<std::string_view> rows = Rows(text);
  size_t longest = 0;
  for (std::string_view r : rows) longest = std::max(longest, r.size());
  const int c = static_cast<int>((longest + 1) / 2);
  Rect interior{w / 2 - 1 - c, kMessageRow, w / 2 + c, kMessageRow + static_cast<int>(rows.size()) - 1};
  auto box = std::make_unique<Window>(interior, SetColours(set), kDefaultWindowOptions);
  if (dialogFrame) UseDialogFrame(*box);
  else UseBlockFrame(*box);
  if (withFooter) box->SetFooter(kMessageFooter);
  if (box->Status() != 0 || !box->Draw()) return nullptr;
  for (size_t i = 0; i < rows.size(); ++i) box->WriteText(static_cast<int>(i) + 1, 2, rows[i]);
  return box;
}

}  // namespace

void OpenMessageBox(std::string_view text, bool withFooter) {
  BoxState& st = MessageState();
  if (st.window || st.fallback) return;
  for (std::string_view row : Rows(text)) ScreenLog(row);
  if (LargestFreeBlock() >= kMessageBoxMemory) {
    st.window = MakeBox(text, withFooter, 3, false);
    if (st.window) return;
  }
  // The line on row 2: too little memory for a window, or a box too wide
  // for the screen. Only the saved columns are written, so all comes back.
  st.fallback = true;
  const int cols = SavedColumns();
  st.savedRow = SaveRow(kFallbackRow, cols);
  std::string line;
  for (std::string_view row : Rows(text)) line += (line.empty() ? "" : " ") + std::string(row);
  if (withFooter) line += kFallbackFooter;
  if (static_cast<int>(line.size()) > cols) line.resize(static_cast<size_t>(cols));
  TheScreen().WriteText(kFallbackRow, 1, line, PairAttr(3, 0));
}

void CloseMessageBox() {
  BoxState& st = MessageState();
  if (st.fallback) {
    TheScreen().Restore(st.savedRow);
    st.savedRow = {};
    st.fallback = false;
    return;
  }
  st.window.reset();  // disposing erases it
}

bool MessageBoxOpen() { return MessageState().window || MessageState().fallback; }
bool MessageBoxIsFallback() { return MessageState().fallback; }

void ShowMessage(std::string_view text) {
  if (MessageBoxOpen()) return;
  OpenMessageBox(text, true);
  WaitForKeyOrClick();
  CloseMessageBox();
}

void OpenProgressBox(std::string_view text, bool withFooter) {
  if (ProgressWindow()) return;
  ProgressWindow() = MakeBox(text, withFooter, 2, true);
}

void CloseProgressBox() { ProgressWindow().reset(); }
bool ProgressBoxOpen() { return ProgressWindow() != nullptr; }

void ResetMessageBoxes() {
  BoxState& st = MessageState();
  st.window.reset();
  st.fallback = false;
  st.savedRow = {};
  ProgressWindow().reset();
}

void ErrorLine(uint16_t code, std::string_view text) {
  Screen& s = TheScreen();
  const int w = s.Cols();
  const int cursorRow = s.CursorRow(), cursorCol = s.CursorCol();
  const CursorShape shape = s.GetCursorShape();
  CellBlock saved = SaveRow(kErrorRow, SavedColumns());

  std::string message = text.empty() ? "Error " + std::to_string(code % 10000) : std::string(text);
  std::string line = message + std::string(kErrorLineSuffix);
  // Padded to the status clock's columns, and never written into them.
  const size_t field = static_cast<size_t>(TheUiProgram() == UiProgram::kFrontEnd ? w - 7 : w - 8);
  line.resize(field, ' ');
  ScreenLog(message + std::string(kErrorLineSuffix));
  s.WriteText(kErrorRow, 1, line, ColorMono(0x4F, 0x70));
  int col = static_cast<int>(message.size()) + 18;
  if (col > static_cast<int>(field)) col = static_cast<int>(field);
  s.SetCursor(kErrorRow, col);
  ErrorBeep();
  WaitForKeyOrClick();
  s.SetCursor(cursorRow, cursorCol);
  s.SetCursorShape(shape);
  s.Restore(saved);
}

}  // namespace kv
