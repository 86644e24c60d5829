#pragma once
// Sound cues. A cue is a pattern of tones; the speaker plays it. On Linux
// the standard speaker rings the terminal bell once per cue and waits the
// pattern's length on the program clock; tests install a recorder.
// Every cue is silent unless the configuration's SoundOn is set.

#include <cstdint>
#include <functional>
#include <vector>

namespace kv {

struct Tone {
  int hz;
  int ms;
  bool operator==(const Tone&) const = default;
};

class Speaker {
 public:
  virtual ~Speaker() = default;
  virtual void Play(const std::vector<Tone>& tones) = 0;
};

// Rings the bell through the given routine and waits the tones' length.
class BellSpeaker : public Speaker {
 public:
  explicit BellSpeaker(std::function<void()> bell) : bell_(std::move(bell)) {}
  void Play(const std::vector<Tone>& tones) override;

 private:
  std::function<void()> bell_;
};

// Keeps every pattern it was asked to play.
class RecordingSpeaker : public Speaker {
 public:
  void Play(const std::vector<Tone>& tones) override { cues.push_back(tones); }
  std::vector<std::vector<Tone>> cues;
};

// The program's speaker; nullptr puts back the bell speaker.
Speaker& TheSpeaker();
void SetSpeaker(Speaker* speaker);

// Whether cues sound: the configuration's SoundOn unless a switch is set
// (an empty one goes back to the configuration).
void SetSoundSwitch(std::function<bool()> soundOn);
bool SoundEnabled();

// Screen services' beeps.
void ShortBeep();  // 220 Hz, 75 ms
void ErrorBeep();  // 440 Hz, 200 ms

// The online processor's cues.
void RisingSound();   // 440 Hz 50 ms, 880 Hz 100 ms
void FallingSound();  // 880 Hz 50 ms, 440 Hz 100 ms
void SuccessSound();  // three times 880 Hz 50 ms, 220 Hz 50 ms
void FailureSound();  // 100 Hz 250 ms

}  // namespace kv
