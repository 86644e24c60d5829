/*
 * Keeps an entry form's fields and their getters and setters in two parallel vectors, and turns
 * commands into edits, moves and a final write-back. Load() fills the fields and enters the first
 * open one. While a text field is current its live text is in the line editor, not in the field,
 * so Leave() must bring it back before Check() or a setter reads it. HandleCommand() deals with
 * moves, accept and cancel itself and passes the other commands to EditText() or EditChoice().
 */
#include "platform/kit/form_model.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "platform/kit/commands.h"

namespace kv {

namespace {

constexpr char kMaskChar = '*';

bool IsTextKind(FieldKind k) { return k == FieldKind::kText || k == FieldKind::kMasked || k == FieldKind::kNumber; }

// True only when the whole text is one number that fits a long. "12a" fails because parsing stops
// before the end, and empty or overflowing text fails through the error code.
bool ParseNumber(const std::string& text, long& value) {
  const char* b = text.data();
  const char* e = b + text.size();
  auto [end, ec] = std::from_chars(b, e, value);
  return ec == std::errc() && end == e && b != e;
}

// Counts the minus sign too, so -5 gives 2.
int Digits(long v) { return static_cast<int>(std::to_string(v).size()); }

FormField NewField(FieldKind kind, std::string prompt, int row, int col) {
  FormField f;
  f.kind = kind;
  f.prompt = std::move(prompt);
  f.row = row;
  f.col = col;
  return f;
}

}  // namespace

// The two pushes belong together: a field's number is its index in both vectors. A width below 1
// becomes 1.
int FormModel::Add(FormField field, Binding binding) {
  field.width = std::max(1, field.width);
  fields_.push_back(std::move(field));
  bindings_.push_back(std::move(binding));
  return FieldCount() - 1;
}

int FormModel::AddText(std::string prompt, int row, int col, size_t capacity, int width, TextGet get, TextSet set) {
  FormField f = NewField(FieldKind::kText, std::move(prompt), row, col);
  f.capacity = capacity;
  f.width = width;
  Binding b;
  b.getText = std::move(get);
  b.setText = std::move(set);
  return Add(std::move(f), std::move(b));
}

int FormModel::AddMasked(std::string prompt, int row, int col, size_t capacity, int width, TextGet get,
                         TextSet set) {
  int n = AddText(std::move(prompt), row, col, capacity, width, std::move(get), std::move(set));
  fields_[static_cast<size_t>(n)].kind = FieldKind::kMasked;
  return n;
}

int FormModel::AddNumber(std::string prompt, int row, int col, long low, long high, NumberGet get, NumberSet set) {
  FormField f = NewField(FieldKind::kNumber, std::move(prompt), row, col);
  // The bounds may come in either order. For -5 to 100 the widths are 2 and 3, so the field gets 3
  // columns and a capacity of 3 characters.
  f.low = std::min(low, high);
  f.high = std::max(low, high);
  f.width = std::max(Digits(f.low), Digits(f.high));
  f.capacity = static_cast<size_t>(f.width);
  Binding b;
  b.getNumber = std::move(get);
  b.setNumber = std::move(set);
  return Add(std::move(f), std::move(b));
}

int FormModel::AddYesNo(std::string prompt, int row, int col, FlagGet get, FlagSet set) {
  FormField f = NewField(FieldKind::kYesNo, std::move(prompt), row, col);
  // The order matters: index 1 must be "Yes", because Load() and Commit() map true to 1.
  f.choices = {"No", "Yes"};
  f.width = 3;
  Binding b;
  b.getFlag = std::move(get);
  b.setFlag = std::move(set);
  return Add(std::move(f), std::move(b));
}

int FormModel::AddChoice(std::string prompt, int row, int col, std::vector<std::string> choices, IndexGet get,
                         IndexSet set) {
  FormField f = NewField(FieldKind::kChoice, std::move(prompt), row, col);
  // An empty list gets one empty choice, so that index 0 exists for Shown() and EditChoice() never
  // takes a remainder by 0.
  if (choices.empty()) choices.emplace_back();
  for (const std::string& c : choices) f.width = std::max(f.width, static_cast<int>(c.size()));
  f.choices = std::move(choices);
  Binding b;
  b.getIndex = std::move(get);
  b.setIndex = std::move(set);
  return Add(std::move(f), std::move(b));
}

// Changes only the flag; current_ stays where it is. An unknown field number is ignored.
void FormModel::SetProtected(int field, bool on) {
  if (field < 0 || field >= FieldCount()) return;
  fields_[static_cast<size_t>(field)].isProtected = on;
}

void FormModel::Load() {
  edit_.reset();
  for (size_t i = 0; i < fields_.size(); ++i) {
    FormField& f = fields_[i];
    const Binding& b = bindings_[i];
    switch (f.kind) {
      case FieldKind::kText:
      // Text beyond the capacity is cut here, and a field without a getter starts empty.
      case FieldKind::kMasked: f.text = b.getText ? b.getText().substr(0, f.capacity) : std::string(); break;
      case FieldKind::kNumber: f.text = std::to_string(b.getNumber ? b.getNumber() : 0); break;
      case FieldKind::kYesNo: f.index = b.getFlag && b.getFlag() ? 1 : 0; break;
      case FieldKind::kChoice: {
        const int n = b.getIndex ? b.getIndex() : 0;
        // An index outside the list falls back to the first choice.
        f.index = n >= 0 && n < static_cast<int>(f.choices.size()) ? n : 0;
        break;
      }
    }
  }
  // Taken after the values were cut and corrected, so those adjustments do not count as changes in
  // Changed().
  loaded_ = fields_;
  error_.clear();
  current_ = -1;
  for (int i = 0; i < FieldCount(); ++i) {
    if (!Field(i).isProtected) {
      Enter(i);
      break;
    }
  }
}

// Makes the field current without checking the one before; callers do Leave() and Check() first
// where they are needed. Only text kinds get a line editor, so edit_ is empty on yes/no and choice
// fields.
void FormModel::Enter(int field) {
  current_ = field;
  edit_.reset();
  const FormField& f = Field(field);
  if (!IsTextKind(f.kind)) return;
  edit_.emplace(f.text, f.capacity, static_cast<size_t>(f.width));
  edit_->SetInsertMode(insert_);
}

// Also saves the insert mode, which the next text field's editor then takes over. Does nothing
// when no editor is open.
void FormModel::Leave() {
  if (!edit_ || current_ < 0) return;
  fields_[static_cast<size_t>(current_)].text = edit_->Text();
  insert_ = edit_->InsertMode();
  edit_.reset();
}

// Reads the field's stored text, so an open editor must be closed with Leave() first. Only number
// fields can fail.
bool FormModel::Check(int field) {
  const FormField& f = Field(field);
  if (f.kind != FieldKind::kNumber) return true;
  long v = 0;
  if (ParseNumber(f.text, v) && v >= f.low && v <= f.high) return true;
  error_ = "Enter a number from " + std::to_string(f.low) + " to " + std::to_string(f.high);
  return false;
}

bool FormModel::SetCurrent(int field) {
  if (field < 0 || field >= FieldCount() || Field(field).isProtected) return false;
  if (field == current_) return true;
  if (current_ >= 0) {
    Leave();
    if (!Check(current_)) {
      // Leave() dropped the editor, so the refused field needs a new one before editing can go on.
      Enter(current_);
      return false;
    }
  }
  Enter(field);
  return true;
}

bool FormModel::Move(int step) {
  for (int n = 1; n <= FieldCount(); ++n) {
    // Adding the count before the second remainder keeps the index from going negative. With 3
    // fields, current 0 and step -1, -1 % 3 is -1, and adding 3 gives 2, the last field. The final
    // n comes back to the current field, so a single open field moves to itself and succeeds.
    const int i = ((current_ + step * n) % FieldCount() + FieldCount()) % FieldCount();
    if (!Field(i).isProtected) return SetCurrent(i);
  }
  return false;
}

bool FormModel::Commit() {
  const int keep = current_;
  Leave();
  // All open fields are checked before the first setter runs, so a bad number cannot leave the
  // record half written. Protected fields are neither checked nor written.
  for (int i = 0; i < FieldCount(); ++i) {
    if (!Field(i).isProtected && !Check(i)) {
      Enter(i);
      return false;
    }
  }
  for (size_t i = 0; i < fields_.size(); ++i) {
    const FormField& f = fields_[i];
    const Binding& b = bindings_[i];
    if (f.isProtected) continue;
    long v = 0;
    switch (f.kind) {
      case FieldKind::kText:
      case FieldKind::kMasked:
        if (b.setText) b.setText(f.text);
        break;
      case FieldKind::kNumber:
        if (b.setNumber && ParseNumber(f.text, v)) b.setNumber(v);
        break;
      case FieldKind::kYesNo:
        if (b.setFlag) b.setFlag(f.index == 1);
        break;
      case FieldKind::kChoice:
        if (b.setIndex) b.setIndex(f.index);
        break;
    }
  }
  // The written values become the new base for Changed().
  loaded_ = fields_;
  // Leave() closed the editor, so the field that was current is entered again for further editing.
  if (keep >= 0) Enter(keep);
  return true;
}

FormResult FormModel::Accept() { return Commit() ? FormResult::kAccepted : FormResult::kRefused; }

FormResult FormModel::HandleCommand(uint16_t command, uint16_t key) {
  // An error message lasts only until the next command.
  error_.clear();
  switch (command) {
    case kCmdQuit:
    case kCmdMouseQuit: return FormResult::kCancelled;
    case kCmdAccept: return Accept();
    case kCmdSelect: {
      // Finds the last open field, since protected ones may follow it. With every field protected,
      // last and current_ are both -1 and the command accepts.
      int last = -1;
      for (int i = 0; i < FieldCount(); ++i)
        if (!Field(i).isProtected) last = i;
      if (current_ == last) return Accept();
      return Move(+1) ? FormResult::kContinue : FormResult::kRefused;
    }
    case kCmdNextField:
    case kCmdDown: return current_ < 0 || Move(+1) ? FormResult::kContinue : FormResult::kRefused;
    case kCmdPrevField:
    case kCmdUp: return current_ < 0 || Move(-1) ? FormResult::kContinue : FormResult::kRefused;
    default: break;
  }
  if (current_ < 0) return FormResult::kContinue;
  return IsTextKind(Field(current_).kind) ? EditText(command, key) : EditChoice(command, key);
}

FormResult FormModel::EditText(uint16_t command, uint16_t key) {
  const FormField& f = Field(current_);
  const uint8_t ch = static_cast<uint8_t>(key & 0xFF);
  // Backspace and Ctrl-Y also arrive as kCmdChar but are editing keys, so the digit filter must
  // let them through.
  const bool typed = command == kCmdChar && ch != kBackspaceChar && ch != kCtrlYChar;
  if (typed && f.kind == FieldKind::kNumber) {
    const bool digit = ch >= '0' && ch <= '9';
    // A minus is taken only at the start, only once, and only when the range goes below 0. The
    // range itself waits for Check(), since a half-typed number may still be too small.
    const bool sign = ch == '-' && f.low < 0 && edit_->Cursor() == 0 && edit_->Text().find('-') == std::string::npos;
    if (!digit && !sign) return FormResult::kRefused;
  }
  const std::string before = edit_->Text();
  edit_->HandleCommand(command, key);
  // A typed character that changed nothing found the field full.
  if (typed && ch >= 0x20 && edit_->Text() == before && before.size() >= f.capacity) return FormResult::kRefused;
  return FormResult::kContinue;
}

FormResult FormModel::EditChoice(uint16_t command, uint16_t key) {
  FormField& f = fields_[static_cast<size_t>(current_)];
  const int n = static_cast<int>(f.choices.size());
  const uint8_t ch = static_cast<uint8_t>(key & 0xFF);
  switch (command) {
    case kCmdRight: f.index = (f.index + 1) % n; return FormResult::kContinue;
    // Adding n first avoids a negative remainder: with 3 choices, index 0 goes to (0 + 3 - 1) % 3
    // = 2.
    case kCmdLeft: f.index = (f.index + n - 1) % n; return FormResult::kContinue;
    case kCmdHome: f.index = 0; return FormResult::kContinue;
    case kCmdEnd: f.index = n - 1; return FormResult::kContinue;
    case kCmdChar: break;
    default: return FormResult::kContinue;
  }
  if (ch == ' ') {
    f.index = (f.index + 1) % n;
    return FormResult::kContinue;
  }
  const int letter = std::toupper(ch);
  // The search starts after the current choice and ends on it, so repeating a letter cycles
  // through its matches. With Red, Rose, Blue at index 0, R goes to 1 and R again passes Blue and
  // returns to 0. Y and N on a yes/no field work the same way.
  for (int step = 1; step <= n; ++step) {
    const int i = (f.index + step) % n;
    if (!f.choices[static_cast<size_t>(i)].empty() &&
        std::toupper(static_cast<uint8_t>(f.choices[static_cast<size_t>(i)][0])) == letter) {
      f.index = i;
      return FormResult::kContinue;
    }
  }
  return FormResult::kRefused;
}

std::string FormModel::Shown(int field) const {
  const FormField& f = Field(field);
  std::string out;
  if (IsTextKind(f.kind)) {
    const char mask = f.kind == FieldKind::kMasked ? kMaskChar : 0;
    // The current field's stored text is out of date while the editor is open, so the editor
    // supplies the view, scrolling included.
    if (field == current_ && edit_) return edit_->Visible(mask);
    out = f.text.substr(0, static_cast<size_t>(f.width));
    if (mask) out.assign(out.size(), mask);
  } else {
    out = f.choices[static_cast<size_t>(f.index)];
  }
  out.resize(static_cast<size_t>(f.width), ' ');
  return out;
}

int FormModel::CursorColumn() const { return edit_ ? static_cast<int>(edit_->CursorColumn()) : 0; }

bool FormModel::InsertMode() const { return edit_ ? edit_->InsertMode() : insert_; }

bool FormModel::Changed() const {
  // The sizes differ when fields were added after the last Load() or Commit(); there is nothing to
  // compare then, so the answer is false.
  if (loaded_.size() != fields_.size()) return false;
  for (int i = 0; i < FieldCount(); ++i) {
    const FormField& now = Field(i);
    const FormField& then = loaded_[static_cast<size_t>(i)];
    // Takes the open editor's text, so typing counts before the field is left.
    const std::string text = i == current_ && edit_ ? edit_->Text() : now.text;
    if (text != then.text || now.index != then.index) return true;
  }
  return false;
}

}  // namespace kv
