/*
 * Checks the tones each cue sends to the speaker, the silence when the sound switch says no, and
 * the time a BellSpeaker takes. The fixture puts a test clock and a recording speaker in place
 * before each test, so nothing sounds and no real time passes.
 */
#include "shared/ui/sound.h"

#include <gtest/gtest.h>

#include "platform/dos/clock.h"

namespace kv {
namespace {

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetClock(&clock_);
    SetSpeaker(&speaker_);
  }
  void TearDown() override {
    // The clock and speaker are members of the fixture, so the global pointers must be cleared
    // before they are destroyed.
    SetSpeaker(nullptr);
    SetSoundSwitch(nullptr);
    SetClock(nullptr);
  }
  TestClock clock_;
  RecordingSpeaker speaker_;
};

TEST_F(SoundTest, EachCuePlaysItsTonePattern) {
  SetSoundSwitch([] { return true; });
  struct Case {
    void (*cue)();
    std::vector<Tone> tones;
  } cases[] = {
      {ShortBeep, {{220, 75}}},
      {ErrorBeep, {{440, 200}}},
      {RisingSound, {{440, 50}, {880, 100}}},
      {FallingSound, {{880, 50}, {440, 100}}},
      {SuccessSound, {{880, 50}, {220, 50}, {880, 50}, {220, 50}, {880, 50}, {220, 50}}},
      {FailureSound, {{100, 250}}},
  };
  for (const auto& c : cases) {
    speaker_.cues.clear();
    c.cue();
    // A cue hands over its whole pattern in one call, even the six tones of SuccessSound.
    ASSERT_EQ(speaker_.cues.size(), 1u);
    EXPECT_EQ(speaker_.cues[0], c.tones);
  }
}

TEST_F(SoundTest, SoundOffSilencesEveryCue) {
  SetSoundSwitch([] { return false; });
  for (auto cue : {ShortBeep, ErrorBeep, RisingSound, FallingSound, SuccessSound, FailureSound}) cue();
  EXPECT_TRUE(speaker_.cues.empty());
}

TEST_F(SoundTest, BellSpeakerRingsOnceAndWaitsThePatternLength) {
  int rings = 0;
  BellSpeaker bell([&] { ++rings; });
  int64_t before = clock_.NowMs();
  bell.Play({{880, 50}, {220, 50}, {880, 50}});
  EXPECT_EQ(rings, 1);
  // Three tones of 50 ms each make 150.
  EXPECT_EQ(clock_.NowMs() - before, 150);
}

}  // namespace
}  // namespace kv
