// The desktop game's audio: the game's mixer feeding the default sound device through SDL2's
// audio callback. Every call from the game takes the device's lock, since the callback mixes on
// SDL's audio thread.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "app/audio/mixer.h"
#include "host/audio.h"

namespace app {

class MixerAudio : public host::AudioBackend {
 public:
  // Opens the default sound device. Without one the object still works and stays silent, and
  // one line in `log` (or on stderr without one) says so.
  explicit MixerAudio(int sampleRate = 44100, host::Log* log = nullptr);
  ~MixerAudio() override;
  MixerAudio(const MixerAudio&) = delete;
  MixerAudio& operator=(const MixerAudio&) = delete;

  bool deviceOpen() const { return device_ != 0; }

  int play(const std::string& clip, float volume, bool loop) override;
  void stop(int voice) override;
  void pause(int voice, bool paused) override;
  void setVolume(int voice, float volume) override;
  // A paused voice is not playing.
  bool isPlaying(int voice) const override;
  // One-shots overlap, each on a voice of its own, within the clip's cap.
  void playOneShot(const std::string& clip, float volume) override;
  void setMasterVolume(float volume) override;
  float masterVolume() const override { return master_; }

 private:
  class Lock;
  static void fill(void* self, Uint8* stream, int bytes);

  bool subsystem_ = false;
  SDL_AudioDeviceID device_ = 0;
  int channels_ = 2;
  std::unique_ptr<Mixer> mixer_;
  std::vector<float> mono_;
  float master_ = 1;
};

}  // namespace app
