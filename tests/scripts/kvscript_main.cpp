// kvscript: runs a script file against a scripted far end on the test
// clock and prints what it did, line by line, so a script's behaviour can
// be read without a modem.
//
//   kvscript --trace SCRIPT [--far FILE] [--forum ID]... [--keys KEYS]
//            [--terminal-script FILE] [--max-lines N]
//
// Per line run: its place among the script's lines, the keyword, the
// argument as the command takes it (expanded or raw) and, indented below
// it, where the flow went, the steps it called (each step is a recorder
// here; nothing of the service's dialogue runs), the bytes it sent and
// what the far end did not expect. At the end: the result and the
// variables that are set.
//
// The far end (--far) is a text file of lines:
//   echo            echo every byte back (CR as CR LF)
//   on TEXT         when the program has sent the line TEXT (ended by CR),
//   reply TEXT      ... send TEXT back 200 ms later (\r \n \t \\ \xNN); a
//                   reply before any "on" is sent at the start
//   later MS TEXT   ... send TEXT back MS milliseconds later
//   # ...           a comment
// --forum ID: EN of that id enters a forum; any other id is not entered.
// --keys: the keyboard, in the KV_KEYS syntax (for PRO).
// --terminal-script: the manual terminal (TE) runs this script, as a user
// would start it there (a script inside a script).
// A wait that times out goes to the session's question, which here
// answers "abort". Nothing waits in real time.

#include <cstdio>
#include <deque>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "passes/pass_state.h"
#include "passes/pass_steps.h"
#include "passes/step.h"
#include "platform/comms/dce_end.h"
#include "platform/dos/clock.h"
#include "platform/screen/headless.h"
#include "platform/screen/key_script.h"
#include "platform/screen/keyboard.h"
#include "platform/screen/screen.h"
#include "scripts/interpreter.h"
#include "session/session_context.h"
#include "session/session_window.h"
#include "session/terminal_level.h"
#include "tests/scripts/recording_steps.h"

namespace {

using namespace kv;

int Usage() {
  std::fprintf(stderr,
               "usage: kvscript --trace SCRIPT [--far FILE] [--forum ID]... [--keys KEYS] "
               "[--terminal-script FILE] [--max-lines N]\n");
  return 2;
}

std::string Shown(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else if (c == '\\') out += "\\\\";
    else if (c == '"') out += "\\\"";
    else if (c < 0x20 || c >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string Unescaped(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    char n = text[++i];
    if (n == 'r') out += '\r';
    else if (n == 'n') out += '\n';
    else if (n == 't') out += '\t';
    else if (n == 'x' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += n;
    }
  }
  return out;
}

void Say(const std::string& text) { std::cout << "      " << text << "\n"; }

// The scripted far end, run whenever the program polls the line.
class FarEnd {
 public:
  FarEnd(DceEnd& dce, TestClock& clock) : dce_(dce), clock_(clock) {}

  bool Load(const std::string& path) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    Step* step = &start_;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line[0] == '#') continue;
      if (line == "echo") {
        echo_ = true;
      } else if (line.rfind("on ", 0) == 0) {
        steps_.push_back(Step{line.substr(3), {}});
        step = &steps_.back();
      } else if (line.rfind("reply ", 0) == 0) {
        step->replies.push_back({200, Unescaped(line.substr(6))});
      } else if (line.rfind("later ", 0) == 0 && line.find(' ', 6) != std::string::npos) {
        size_t blank = line.find(' ', 6);
        step->replies.push_back({std::stol(line.substr(6, blank - 6)), Unescaped(line.substr(blank + 1))});
      } else {
        std::fprintf(stderr, "kvscript: far end: cannot read \"%s\"\n", line.c_str());
        return false;
      }
    }
    return true;
  }

  void Begin() { Queue(start_.replies); }

  void Service() {
    for (auto it = due_.begin(); it != due_.end();) {
      if (it->first <= clock_.NowMs()) {
        dce_.Write(it->second);
        it = due_.erase(it);
      } else {
        ++it;
      }
    }
    DteEvent ev;
    while (dce_.NextEvent(ev)) {
      if (ev.kind == DteEvent::Kind::Break) sent_ += "<break " + std::to_string(ev.ms) + " ms>";
      if (ev.kind != DteEvent::Kind::Data) continue;
      for (char c : ev.data) Receive(c);
    }
  }

  // What the program sent since the last call, and lines the far end did
  // not expect.
  void Report() {
    Service();
    if (!sent_.empty()) Say("sent \"" + Shown(sent_) + "\"");
    sent_.clear();
    for (const std::string& l : unexpected_) Say("far end: unexpected line \"" + Shown(l) + "\"");
    unexpected_.clear();
  }

 private:
  struct Reply {
    int64_t afterMs;
    std::string bytes;
  };
  struct Step {
    std::string line;
    std::vector<Reply> replies;
  };

  void Queue(const std::vector<Reply>& replies) {
    for (const Reply& r : replies) due_.emplace_back(clock_.NowMs() + r.afterMs, r.bytes);
  }

  void Receive(char c) {
    sent_ += c;
    if (echo_) dce_.Write(c == '\r' ? std::string("\r\n") : std::string(1, c));
    if (c != '\r') {
      line_ += c;
      return;
    }
    if (!steps_.empty() && steps_.front().line == line_) {
      Queue(steps_.front().replies);
      steps_.pop_front();
    } else {
      unexpected_.push_back(line_);
    }
    line_.clear();
  }

  DceEnd& dce_;
  TestClock& clock_;
  bool echo_ = false;
  Step start_;
  std::deque<Step> steps_;
  std::vector<std::pair<int64_t, std::string>> due_;
  std::string line_, sent_;
  std::vector<std::string> unexpected_;
};

// Every step the commands call, as a recorder.
void RecordSteps(const std::set<std::string>& forums) {
  test::RecordPassSteps([](const std::string& call) { Say("step " + Shown(call)); });
  PassSteps& s = ThePassSteps();
  s.goForum = [forums](SessionWindow&, std::string_view id) {
    bool in = forums.count(std::string(id)) > 0;
    Say("step GoForum(" + Shown(id) + ") -> " + (in ? "in the forum" : "not entered"));
    if (in) BeginForumVisit(id);
    return in ? EntryResult::InForum : EntryResult::NotEntered;
  };
}

}  // namespace

int main(int argc, char** argv) {
  std::string script, far, keys, terminalScript;
  std::set<std::string> forums;
  long maxLines = 10000;
  bool trace = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--trace" && i + 1 < argc) trace = true, script = argv[++i];
    else if (a == "--far" && i + 1 < argc) far = argv[++i];
    else if (a == "--forum" && i + 1 < argc) forums.insert(argv[++i]);
    else if (a == "--keys" && i + 1 < argc) keys = argv[++i];
    else if (a == "--terminal-script" && i + 1 < argc) terminalScript = argv[++i];
    else if (a == "--max-lines" && i + 1 < argc) maxLines = std::stol(argv[++i]);
    else return Usage();
  }
  if (!trace) return Usage();

  TestClock clock(CivilToMs(1993, 3, 5, 7, 4, 9));
  SetClock(&clock);
  Screen screen(25, 80);
  SetScreen(&screen);
  if (keys.empty()) {
    TheKeyboard().SetSource(std::make_unique<NoKeySource>());
  } else {
    KeyScript parsed = ParseKeyScript(keys);
    if (!parsed.error.empty()) {
      std::fprintf(stderr, "kvscript: --keys: %s\n", parsed.error.c_str());
      return 2;
    }
    TheKeyboard().SetSource(std::make_unique<ScriptKeySource>(std::move(parsed.steps)));
  }
  TheKeyboard().SetExhaustedHandler([] {});

  int rc = 0;
  {
    ScopedSession session;
    session->parts.runScript = RunScript;
    int nesting = 0;
    // The terminal, and the script the user starts in it (--terminal-script).
    session->parts.manualTerminal = [&](SessionWindow& w) {
      Say("step ManualTerminal");
      if (terminalScript.empty()) return;
      Say("the user runs " + terminalScript);
      ++nesting;
      w.RunScript(terminalScript);
      --nesting;
    };
    RecordSteps(forums);

    InProcessLine line = MakeInProcessLine();
    line.dce->SetCarrier(true);
    FarEnd farEnd(*line.dce, clock);
    if (!far.empty() && !farEnd.Load(far)) {
      std::fprintf(stderr, "kvscript: cannot read the far end %s\n", far.c_str());
      return 2;
    }
    line.dce->SetService([&farEnd] { farEnd.Service(); });
    int status = 0;
    auto window = InitSessionWindow(1, 2, 80, 24, 1, kDefaultWindowOptions, 2, *line.dte, status);
    if (!window) {
      std::fprintf(stderr, "kvscript: the session window cannot be built (%d)\n", status);
      return 1;
    }
    window->SetAbortHook([](SessionWindow&) {
      Say("abort: the session's question, answered \"abort\"");
      return true;
    });
    window->SetTimeoutHook([](SessionWindow&) {
      Say("time-out: the session's question, answered \"abort\"");
      return true;
    });

    long lines = 0;
    ScriptTracer tracer;
    tracer.line = [&](const ScriptTraceLine& l) {
      farEnd.Report();
      std::string head = std::to_string(l.line);
      head.insert(0, head.size() < 4 ? 4 - head.size() : 0, ' ');
      if (l.code == ScriptCommand::Unknown) std::cout << head << " ? \"" << Shown(l.text) << "\"";
      else std::cout << head << " " << ScriptKeywordOf(l.code) << " \"" << Shown(l.argument) << "\"";
      std::cout << (l.depth ? " depth " + std::to_string(l.depth) : "")
                << (l.skipped ? " (not in a forum: nothing)" : "") << "\n";
      if (++lines >= maxLines) {
        Say("stopped after " + std::to_string(lines) + " lines");
        window->SetScriptStop(true);
      }
    };
    tracer.flow = [&](const std::string& f) {
      farEnd.Report();
      Say("-> " + f);
    };
    tracer.end = [&](bool result, const ScriptVariables& vars) {
      farEnd.Report();
      if (nesting > 0) {
        std::cout << "     end of the inner run: " << (result ? "true" : "false") << "\n";
        return;
      }
      std::cout << "result: " << (result ? "true" : "false") << "\n";
      for (int d = 0; d < 10; ++d)
        if (!vars.text[d].empty()) std::cout << "$" << d << " \"" << Shown(vars.text[d]) << "\"\n";
      for (int d = 0; d < 10; ++d)
        if (vars.number[d] != 0) std::cout << "#" << d << " " << vars.number[d] << "\n";
    };
    SetScriptTracer(&tracer);
    farEnd.Begin();
    bool loaded = true;
    int left = window->RunArmed([&] { loaded = RunScript(*window, script) || lines > 0; });
    farEnd.Report();
    if (left) std::cout << "result: the session was aborted\n";
    if (!loaded && !left) {
      std::cout << "result: false (the script could not be loaded)\n";
      rc = 1;
    }
    if (!TheSession().gifSaveName.empty()) std::cout << "picture name \"" << TheSession().gifSaveName << "\"\n";
    std::cout << "in a forum: " << (ThePassState().scriptInForum ? "yes" : "no") << std::endl;
    SetScriptTracer(nullptr);
  }
  SetScreen(nullptr);
  SetClock(nullptr);
  return rc;
}
