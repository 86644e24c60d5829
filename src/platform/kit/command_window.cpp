/*
 * Reads commands through a processor until one comes that the caller must handle. Process draws
 * first, then loops over ReadCommand; a derived window changes what is shown through Redraw and
 * when the loop stops through EndsProcessing.
 */
#include "platform/kit/command_window.h"

#include "platform/kit/commands.h"

namespace kv {

CommandWindow::CommandWindow(const Rect& interior, const ColourPairs& colours, uint32_t options,
                             CommandProcessor* processor)
    : Window(interior, colours, options), processor_(processor) {}

bool CommandWindow::EndsProcessing(uint16_t command) const {
  switch (command) {
    case kCmdSelect:
    case kCmdQuit:
    case kCmdError:
    case kCmdMouseSelect:
    case kCmdMousePress:
    case kCmdMouseQuit: return true;
    default: return command >= kCmdUser;
  }
}

// Copies are kept because another window sharing the processor may read keys before the caller
// asks.
uint16_t CommandWindow::ReadCommand() {
  lastCommand_ = processor_->GetCommand();
  lastKey_ = processor_->LastKey();
  return lastCommand_;
}

bool CommandWindow::Draw() {
  if (!Window::Draw()) return false;
  Redraw();
  return true;
}

bool CommandWindow::StartProcess() {
  if (Draw()) return true;
  // Replaces the command of an earlier run, which the caller would otherwise take for this one's.
  lastCommand_ = kCmdError;
  ReportError(static_cast<uint16_t>(Status()), "");
  return false;
}

void CommandWindow::NoteMouse() {
  mouseCol_ = processor_->MouseCol();
  mouseRow_ = processor_->MouseRow();
}

void CommandWindow::Process() {
  if (!StartProcess()) return;
  while (!EndsProcessing(ReadCommand())) {
  }
}

bool CommandWindow::RunHelp() {
  if (!helpHook_) return false;
  helpHook_();
  return true;
}

void CommandWindow::ReportError(uint16_t code, const std::string& text) {
  lastError_ = code;
  if (errorProc_) errorProc_(code, text);
}

}  // namespace kv
