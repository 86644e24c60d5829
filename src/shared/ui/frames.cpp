/*
 * Applies frame styles to windows and a mouse cursor to command processors, with the cursor's look
 * chosen by the configuration.
 */
#include "shared/ui/frames.h"

#include "shared/config/config.h"
#include "shared/ui/ui_state.h"

namespace kv {

void UseBlockFrame(Window& window) {
  window.SetOption(kWinFramed, true);
  window.SetFrame(kBlockFrame, 0);
  window.SetFrame(kBlockFrame, 1);
}

void UseDialogFrame(Window& window) {
  window.SetOption(kWinFramed, true);
  window.SetFrame(kDialogFirstFrame, 0);
  window.SetFrame(kDialogSecondFrame, 1);
}

void SetMouseCursor(CommandProcessor& processor) {
  if (Config().BlockMouseCursor()) {
    processor.SetMouseCursor(true, {0x7700, 0x7700, 0x7700});
    return;
  }
  // The attribute goes in the high byte and the character in the low one: 70h with 04h gives
  // 7004h.
  uint16_t attr = static_cast<uint16_t>(PairAttr(2, kMouseCursorPair) << 8);
  processor.SetMouseCursor(false, {static_cast<uint16_t>(attr | 0x04), static_cast<uint16_t>(attr | 0x12),
                                   static_cast<uint16_t>(attr | 0x1D)});
}

}  // namespace kv
