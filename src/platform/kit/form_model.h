#pragma once
// The model of the kit's entry form: fields with prompts, each bound to a
// record through a getter and a setter. Load() copies the record's values
// into the form; the form edits only its copy; Commit() (on accept) writes
// the copy back through the setters, and a cancelled form writes nothing.
// Drawing and key reading are the form's; this part turns commands into
// edits and moves, so it can be tested on its own.
//
// Field kinds:
//   text    up to `capacity` characters, shown in `width` columns that
//           scroll sideways;
//   masked  a text that shows "*" for each character (passwords);
//   number  a whole number from `low` to `high`: digits, and a leading "-"
//           when low is negative; checked when the field is left and on
//           accept;
//   yes/no  "Yes" or "No": Y, N, Space, Left and Right;
//   choice  one of a list of texts: Space and Right the next, Left the one
//           before, Home and End the first and last, a letter the next
//           choice that begins with it.
//
// Moves: Tab, Down and Enter go to the next field, Shift-Tab and Up to the
// one before (round from the last to the first and back); Enter on the last
// field and Ctrl-Enter anywhere accept; Esc cancels. Protected fields are
// shown but never current.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/kit/lineedit_model.h"

namespace kv {

enum class FieldKind { kText, kMasked, kNumber, kYesNo, kChoice };

enum class FormResult {
  kContinue,   // go on editing
  kAccepted,   // every field checked and written back to the record
  kCancelled,  // Esc: the record is untouched
  kRefused,    // the key was refused: no room, or a number out of range (Error() says)
};

struct FormField {
  FieldKind kind = FieldKind::kText;
  std::string prompt;
  int row = 1;  // the prompt's place in the form (1-based); the field follows it
  int col = 1;
  int width = 1;        // the field's columns
  size_t capacity = 0;  // text and masked: the most characters
  long low = 0;         // number: the range
  long high = 0;
  std::vector<std::string> choices;  // choice
  bool isProtected = false;
  // The value being edited: the text of text, masked and number fields, the
  // index of yes/no (1 yes) and choice fields.
  std::string text;
  int index = 0;

  int FieldCol() const { return col + static_cast<int>(prompt.size()); }
};

class FormModel {
 public:
  using TextGet = std::function<std::string()>;
  using TextSet = std::function<void(const std::string&)>;
  using NumberGet = std::function<long()>;
  using NumberSet = std::function<void(long)>;
  using FlagGet = std::function<bool()>;
  using FlagSet = std::function<void(bool)>;
  using IndexGet = std::function<int()>;
  using IndexSet = std::function<void(int)>;

  // Each returns the field's number (from 0). The field shows right after
  // its prompt; a number field is as wide as its wider bound.
  int AddText(std::string prompt, int row, int col, size_t capacity, int width, TextGet get, TextSet set);
  int AddMasked(std::string prompt, int row, int col, size_t capacity, int width, TextGet get, TextSet set);
  int AddNumber(std::string prompt, int row, int col, long low, long high, NumberGet get, NumberSet set);
  int AddYesNo(std::string prompt, int row, int col, FlagGet get, FlagSet set);
  int AddChoice(std::string prompt, int row, int col, std::vector<std::string> choices, IndexGet get, IndexSet set);
  void SetProtected(int field, bool on);

  // Reads every field from the record; the first open field becomes current.
  void Load();
  // One command of the kit's command processor with the key that gave it.
  FormResult HandleCommand(uint16_t command, uint16_t key);
  // Checks every field and writes them all through their setters; false
  // (nothing written, the bad field current, Error() set) when one fails.
  bool Commit();

  int FieldCount() const { return static_cast<int>(fields_.size()); }
  const FormField& Field(int field) const { return fields_[static_cast<size_t>(field)]; }
  // The field being edited; -1 when every field is protected.
  int Current() const { return current_; }
  // Makes another field current; false when it cannot be (protected, or
  // the current one holds a number out of range).
  bool SetCurrent(int field);

  // What a field shows in its columns: the text (or its mask), "Yes" or
  // "No", the choice; padded with blanks to the field's width.
  std::string Shown(int field) const;
  // The cursor's column in the current field (from 0).
  int CursorColumn() const;
  bool InsertMode() const;
  // True when any field's value differs from what Load() read.
  bool Changed() const;
  const std::string& Error() const { return error_; }

 private:
  struct Binding {
    TextGet getText;
    TextSet setText;
    NumberGet getNumber;
    NumberSet setNumber;
    FlagGet getFlag;
    FlagSet setFlag;
    IndexGet getIndex;
    IndexSet setIndex;
  };

  int Add(FormField field, Binding binding);
  void Enter(int field);
  void Leave();  // the line editor's text back into the field
  bool Check(int field);
  bool Move(int step);
  FormResult Accept();
  FormResult EditText(uint16_t command, uint16_t key);
  FormResult EditChoice(uint16_t command, uint16_t key);

  std::vector<FormField> fields_;
  std::vector<Binding> bindings_;
  std::vector<FormField> loaded_;
  int current_ = -1;
  std::optional<LineEditModel> edit_;
  bool insert_ = true;
  std::string error_;
};

}  // namespace kv
