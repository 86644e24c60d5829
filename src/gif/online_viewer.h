#pragma once
// The picture display of the online session: after the host's picture
// escape, the GIF picture that follows (in B+ packets, or with a plain
// signature first) is drawn in graphics mode while it arrives, copied byte
// for byte into "$$TEMP$$.GIF" in the current directory, and afterwards
// saved under the preset name or one the user types.
//
// The session reaches it only through its picture part:
//   session.parts.showPicture = ShowGifAndSave;
// kvonline's main tells it the graphics adapter (SetPictureAdapter); with
// none there is no picture display.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "bplus/link.h"

namespace kv {

class ComPort;
class SessionWindow;
class Window;

namespace video {
class Adapter;
}

inline constexpr const char* kTempGifName = "$$TEMP$$.GIF";

// What the display works with, beside the session: the adapter, and the
// keys and sounds (the program's unless a test puts others in).
struct PictureDisplay {
  video::Adapter* adapter = nullptr;
  // The receiver's link: Esc from the keyboard, the clock, the online count.
  bplus::LinkHooks link = bplus::LinkHooks::Program();
  // The key wait after the picture; empty: the session's user interface.
  std::function<bool()> keyPressed;
  std::function<uint16_t()> readKey;
  // One beep; empty: a short tone on the program's speaker.
  std::function<void()> beep;
};

// The program's display (module state: one picture at a time).
PictureDisplay& ThePictureDisplay();
void SetPictureAdapter(video::Adapter* adapter);

// The whole picture command: shows the picture, saves it (under the session's
// gifSaveName, or the name asked for), clears the save name, deletes the
// temporary copy and sends CR to the host.
void ShowGifAndSave(SessionWindow& w);

// One picture on the port; true when it was shown to its end and the copy in
// "$$TEMP$$.GIF" is complete. With waitForKey, Enter, Esc or a mouse button
// release ends the display. The window, drawn when graphics mode comes,
// keeps the session screen under it.
bool ShowGifOnline(ComPort& port, bool waitForKey, Window& window);

// The file name a picture is saved under: ".GIF" added when the name has no
// extension, the configuration's GifDir in front of a bare name (none: the
// current directory). Empty when the full path would not fit 79 characters.
std::string GifTargetName(std::string_view name, std::string_view gifDir);

// "$$TEMP$$.GIF" under the target name: renamed when nothing is there yet,
// else copied over it. True when the target now holds the copy.
bool SaveTempGif(const std::string& target);
void DeleteTempGif();

// True when no character came for quietSeconds, false when totalSeconds ran
// out first.
bool WaitQuietLine(ComPort& port, int quietSeconds, int totalSeconds);

}  // namespace kv
