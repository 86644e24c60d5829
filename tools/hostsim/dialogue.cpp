/*
 * Walks a dialogue by chaining callbacks: each line taken asks for the next one, so the position
 * lives in the captured index and not in the session.
 */
#include "tools/hostsim/dialogue.h"

#include <algorithm>

#include "tools/hostsim/session.h"
#include "tools/hostsim/transcript.h"

namespace kv::hostsim {

namespace {

std::string Takes(const DialogueStep& step) {
  std::string out;
  for (const std::string& t : step.takes) out += (out.empty() ? "" : " or ") + Transcript::Escape(t);
  return out;
}

void Step(Session& s, std::shared_ptr<const Dialogue> d, size_t i, const std::string& prompt) {
  // Past the last step no line is awaited, so its answer goes out plainly and done takes over.
  if (i == d->steps.size()) {
    if (!prompt.empty()) s.Answer(prompt);
    d->done(s);
    return;
  }
  s.Ask(prompt, [d, i](Session& s2, const std::string& line) {
    const DialogueStep& step = d->steps[i];
    if (std::find(step.takes.begin(), step.takes.end(), line) == step.takes.end()) {
      s2.Stop(d->name + " step " + std::to_string(i + 1) + ": expected " + Takes(step) + ", got " +
              Transcript::Escape(line) + "; no more answers");
      return;
    }
    // Runs before the step's answer is sent.
    if (step.taken) step.taken(s2, line);
    Step(s2, d, i + 1, step.answer);
  });
}

}  // namespace

void RunDialogue(Session& s, std::shared_ptr<const Dialogue> dialogue, const std::string& first) {
  Step(s, std::move(dialogue), 0, first);
}

}  // namespace kv::hostsim
