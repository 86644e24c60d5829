// The message store's fixture file, and what it refuses with its line.
// (The store's dialogues are tested from the program's side, with the
// message steps.)

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testutil/temp_dir.h"
#include "tools/hostsim/fixture.h"

namespace kv::hostsim {
namespace {

// One good load is checked field by field. Then messages.txt alone is rewritten with one bad text
// after another, so the forums.txt written first still decides which forum ids are known.
TEST(Messages, TheFixtureFile) {
  kv::testutil::TempDir d;
  d.Write("forums.txt", "[IBMNET]\nsection 1 \"Hardware\"\n[MACFORUM]\n");
  // [ibmnet] in lower case must find the forum IBMNET. MACFORUM gets no section here and the
  // second item no text, so both must load with empty lists.
  d.Write("messages.txt",
          "# the store\n"
          "[ibmnet]\n"
          "high 100\n"
          "message 101 section 1 from \"Jane Doe\" to \"John Smith\" subject \"Hello\" age 40 waiting held\n"
          "body \"First line.\"\n"
          "body \"\"\n"
          "message 102 subject \"Re: Hello\" received replies 2\n"
          "[WHATSNEW]\n"
          "item \"New forums\"\n"
          "text \"Two new forums opened.\"\n"
          "item \"Prices\"\n");
  Fixture fx;
  std::string error;
  ASSERT_TRUE(LoadFixture(d.path(), fx, error)) << error;
  ASSERT_EQ(fx.forums.size(), 2u);
  const ForumSpec& f = fx.forums[0];
  // The stated number stands, even though messages 101 and 102 lie above it.
  EXPECT_EQ(f.highMessage, 100);
  ASSERT_EQ(f.messages.size(), 2u);
  const MessageSpec& m = f.messages[0];
  EXPECT_EQ(m.number, 101);
  EXPECT_EQ(m.section, 1);
  EXPECT_EQ(m.from, "Jane Doe");
  EXPECT_EQ(m.to, "John Smith");
  EXPECT_EQ(m.subject, "Hello");
  EXPECT_EQ(m.ageDays, 40);
  EXPECT_TRUE(m.waiting && m.held && !m.received);
  // An empty body line is kept as a line of its own, so blank lines in a message survive loading.
  EXPECT_EQ(m.body, (std::vector<std::string>{"First line.", ""}));
  EXPECT_TRUE(f.messages[1].received);
  EXPECT_EQ(f.messages[1].replies, 2);
  EXPECT_TRUE(fx.forums[1].messages.empty());
  ASSERT_EQ(fx.whatsNewItems.size(), 2u);
  EXPECT_EQ(fx.whatsNewItems[0].title, "New forums");
  EXPECT_EQ(fx.whatsNewItems[0].lines, (std::vector<std::string>{"Two new forums opened."}));
  EXPECT_TRUE(fx.whatsNewItems[1].lines.empty());

  struct Bad {
    const char* text;
    const char* error;
  } bad[] = {
      {"message 1\n", "messages.txt:1: a line before the first [FORUM] or [WHATSNEW]"},
      {"[OTHER]\n", "messages.txt:1: messages for forum OTHER, which forums.txt does not define"},
      {"[IBMNET]\nmessage 0\n", "messages.txt:2: a message begins: message NUMBER"},
      {"[IBMNET]\nmessage 5\nmessage 5\n", "messages.txt:3: message 5 is defined twice"},
      {"[IBMNET]\nmessage 5 age old\n", "messages.txt:2: message 5: unknown or malformed \"age\""},
      {"[IBMNET]\nmessage 5 subject\n", "messages.txt:2: message 5: \"subject\" needs a value"},
      {"[IBMNET]\nbody \"x\"\n", "messages.txt:2: expected: body \"LINE\" after a message"},
      {"[IBMNET]\nmessage 5 subject \"a\\r\\nb\"\n", "messages.txt:2: a text is one line of 7-bit text"},
      {"[WHATSNEW]\ntext \"x\"\n", "messages.txt:2: expected: item \"TITLE\", or text \"LINE\" after an item"},
      {"[IBMNET]\nhigh -1\n", "messages.txt:2: expected: high NUMBER"},
  };
  for (const Bad& b : bad) {
    d.Write("messages.txt", b.text);
    // A new Fixture for each case, since several define message 5 and a leftover one could pass
    // for a duplicate.
    Fixture f2;
    EXPECT_FALSE(LoadFixture(d.path(), f2, error)) << b.text;
    EXPECT_EQ(error, d.path() + "/" + b.error) << b.text;
  }
}

}  // namespace
}  // namespace kv::hostsim
