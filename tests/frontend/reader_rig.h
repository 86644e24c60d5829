#pragma once
// The reader and the QuickScan tagger under test: the main menu's rig (a
// host, its forum IBMNET, a headless screen with keys, recording module
// doubles) with a composer double that keeps the reply header it was
// given, the message files' own messages recorded, the kit's beeps
// counted, and fixture files as the pass captures them.

#include <optional>
#include <string>
#include <vector>

#include "frontend/messages/message_ui.h"
#include "frontend/modules.h"
#include "platform/kit/beep.h"
#include "shared/formats/received.h"
#include "testutil/temp_dir.h"
#include "menu_rig.h"

namespace kv::testutil {

struct ComposeCall {
  int mail = -1;
  std::optional<ReplyHeader> reply;
};

class ReaderRig : public MenuRig {
 public:
  ReaderRig() {
    forum = &AddForum("IBMNET", "IBM Users");
    SetCurrentForum(forum);
    MenuState().currentFileBase = forumDir + "/IBMNET";
    Modules().composeMessage = [this](int mail, const ReplyHeader* reply) {
      composed.push_back({mail, reply ? std::optional<ReplyHeader>(*reply) : std::nullopt});
    };
    MessageUi ui;
    ui.error = [this](std::string_view t) { fileErrors.emplace_back(t); };
    ui.yesNo = [](std::string_view, bool) { return true; };
    ui.progressOpen = [](std::string_view) {};
    ui.progressClose = [] {};
    SetMessageFileUi(ui);
    SetKitBeep([this] { ++beeps; });
    yes = true;
  }
  ~ReaderRig() {
    SetKitBeep(nullptr);
    ResetMessageFileUi();
  }

  std::string Mes() const { return forumDir + "/IBMNET.MES"; }
  std::string Work(const std::string& ext) const { return forumDir + "/IBMNET." + ext; }
  // The forum's record as FORUMS.DB holds it now.
  ForumRecord Stored() const {
    const std::string db = ReadFile(hostDir + "/FORUMS.DB");
    EXPECT_EQ(db.size(), 640u);
    return ForumRecord(ByteView(reinterpret_cast<const uint8_t*>(db.data()), db.size()));
  }
  // Every view's text, one row a line, for a quick search.
  bool Shown(const std::string& text) const {
    for (const View& v : views)
      for (const std::string& row : v.rows)
        if (row.find(text) != std::string::npos) return true;
    return false;
  }

  ForumNode* forum;
  std::vector<ComposeCall> composed;
  std::vector<std::string> fileErrors;
  int beeps = 0;
};

// A forum visit's header message as forum entry writes it.
inline std::string VisitHeader(std::string_view date) {
  return CrLfLines({"#: 0 S0/Forum Header Announcement", "    " + std::string(date) + "  10:31:40", "Sb: Pass 1 Header",
               "Fr: Kivra", "To: John Smith 70000,100", "", "Welcome to the IBM Users Forum", ""});
}

// The messages of the forum fixture, each as the file holds it.
inline std::string Message10() {
  return CrLfLines({"#: 10 S3/Printers", "    14-Mar-94  22:10:05", "Sb: #9-LaserJet under OS/2",
               "Fr: Jane Doe 71234,567", "To: John Smith 70000,100", "", "Does the LaserJet driver work?",
               "\tIt prints at 300 dpi.", ""});
}
// Code page 437 bytes: u-umlaut 81h, sharp s E1h, a double box C9h CDh BBh.
inline std::string Message11() {
  return CrLfLines({"#: 11 S3/Printers", "    14-Mar-94  23:02:11", "Sb: #10-LaserJet under OS/2",
               "Fr: Hans M\x81ller 72000,11", "To: Jane Doe 71234,567", "",
               "Gr\x81\xE1" "e aus M\x81nchen: \xC9\xCD\xBB", ""});
}
inline std::string Message12() {
  return CrLfLines({"#: 12 S5/Utilities", "    15-Mar-94  12:00:00", "Sb: ZIP tools", "Fr: Ann Lee 73000,3",
               "To: All", "", "Which unzip do you use?", ""});
}
// Two visits: the header, 10 and 11; the header and 12.
inline std::string ForumFixture() {
  return VisitHeader("15-Mar-94") + Message10() + Message11() + VisitHeader("16-Mar-94") + Message12();
}

inline std::string Mail(std::string_view from, std::string_view subject, std::string_view text) {
  return CrLfLines({"Date:  14-Mar-94 18:05 EST", "From:  " + std::string(from), "Subj:  " + std::string(subject), "",
               std::string(text), ""});
}
// CISMAIL.MES with two retrievals of three and two mails.
inline std::string MailFixture() {
  return SomBlock("15-Mar-94", "10:31:40") + Mail("Jane Doe 71234,567", "Lunch", "Noon at the usual place?") +
         Mail("Hans Mueller 72000,11", "Drivers", "The new drivers are in LIB 3.") +
         Mail("Ann Lee 73000,3", "Meeting", "Moved to Friday.") + SomBlock("16-Mar-94", "09:00:00") +
         Mail("Jane Doe 71234,567", "Re: Lunch", "See you there.") +
         Mail("Kivra!", "What's New This Week #12", "New services.");
}

}  // namespace kv::testutil
