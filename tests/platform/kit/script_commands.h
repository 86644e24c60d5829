#pragma once
// The keys of a key script as the commands a key table gives them, for the
// tests that drive a widget's model without a screen.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/kit/commands.h"
#include "platform/kit/key_table.h"
#include "platform/screen/key_codes.h"
#include "platform/screen/key_script.h"

namespace kv::testutil {

struct ScriptCommand {
  uint16_t command;
  uint16_t key;
};

inline std::vector<ScriptCommand> ScriptCommands(const KeyTable& table, const std::string& script) {
  KeyScript parsed = ParseKeyScript(script);
  EXPECT_EQ(parsed.error, "") << script;
  std::vector<ScriptCommand> out;
  for (const ScriptStep& s : parsed.steps) {
    if (s.waitMs != 0) continue;
    const int cmd = table.Lookup(s.key.code);
    out.push_back({static_cast<uint16_t>(cmd >= 0 ? cmd : (KeyChar(s.key.code) ? kCmdChar : kCmdNone)), s.key.code});
  }
  return out;
}

}  // namespace kv::testutil
