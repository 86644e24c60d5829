#pragma once
// The commands the service takes at its prompt, and the GO targets. Later
// parts of the simulated service add theirs to a registry before a Service is
// built from it (handlers include "tools/hostsim/session.h"):
//
//   CommandRegistry reg = CommandRegistry::Standard();
//   reg.Register("MAIL", [](Session& s, const std::string& args) { ...; s.Prompt(); });
//   reg.RegisterGo("MAIL", ...);          // what "GO MAIL" does
//   reg.Register("REA", handler, "FORUM"); // a command only inside the area "FORUM"
//
// A handler answers through the Session (Answer, Ask, Prompt, SetArea, Off)
// and must end with the session showing a prompt again, or logged off.
//
// A line may chain commands with ";" ("OPT;CHA;P"): each item runs at the
// prompt the one before it left, and only the last prompt is shown. The
// name "" registers what an empty line does in an area (by default it shows
// the area's prompt again).

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kv::hostsim {

class Session;
using CommandHandler = std::function<void(Session&, const std::string& args)>;
// The prompt of an area, made when it is shown (a forum's depends on the user).
using PromptMaker = std::function<std::string(Session&)>;
// Something that takes a GO target the registry does not list (the forums
// of the fixture); false when it is not one of its own.
using GoResolver = std::function<bool(Session&, const std::string& target)>;
// Something that takes every line typed at the service's prompts before the
// commands do (the strict script); false leaves the line to them.
using LineFilter = std::function<bool(Session&, const std::string& line)>;
// Sees every byte the terminal sends after the log-on, before the session
// takes it (a fault that counts the bytes of an upload); false: the byte
// never arrives.
using InputTap = std::function<bool(Session&, uint8_t byte)>;

class CommandRegistry {
 public:
  static constexpr const char* kEverywhere = "*";

  // name is the command word (upper case, without a leading "/"; the service
  // takes "/NAME" as well). area "*" makes it valid in every area.
  void Register(const std::string& name, CommandHandler handler, const std::string& area = kEverywhere);
  void RegisterGo(const std::string& target, CommandHandler handler);
  // Asked in order for a GO target that RegisterGo does not list.
  void AddGoResolver(GoResolver resolver);
  // The prompt shown in an area (the top area's comes from the fixture).
  void SetAreaPrompt(const std::string& area, const std::string& prompt);
  void SetAreaPrompt(const std::string& area, PromptMaker prompt);
  void AddLineFilter(LineFilter filter);
  void AddInputTap(InputTap tap);

  const CommandHandler* Find(const std::string& area, const std::string& name) const;
  const CommandHandler* FindGo(const std::string& target) const;
  const PromptMaker* AreaPrompt(const std::string& area) const;
  // True when a resolver took the target.
  bool ResolveGo(Session& s, const std::string& target) const;
  // True when a filter took the line.
  bool FilterLine(Session& s, const std::string& line) const;
  // False when a tap held the byte back.
  bool TapInput(Session& s, uint8_t byte) const;

  // SET, GO (with TOP), OFF and BYE.
  static CommandRegistry Standard();

 private:
  std::map<std::pair<std::string, std::string>, CommandHandler> commands_;
  std::map<std::string, CommandHandler> go_;
  std::map<std::string, PromptMaker> prompts_;
  std::vector<GoResolver> resolvers_;
  std::vector<LineFilter> filters_;
  std::vector<InputTap> taps_;
};

}  // namespace kv::hostsim
