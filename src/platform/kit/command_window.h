#pragma once
// A window driven by a command processor: it reads keys as commands until
// one comes that its caller must handle, and keeps the last command and key
// and an error procedure for what the kit reports, and the help hook that
// F1 (the help command) runs in the kit's widgets.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/kit/command_processor.h"
#include "platform/kit/window.h"

namespace kv {

class CommandWindow : public Window {
 public:
  using ErrorProc = std::function<void(uint16_t code, const std::string& text)>;
  using HelpHook = std::function<void()>;

  // The processor is not owned; several windows may share one.
  CommandWindow(const Rect& interior, const ColourPairs& colours, uint32_t options, CommandProcessor* processor);

  CommandProcessor& Processor() { return *processor_; }
  void SetProcessor(CommandProcessor* processor) { processor_ = processor; }

  // Draws the window, then what it shows (Redraw).
  bool Draw() override;
  // Draws what the window shows again; the kit's widgets draw theirs here.
  virtual void Redraw() {}

  // Draws the window, then reads commands until one that ends processing
  // (see EndsProcessing); the caller reads LastCommand().
  virtual void Process();
  // Select, quit, error, mouse select, mouse press, mouse quit and every
  // command from 200 up.
  virtual bool EndsProcessing(uint16_t command) const;

  // Reads one command through the processor and remembers it and its key.
  uint16_t ReadCommand();
  uint16_t LastCommand() const { return lastCommand_; }
  void SetLastCommand(uint16_t command) { lastCommand_ = command; }
  uint16_t LastKey() const { return lastKey_; }

  // The error procedure; none set: errors are only remembered.
  void SetErrorProc(ErrorProc proc) { errorProc_ = std::move(proc); }
  void ReportError(uint16_t code, const std::string& text);
  bool HasErrorProc() const { return static_cast<bool>(errorProc_); }

  // The cell of the last mouse key the window took (NoteMouse).
  int MouseCol() const { return mouseCol_; }
  int MouseRow() const { return mouseRow_; }
  uint16_t LastError() const { return lastError_; }

  // Called for F1 by the widgets that offer help (the text viewer and
  // editor, the entry form), which then go on where they were; none set:
  // F1 does nothing there.
  void SetHelpHook(HelpHook hook) { helpHook_ = std::move(hook); }
  // Runs the help hook; false when there is none.
  bool RunHelp();

 protected:
  // The start of a Process(): draws the window; when it cannot be drawn,
  // the error command is the last and the window's status is reported.
  bool StartProcess();
  // Keeps the processor's mouse cell of the last key.
  void NoteMouse();

 private:
  CommandProcessor* processor_;
  uint16_t lastCommand_ = 0;
  uint16_t lastKey_ = 0;
  uint16_t lastError_ = 0;
  ErrorProc errorProc_;
  HelpHook helpHook_;
  int mouseCol_ = 0;
  int mouseRow_ = 0;
};

}  // namespace kv
