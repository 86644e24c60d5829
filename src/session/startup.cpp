#include "session/startup.h"

#include "platform/dos/files.h"
#include "session/session_context.h"
#include "shared/config/config.h"

namespace kv {

std::string OnlineBannerText() {
  return "Kivra  v" + std::string(kVersionText) + "  " + std::string(kNoticeText);
}

namespace {

// The FATAL text and, on rows of their own, where the file was looked for.
std::string ConfigFatalText() {
  std::string text(kFatalConfig);
  if (FileExists(ConfigPath())) return text + "\n" + ConfigPath() + " could not be read whole";
  text += "\nNo " + std::string(kConfigFileName) + " in " + StartDir();
  if (!HomeDir().empty() && HomeDir() != StartDir()) text += "\nnor in " + HomeDir();
  return text;
}

}  // namespace

std::string LoadOnlineSettings(const std::vector<std::string>& args) {
  OnlineSettings& on = TheSession().settings;
  on = OnlineSettings{};
  on.bannerText = OnlineBannerText();

  SetHomeDir(HomeDirFromEnvironment());
  std::string start = CurrentDirectory();
  if (start.empty()) return std::string(kFatalCurrentPath);
  SetStartDir(start);
  LocateConfig();

  Config() = ConfigRecord();
  if (!ReadConfig()) return ConfigFatalText();
  Config().SetScrollbackOn(false);

  OnlineSwitches sw = ParseOnlineSwitches(args);
  on.passMode = sw.passMode;
  on.passArgument = ResolvePassArgument(sw.passMode, sw.passArgument);
  on.passArgumentTooLong = sw.passArgumentTooLong;
  on.noDialSwitch = sw.noDial;
  on.sessionLogSwitch = sw.sessionLog;
  on.option4Switch = sw.option4;
  // These reach KIVRA.CFG when the record is saved at the end of the run.
  if (sw.videoAdapter) Config().SetVideoAdapter(*sw.videoAdapter);
  if (sw.monoDisplay) Config().SetMonoDisplay(true);
  if (sw.extendedLines) Config().SetExtendedLines(true);
  return {};
}

}  // namespace kv
