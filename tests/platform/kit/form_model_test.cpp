/*
 * Drives a form through key scripts and compares the fields, the refusals and the bound record.
 * Load brings values in through getters, HandleCommand edits the form's own copies, and the
 * setters run only when an accept or Commit finds the values valid. TestForm supplies one form
 * with six fields and counts setter calls, so a test can tell an edit that is merely shown from
 * one that reached the record.
 */
#include "platform/kit/form_model.h"

#include <gtest/gtest.h>

#include "platform/kit/form.h"
#include "script_commands.h"

namespace kv {
namespace {

using testutil::ScriptCommands;

// The defaults are the values each test starts from, and the compared equality lets a whole record
// be checked at once. Changing a default changes the expected texts and the cases that use
// Record{}.
struct Record {
  std::string name = "Sim";
  long port = 2;
  bool active = true;
  int speed = 1;  // 1200
  std::string password = "pw";
  std::string note = "fixed";
  bool operator==(const Record&) const = default;
};

// Field 0 name (8 characters in 6 columns), 1 port (1 to 4), 2 active,
// 3 speed, 4 password, 5 a protected note.
struct TestForm {
  // The getters and setters capture this, so a TestForm must stay where it was built; a copy's
  // form would still read and write the first object's record.
  Record record;
  FormModel form;
  int writes = 0;
  TestForm() {
    // The comma joins the assignment and the count in one expression, so a setter that stores an
    // equal value is counted too.
    form.AddText("Name: ", 1, 1, 8, 6, [this] { return record.name; },
                 [this](const std::string& v) { record.name = v, ++writes; });
    form.AddNumber("Port: ", 2, 1, 1, 4, [this] { return record.port; }, [this](long v) { record.port = v, ++writes; });
    form.AddYesNo("Active: ", 3, 1, [this] { return record.active; }, [this](bool v) { record.active = v, ++writes; });
    // The record holds the index of the choice, not the speed itself: 1 stands for "1200" and 3
    // for "9600".
    form.AddChoice("Speed: ", 4, 1, {"300", "1200", "2400", "9600"}, [this] { return record.speed; },
                   [this](int v) { record.speed = v, ++writes; });
    form.AddMasked("Password: ", 5, 1, 6, 6, [this] { return record.password; },
                   [this](const std::string& v) { record.password = v, ++writes; });
    int note = form.AddText("Note: ", 6, 1, 10, 10, [this] { return record.note; },
                            [this](const std::string& v) { record.note = v, ++writes; });
    form.SetProtected(note, true);
    // Loading comes after the fields are added, since it fills them through their getters.
    form.Load();
  }
  // Plays the keys until one ends the form; returns its result, or
  // kContinue, and counts the refused keys.
  FormResult Play(const std::string& keys, int* refused = nullptr) {
    FormResult last = FormResult::kContinue;
    // The form's own table turns the keys into commands. A refused key does not stop the script,
    // and the caller's count is added to, not reset, so it runs on over several calls.
    for (const auto& c : ScriptCommands(FormCommands().Table(), keys)) {
      last = form.HandleCommand(c.command, c.key);
      if (last == FormResult::kRefused && refused) ++*refused;
      if (last == FormResult::kAccepted || last == FormResult::kCancelled) break;
    }
    // A refusal on the last key is reported as kContinue, because the form is still open; the
    // count is the way to see it.
    return last == FormResult::kRefused ? FormResult::kContinue : last;
  }
};

TEST(FormModel, KeysMoveBetweenTheOpenFields) {
  struct Case {
    const char* keys;
    int current;
  } cases[] = {
      {"", 0},
      {"<Tab><Tab><Tab>", 3},
      {"<Down><Down>", 2},
      {"<Enter><Enter>", 2},
      {"<Tab><Tab><Tab><Tab><Tab>", 0},  // round past the protected note
      {"<Shift-Tab>", 4},
      {"<Up><Up>", 3},
      {"<Tab><Shift-Tab>", 0},
  };
  // A fresh form for each case starts it at field 0. Backward moves wrap past the note as well: Up
  // twice goes from 0 to 4, then 3.
  for (const auto& c : cases) {
    TestForm t;
    EXPECT_EQ(t.Play(c.keys), FormResult::kContinue) << c.keys;
    EXPECT_EQ(t.form.Current(), c.current) << c.keys;
    EXPECT_EQ(t.writes, 0) << c.keys;
  }
}

TEST(FormModel, EditsAreCommittedOnlyByAccept) {
  struct Case {
    const char* keys;
    FormResult result;
    Record expected;  // the record afterwards
  } cases[] = {
      // Every field edited, then Esc: the record stays as it was.
      {"<Ctrl-Y>Host<Tab><Backspace>4<Tab>n<Tab><Right><Tab>x<Esc>", FormResult::kCancelled, Record{}},
      // The same edits accepted with Enter on the last open field.
      {"<Ctrl-Y>Host<Tab><Backspace>4<Tab>n<Tab><Right><Tab>x<Enter>", FormResult::kAccepted,
       Record{"Host", 4, false, 2, "pwx", "fixed"}},
      // Ctrl-Enter accepts from any field.
      {"<End>2<Ctrl-Enter>", FormResult::kAccepted, Record{"Sim2", 2, true, 1, "pw", "fixed"}},
      // The right button cancels too.
      {"<Ctrl-Y>Other<Mouse-Right 1 1>", FormResult::kCancelled, Record{}},
  };
  for (const auto& c : cases) {
    TestForm t;
    EXPECT_EQ(t.Play(c.keys), c.result) << c.keys;
    EXPECT_EQ(t.record, c.expected) << c.keys;
    // Accept writes all five open fields, even those not edited: the Ctrl-Enter case changes only
    // the name and still counts 5.
    EXPECT_EQ(t.writes, c.result == FormResult::kAccepted ? 5 : 0) << c.keys;  // never the protected note
  }
}

TEST(FormModel, NumbersMustBeInTheirRange) {
  TestForm t;
  int refused = 0;
  // Port starts as "2"; Ctrl-Y empties the field and 9 is taken as a digit. The range is tested
  // only on leaving, so it is Tab that is refused.
  t.Play("<Tab><Ctrl-Y>9<Tab>", &refused);
  EXPECT_EQ(refused, 1);
  EXPECT_EQ(t.form.Current(), 1);  // it stays in the field
  EXPECT_EQ(t.form.Error(), "Enter a number from 1 to 4");
  EXPECT_EQ(t.Play("<Ctrl-Enter>", &refused), FormResult::kContinue);  // accept refused too
  EXPECT_EQ(refused, 2);
  EXPECT_EQ(t.writes, 0);
  t.Play("<Ctrl-Y><Ctrl-Enter>", &refused);  // empty is no number either
  EXPECT_EQ(refused, 3);
  EXPECT_EQ(t.Play("<Backspace>3<Ctrl-Enter>"), FormResult::kAccepted);
  EXPECT_EQ(t.record.port, 3);
}

TEST(FormModel, NumberFieldsTakeDigitsAndASignOnlyWhereItMayStand) {
  long value = 4;
  FormModel f;
  f.AddNumber("Offset: ", 1, 1, -50, 50, [&] { return value; }, [&](long v) { value = v; });
  f.Load();
  // Three columns hold the longest value in the range, "-50".
  EXPECT_EQ(f.Field(0).width, 3);
  int refused = 0;
  // The field starts as "4" with the cursor behind it, where a sign cannot stand. After Home the
  // sign is taken, giving "-4", and the 7 typed at the end makes "-47", which is in range.
  for (const auto& c : ScriptCommands(FormCommands().Table(), "x-<Home>-<End>-7.")) {
    if (f.HandleCommand(c.command, c.key) == FormResult::kRefused) ++refused;
  }
  EXPECT_EQ(refused, 4);  // x, the second and third "-", "."
  EXPECT_EQ(f.Shown(0), "-47");
  EXPECT_TRUE(f.Commit());
  EXPECT_EQ(value, -47);
}

TEST(FormModel, FieldsShowTheirValues) {
  TestForm t;
  int refused = 0;
  t.Play("<Ctrl-Y>abcdefghij", &refused);
  EXPECT_EQ(refused, 2);  // the capacity is 8
  // The text is now "abcdefgh" with the cursor at index 8. Six columns ending at the cursor start
  // at index 3, which leaves "defgh" and one blank.
  EXPECT_EQ(t.form.Shown(0), "defgh ");  // 6 columns, the cursor after the text
  EXPECT_EQ(t.form.Shown(1), "2");
  EXPECT_EQ(t.form.Shown(2), "Yes");
  EXPECT_EQ(t.form.Shown(3), "1200");
  EXPECT_EQ(t.form.Shown(4), "**    ");
  EXPECT_EQ(t.form.Shown(5), "fixed     ");
  EXPECT_TRUE(t.form.Changed());
}

// Both kinds of field pad to their longest word, hence "No " and "300 ". Speed starts at index 1,
// so two Lefts go to 0 and then round to 3. A typed digit picks the choice that begins with it.
TEST(FormModel, ChoicesAndYesNoByKey) {
  struct Case {
    const char* keys;
    const char* active;
    const char* speed;
  } cases[] = {
      {"<Tab><Tab>n<Tab><Right>", "No ", "2400"},
      {"<Tab><Tab><Space><Tab><Left><Left>", "No ", "9600"},  // round to the last
      {"<Tab><Tab><Space><Space><Tab>9", "Yes", "9600"},
      {"<Tab><Tab>y<Tab>3", "Yes", "300 "},
      {"<Tab><Tab><Right><Tab><End><Home>", "No ", "300 "},
  };
  for (const auto& c : cases) {
    TestForm t;
    t.Play(c.keys);
    EXPECT_EQ(t.form.Shown(2), c.active) << c.keys;
    EXPECT_EQ(t.form.Shown(3), c.speed) << c.keys;
  }
  TestForm t;
  int refused = 0;
  t.Play("<Tab><Tab><Tab>7", &refused);  // no speed begins with 7
  EXPECT_EQ(refused, 1);
}

TEST(FormModel, AProtectedFieldCannotBeMadeCurrent) {
  TestForm t;
  EXPECT_FALSE(t.form.SetCurrent(5));
  EXPECT_TRUE(t.form.SetCurrent(3));
  EXPECT_EQ(t.form.Current(), 3);
  // Moving to another field does not count as a change.
  EXPECT_FALSE(t.form.Changed());
}

}  // namespace
}  // namespace kv
