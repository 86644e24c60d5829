#pragma once
// The frame styles of the screen services' windows and the program's mouse
// cursor on the kit's command processors.

#include "platform/kit/command_processor.h"
#include "platform/kit/frame.h"
#include "platform/kit/window.h"

namespace kv {

// Block frame: DB DB DB DB DF DC DB DB. Dialog frame: double lines for the
// window's first frame, single lines for its second.
inline constexpr FrameChars kDialogFirstFrame = kDoubleFrame;
inline constexpr FrameChars kDialogSecondFrame = kSingleFrame;

void UseBlockFrame(Window& window);
void UseDialogFrame(Window& window);

// With BlockMouseCursor the kit's block-cursor switch and three cells of
// 7700h; else the characters 04h, 12h and 1Dh in pair 30 of set 2.
void SetMouseCursor(CommandProcessor& processor);
inline void ApplyMouseCursor(CommandProcessor& processor) { SetMouseCursor(processor); }

}  // namespace kv
