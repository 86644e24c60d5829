#pragma once
// A fixed dialogue of the service's menus, answered strictly: each line the
// terminal types must be one the step takes; then the step's answer (its
// next menu or question, prompt included) goes out and the next step takes
// the next line. The first line a step does not take is an error in the
// transcript naming the dialogue and the step, and the service stops
// answering (as the strict script does). The mail settings and the profile
// menus are such dialogues.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kv::hostsim {

class Session;

struct DialogueStep {
  std::vector<std::string> takes;  // the lines this step takes (exactly)
  std::string answer;              // sent when it took one
  // Called with the line taken (for an event, a setting).
  std::function<void(Session&, const std::string& line)> taken;
};

struct Dialogue {
  std::string name;  // in the transcript
  std::vector<DialogueStep> steps;
  // After the last step's answer: the session is left to this (it must
  // show a prompt or ask).
  std::function<void(Session&)> done;
};

// Sends first (the dialogue's opening menu) and runs the dialogue.
void RunDialogue(Session& s, std::shared_ptr<const Dialogue> dialogue, const std::string& first);

}  // namespace kv::hostsim
