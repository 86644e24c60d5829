/*
 * Turns named cues into tone lists and passes them to the current speaker when sound is enabled.
 * The bell speaker does not use the pitch: it rings once and then waits for the summed durations.
 */
#include "shared/ui/sound.h"

#include "platform/dos/clock.h"
#include "platform/screen/bell.h"
#include "shared/config/config.h"

namespace kv {

namespace {

BellSpeaker& DefaultSpeaker() {
  static BellSpeaker speaker(RingTerminalBell);
  return speaker;
}

// Not owned: an installed speaker must stay alive until another one or nullptr replaces it.
Speaker* g_speaker = nullptr;
std::function<bool()> g_soundOn;

void Cue(std::vector<Tone> tones) {
  if (!SoundEnabled()) return;
  TheSpeaker().Play(tones);
}

}  // namespace

void BellSpeaker::Play(const std::vector<Tone>& tones) {
  if (tones.empty()) return;
  if (bell_) bell_();
  // The program waits while the tones play, as it did with the speaker.
  uint32_t total = 0;
  // Negative lengths count as zero, since the cast would turn them into huge waits. RisingSound
  // adds up to 150 ms.
  for (const Tone& t : tones) total += static_cast<uint32_t>(t.ms > 0 ? t.ms : 0);
  TheClock().Delay(total);
}

Speaker& TheSpeaker() { return g_speaker ? *g_speaker : DefaultSpeaker(); }
void SetSpeaker(Speaker* speaker) { g_speaker = speaker; }

void SetSoundSwitch(std::function<bool()> soundOn) { g_soundOn = std::move(soundOn); }
bool SoundEnabled() { return g_soundOn ? g_soundOn() : Config().SoundOn(); }

void ShortBeep() { Cue({{220, 75}}); }
void ErrorBeep() { Cue({{440, 200}}); }

void RisingSound() { Cue({{440, 50}, {880, 100}}); }
void FallingSound() { Cue({{880, 50}, {440, 100}}); }
void SuccessSound() { Cue({{880, 50}, {220, 50}, {880, 50}, {220, 50}, {880, 50}, {220, 50}}); }
void FailureSound() { Cue({{100, 250}}); }

}  // namespace kv
