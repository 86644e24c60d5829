/*
 * Collects the addressee and subject of a forum message or mail, runs the text editor, and passes
 * the finished header line and body to QueueReply. Questions go through AskText, which uses the
 * installed input hook or else the plain input line. Nothing is written until the questions are
 * answered and the text is kept, so leaving earlier has no effect on the reply file. EditReplyText
 * also works on an existing text and can report whether it was changed.
 */
#include <optional>

#include "datafiles/address_book.h"
#include "datafiles/picklists/picklists.h"
#include "frontend/messages/message_ui.h"
#include "frontend/messages/reply_writers.h"
#include "frontend/writing/drafts.h"
#include "frontend/writing/screens.h"
#include "platform/kit/commands.h"
#include "platform/kit/texteditor.h"
#include "platform/screen/key_codes.h"
#include "platform/screen/screen.h"
#include "shared/config/config.h"
#include "shared/ui/questions.h"
#include "shared/ui/ui_state.h"

namespace kv {

namespace {

// Bound as a byte but compared as 16 bits below, so the value must fit in a byte or F10 would
// never match.
constexpr uint16_t kCmdKeep = kCmdUser;
constexpr int kWrapWidth = 72;

// Made on first use, so it exists whenever a hook is installed. An empty function brings the plain
// input line back.
WritingInput& InputHook() {
  static WritingInput hook;
  return hook;
}

bool Ask(std::string_view prompt, std::string& text) { return AskText(prompt, text); }

// Recipients typed, or picked from the address book when the answer is
// empty (one pick after the other until Esc).
bool AskRecipients(std::vector<std::string>& recipients, std::string typed) {
  if (!Ask("To (empty: address book):", typed)) return false;
  if (!typed.empty()) {
    // The answer is taken whole as one recipient; it is not split at any separator.
    recipients.push_back(typed);
    return true;
  }
  while (const std::string* line = PickAddressEntry()) {
    AddressEntry entry;
    ExpandAddressEntry(entry, *line);
    // An entry without an address is passed over and picking goes on. If no address was gathered
    // by Esc, the result is false and the mail is dropped.
    if (!entry.address.empty()) recipients.push_back(entry.address);
  }
  return !recipients.empty();
}

bool ComposeForum(const std::string& repPath, const ReplyHeader* replyTo) {
  ForumDraft draft;
  if (replyTo) {
    draft.command = ForumReplyCommand(replyTo->messageNumber);
    draft.recipient = replyTo->from;
    // The subject is taken as it stands, whereas a mail reply gets "Re: " put before it.
    draft.subject = replyTo->subject;
  } else {
    draft.command = std::string(kForumNewCommand);
    draft.recipient = "All";
    if (!Ask("To:", draft.recipient) || !Ask("Subject:", draft.subject) || !Ask("Section:", draft.section))
      return false;
  }
  std::string text;
  const std::string title = replyTo ? " Reply to #" + std::to_string(replyTo->messageNumber) + " " : " New message ";
  if (!EditReplyText(title, text)) return false;
  return QueueReply(repPath, ForumHeaderLine(draft), text);
}

bool ComposeMail(const std::string& repPath, const ReplyHeader* replyTo) {
  MailDraft draft;
  if (replyTo) draft.subject = ReplySubject(replyTo->subject);
  // The recipients come first, and success means at least one, which the use of front() in the
  // editor's title depends on.
  if (!AskRecipients(draft.recipients, replyTo ? ReplyAddress(replyTo->from) : std::string()) ||
      !Ask("Subject:", draft.subject))
    return false;
  draft.receipt = MessageYesNo("Return receipt wanted?", false);
  std::string text;
  if (!EditReplyText(" Mail to " + draft.recipients.front() + " ", text)) return false;
  return QueueReply(repPath, MailHeaderLine(draft), MailBody(draft, text));
}

}  // namespace

void SetWritingInput(WritingInput input) { InputHook() = std::move(input); }

bool AskText(std::string_view prompt, std::string& text) {
  if (InputHook()) return InputHook()(prompt, text);
  return InputLine(prompt, true, true, 79, text);
}

bool EditReplyText(const std::string& title, std::string& text, bool* changed) {
  Screen& s = TheScreen();
  CommandProcessor keys(TextEditorCommands().Table());
  keys.Bind(kKeyF10, static_cast<uint8_t>(kCmdKeep));
  size_t limit = Config().EditBufferSize();
  if (limit < kMinEditBufferSize) limit = kMinEditBufferSize;
  TextEditor ed({2, 3, s.Cols() - 1, s.Rows() - 2}, SetColours(1), limit, kWrapWidth,
                kDefaultWindowOptions | kWinFramed, &keys);
  ed.SetTitle(title);
  ed.SetText(text);
  ed.BindInsertByte(kKeyAltS, static_cast<uint8_t>(kSplitMark));
  // Only F10 and the quit command can end this loop; after other commands the editor simply runs
  // on. Quitting with a changed text asks twice: yes to the first keeps it, yes to the second
  // drops it, and no to both returns to the editor.
  for (;;) {
    ed.Process();
    const uint16_t cmd = ed.LastCommand();
    if (cmd == kCmdKeep) break;
    if (cmd == kCmdQuit) {
      if (!ed.Model().Changed()) return false;
      if (MessageYesNo("Keep this text?", true)) break;
      if (MessageYesNo("Abandon this text?", false)) return false;
    }
  }
  if (changed) *changed = ed.Model().Changed();
  // Reached only when the text is kept, so after a false result the caller's text is as it was
  // passed in.
  text = ed.Model().WrappedText();
  return true;
}

void ComposeMessage(int mail, const std::string& repPath, const ReplyHeader* reply) {
  if (mail == 1) ComposeMail(repPath, reply);
  else ComposeForum(repPath, reply);
}

}  // namespace kv
