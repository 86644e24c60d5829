/*
 * Applies a repeating-key XOR to text, so the same routine both scrambles and restores it.
 */
#include "shared/scrambler.h"

#include "platform/dos/fields.h"
#include "platform/dos/files.h"

namespace kv {

namespace {
constexpr size_t kMaxText = 255;
}  // namespace

std::string ScrambleKey() {
  std::string key = GetEnv("KV_SCRAMBLE_KEY");
  return key.size() == kScrambleKeyLength ? key : std::string(kDefaultScrambleKey);
}

std::string TextScrambler(std::string_view text) {
  std::string key = ScrambleKey();
  std::string out = CutTo(text, kMaxText);
  // ScrambleKey returns exactly 35 characters, so the index stays in range; i = 36 uses key[1].
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(out[i] ^ key[i % kScrambleKeyLength]);
  return out;
}

}  // namespace kv
