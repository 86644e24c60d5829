/*
 * Remembers which program is running, reads colours from the live sets and connects the screen
 * services at start-up. InitScreenServices hands ShowMessage and ErrorBeep to the reporter and the
 * kit as hooks.
 */
#include "shared/ui/ui_state.h"

#include "platform/kit/beep.h"
#include "platform/screen/attributes.h"
#include "shared/config/colour_sets.h"
#include "shared/config/report.h"
#include "shared/ui/furniture.h"
#include "shared/ui/messages.h"
#include "shared/ui/sound.h"

namespace kv {

namespace {
UiProgram g_program = UiProgram::kFrontEnd;
}  // namespace

void SetUiProgram(UiProgram program) { g_program = program; }
UiProgram TheUiProgram() { return g_program; }

// The live set is read again on every call, so a later call picks up changed colours.
ColourPairs SetColours(int set) { return ColourPairs::FromBytes(LiveColourSet(set).Span()); }

uint8_t PairAttr(int set, int pair) {
  const ColourSet& c = LiveColourSet(set);
  return ColorMono(c.Colour(pair), c.Mono(pair));
}

void InitScreenServices(UiProgram program) {
  SetUiProgram(program);
  ResetMessageBoxes();
  SetMessageReporter([](const std::string& text) { ShowMessage(text); });
  InstallKeyWaitIdle();
  // The kit's widgets refuse a key with the error beep.
  SetKitBeep(ErrorBeep);
}

}  // namespace kv
