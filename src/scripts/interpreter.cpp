#include "scripts/interpreter.h"

#include <memory>

#include "passes/script_hooks.h"
#include "scripts/run.h"
#include "session/session_context.h"
#include "session/terminal_level.h"

namespace kv {

namespace {

struct ScriptState : LayerState {
  ScriptTracer* tracer = nullptr;
};

ScriptState& TheScriptState() {
  std::unique_ptr<LayerState>& slot = TheSession().scriptState;
  if (!slot) slot = std::make_unique<ScriptState>();
  // Only this function fills the slot.
  return static_cast<ScriptState&>(*slot);
}

constexpr SessionFlags kRunFlags = kScriptRunning | kHostTransferAllowed;

ScriptRun& Remember(SessionWindow& w, ScriptRun& run) {
  run.outerHook = w.CurrentTimeoutHook();
  return run;
}

// What a run changes outside itself, taken when it begins and put back when
// it ends, by any way out (an abort that unwinds through it included): the
// time-out hook, the stop mark and the two session flags. So an outer run
// goes on exactly as it was.
class RunScope {
 public:
  RunScope(SessionWindow& w, ScriptRun& run)
      : w_(w), run_(Remember(w, run)), flags_(w.Flags() & kRunFlags), stop_(w.ScriptStop()) {
    w.SetFlag(kScriptRunning, true);
    w.SetScriptStop(false);
  }
  ~RunScope() {
    w_.SetTimeoutHook(run_.outerHook);
    w_.SetFlags((w_.Flags() & ~kRunFlags) | flags_);
    w_.SetScriptStop(stop_);
  }
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;

 private:
  SessionWindow& w_;
  ScriptRun& run_;
  SessionFlags flags_;
  bool stop_;
};

std::string StatusText(std::string_view line) {
  std::string text = " " + std::string(line.substr(0, 57));
  text.resize(58, ' ');
  return text;
}

bool RunLines(SessionWindow& w, ScriptRun& run) {
  Script& script = run.script;
  while (!w.ScriptStop()) {
    // A transfer that the host starts is accepted during a script.
    w.SetFlag(kHostTransferAllowed, true);
    script.Next();
    while (script.Current() == Script::kNone) {
      if (script.Depth() == 0) return true;
      if (!script.Return()) {
        TraceFlow(run, "end of lines: return failed");
        return false;
      }
      TraceFlow(run, "end of lines: return " + Where(script));
      script.Next();
    }
    ShowStatus(StatusText(script.CurrentText()), w);
    // A copy: a RUN may add lines, which moves the stored ones.
    const std::string line = script.CurrentText();
    switch (RunScriptCommand(w, run, line)) {
      case CommandResult::Next: break;
      case CommandResult::EndTrue: return true;
      case CommandResult::EndFalse: return false;
    }
  }
  TraceFlow(run, "stopped");
  return false;
}

}  // namespace

void SetScriptTracer(ScriptTracer* tracer) { TheScriptState().tracer = tracer; }

void TraceFlow(ScriptRun& run, std::string_view text) {
  if (run.tracer && run.tracer->flow) run.tracer->flow(std::string(text));
}

bool ErrorGosub(ScriptRun& run) {
  if (run.script.ErrorLabel().empty() || !run.script.Gosub(run.script.ErrorLabel())) {
    TraceFlow(run, "time-out: gosub " + run.script.ErrorLabel() + " failed");
    return false;
  }
  TraceFlow(run, "time-out: gosub " + Where(run.script));
  return true;
}

bool RunErrorHook(SessionWindow& w, ScriptRun& run) {
  // The hook works on the run whose ONE installed it, even while a script
  // started inside that run is running; what it gives up on goes to the
  // hook from before that run.
  return OnErrorHook(w, [&run](SessionWindow&) { return ErrorGosub(run); }, run.outerHook);
}

bool RunScript(SessionWindow& w, std::string_view fileName) {
  // Each run has a script of its own: an outer run's lines are never freed
  // or changed under its running line.
  auto run = std::make_unique<ScriptRun>();
  run->tracer = TheScriptState().tracer;
  if (!run->script.Load(fileName)) return false;
  bool result = false;
  {
    RunScope scope(w, *run);
    result = RunLines(w, *run);
  }
  if (run->tracer && run->tracer->end) run->tracer->end(result, run->vars);
  return result;
}

}  // namespace kv
