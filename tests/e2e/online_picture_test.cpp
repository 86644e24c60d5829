// kvonline as a real process against the hostsim program: a picture asked
// for in the manual terminal is drawn on the simulated adapter, written as
// a PNG, and saved under the name typed.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "e2e/online_world.h"
#include "gif/test_picture.h"
#include "platform/video/scanout.h"
#include "testutil/files.h"
#include "testutil/hostsim_world.h"
#include "testutil/process.h"
#include "testutil/temp_dir.h"

namespace kv::e2e {
namespace {

using testutil::Process;
using testutil::ProcessSpec;

TEST(OnlinePictureRun, AWeatherMapInTheTerminal) {
  testutil::TempDir root;
  const std::string dir = root.path(), host = dir + "/host";
  Home home;
  home.password = testutil::kWorldPassword;
  home.configFields = {"VideoAdapter=255"};  // detect: the VESA BIOS of the simulated adapter
  ASSERT_NO_FATAL_FAILURE(MakeHome(dir, home));

  const giftest::BlockPicture pic = giftest::MakeBlockPicture(640, 480, true);
  hostsim::Fixture world = testutil::HostsimWorld();
  world.pictures = {hostsim::PictureSpec{"WEATHER", pic.gif, hostsim::PictureSpec::Form::Packets}};
  Process hostsim;
  std::string port;
  ASSERT_NO_FATAL_FAILURE(StartHostsim(hostsim, dir, world, "20", port));

  // Logged on, the terminal asks for the picture; Enter well after it is
  // drawn (while packets come, the link drops every key but Esc), then the
  // name; Esc leaves the terminal and the run logs off.
  testutil::WriteFile(dir + "/keys.txt",
                      "<Wait 40>VIEW WEATHER<Enter><Wait 300><Enter><Wait 2>MAP1<Enter><Wait 20><Esc>");
  Process kvonline;
  ProcessSpec kv = KvonlineRun(dir, port, {}, "20");
  kv.env["KV_KEYS"] = dir + "/keys.txt";
  kv.env["KVSIMVIDEO"] = "VESA";
  kv.env["KV_PICTURE_PNG"] = dir + "/picture.png";
  ASSERT_TRUE(kvonline.Start(kv)) << kvonline.error();
  int code = -1;
  ASSERT_TRUE(kvonline.Wait(150000, code)) << testutil::ReadFile(dir + "/screen.log");
  EXPECT_EQ(code, 0) << testutil::ReadFile(dir + "/kvonline.err");
  int hsCode = -1;
  EXPECT_TRUE(hostsim.Wait(15000, hsCode));
  const std::string transcript = testutil::ReadFile(dir + "/transcript.txt");
  SCOPED_TRACE("transcript:\n" + transcript + "\nscreen log:\n" + testutil::ReadFile(dir + "/screen.log") +
               "\nkvonline:\n" + testutil::ReadFile(dir + "/kvonline.err"));

  // The PNG is the picture as the 256-colour DAC shows it.
  video::RgbImage image;
  std::string error;
  ASSERT_TRUE(video::ReadPng(dir + "/picture.png", image, error)) << error;
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 480);
  EXPECT_EQ(giftest::WrongPixels(pic, image), 0);

  // MAP1 went to the current directory (no GifDir) as MAP1.GIF, as sent.
  EXPECT_EQ(testutil::ReadFile(host + "/MAP1.GIF"), pic.gif);
  EXPECT_NE(::access((host + "/$$TEMP$$.GIF").c_str(), F_OK), 0);

  // The host was paused around the mode switch and got CR after the picture.
  const size_t xoff = transcript.find("XOFF: output held");
  ASSERT_NE(xoff, std::string::npos);
  EXPECT_LT(xoff, transcript.find("XON: output goes on"));
  EXPECT_NE(transcript.find("picture WEATHER: CR after the picture"), std::string::npos);
  EXPECT_NE(transcript.find("OFF received"), std::string::npos);
  EXPECT_EQ(transcript.find("\n! "), std::string::npos);
}

}  // namespace
}  // namespace kv::e2e
