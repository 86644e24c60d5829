#pragma once
// A scratch folder, a recording of what the message modules tell the user,
// a pinned clock, and a forum list with one forum whose work files live in
// the folder.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datafiles/forum_database.h"
#include "frontend/messages/message_ui.h"
#include "platform/dos/clock.h"
#include "testutil/temp_dir.h"

namespace kv::testing {

class MessagesRig {
 public:
  MessagesRig() {
    MessageUi ui;
    ui.error = [this](std::string_view t) { errors.emplace_back(t); };
    ui.yesNo = [this](std::string_view t, bool) {
      questions.emplace_back(t);
      return answerYes;
    };
    ui.progressOpen = [this](std::string_view t) { progress.emplace_back(t); };
    ui.progressClose = [] {};
    SetMessageFileUi(ui);
    clock.Set(CivilToMs(1994, 3, 15, 10, 31, 40));
    SetClock(&clock);
    ClearForumNodes();
  }
  ~MessagesRig() {
    ClearForumNodes();
    SetClock(nullptr);
    ResetMessageFileUi();
  }

  // A forum "IBMNET" whose directory is the scratch folder.
  ForumNode& AddForum(bool skipDuplicates = false) {
    ForumNode node;
    node.SetForumId("IBMNET");
    node.SetForumDir(dir.path());
    node.SetSkipDuplicates(skipDuplicates);
    ForumNodeList().push_back(node);
    return ForumNodeList().back();
  }

  testutil::TempDir dir;
  TestClock clock;
  std::vector<std::string> errors;
  std::vector<std::string> questions;
  std::vector<std::string> progress;
  bool answerYes = true;
};

}  // namespace kv::testing
