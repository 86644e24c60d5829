#pragma once
// The kit's one-line editor and its one-character prompt. Both write a
// prompt and a field at a screen position and read keys through the
// editor's command processor until the edit is accepted (Enter) or given
// up (Esc). The field scrolls sideways when the text is longer than the
// columns it has; a masked editor shows every character as "*".
//
// Option words. The first word:
//   kEditReplaceFirst  the first typed character replaces the whole text.
// The second word:
//   kEditTrim          the accepted text loses its blanks at both ends;
//   kEditAutoAccept    the one-character prompt ends as soon as an accepted
//                      letter is typed (else it waits for Enter);
//   kEditUpperCase     the one-character prompt's letters count in upper case;
//   kEditMasked        the text shows as "*" (passwords).

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/kit/colours.h"
#include "platform/kit/command_processor.h"

namespace kv {

inline constexpr uint16_t kEditReplaceFirst = 0x2000;  // first word

inline constexpr uint16_t kEditTrim = 0x0200;        // second word
inline constexpr uint16_t kEditAutoAccept = 0x0800;
inline constexpr uint16_t kEditUpperCase = 0x4000;
inline constexpr uint16_t kEditMasked = 0x0010;

inline constexpr char kEditMaskChar = '*';

// The command processor that every line editor uses unless given its own.
CommandProcessor& LineEditorCommands();

class LineEditor {
 public:
  explicit LineEditor(const ColourPairs& colours, uint16_t options1 = 0, uint16_t options2 = 0,
                      CommandProcessor* processor = nullptr);

  const ColourPairs& Colours() const { return colours_; }
  uint16_t Options1() const { return options1_; }
  uint16_t Options2() const { return options2_; }
  void SetOptions1(uint16_t bits, bool on) { options1_ = on ? (options1_ | bits) : (options1_ & ~bits); }
  void SetOptions2(uint16_t bits, bool on) { options2_ = on ? (options2_ | bits) : (options2_ & ~bits); }
  CommandProcessor& Processor() { return *processor_; }

  // Edits text: the prompt at screen (row, col), the field right after it,
  // `width` columns wide; the text may grow to maxLength. Only an accepted
  // edit changes text. Returns the command that ended it (kCmdSelect,
  // kCmdQuit, or a program command of 200 and up bound in the table).
  uint16_t ReadString(std::string_view prompt, int row, int col, size_t maxLength, size_t width,
                      std::string& text);

  // The one-character prompt: the prompt at (row, col) and after it one
  // field holding answer. Only the characters in `accepted` can be typed;
  // Enter takes the shown answer. Returns the command that ended it.
  uint16_t ReadChar(std::string_view prompt, int row, int col, std::string_view accepted, char& answer);

  uint16_t LastCommand() const { return lastCommand_; }

 private:
  uint8_t PromptAttr() const { return colours_.Attr(kPromptPair); }
  uint8_t FieldAttr() const { return colours_.Attr(kSelectedFieldPair); }

  ColourPairs colours_;
  uint16_t options1_;
  uint16_t options2_;
  CommandProcessor* processor_;
  uint16_t lastCommand_ = 0;
};

}  // namespace kv
