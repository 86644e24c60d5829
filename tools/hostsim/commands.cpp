/*
 * Keeps the tables that turn a typed command into a handler call, and supplies the basic commands.
 * The Register and Add methods fill them, and the const lookups then search by area and word. GO
 * uses a table of its own and then the resolvers, while filters and taps are plain lists run in
 * the order they were added.
 */
#include "tools/hostsim/commands.h"

#include <cctype>

#include "tools/hostsim/session.h"
#include "tools/hostsim/text.h"

namespace kv::hostsim {

namespace {

// SET <option> YES|NO for the profile switches the log-on dialogue uses.
void SetCommand(Session& s, const std::string& args) {
  // The option ends at the first space and the value is all that follows the gap, so "brief  yes"
  // gives BRIEF and YES. Without a value the string stays empty and is refused below.
  std::string a = Upper(args);
  size_t sp = a.find(' ');
  std::string option = a.substr(0, sp);
  size_t v = sp == std::string::npos ? std::string::npos : a.find_first_not_of(' ', sp);
  std::string value = v == std::string::npos ? "" : a.substr(v);
  if (option != "BRIEF" && option != "BLANK" && option != "PAGED") {
    s.Refuse("unexpected SET option \"" + args + "\"", "% Invalid option\r\n");
    return;
  }
  if (value != "YES" && value != "NO") {
    s.Refuse("SET " + option + " needs YES or NO, not \"" + value + "\"", "% Invalid value\r\n");
    return;
  }
  s.settings()[option] = value == "YES";
  s.Prompt();
}

void GoCommand(Session& s, const std::string& args, const CommandRegistry& registry) {
  std::string target = Upper(args);
  if (target == "TOP") {
    s.SetOkPrompt(false);
    s.SetArea("TOP");
    if (!s.world().fixture.menu.empty()) s.Answer(s.Expand(s.world().fixture.menu));
    s.Prompt();
    return;
  }
  // TOP is taken above, so a handler registered under that name is not reached from here.
  // Resolvers are asked only when the table has no entry.
  if (const CommandHandler* h = registry.FindGo(target)) {
    (*h)(s, target);
    return;
  }
  if (registry.ResolveGo(s, target)) return;
  s.Refuse("GO to an unknown service \"" + args + "\"", "% Invalid GO word: " + args + "\r\n");
}

}  // namespace

void CommandRegistry::Register(const std::string& name, CommandHandler handler, const std::string& area) {
  // Registering the same area and word again replaces the handler. Only the word is upper-cased;
  // the area must match exactly.
  commands_[{area, Upper(name)}] = std::move(handler);
}

void CommandRegistry::RegisterGo(const std::string& target, CommandHandler handler) {
  go_[Upper(target)] = std::move(handler);
}

void CommandRegistry::AddGoResolver(GoResolver resolver) { resolvers_.push_back(std::move(resolver)); }

void CommandRegistry::SetAreaPrompt(const std::string& area, const std::string& prompt) {
  prompts_[area] = [prompt](Session&) { return prompt; };
}

void CommandRegistry::SetAreaPrompt(const std::string& area, PromptMaker prompt) { prompts_[area] = std::move(prompt); }

void CommandRegistry::AddLineFilter(LineFilter filter) { filters_.push_back(std::move(filter)); }

void CommandRegistry::AddInputTap(InputTap tap) { taps_.push_back(std::move(tap)); }

bool CommandRegistry::ResolveGo(Session& s, const std::string& target) const {
  for (const GoResolver& r : resolvers_)
    if (r(s, target)) return true;
  return false;
}

bool CommandRegistry::FilterLine(Session& s, const std::string& line) const {
  for (const LineFilter& f : filters_)
    if (f(s, line)) return true;
  return false;
}

bool CommandRegistry::TapInput(Session& s, uint8_t byte) const {
  bool arrives = true;
  // The tap is called before arrives is tested, so each one sees the byte even after an earlier
  // tap held it back. With the operands swapped, a counting tap would miss bytes.
  for (const InputTap& t : taps_) arrives = t(s, byte) && arrives;
  return arrives;
}

const CommandHandler* CommandRegistry::Find(const std::string& area, const std::string& name) const {
  // An area's own command hides the one registered for everywhere. The name must already be upper
  // case here.
  auto it = commands_.find({area, name});
  if (it == commands_.end()) it = commands_.find({kEverywhere, name});
  return it == commands_.end() ? nullptr : &it->second;
}

const CommandHandler* CommandRegistry::FindGo(const std::string& target) const {
  auto it = go_.find(target);
  return it == go_.end() ? nullptr : &it->second;
}

const PromptMaker* CommandRegistry::AreaPrompt(const std::string& area) const {
  auto it = prompts_.find(area);
  return it == prompts_.end() ? nullptr : &it->second;
}

CommandRegistry CommandRegistry::Standard() {
  CommandRegistry r;
  r.Register("SET", SetCommand);
  // GO looks up the registry it was called from, so targets added later count.
  r.Register("GO", [](Session& s, const std::string& args) { GoCommand(s, args, s.commands()); });
  r.Register("OFF", [](Session& s, const std::string&) { s.Off(); });
  r.Register("BYE", [](Session& s, const std::string&) { s.Off(); });
  return r;
}

}  // namespace kv::hostsim
