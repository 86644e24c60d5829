#include "session/kept_text.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

TEST(KeptText, KeepsTheLastCharactersAcrossItsInnerMoves) {
  KeptText kept(5);
  std::string all;
  // Enough appends for the store to move its characters down a few times.
  for (int i = 0; i < 10000; ++i) {
    char c = static_cast<char>('a' + i % 26);
    kept.push_back(c);
    all += c;
    ASSERT_EQ(kept, all.substr(all.size() > 5 ? all.size() - 5 : 0)) << i;
  }
  EXPECT_EQ(kept.back(), 'p');
  kept.pop_back();
  EXPECT_EQ(kept, "lmno");
  kept.push_back('!');
  EXPECT_EQ(kept.find("o!"), 3u);
  kept.clear();
  EXPECT_TRUE(kept.empty());
  kept.pop_back();  // nothing to drop
  EXPECT_EQ(kept.size(), 0u);
}

}  // namespace
}  // namespace kv
