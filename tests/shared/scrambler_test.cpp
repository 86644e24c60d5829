/*
 * Checks an XOR scrambler that undoes itself when run twice, and the choice of its key between the
 * variable KV_SCRAMBLE_KEY and a built-in default. The variable belongs to the whole process, so
 * the fixture unsets it after each test.
 */
#include "shared/scrambler.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace kv {
namespace {

class Scrambler : public ::testing::Test {
 protected:
  void TearDown() override { unsetenv("KV_SCRAMBLE_KEY"); }
};

TEST_F(Scrambler, RoundTripsAnyText) {
  unsetenv("KV_SCRAMBLE_KEY");
  EXPECT_EQ(TextScrambler(""), "");
  std::string all;
  // Bytes 0 to 254 make 255 characters, the longest result: the 300 characters below come back as
  // 255.
  for (int i = 0; i < 255; ++i) all += static_cast<char>(i);
  // Scrambling the default key with itself gives 35 zero bytes, so zeros must survive the second
  // pass.
  for (const std::string& text : {std::string("secret"), all, std::string(kDefaultScrambleKey)}) {
    std::string scrambled = TextScrambler(text);
    EXPECT_EQ(scrambled.size(), text.size());
    EXPECT_NE(scrambled, text);
    EXPECT_EQ(TextScrambler(scrambled), text);
  }
  EXPECT_EQ(TextScrambler(std::string(300, 'x')).size(), 255u);
}

TEST_F(Scrambler, KeyRepeatsAfter35Characters) {
  unsetenv("KV_SCRAMBLE_KEY");
  std::string zeros(36, '\0');
  std::string keyStream = TextScrambler(zeros);  // XOR with zero shows the key
  EXPECT_EQ(keyStream.substr(0, 35), kDefaultScrambleKey);
  EXPECT_EQ(keyStream[35], kDefaultScrambleKey[0]);
}

TEST_F(Scrambler, KeySettingUsedOnlyWhenExactly35Characters) {
  std::string custom(35, 'Q');
  setenv("KV_SCRAMBLE_KEY", custom.c_str(), 1);
  EXPECT_EQ(ScrambleKey(), custom);
  EXPECT_EQ(TextScrambler(std::string(2, '\0')), "QQ");
  for (const std::string& bad : {std::string(34, 'Q'), std::string(36, 'Q'), std::string()}) {
    setenv("KV_SCRAMBLE_KEY", bad.c_str(), 1);
    EXPECT_EQ(ScrambleKey(), kDefaultScrambleKey) << bad.size();
  }
}

}  // namespace
}  // namespace kv
