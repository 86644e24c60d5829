#pragma once
// The configuration and maintenance screens under test: the menu's folder
// (configuration, one host, its forum directory) with the modules as they
// are built, keys from a script, and the texts every message box showed.

#include <gtest/gtest.h>

#include <string>

#include "frontend/maintenance.h"
#include "frontend/modules.h"
#include "menu_rig.h"

namespace kv::testutil {

class MaintenanceRig : public MenuRig {
 public:
  MaintenanceRig() {
    Modules() = BuiltModules();
    // A host its form accepts as it is.
    Host().SetComPort(1);
    Host().SetLineSpeed(2400);
    SaveHosts();
  }
  ~MaintenanceRig() { HideStatusArea(); }

  // No host at all, as in a folder where nothing was made yet.
  void NoHosts() {
    ClearHostNodes();
    std::filesystem::remove(root / "HOSTS.DB");
  }
  std::string File(const std::string& name) const { return ReadFile(root / name); }
  std::string HostFile(const std::string& name) const { return ReadFile(hostDir + "/" + name); }
  bool Exists(const std::string& path) const { return std::filesystem::exists(path); }
  // Every message shown so far.
  bool Shown(const std::string& text) const { return ScreenLog().find(text) != std::string::npos; }
};

}  // namespace kv::testutil
