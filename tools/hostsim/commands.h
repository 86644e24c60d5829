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

#include <functional>
#include <map>
#include <string>
#include <utility>

namespace kv::hostsim {

class Session;
using CommandHandler = std::function<void(Session&, const std::string& args)>;

class CommandRegistry {
 public:
  static constexpr const char* kEverywhere = "*";

  // name is the command word (upper case, without a leading "/"; the service
  // takes "/NAME" as well). area "*" makes it valid in every area.
  void Register(const std::string& name, CommandHandler handler, const std::string& area = kEverywhere);
  void RegisterGo(const std::string& target, CommandHandler handler);
  // The prompt shown in an area (the top area's comes from the fixture).
  void SetAreaPrompt(const std::string& area, const std::string& prompt);

  const CommandHandler* Find(const std::string& area, const std::string& name) const;
  const CommandHandler* FindGo(const std::string& target) const;
  const std::string* AreaPrompt(const std::string& area) const;

  // SET, GO (with TOP), OFF and BYE.
  static CommandRegistry Standard();

 private:
  std::map<std::pair<std::string, std::string>, CommandHandler> commands_;
  std::map<std::string, CommandHandler> go_;
  std::map<std::string, std::string> prompts_;
};

}  // namespace kv::hostsim
