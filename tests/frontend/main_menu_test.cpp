#include "frontend/main_menu.h"

#include <gtest/gtest.h>

#include "frontend/menu_rig.h"

namespace kv {
namespace {

TEST(MainMenuDebug, Screen) {
  testutil::MenuRig rig;
  rig.AddForum("IBMNET", "IBM Users");
  Modules() = BuiltModules();
  rig.Run("<Right><Alt-X>");
  for (auto& v : rig.views) { for (auto& r : v.rows) printf("%s\n", r.c_str()); printf("----\n"); }
  for (auto& c : rig.calls) printf("%s\n", c.c_str());
}

}  // namespace
}  // namespace kv
