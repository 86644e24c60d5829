// The simulated service's areas outside the forums, as a terminal sees
// them: the weather maps with a picture hook in place, the index's topic
// question, and the mail settings' SET forms.

#include <gtest/gtest.h>

#include <string>

#include "tests/hostsim/service_client.h"
#include "testutil/hostsim_world.h"
#include "tools/hostsim/areas.h"
#include "tools/hostsim/forums.h"
#include "tools/hostsim/service_areas.h"
#include "tools/hostsim/session.h"

namespace kv::hostsim {
namespace {

using testing::Client;
using testing::Harness;
using testing::LogOn;
using testing::Say;

Fixture World() { return testing::ServiceWorld(); }

// The picture hook's bytes come between the map's text and its prompt;
// the region question's answer reaches the hook.
TEST(Weather, ThePictureHookSendsBeforeThePrompt) {
  CommandRegistry reg = CommandRegistry::Standard();
  std::string asked;
  RegisterWeather(reg, [&asked](Session& s, int map, int region, std::function<void(Session&)> then) {
    asked += std::to_string(map) + "/" + std::to_string(region) + " ";
    s.Answer("<picture>");
    then(s);
  });
  Harness h(World(), reg);
  ASSERT_NO_FATAL_FAILURE(LogOn(h));
  Say(h, "GO WEATHER", "MORE !");
  EXPECT_EQ(Say(h, "1", "MORE !"), "1\r\n\r\nAccu-Weather US surface map\r\n<picture>\r\nEnter a map number, or <CR> for MORE !");
  Say(h, "2", "6 National) !");
  EXPECT_EQ(Say(h, "4", "MORE !"), "4\r\n\r\nRegion 4\r\n<picture>\r\nEnter a map number, or <CR> for MORE !");
  EXPECT_EQ(asked, "1/0 2/4 ");
  // A region out of range is asked again, and is an error.
  Say(h, "6", "6 National) !");
  EXPECT_NE(Say(h, "9", "6 National) !").find("% Invalid region"), std::string::npos);
  EXPECT_EQ(h.Errors().size(), 1u) << h.Text();
}

TEST(ForumIndex, OnlyTheForumsTopicIsKnown) {
  Fixture fx = World();
  fx.forums = {ForumSpec{}};
  fx.forums[0].id = "IBMNET";
  fx.forums[0].title = "IBM Users Network";
  Harness h(fx);
  ASSERT_NO_FATAL_FAILURE(LogOn(h));
  Say(h, "GO CIS:INDEX", "choice !");
  Say(h, "1", "topic: ");
  EXPECT_NE(Say(h, "GAMES", "topic: ").find("% No entries for that topic"), std::string::npos);
  EXPECT_EQ(Say(h, "FORUMS", "PAGE!"),
            "FORUMS\r\n\r\nForums of the service\r\n\r\nIBM Users Network .......................... IBMNET\r\n"
            "\r\nEnter a GO word, or <CR> for the first PAGE!");
  // An empty line lists them again; GO works from the page prompt.
  EXPECT_NE(Say(h, "", "PAGE!").find("IBMNET"), std::string::npos);
  Say(h, "GO WEATHER", "MORE !");
  EXPECT_EQ(h.Errors().size(), 1u) << h.Text();
}

TEST(MailOptions, SetFormsAndTheAddressQuestions) {
  Harness h(World());
  ASSERT_NO_FATAL_FAILURE(LogOn(h));
  Say(h, "GO MAIL", "Mail!\a");
  Say(h, "SET RETAIN YES", "Mail!\a");
  EXPECT_NE(Say(h, "SET RETAIN MAYBE", "Mail!\a").find("% Invalid option"), std::string::npos);
  Say(h, "ADDRESS INSERT", "Name: ");
  Say(h, "Ada", "Address: ");
  Say(h, "70000,100", "Comment: ");
  Say(h, "", "Mail!\a");
  EXPECT_NE(h.Text().find("mail: address book entry \"Ada\" at \"70000,100\""), std::string::npos) << h.Text();
  // The settings menu is strict: a wrong answer stops the service.
  Say(h, "SET", "choice !");
  h.Send("1\r");
  h.Run(2000);
  ASSERT_EQ(h.Errors().size(), 2u) << h.Text();
  EXPECT_EQ(h.Errors()[1], "mail settings step 1: expected \"2\", got \"1\"; no more answers");
}

}  // namespace
}  // namespace kv::hostsim
