#define NCURSES_WIDECHAR 1
#include "platform/screen/terminal.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dos/clock.h"
#include "platform/dos/signals.h"
#include "platform/dos/wake.h"
#include "platform/screen/attributes.h"
#include "platform/screen/cp437.h"
#include "platform/screen/key_decoder.h"

namespace kv {

namespace {

int64_t SteadyMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void WriteAll(const char* s, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(STDOUT_FILENO, s, n);
    if (w <= 0) return;
    s += w;
    n -= static_cast<size_t>(w);
  }
}

const char* Cap(const char* name) {
  char* s = tigetstr(const_cast<char*>(name));
  return (s == nullptr || s == reinterpret_cast<char*>(-1)) ? nullptr : s;
}

constexpr char kMouseOn[] = "\033[?1002h\033[?1006h";
constexpr char kMouseOff[] = "\033[?1006l\033[?1002l\033[?1000l";

// What a signal handler writes to hand the terminal back: only plain
// writes and tcsetattr are safe there, so the bytes are made in advance.
char gResetBytes[256];
size_t gResetLength = 0;
struct termios gSavedTermios;
bool gHaveTermios = false;
volatile sig_atomic_t gWinch = 0;
volatile sig_atomic_t gContinued = 0;

void RestoreTerminalFromSignal() {
  WriteAll(gResetBytes, gResetLength);
  if (gHaveTermios) tcsetattr(STDIN_FILENO, TCSANOW, &gSavedTermios);
}

void OnFatalSignal(int sig) {
  RestoreTerminalFromSignal();
  signal(sig, SIG_DFL);
  raise(sig);
}

void OnStopSignal(int) {
  int saved = errno;
  RestoreTerminalFromSignal();
  signal(SIGTSTP, SIG_DFL);
  // The signal is blocked while its handler runs: let the default action
  // (stopping) happen now.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);
  // Here again after SIGCONT: the next refresh takes the terminal back.
  signal(SIGTSTP, OnStopSignal);
  gContinued = 1;
  errno = saved;
}

void OnWinch(int) { gWinch = 1; }

// The signals that end a program from outside (SIGHUP, SIGINT, SIGQUIT,
// SIGTERM) are the signal layer's: it runs RestoreTerminalFromSignal as one
// of its restorers. These are the program's own faults.
constexpr int kFatalSignals[] = {SIGILL, SIGABRT, SIGBUS, SIGFPE, SIGSEGV};

// Adapter colour numbers to curses colour numbers.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

class TerminalBackend : public ScreenBackend {
 public:
  ~TerminalBackend() override { Shutdown(); }

  bool Start(std::string& error) {
    std::setlocale(LC_ALL, "");
    utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
      error = "standard input and output are not a terminal (KV_SCREEN=headless runs without one)";
      return false;
    }
    gHaveTermios = tcgetattr(STDIN_FILENO, &gSavedTermios) == 0;
    screen_ = newterm(nullptr, stdout, stdin);
    if (!screen_) {
      const char* term = std::getenv("TERM");
      error = std::string("the terminal type \"") + (term ? term : "") + "\" is unknown";
      return false;
    }
    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, FALSE);
    meta(stdscr, TRUE);
    if (has_colors() && start_color() == OK) {
      assume_default_colors(COLOR_WHITE, COLOR_BLACK);
      if (COLORS >= 16 && COLOR_PAIRS >= 256) {
        colours_ = 16;
      } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
        colours_ = 8;
      }
    }
    if (colours_ == 0) SetMonochrome(true);
    canBlink_ = Cap("blink") != nullptr;
    const char* kmous = Cap("kmous");
    const char* term = std::getenv("TERM");
    mouse_ = kmous != nullptr || (term && (std::strstr(term, "xterm") || std::strstr(term, "screen") ||
                                           std::strstr(term, "tmux") || std::strstr(term, "rxvt")));
    setShape_ = Cap("Ss");
    resetShape_ = Cap("Se");
    BuildResetBytes();
    InstallSignals();
    started_ = true;
    MouseMode(true);
    return true;
  }

  void Present(const Screen& screen) override {
    if (!started_ || suspended_) return;
    if (gContinued) {
      gContinued = 0;
      reset_prog_mode();
      if (const char* smcup = Cap("smcup")) WriteAll(smcup, std::strlen(smcup));
      MouseMode(true);
      full_ = true;
    }
    if (gWinch) {
      gWinch = 0;
      struct winsize ws;
      if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
        resizeterm(ws.ws_row, ws.ws_col);
      full_ = true;
    }
    if (!full_ && screen.Generation() == presentedGeneration_ && shownRows_ == screen.Rows()) return;
    const int rows = screen.Rows(), cols = screen.Cols();
    if (full_ || shownRows_ != rows || shownCols_ != cols) {
      erase();
      clearok(curscr, TRUE);
      shown_.assign(static_cast<size_t>(rows * cols), Cell{});
      drawn_.assign(shown_.size(), false);
      shownRows_ = rows;
      shownCols_ = cols;
      full_ = false;
    }
    // A terminal too small for the screen is told so on its last row rather
    // than left clipped without a word; the rest shows what fits.
    const bool tooSmall = LINES < rows || COLS < cols;
    int maxRow = std::min(rows, LINES);
    const int maxCol = std::min(cols, COLS);
    if (tooSmall && maxRow > 0) --maxRow;
    for (int r = 1; r <= maxRow; ++r) {
      for (int c = 1; c <= maxCol; ++c) {
        size_t i = static_cast<size_t>((r - 1) * cols + (c - 1));
        Cell cell = screen.At(r, c);
        if (drawn_[i] && shown_[i] == cell) continue;
        DrawCell(r, c, cell);
        shown_[i] = cell;
        drawn_[i] = true;
      }
    }
    if (tooSmall) TooSmallNotice(rows, cols);
    CursorShape shape = screen.GetCursorShape();
    int cr = screen.CursorRow(), cc = screen.CursorCol();
    bool visible = shape != CursorShape::Hidden && cr >= 1 && cr <= maxRow && cc >= 1 && cc <= maxCol;
    if (visible) move(cr - 1, cc - 1);
    curs_set(visible ? (shape == CursorShape::Underline ? 1 : 2) : 0);
    refresh();
    if (visible && setShape_ && shape != lastShape_) {
      // Blinking underline for the normal cursor, blinking block for the
      // half-height and full ones.
      const char* s = tiparm(setShape_, shape == CursorShape::Underline ? 3 : 1);
      if (s) WriteAll(s, std::strlen(s));
      lastShape_ = shape;
    }
    lastPresentMs_ = SteadyMs();
    presentedGeneration_ = screen.Generation();
  }

  void Changed(const Screen& screen) override {
    // Long runs without a key wait (a burst from the line) still reach the
    // terminal a few times a second; the clock is read only every so many
    // changes, which come a cell at a time.
    if ((++changes_ & 63) != 0) return;
    if (SteadyMs() - lastPresentMs_ >= 40) Present(screen);
  }

  void Resized(const Screen&) override { full_ = true; }

  int DisplayRows() const override { return started_ ? LINES : 0; }

  void Suspend() override {
    if (!started_ || suspended_) return;
    MouseMode(false);
    if (resetShape_) WriteAll(resetShape_, std::strlen(resetShape_));
    lastShape_ = CursorShape::Hidden;
    def_prog_mode();
    endwin();
    suspended_ = true;
  }

  void Resume(const Screen& screen) override {
    if (!started_ || !suspended_) return;
    suspended_ = false;
    reset_prog_mode();
    full_ = true;
    Present(screen);
    MouseMode(true);
  }

  void Close(const Screen& screen) override {
    if (!started_) return;
    if (!suspended_) Present(screen);
    Shutdown();
  }

 private:
  void Shutdown() {
    if (!started_) return;
    started_ = false;
    MouseMode(false);
    if (resetShape_) WriteAll(resetShape_, std::strlen(resetShape_));
    if (!suspended_) endwin();
    RestoreSignals();
    if (screen_) {
      delscreen(screen_);
      screen_ = nullptr;
    }
    gResetLength = 0;
  }

  void TooSmallNotice(int rows, int cols) {
    std::string text = "Terminal " + std::to_string(COLS) + "x" + std::to_string(LINES) + " is too small: " +
                       std::to_string(cols) + "x" + std::to_string(rows) + " needed";
    text.resize(static_cast<size_t>(COLS), ' ');
    attrset(A_REVERSE | A_BOLD);
    mvaddnstr(LINES - 1, 0, text.c_str(), COLS);
    attrset(A_NORMAL);
  }

  void MouseMode(bool on) {
    if (!mouse_) return;
    if (on) {
      WriteAll(kMouseOn, sizeof kMouseOn - 1);
    } else {
      WriteAll(kMouseOff, sizeof kMouseOff - 1);
    }
  }

  void BuildResetBytes() {
    std::string bytes;
    if (mouse_) bytes += kMouseOff;
    for (const char* cap : {Cap("sgr0"), resetShape_, Cap("cnorm"), Cap("rmcup")})
      if (cap) bytes += cap;
    gResetLength = std::min(bytes.size(), sizeof gResetBytes);
    std::memcpy(gResetBytes, bytes.data(), gResetLength);
  }

  void InstallSignals() {
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = OnFatalSignal;
    for (size_t i = 0; i < std::size(kFatalSignals); ++i) sigaction(kFatalSignals[i], &sa, &oldFatal_[i]);
    AddSignalRestorer(RestoreTerminalFromSignal);
    sa.sa_handler = OnStopSignal;
    sigaction(SIGTSTP, &sa, &oldStop_);
    sa.sa_handler = OnWinch;
    sa.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &sa, &oldWinch_);
  }

  void RestoreSignals() {
    for (size_t i = 0; i < std::size(kFatalSignals); ++i) sigaction(kFatalSignals[i], &oldFatal_[i], nullptr);
    RemoveSignalRestorer(RestoreTerminalFromSignal);
    sigaction(SIGTSTP, &oldStop_, nullptr);
    sigaction(SIGWINCH, &oldWinch_, nullptr);
  }

  // The curses attributes and colour pair for an attribute byte.
  void Style(uint8_t attr, attr_t& a, short& pair) {
    const int fg = AttrForeground(attr), bg = AttrBackground(attr);
    a = A_NORMAL;
    pair = 0;
    if (AttrBlinks(attr) && canBlink_) a |= A_BLINK;
    if (colours_ == 0) {
      // Monochrome: reverse for a lit background, bold for bright,
      // underline for the monochrome adapter's underline colour.
      if (bg != 0) a |= A_REVERSE;
      if (fg & 8) a |= A_BOLD;
      if ((fg & 7) == 1 && bg == 0) a |= A_UNDERLINE;
      return;
    }
    int index;
    short cf, cb = kCursesColour[bg];
    if (colours_ == 16) {
      // XOR 7 puts light grey on black, the usual attribute, on pair 0.
      index = (bg * 16 + fg) ^ 7;
      cf = static_cast<short>(kCursesColour[fg & 7] + ((fg & 8) ? 8 : 0));
    } else {
      index = (bg * 8 + (fg & 7)) ^ 7;
      cf = kCursesColour[fg & 7];
      if (fg & 8) a |= A_BOLD;
    }
    if (index != 0 && !pairReady_[index]) {
      init_pair(static_cast<short>(index), cf, cb);
      pairReady_[index] = true;
    }
    pair = static_cast<short>(index);
  }

  void DrawCell(int row, int col, Cell cell) {
    attr_t a;
    short pair;
    Style(cell.attr, a, pair);
    if (utf8_) {
      wchar_t wc[2] = {static_cast<wchar_t>(Cp437ToUnicode(cell.ch)), 0};
      cchar_t cc;
      setcchar(&cc, wc, a, pair, nullptr);
      mvadd_wch(row - 1, col - 1, &cc);
    } else {
      mvaddch(row - 1, col - 1, Narrow(cell.ch) | a | COLOR_PAIR(pair));
    }
  }

  // A character for a terminal without UTF-8: line drawing through the
  // terminal's alternate set, ASCII as it is, "?" for the rest.
  static chtype Narrow(uint8_t ch) {
    if (ch >= 0x20 && ch < 0x7F) return ch;
    if (ch == 0) return ' ';
    switch (ch) {
      case 0xB3: case 0xBA: return ACS_VLINE;
      case 0xC4: case 0xCD: return ACS_HLINE;
      case 0xDA: case 0xC9: case 0xD5: case 0xD6: return ACS_ULCORNER;
      case 0xBF: case 0xBB: case 0xB7: case 0xB8: return ACS_URCORNER;
      case 0xC0: case 0xC8: case 0xD3: case 0xD4: return ACS_LLCORNER;
      case 0xD9: case 0xBC: case 0xBD: case 0xBE: return ACS_LRCORNER;
      case 0xC3: case 0xCC: case 0xC6: case 0xC7: return ACS_LTEE;
      case 0xB4: case 0xB9: case 0xB5: case 0xB6: return ACS_RTEE;
      case 0xC2: case 0xCB: case 0xD1: case 0xD2: return ACS_TTEE;
      case 0xC1: case 0xCA: case 0xCF: case 0xD0: return ACS_BTEE;
      case 0xC5: case 0xCE: case 0xD7: case 0xD8: return ACS_PLUS;
      case 0xB0: case 0xB1: case 0xB2: return ACS_CKBOARD;
      case 0xDB: case 0xDC: case 0xDD: case 0xDE: case 0xDF: return ACS_BLOCK;
      case 0xFE: return ACS_BULLET;
      case 0x1E: return ACS_UARROW;
      case 0x1F: return ACS_DARROW;
      case 0x10: return ACS_RARROW;
      case 0x11: return ACS_LARROW;
      case 0xF8: return ACS_DEGREE;
      default: return '?';
    }
  }

  SCREEN* screen_ = nullptr;
  bool started_ = false;
  bool suspended_ = false;
  bool utf8_ = true;
  int colours_ = 0;
  bool canBlink_ = false;
  bool mouse_ = false;
  const char* setShape_ = nullptr;
  const char* resetShape_ = nullptr;
  CursorShape lastShape_ = CursorShape::Hidden;
  bool pairReady_[256] = {};
  bool full_ = true;
  int shownRows_ = 0;
  int shownCols_ = 0;
  std::vector<Cell> shown_;
  std::vector<bool> drawn_;
  int64_t lastPresentMs_ = 0;
  uint64_t changes_ = 0;
  uint64_t presentedGeneration_ = 0;
  struct sigaction oldFatal_[std::size(kFatalSignals)] {};
  struct sigaction oldStop_ {};
  struct sigaction oldWinch_ {};
};

// The terminal's input is a wake source: what is typed while the program
// waits for something else is taken into the decoder, so the descriptor
// does not stay ready; keys decoded and not yet read stop the watch.
class TerminalKeys : public KeySource, public WakeSource {
 public:
  bool Poll(KeyEvent& key) override {
    if (decoder_.Next(key)) return true;
    ReadInput();
    decoder_.Settle(SteadyMs());
    if (decoder_.Next(key)) return true;
    // A lone Esc or the start of a sequence: decided when its time is up.
    if (decoder_.Holding()) WakeBy(TheClock().NowMs() + std::max<int64_t>(0, decoder_.Deadline() - SteadyMs()));
    return false;
  }
  bool Ended() const override { return ended_ && !decoder_.Holding() && !decoder_.HasKey(); }

  int WakeFd(short& events) override {
    events = POLLIN;
    return ended_ || decoder_.HasKey() ? -1 : STDIN_FILENO;
  }
  void Woken(short) override { ReadInput(); }

 private:
  void ReadInput() {
    if (ended_) return;
    uint8_t buf[256];
    for (;;) {
      struct pollfd p = {STDIN_FILENO, POLLIN, 0};
      if (::poll(&p, 1, 0) <= 0 || !(p.revents & (POLLIN | POLLHUP))) break;
      ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
      if (n <= 0) {
        if (n == 0 || (errno != EINTR && errno != EAGAIN)) ended_ = true;
        break;
      }
      int64_t now = SteadyMs();
      for (ssize_t i = 0; i < n; ++i) decoder_.Feed(buf[i], now);
      if (n < static_cast<ssize_t>(sizeof buf)) break;
    }
  }

  KeyDecoder decoder_;
  bool ended_ = false;
};

}  // namespace

std::unique_ptr<ScreenBackend> OpenTerminalBackend(std::string& error) {
  auto backend = std::make_unique<TerminalBackend>();
  if (!backend->Start(error)) return nullptr;
  return backend;
}

std::unique_ptr<KeySource> OpenTerminalKeys() { return std::make_unique<TerminalKeys>(); }

}  // namespace kv
