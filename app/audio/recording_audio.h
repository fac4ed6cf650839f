// The headless runner's audio: records every call and runs the game's mixer in the runner's time,
// so voices play for their clip's length and repeats merge as on the desktop. With mixing on it
// also keeps the mixed output, for a WAV file.
#pragma once

#include <string>
#include <vector>

#include "app/audio/mixer.h"
#include "host/audio.h"

namespace app {

class RecordingAudio : public host::AudioBackend {
 public:
  enum class Kind { Play, OneShot, Stop, Pause, Resume, SetVolume, SetMasterVolume };
  struct Call {
    Kind kind;
    std::string clip;  // the voice's clip for calls on a voice; empty for the master volume
    float volume;      // as asked: the voice's volume, the one-shot's volume, or the master volume
    float effective;   // the level it sounds at: volume times master, within 0 to 1
    bool loop;
    int voice;  // the voice called, or -1 for one-shots, the master volume and unknown clips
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
  // Each call is one frame of the sound list.
  void advance(float seconds);
  RecordingAudio() { mixer_.reportTo = this; }
  RecordingAudio(const RecordingAudio&) = delete;
  RecordingAudio& operator=(const RecordingAudio&) = delete;
  // Synthesizes the clips and keeps the mixed output from now on.
  void startMixing();
  const std::vector<float>& output() const { return output_; }
  const Mixer& mixer() const { return mixer_; }
  // The frame (counted in calls of advance) that holds a moment of mixer time.
  long frameAt(int64_t sample) const;

  const std::vector<Call>& calls() const { return calls_; }
  size_t droppedCalls() const { return dropped_; }
  void clearCalls();
  // Off: the mixer keeps no list of its sounds and no frame is noted, as on the desktop, so that a
  // long run's memory is the game's own (calls stay capped by kMaxCalls).
  void keepRecords(bool keep);
  // One-shots still sounding; they overlap, each running to its own end.
  int oneShotsPlaying() const { return mixer_.oneShotsPlaying(); }
  static constexpr int kSampleRate = 44100;

 private:
  void record(Kind kind, const std::string& clip, float volume, float effective, bool loop, int voice);

  std::vector<Call> calls_;
  size_t dropped_ = 0;
  Mixer mixer_{kSampleRate};
  bool mixing_ = false;
  std::vector<float> output_;
  double clock_ = 0;
  std::vector<int64_t> frameStarts_;  // the mixer's time at the start of each frame
  bool records_ = true;
  float master_ = 1;
};

}  // namespace app
