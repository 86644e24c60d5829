// A small program for trying printing by hand (in a terminal or headless):
// print_demo DEST [FILE] prints FILE (or a sample text) on destination DEST
// (0-2 LPT1-LPT3, 3 PRN, 4 Disk File, 5 User Defined) with the default
// printer settings; KVCHECK=0..4 sets the check mode of LPT1-LPT3.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "frontend/printing/print_text.h"
#include "platform/dos/files.h"
#include "platform/screen/open_screen.h"
#include "shared/config/config.h"
#include "shared/ui/furniture.h"
#include "shared/ui/ui_state.h"

using namespace kv;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: print_demo DEST [FILE]\n");
    return 2;
  }
  std::string text = "Kivra print test\r\nA second line, with \x82 and \xCC.\r\n";
  if (argc > 2) {
    Bytes data;
    if (int err = ReadWholeFile(argv[2], data)) {
      std::fprintf(stderr, "print_demo: cannot read %s (error %d)\n", argv[2], err);
      return 1;
    }
    text.assign(data.begin(), data.end());
  }
  Config() = DefaultConfigRecord(CurrentDirectory());
  Config().SetPrinterPort(static_cast<uint8_t>(std::atoi(argv[1])));
  if (std::string check = GetEnv("KVCHECK"); !check.empty())
    Config().SetPrinterCheck(static_cast<uint8_t>(std::atoi(check.c_str())));

  std::unique_ptr<Screen> screen = OpenScreen(25);
  if (!screen) {
    std::fprintf(stderr, "print_demo: %s\n", OpenScreenError().c_str());
    return 1;
  }
  InitScreenServices(UiProgram::kFrontEnd);
  SetBannerColours();
  FillDesktop(true);
  DrawBanner();
  PrintText(text);
  return 0;
}
