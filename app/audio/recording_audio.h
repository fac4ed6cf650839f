// The headless runner's audio: plays nothing, records every call, and keeps voices "playing" for
// their clip's length in the runner's time.
#pragma once

#include <string>
#include <vector>

#include "app/audio/voice_rules.h"
#include "host/audio.h"

namespace app {

class RecordingAudio : public host::AudioBackend {
 public:
  enum class Kind { Play, OneShot, Stop, Pause, Resume, SetVolume, SetMasterVolume };
  struct Call {
    Kind kind;
    std::string clip;      // the voice's clip for calls on a voice; empty for the master volume
    float volume;          // as asked: the voice's volume, the one-shot's volume, or the master volume
    float effective;       // the level it sounds at: volume times master, within 0 to 1
    bool loop;
    int voice;             // the voice called, or -1 for one-shots, the master volume and unknown clips
  };
  // A long run records at most this many calls; later ones are counted, not kept.
  static constexpr size_t kMaxCalls = 100000;

  int play(const std::string& clip, float volume, bool loop) override;
  void stop(int voice) override;
  void pause(int voice, bool paused) override;
  void setVolume(int voice, float volume) override;
  bool isPlaying(int voice) const override;
  void playOneShot(const std::string& clip, float volume) override;
  void setMasterVolume(float volume) override;
  float masterVolume() const override { return master_; }

  // Moves the clock on: voices that are not looping or paused end when their clip has run out.
  void advance(float seconds);

  const std::vector<Call>& calls() const { return calls_; }
  size_t droppedCalls() const { return dropped_; }
  void clearCalls();
  // One-shots still sounding; they overlap, each running to its own end.
  int oneShotsPlaying() const { return static_cast<int>(oneShots_.size()); }

 private:
  struct Voice {
    int id;
    std::string clip;
    float volume;
    bool loop;
    bool paused;
    float remaining;  // seconds left, for voices that do not loop
  };
  void record(Kind kind, const std::string& clip, float volume, float effective, bool loop, int voice);
  // The voice's place in voices_, or -1 once it has ended or was never started.
  int indexOf(int voice) const;

  std::vector<Call> calls_;
  size_t dropped_ = 0;
  std::vector<Voice> voices_;
  std::vector<float> oneShots_;  // seconds left of each
  int nextVoice_ = 1;
  float master_ = 1;
  UnknownClips unknown_;
};

}  // namespace app
