/*
 * Sends error texts, yes/no questions and the progress box through one set of hooks that lives as
 * long as the program. The set starts as the screen services' own boxes, and installing another
 * one fills its gaps from those defaults, so the callers below invoke a hook without testing it
 * first.
 */
#include "frontend/messages/message_ui.h"

#include "shared/ui/messages.h"
#include "shared/ui/questions.h"

namespace kv {

namespace {

MessageUi Defaults() {
  MessageUi ui;
  ui.error = [](std::string_view text) { ShowMessage(text); };
  // Any answer other than yes, quitting included, counts as no.
  ui.yesNo = [](std::string_view text, bool defaultYes) {
    return AskYesNoAllQuit(text, defaultYes, false) == kAnswerYes;
  };
  ui.progressOpen = [](std::string_view text) { OpenProgressBox(text, false); };
  ui.progressClose = [] { CloseProgressBox(); };
  return ui;
}

MessageUi& Current() {
  static MessageUi ui = Defaults();
  return ui;
}

}  // namespace

MessageUi& MessageFileUi() { return Current(); }

void SetMessageFileUi(MessageUi ui) {
  MessageUi defaults = Defaults();
  if (!ui.error) ui.error = defaults.error;
  if (!ui.yesNo) ui.yesNo = defaults.yesNo;
  if (!ui.progressOpen) ui.progressOpen = defaults.progressOpen;
  if (!ui.progressClose) ui.progressClose = defaults.progressClose;
  Current() = std::move(ui);
}

void ResetMessageFileUi() { Current() = Defaults(); }

void MessageError(std::string_view text) { Current().error(text); }
bool MessageYesNo(std::string_view text, bool defaultYes) { return Current().yesNo(text, defaultYes); }

MessageProgress::MessageProgress(std::string_view text) { Current().progressOpen(text); }
// Closes through the hooks in use now, so they should not be swapped while a box is open.
MessageProgress::~MessageProgress() { Current().progressClose(); }

}  // namespace kv
