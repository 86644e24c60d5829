#pragma once
// The writing screens of the front end: the composer of forum messages and
// mail, the outbox viewer of a reply file, and the dialog that queues a
// file to be sent as mail. The menu calls them through its module table.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "frontend/messages/reply_header.h"

namespace kv {

// How the writing screens ask for a line of text: the front end's input
// dialog when installed, else the screen services' input line.
using WritingInput = std::function<bool(std::string_view prompt, std::string& text)>;
void SetWritingInput(WritingInput input);
bool AskText(std::string_view prompt, std::string& text);

// mail 1: a mail into repPath (CISMAIL.REP of the host); 0: a forum
// message into the forum's REP file. With the message answered (the
// reader's Reply) a forum reply asks nothing and answers its number; a mail
// reply starts its recipient and subject from the mail's author and
// subject.
void ComposeMessage(int mail, const std::string& repPath, const ReplyHeader* reply = nullptr);
void ViewOutbox(const std::string& repPath);
// Adds a file sent as mail to repPath (CISMAIL.REP).
void UploadFileAsMail(const std::string& repPath);

// The editor of a reply's text, also used by the outbox: limited to the
// configuration's EditBufferSize, Alt-S puts the split mark in, F10 keeps
// the text, Esc asks. False when the user left without keeping it;
// `changed` tells whether the user changed anything.
bool EditReplyText(const std::string& title, std::string& text, bool* changed = nullptr);

}  // namespace kv
