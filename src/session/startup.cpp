#include "session/startup.h"

#include "platform/dos/files.h"
#include "session/session_context.h"
#include "shared/config/config.h"

namespace kv {

std::string OnlineBannerText() {
  return "Kivra  v" + std::string(kVersionText) + "  " + std::string(kNoticeText);
}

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
  if (!ReadConfig()) return std::string(kFatalConfig);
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
