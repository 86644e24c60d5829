#pragma once
// A few framed windows over a desktop, driven by a command processor: the
// look of the kit, for a person in a terminal (kit_demo) and for the
// headless dump test.

#include <functional>
#include <memory>
#include <string>

#include "platform/kit/command_processor.h"
#include "platform/kit/window.h"

namespace kv {

class KitDemo {
 public:
  KitDemo();
  ~KitDemo();

  // Desktop, bottom line and the three windows.
  void Draw();
  // One command from the processor; false when the demo ends.
  bool Handle(uint16_t command);
  // Reads and handles commands until Alt-X or Esc.
  void Run();
  CommandProcessor& Processor() { return processor_; }
  // Commands of the caller's own (bound in Processor()) go here.
  void SetOtherCommand(std::function<void(uint16_t)> handler) { other_ = std::move(handler); }

 private:
  void DrawList();
  void ShowLastKey(const std::string& text);
  void DrawBottomLine();

  CommandProcessor processor_;
  std::unique_ptr<Window> about_;
  std::unique_ptr<Window> list_;
  std::unique_ptr<Window> message_;
  int chosen_ = 1;
  int top_ = 1;
  bool forumTerm_ = false;
  int raised_ = 0;
  std::function<void(uint16_t)> other_;
};

}  // namespace kv
