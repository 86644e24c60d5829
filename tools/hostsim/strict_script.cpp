/*
 * Holds a session to the fixture's script: a line filter takes each typed line, and a fault query
 * reports how the script went. The two share one ScriptRun in the world's state store, so progress
 * carries over from one log-on to the next. Once the steps are used up, the filter declines lines.
 */
#include "tools/hostsim/strict_script.h"

#include "tools/hostsim/session.h"

namespace kv::hostsim {

namespace {

// The run of the script, for the life of the line.
struct ScriptRun {
  size_t next = 0;     // the step whose line comes next
  std::string fault;   // set at the first line that differed
};

std::string Where(const StrictScript& script, const ScriptStep& step) {
  return "script " + script.path + ":" + std::to_string(step.line);
}

bool TakeLine(Session& s, const std::string& line) {
  const StrictScript& script = s.world().fixture.script;
  if (script.steps.empty()) return false;
  ScriptRun& run = s.world().state.Get<ScriptRun>();
  if (run.next >= script.steps.size()) return false;
  const ScriptStep& step = script.steps[run.next];
  // The comparison is exact, with no trimming or case folding. On a mismatch next stays put, and
  // the fault keeps the text given to Stop.
  if (line != step.expect) {
    run.fault = Where(script, step) + ": expected " + Transcript::Escape(step.expect) + ", got " +
                Transcript::Escape(line) + "; no more answers";
    s.Stop(run.fault);
    return true;
  }
  ++run.next;
  s.Event(Where(script, step) + ": " + Transcript::Escape(line) + " as expected");
  for (const std::string& reply : step.replies) s.Answer(reply);
  if (run.next == script.steps.size()) s.Event("script " + script.path + " done: the service answers on its own");
  return true;
}

}  // namespace

void RegisterStrictScript(CommandRegistry& registry) { registry.AddLineFilter(TakeLine); }

std::string StrictScriptFault(const Fixture& fixture, const StateStore& state) {
  const StrictScript& script = fixture.script;
  if (script.steps.empty()) return "";
  // Find makes nothing, so a null run means no line reached the script and done counts as 0.
  const ScriptRun* run = state.Find<ScriptRun>();
  size_t done = run ? run->next : 0;
  // Checked before the count, since a mismatch also leaves steps undone and would otherwise read
  // as a line that never came.
  if (run && !run->fault.empty()) return run->fault;
  if (done >= script.steps.size()) return "";
  const ScriptStep& step = script.steps[done];
  return Where(script, step) + ": the line " + Transcript::Escape(step.expect) + " never came (" +
         std::to_string(done) + " of " + std::to_string(script.steps.size()) + " lines done)";
}

}  // namespace kv::hostsim
