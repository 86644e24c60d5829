/*
 * Asks the user things in small windows and turns the outcome into an answer code, a flag or a
 * changed string. Both yes/no forms build their own window and then share RunYesNo, which reads
 * one letter that Answer maps to a code. AskFileName chains the rest: InputLine takes the name,
 * PickFile replaces a name with wildcards, and AskYesNo or the error line settles whether the file
 * may be used. When a yes/no or input window cannot be drawn, the user hears the error beep and
 * the caller gets quit or false.
 */
#include "shared/ui/questions.h"

#include <memory>

#include "platform/dos/files.h"
#include "platform/kit/commands.h"
#include "platform/kit/dirlist.h"
#include "platform/kit/lineedit.h"
#include "platform/kit/window.h"
#include "platform/screen/screen.h"
#include "shared/ui/frames.h"
#include "shared/ui/messages.h"
#include "shared/ui/sound.h"
#include "shared/ui/ui_state.h"

namespace kv {

namespace {

constexpr uint16_t kYesNoOptions = 0x4A00;  // second option word: upper case, auto accept, trim
constexpr std::string_view kAllQuitSuffix = " (Y/N/A/Q)";

// The letter counts only when the editor ended with kCmdSelect. 'Q' has no case of its own and
// falls to the default, so leaving the prompt and choosing Q look the same to callers.
uint8_t Answer(uint16_t command, char letter) {
  if (command != kCmdSelect) return kAnswerQuit;
  switch (letter) {
    case 'Y': return kAnswerYes;
    case 'N': return kAnswerNo;
    case 'A': return kAnswerAll;
    default: return kAnswerQuit;
  }
}

// Runs the one-character prompt; the prompt is cut so that its answer
// column stays inside `room` columns.
uint8_t RunYesNo(const ColourPairs& colours, std::string prompt, int row, int col, int room, bool defaultYes,
                 bool offerAllAndQuit) {
  SetMouseCursor(LineEditorCommands());
  LineEditor editor(colours, 0, kYesNoOptions);
  std::string accepted = "NY";
  if (offerAllAndQuit) {
    prompt += kAllQuitSuffix;
    accepted = "ANQY";
  }
  // The clamp keeps room - 1 from going negative, which as a size_t would ask resize for an
  // enormous string. In 80 columns the prompt keeps at most 79 characters. The cut comes after the
  // suffix is added, so a long prompt loses its choices first.
  if (room < 1) room = 1;
  if (static_cast<int>(prompt.size()) > room - 1) prompt.resize(static_cast<size_t>(room - 1));
  char answer = defaultYes ? 'Y' : 'N';
  uint16_t cmd = editor.ReadChar(prompt, row, col, accepted, answer);
  return Answer(cmd, answer);
}

}  // namespace

uint8_t AskYesNo(std::string_view prompt, bool defaultYes, bool offerAllAndQuit) {
  const int w = TheScreen().Cols();
  Window bar({1, 2, w, 2}, SetColours(1), 0);
  if (bar.Status() != 0 || !bar.Draw()) {
    ErrorBeep();
    return kAnswerQuit;
  }
  bar.WriteText(1, 1, std::string(static_cast<size_t>(w), ' '), PairAttr(1, kPromptPair));
  uint8_t result = RunYesNo(SetColours(1), std::string(prompt), 2, 1, w, defaultYes, offerAllAndQuit);
  bar.Erase();
  return result;
}

uint8_t AskYesNoAllQuit(std::string_view prompt, bool defaultYes, bool offerAllAndQuit) {
  const int w = TheScreen().Cols();
  // The half width allows for the prompt plus margin, with four more columns a side when the
  // suffix is offered, and is then made odd. A 22-character prompt without the suffix gives 14 + 2
  // = 16, raised to 17: on 80 columns the box spans 22 to 57 and the prompt starts at column 23.
  int half = static_cast<int>(prompt.size() + 6) / 2 + (offerAllAndQuit ? 6 : 2);
  if (half % 2 == 0) ++half;
  Window box({w / 2 - 1 - half, 12, w / 2 + half, 12}, SetColours(3), kDefaultWindowOptions);
  UseBlockFrame(box);
  if (box.Status() != 0 || !box.Draw()) {
    ErrorBeep();
    return kAnswerQuit;
  }
  const int col = w / 2 - half;
  const int room = box.Interior().right - col + 1;
  uint8_t result = RunYesNo(SetColours(3), std::string(prompt), 12, col, room, defaultYes, offerAllAndQuit);
  box.Erase();
  return result;
}

bool InputLine(std::string_view promptIn, bool optionA, bool optionB, uint8_t length, std::string& text,
               bool masked) {
  const int w = TheScreen().Cols();
  std::string prompt = std::string(promptIn) + " ";
  // The visible field may be narrower than the text limit. With 80 columns, a 20-character prompt
  // (its blank included) and length 79, f becomes 52; half is then 37, so the box spans columns 3
  // to 77 while the editor still gets 79 as the limit.
  int f = length;
  if (static_cast<int>(prompt.size()) + length > w - 8) f = w - 8 - static_cast<int>(prompt.size());
  if (f < 1) {
    // No room for the field: the prompt gives way so one column remains.
    prompt.resize(static_cast<size_t>(std::max(0, w - 9)));
    f = 1;
  }
  const int plen = static_cast<int>(prompt.size());
  int half = (f + plen) / 2 + 1;
  if (half % 2 == 0) ++half;
  Window box({w / 2 - half, 12, w / 2 + half, 12}, SetColours(2), kDefaultWindowOptions);
  UseBlockFrame(box);
  if (box.Status() != 0 || !box.Draw()) {
    ErrorBeep();
    return false;
  }
  SetMouseCursor(LineEditorCommands());
  LineEditor editor(SetColours(2));
  editor.SetOptions2(kEditTrim, optionA);
  editor.SetOptions1(kEditReplaceFirst, optionB);
  editor.SetOptions2(kEditMasked, masked);
  // Editing works on a copy, so a cancelled prompt leaves the caller's text as it was.
  std::string edited = text;
  uint16_t cmd = editor.ReadString(prompt, 12, w / 2 + 1 - half, length, static_cast<size_t>(f), edited);
  box.Erase();
  if (cmd != kCmdSelect) return false;
  text = edited;
  return true;
}

uint16_t PickFile(std::string& mask) {
  DirList list({20, 6, 60, 19}, SetColours(2), kDefaultWindowOptions);
  if (list.Status() != 0) return static_cast<uint16_t>(list.Status());
  UseDialogFrame(list.List());
  list.List().SetScrollBar(true);
  SetMouseCursor(list.List().Processor());
  // Blanks and control characters are trimmed from both ends. The unsigned compare matters: where
  // char is signed, letters from 0x80 up would be negative and be trimmed too.
  size_t b = 0, e = mask.size();
  while (b < e && static_cast<uint8_t>(mask[b]) <= 0x20) ++b;
  while (e > b && static_cast<uint8_t>(mask[e - 1]) <= 0x20) --e;
  std::string trimmed = mask.substr(b, e - b);
  int answer = list.Choose(trimmed);
  if (answer == 0) mask = trimmed;
  return static_cast<uint16_t>(answer);
}

// The overwrite question is settled before mustExist is looked at, so with both set a missing file
// is accepted. Once the input line is accepted, name holds the new text even if a later step
// returns false.
bool AskFileName(std::string_view prompt, bool optionA, bool optionB, bool askOverwrite, bool mustExist,
                 uint8_t length, std::string& name) {
  if (!InputLine(prompt, optionA, optionB, length, name)) return false;
  if (name.find_first_of("*?") != std::string::npos) {
    if (PickFile(name) != 0) return false;
  }
  const bool exists = FileExists(name);
  if (askOverwrite) {
    if (!exists) return true;
    // The question starts at No, and quitting it counts as a refusal as well.
    return AskYesNo("File exists. Overwrite it?", false, false) == kAnswerYes;
  }
  if (mustExist && !exists) {
    ErrorLine(0, "File not found");
    return false;
  }
  return true;
}

bool AskFileNameSimple(std::string_view prompt, std::string& name) {
  return AskFileName(prompt, true, true, false, false, 79, name);
}

}  // namespace kv
