// Key scripts are files a user (or a test) writes: any bytes must give
// steps or an error, never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/screen/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kv::KeyScript script =
      kv::ParseKeyScript(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const kv::ScriptStep& step : script.steps) {
    if (step.waitMs < 0) __builtin_trap();
  }
  return 0;
}
