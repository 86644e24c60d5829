#pragma once
// The front end's record forms: the fields of a record bound into an entry
// form, and a form of one or more pages over one working copy of the
// record.
//
// The bindings write back only what the user changed, so a field left
// alone keeps its bytes exactly as they were read (a flag byte of 5 stays 5;
// the bytes behind a text's length stay too).
//
// The pages: PgDn and PgUp turn the page (the page left is first checked and
// written to the copy, so a number out of range keeps it there), Enter on a
// page's last field, or F10 or Ctrl-Enter anywhere, accepts, Esc cancels, F3 runs the
// pick hook when there is one, F1 the help on these keys. The caller
// copies the working copy over its record only when Run says it was
// accepted: a cancelled form leaves the record, and so the file, as it was.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kit/form.h"

namespace kv {

inline constexpr uint16_t kCmdNextPage = 210;
inline constexpr uint16_t kCmdPrevPage = 211;
inline constexpr uint16_t kCmdFormPick = 212;

template <class R>
int BindText(FormModel& form, std::string prompt, int row, int col, size_t capacity, int width, R& rec,
             std::string (R::*get)() const, bool (R::*set)(std::string_view)) {
  return form.AddText(std::move(prompt), row, col, capacity, width, [&rec, get] { return (rec.*get)(); },
                      [&rec, get, set](const std::string& v) {
                        if ((rec.*get)() != v) (rec.*set)(v);
                      });
}

template <class R>
int BindFlag(FormModel& form, std::string prompt, int row, int col, R& rec, bool (R::*get)() const,
             void (R::*set)(bool)) {
  return form.AddYesNo(std::move(prompt), row, col, [&rec, get] { return (rec.*get)(); },
                       [&rec, get, set](bool v) {
                         if ((rec.*get)() != v) (rec.*set)(v);
                       });
}

template <class R, class T>
int BindNumber(FormModel& form, std::string prompt, int row, int col, long low, long high, R& rec,
               T (R::*get)() const, void (R::*set)(T)) {
  return form.AddNumber(std::move(prompt), row, col, low, high, [&rec, get] { return static_cast<long>((rec.*get)()); },
                        [&rec, get, set](long v) {
                          if (static_cast<long>((rec.*get)()) != v) (rec.*set)(static_cast<T>(v));
                        });
}

// A byte shown as Yes or No: yes is any value but 0 (only 1 with onlyOne);
// a change stores 1 or 0.
template <class R>
int BindByteFlag(FormModel& form, std::string prompt, int row, int col, R& rec, uint8_t (R::*get)() const,
                 void (R::*set)(uint8_t), bool onlyOne = false) {
  auto yes = [&rec, get, onlyOne] { return onlyOne ? (rec.*get)() == 1 : (rec.*get)() != 0; };
  return form.AddYesNo(std::move(prompt), row, col, yes, [&rec, set, yes](bool v) {
    if (yes() != v) (rec.*set)(v ? 1 : 0);
  });
}

// The choices of a byte that has names for the values 0..n-1: the names,
// and one more for a value outside them, so that the value is kept while
// the user leaves the field alone.
std::vector<std::string> ByteChoices(const std::vector<std::string>& names, uint8_t value);

template <class R>
int BindByteChoice(FormModel& form, std::string prompt, int row, int col, const std::vector<std::string>& names,
                   R& rec, uint8_t (R::*get)() const, void (R::*set)(uint8_t)) {
  const uint8_t old = (rec.*get)();
  const int n = static_cast<int>(names.size());
  return form.AddChoice(
      std::move(prompt), row, col, ByteChoices(names, old),
      [&rec, get, n] { return (rec.*get)() < n ? static_cast<int>((rec.*get)()) : n; },
      [&rec, get, set, n, old](int index) {
        const uint8_t v = index < n ? static_cast<uint8_t>(index) : old;
        if ((rec.*get)() != v) (rec.*set)(v);
      });
}

// A page of a form: an entry form with texts of its own between the fields.
class FormPage : public EntryForm {
 public:
  FormPage(const Rect& interior, const ColourPairs& colours, CommandProcessor* processor);
  void AddLabel(int row, int col, std::string text);
  bool Draw() override;

 private:
  struct Label {
    int row, col;
    std::string text;
  };
  std::vector<Label> labels_;
};

// The key table of the record forms: the entry form's keys with PgDn, PgUp
// and F3 bound to the page and pick commands.
CommandProcessor& RecordFormCommands();

class FormPages {
 public:
  // A form centred on the screen: width x height inside its frame, titled
  // with the title (and the page number when there are more pages), in
  // colour set 2 with the dialog frame.
  FormPages(std::string title, int width, int height);

  FormPage& AddPage();
  int PageCount() const { return static_cast<int>(pages_.size()); }
  FormPage& Page(int n) { return *pages_[static_cast<size_t>(n)]; }
  int CurrentPage() const { return current_; }

  // F3: the hook gets the page; it may change the working copy, after which
  // the page is read from it again.
  void SetPickHook(std::function<void(FormPage& page)> hook, std::string hint);

  // Runs the pages until they are accepted and check() agrees (true), or
  // until Esc (false). check shows its own reasons; false from it goes on
  // editing where the user was.
  bool Run(const std::function<bool()>& check = {});

 private:
  void Turn(int to);
  std::string TitleOf(int page) const;

  std::string title_;
  Rect interior_;
  std::vector<std::unique_ptr<FormPage>> pages_;
  std::function<void(FormPage&)> pick_;
  std::string pickHint_;
  int current_ = 0;
};

// A path for a field of that capacity: false (and a message) when it does
// not fit, since a path is never cut.
bool PathFits(std::string_view what, const std::string& path, size_t capacity);
// A directory that is not there is offered for creation (with the parents
// it needs). False only when it was to be made and could not be (shown);
// a directory the user does not want made is left for later.
bool OfferDirectory(const std::string& dir);
// Creates the directory and the parents it needs; 0 or the DOS error.
int MakeDirectories(const std::string& dir);

}  // namespace kv
