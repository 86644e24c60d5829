// kvreplay: feeds a recorded byte stream (a SESSION.LOG, say) through the
// session's receive path exactly as it would arrive at the port, and writes
// what the session makes of it: SESSION.LOG, the capture, the screen, and
// whatever the session answered.
//
//   kvreplay [--out DIR] [--scrollback] FILE
//
// DIR (default: the current directory) receives SESSION.LOG, CAPTURE.CAP,
// SCREEN.TXT (the screen as text, one line a row) and SENT.TXT (the bytes
// the session put back to the line: escape answers, terminal id). The
// screen is printed to standard output as well. Nothing waits in real time.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "platform/comms/dce_end.h"
#include "platform/dos/clock.h"
#include "platform/dos/files.h"
#include "platform/screen/headless.h"
#include "platform/screen/keyboard.h"
#include "platform/screen/screen.h"
#include "session/capture.h"
#include "session/session_window.h"
#include "session/terminal_level.h"
#include "shared/config/config.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: kvreplay [--out DIR] [--scrollback] FILE\n");
  return 2;
}

bool WriteFile(const std::string& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kv;
  std::string outDir = ".", input;
  bool scrollback = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--out" && i + 1 < argc) outDir = argv[++i];
    else if (a == "--scrollback") scrollback = true;
    else if (!a.empty() && a[0] == '-') return Usage();
    else if (input.empty()) input = a;
    else return Usage();
  }
  if (input.empty()) return Usage();
  if (std::string why = InputFileProblem(input); !why.empty()) {
    std::fprintf(stderr, "kvreplay: %s %s\n", input.c_str(), why.c_str());
    return 1;
  }
  Bytes bytes;
  if (ReadWholeFile(input, bytes) != 0) {
    std::fprintf(stderr, "kvreplay: cannot read %s\n", input.c_str());
    return 1;
  }
  std::string stream(bytes.begin(), bytes.end());
  std::string dir = outDir.empty() || outDir.back() == '/' ? outDir : outDir + "/";

  TestClock clock(CivilToMs(1993, 1, 4, 10, 0, 0));
  SetClock(&clock);
  Screen screen(25, 80);
  SetScreen(&screen);
  TheKeyboard().SetSource(std::make_unique<NoKeySource>());
  Config().SetScrollbackOn(scrollback);

  int errors = 0;
  {
    InProcessLine line = MakeInProcessLine();
    int status = 0;
    auto window = InitSessionWindow(1, 2, 80, 24, 1, kDefaultWindowOptions, 2, *line.dte, status);
    if (!window) {
      std::fprintf(stderr, "kvreplay: the session window cannot be built (%d)\n", status);
      return 1;
    }
    window->SetErrorProc([&errors](uint16_t code, const std::string& text) {
      ++errors;
      std::fprintf(stderr, "kvreplay: error %u: %s\n", code % 10000, text.c_str());
    });
    window->Draw();
    TheSessionLog().Open(true, window->ErrorReporter(), dir + "SESSION.LOG");
    if (!OpenCapture(dir + "CAPTURE.CAP", true, true)) {
      std::fprintf(stderr, "kvreplay: cannot write %sCAPTURE.CAP\n", dir.c_str());
      return 1;
    }
    line.dce->Write(stream);
    while (line.dce->Unread() > 0 || line.dte->CharReady()) window->PollSession();

    std::string sent;
    DteEvent ev;
    while (line.dce->NextEvent(ev))
      if (ev.kind == DteEvent::Kind::Data) sent += ev.data;
    TheSessionLog().Close();
    OpenCapture("", false, false);
    WriteFile(dir + "SENT.TXT", sent);
    if (scrollback) std::fprintf(stderr, "kvreplay: %zu scrollback lines\n", window->Scrollback().Size());
    // Before the window goes, which takes it off the screen.
    std::string shown = screen.DumpText();
    WriteFile(dir + "SCREEN.TXT", shown);
    std::cout << shown;
  }
  SetScreen(nullptr);
  SetClock(nullptr);
  return errors == 0 ? 0 : 1;
}
