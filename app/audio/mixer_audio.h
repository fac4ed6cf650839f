// The desktop game's audio: every clip synthesized at start and played through SDL2_mixer, one
// mixer channel per voice.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/audio/voice_rules.h"
#include "host/audio.h"

struct Mix_Chunk;

namespace app {

class MixerAudio : public host::AudioBackend {
 public:
  // Opens the default sound device. Without one the object still works and stays silent, and
  // one line in `log` (or on stderr without one) says so.
  explicit MixerAudio(int sampleRate = 44100, host::Log* log = nullptr);
  ~MixerAudio() override;
  MixerAudio(const MixerAudio&) = delete;
  MixerAudio& operator=(const MixerAudio&) = delete;

  bool deviceOpen() const { return open_; }

  int play(const std::string& clip, float volume, bool loop) override;
  void stop(int voice) override;
  void pause(int voice, bool paused) override;
  void setVolume(int voice, float volume) override;
  // A paused voice is not playing.
  bool isPlaying(int voice) const override;
  // One-shots overlap, each on a channel of its own; with every channel busy the new one is dropped.
  void playOneShot(const std::string& clip, float volume) override;
  void setMasterVolume(float volume) override;
  float masterVolume() const override { return master_; }

 private:
  // Enough for the rumbles, the siren and the music with a crowd of one-shots over them.
  static constexpr int kChannels = 32;
  struct Clip {
    std::vector<uint8_t> pcm;  // in the device's own format
    Mix_Chunk* chunk = nullptr;
  };
  struct Channel {
    int voice = 0;  // the handle of the voice it plays; 0 for a one-shot or nothing
    float volume = 0;
  };
  void makeClips();
  // Starts the clip on a free channel at its volume; returns the channel, or -1.
  int start(const std::string& clip, float volume, int loops);
  // The channel still playing this voice, or -1 once the voice is over and its channel reused.
  int channelOf(int voice) const;
  void applyVolume(int channel) const;

  bool subsystem_ = false;
  bool open_ = false;
  std::unordered_map<std::string, Clip> clips_;
  std::array<Channel, kChannels> channels_{};
  int serial_ = 0;
  float master_ = 1;
  UnknownClips unknown_;
};

}  // namespace app
