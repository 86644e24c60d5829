/*
 * Paints the screen behind the menu, switches its line count and attributes, and shows the About
 * box. ApplyScreenMode takes the windows off, changes the mode and then has PrepareDesktop paint
 * everything for the new size, leaving the menu to its caller.
 */
#include "frontend/desktop.h"

#include "frontend/options.h"
#include "frontend/popups.h"
#include "frontend/startup.h"
#include "platform/kit/window.h"
#include "platform/screen/attributes.h"
#include "platform/screen/screen.h"
#include "shared/config/config.h"
#include "shared/ui/freemem.h"
#include "shared/ui/furniture.h"
#include "shared/ui/ui_state.h"

namespace kv {

namespace {

constexpr std::string_view kAboutTitle = " About Kivra ";

// Takes blanks off both ends. A string of blanks alone gives an empty one, which has to be caught
// before the second search.
std::string Trimmed(const std::string& s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

}  // namespace

void PrepareDesktop() {
  Screen& s = TheScreen();
  s.Fill({1, 1, s.Cols(), 2}, ' ', PairAttr(2, 0));
  FillDesktop(true);
  DrawBanner();
  ShowFreeMemory();
}

void ApplyScreenMode(bool extendedLines, bool monoDisplay) {
  const Window* mail = MailIndicatorWindow();
  // Noted before EraseAll, after which no window counts as shown.
  const bool mailShown = mail && mail->IsShown();
  TheWindowStack().EraseAll();
  SetMonochrome(monoDisplay || FrontEnd().displayMonochrome);
  if (extendedLines) UseExtendedLines();
  else if (TheScreen().Rows() != 25) TheScreen().SetRows(25);
  // Comes after SetMonochrome, so that the banner's attributes are taken from the set now in
  // force.
  SetBannerColours();
  PrepareDesktop();
  // The indicator stands a few rows above the last one, wherever that is now.
  if (mail) {
    MakeMailIndicatorWindow();
    if (mailShown) ShowMailIndicator();
  }
}

std::vector<std::string> AboutLines() {
  const std::vector<std::string> banner = BannerLines(TheScreen().Cols());
  std::vector<std::string> lines = {Trimmed(banner[1]), "", Trimmed(banner[2]), Trimmed(banner[3]), ""};
  lines.push_back("Configuration: " + ConfigPath());
  lines.push_back("Free memory: " + std::to_string(FreeMemoryBytes()) + " bytes");
  return lines;
}

void ShowAbout() { dialogs::PopupLines(AboutLines(), kAboutTitle); }

}  // namespace kv
