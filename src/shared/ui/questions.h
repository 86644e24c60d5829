#pragma once
// Questions and one-line input: the yes/no bar on row 2, the boxed yes/no
// question on row 12, the input box, the file pick list and the file-name
// prompt.

#include <cstdint>
#include <string>
#include <string_view>

namespace kv {

// Answers of the yes/no questions.
inline constexpr uint8_t kAnswerNo = 0;
inline constexpr uint8_t kAnswerYes = 1;
inline constexpr uint8_t kAnswerQuit = 2;
inline constexpr uint8_t kAnswerAll = 3;

// The bar on row 2; Esc (and a bar that cannot be made) answers quit.
uint8_t AskYesNo(std::string_view prompt, bool defaultYes, bool offerAllAndQuit);
// The same question in a box on row 12.
uint8_t AskYesNoAllQuit(std::string_view prompt, bool defaultYes, bool offerAllAndQuit);

// One line of input in a box on row 12: the text may grow to length
// characters. optionA trims the accepted text, optionB lets the first typed
// character replace it; masked shows "*" for every character (passwords).
// True when accepted; only then does text change.
bool InputLine(std::string_view prompt, bool optionA, bool optionB, uint8_t length, std::string& text,
               bool masked = false);

// The directory pick list over the mask; 0 with the chosen path in mask,
// else the list's answer or the kit's error code.
uint16_t PickFile(std::string& mask);

bool AskFileName(std::string_view prompt, bool optionA, bool optionB, bool askOverwrite, bool mustExist,
                 uint8_t length, std::string& name);
bool AskFileNameSimple(std::string_view prompt, std::string& name);

}  // namespace kv
