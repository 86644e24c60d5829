// The session's receive path (what kvreplay runs: the port, the escape
// filter, the receive buffers, the teletype display into the session
// window) on a 10 MB and a 100 MB stream of service text, beside cat and tr
// over the same file; and whether its time and memory grow linearly.
//
//   receive_bench [--sizes 10,100] [--repeat 3] [--only display|captured|wait]
//
// Each row is the best of --repeat runs (the machine is shared and noisy);
// --only runs one kind of row (for profiling).
//
// The stream is fed through the in-process line in 64 kB pieces, so the
// feeding itself holds no more than that. The rows run the event loop on
// the test clock as kvreplay does; for the first size also with the
// capture file and SESSION.LOG open, and inside a text wait on the real
// clock, as an automated pass receives.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "platform/comms/dce_end.h"
#include "platform/dos/clock.h"
#include "platform/screen/keyboard.h"
#include "platform/screen/screen.h"
#include "session/capture.h"
#include "session/session_context.h"
#include "session/session_window.h"
#include "session/terminal_level.h"
#include "shared/config/config.h"

namespace {

using namespace kv::bench;

// Lines of service text, 20 to 79 characters, CR LF ended, with now and
// then a tab, a backspace and a BEL; written in pieces, so making it takes
// no memory of its size.
bool WriteStream(const std::string& path, size_t bytes) {
  static const char* kWords[] = {"forum", "message", "the",  "library", "upload", "Kivra", "reply", "section",
                                 "of",    "to",      "from", "subject", "mail",   "1993",  "and",   "file"};
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  std::string s;
  size_t written = 0;
  while (written < bytes) {
    size_t length = 20 + next() % 60, start = s.size();
    while (s.size() - start < length) {
      s += kWords[next() % 16];
      s += (next() % 40 == 0) ? '\t' : ' ';
    }
    if (next() % 50 == 0) s += "x\b";
    if (next() % 200 == 0) s += '\a';
    s += "\r\n";
    if (s.size() >= 65536 || written + s.size() >= bytes) {
      size_t n = std::min(s.size(), bytes - written);
      std::fwrite(s.data(), 1, n, out);
      written += n;
      s.clear();
    }
  }
  return std::fclose(out) == 0;
}

struct Run {
  double seconds = -1;
  int64_t peakKb = 0;
};

enum class Mode {
  Replay,    // the event loop on the test clock, as kvreplay runs it
  Captured,  // the same with the capture file and SESSION.LOG open
  InWait,    // inside a text wait on the real clock, as a pass receives
};

constexpr std::string_view kEndMark = "\x01END\x01";

// Feeds the file through a fresh session window.
Run OursOn(const std::string& path, size_t bytes, Mode mode, const std::string& dir) {
  using namespace kv;
  Run run;
  ResetPeakResident();
  TestClock clock(CivilToMs(1993, 1, 4, 10, 0, 0));
  SetClock(mode == Mode::InWait ? nullptr : &clock);
  Screen screen(25, 80);
  SetScreen(&screen);
  TheKeyboard().SetSource(std::make_unique<NoKeySource>());
  Config().SetScrollbackOn(false);
  ScopedSession session;  // as the online program has its own
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) return run;
  {
    InProcessLine line = MakeInProcessLine();
    int status = 0;
    auto window = InitSessionWindow(1, 2, 80, 24, 1, kDefaultWindowOptions, 2, *line.dte, status);
    if (!window) return run;
    window->SetErrorProc([](uint16_t code, const std::string& text) {
      std::fprintf(stderr, "receive_bench: error %u: %s\n", code % 10000, text.c_str());
    });
    window->Draw();
    if (mode == Mode::Captured) {
      TheSessionLog().Open(true, window->ErrorReporter(), dir + "/SESSION.LOG");
      OpenCapture(dir + "/CAPTURE.CAP", true, true);
    }
    std::vector<char> piece(65536);
    size_t fed = 0;
    // The next piece, when the line has taken the last one.
    auto feed = [&]() -> size_t {
      if (fed >= bytes || line.dce->Unread() > 0) return 0;
      size_t n = std::fread(piece.data(), 1, piece.size(), in);
      if (n > 0) line.dce->Write(std::string_view(piece.data(), n));
      fed += n;
      if (fed >= bytes || n == 0) {
        fed = bytes;
        line.dce->Write(kEndMark);
      }
      return n;
    };
    double start = NowSeconds(), drained = 0;
    if (mode == Mode::InWait) {
      // The far end sends on whenever the port looks at the line.
      // As in a pass: the carrier watched, the wait's own time-out running.
      // The wait lingers two ticks after its match for a character on its
      // way; that pause is not the path's speed, so the run ends when the
      // port first finds the line empty after the last piece, which is at
      // the match.
      line.dce->SetService([&] {
        feed();
        if (fed >= bytes && line.dce->Unread() == 0 && drained == 0) drained = NowSeconds();
      });
      line.dce->SetCarrier(true);
      window->SetFlag(kWatchCarrier, true);
      window->WaitForText(kEndMark);
    } else {
      while (fed < bytes) {
        size_t n = feed();
        // With no key waiting, each step of the event loop takes one character.
        for (size_t i = 0; i < n; ++i) window->PollSession();
        while (line.dte->CharReady() || line.dce->Unread() > 0) window->PollSession();
      }
    }
    if (mode == Mode::Captured) {
      TheSessionLog().Close();
      OpenCapture("", false, false);
    }
    run.seconds = (drained > 0 ? drained : NowSeconds()) - start;
    line.dce->SetService(nullptr);
  }
  std::fclose(in);
  run.peakKb = PeakResidentKb();
  SetScreen(nullptr);
  SetClock(nullptr);
  return run;
}

std::vector<size_t> Sizes(const std::string& text) {
  std::vector<size_t> out;
  std::istringstream in(text);
  for (std::string item; std::getline(in, item, ',');)
    if (std::atol(item.c_str()) > 0) out.push_back(static_cast<size_t>(std::atol(item.c_str())));
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<size_t> sizes = Sizes(Option(argc, argv, "--sizes", "10,100"));
  ScratchDir dir;
  const int repeat = std::max(1, std::atoi(Option(argc, argv, "--repeat", "3").c_str()));
  const std::string only = Option(argc, argv, "--only", "");
  auto wanted = [&](const char* row) { return only.empty() || only == row; };
  // The fastest of the runs: what the code costs, with the least of the
  // machine's other work in it.
  auto best = [&](const std::string& path, size_t bytes, Mode mode) {
    Run b;
    for (int i = 0; i < repeat; ++i) {
      Run r = OursOn(path, bytes, mode, dir.path());
      if (r.seconds <= 0) return r;
      if (b.seconds <= 0 || r.seconds < b.seconds) b.seconds = r.seconds;
      b.peakKb = std::max(b.peakKb, r.peakKb);
    }
    return b;
  };
  PrintHeader("The receive path into the session window, MB/s (target: at least 50 MB/s)", "cat or tr");
  struct Seen {
    size_t mb;
    double secondsPerMb;
    int64_t peakKb;
  };
  std::vector<Seen> seen;
  for (size_t mb : sizes) {
    const size_t bytes = mb * 1000 * 1000;
    const std::string path = dir / ("stream" + std::to_string(mb) + ".txt");
    if (!WriteStream(path, bytes)) return 1;
    double cat = -1, tr = -1;
    for (int i = 0; i < repeat; ++i) {
      double c = TimeShell("cat '" + path + "' >/dev/null");
      double t = TimeShell("tr '\\200-\\377' '\\000-\\177' <'" + path + "' >/dev/null");
      if (c > 0 && (cat <= 0 || c < cat)) cat = c;
      if (t > 0 && (tr <= 0 || t < tr)) tr = t;
    }
    const double m = static_cast<double>(bytes) / 1e6;
    if (wanted("display")) {
      Run ours = best(path, bytes, Mode::Replay);
      if (ours.seconds <= 0) return 1;
      const std::string label = std::to_string(mb) + " MB, display only";
      PrintRow(label + ", against cat", m / ours.seconds, cat > 0 ? m / cat : -1);
      PrintRow(label + ", against tr", m / ours.seconds, tr > 0 ? m / tr : -1);
      seen.push_back({mb, ours.seconds / m, ours.peakKb});
    }
    if (mb == sizes.front() && wanted("captured")) {
      Run captured = best(path, bytes, Mode::Captured);
      PrintRow(std::to_string(mb) + " MB, capture and SESSION.LOG, against tr", m / captured.seconds,
               tr > 0 ? m / tr : -1);
    }
    if (mb == sizes.front() && wanted("wait")) {
      Run waited = best(path, bytes, Mode::InWait);
      PrintRow(std::to_string(mb) + " MB, in a wait on the real clock, against tr", m / waited.seconds,
               tr > 0 ? m / tr : -1);
    }
    std::remove(path.c_str());
  }
  std::printf("\nGrowth (the stream fed in 64 kB pieces)\n");
  for (const Seen& s : seen) {
    char text[128];
    std::snprintf(text, sizeof text, "%.2f ms a MB, peak resident memory %lld kB", s.secondsPerMb * 1000,
                  static_cast<long long>(s.peakKb));
    PrintNote(std::to_string(s.mb) + " MB", text);
  }
  return 0;
}
