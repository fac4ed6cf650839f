// The game's mix, the same for the desktop's sound device and the headless runner's WAV file.
//
// Every voice is summed into the bus of its clip at the clip's trim; the ambient sounds and the
// music duck under the quake (the quake and crash buses, measured as they sound); the master bus
// takes the master volume, leaves headroom and ends in a look-ahead limiter whose ceiling sits
// under full scale, so the output never clips however many voices pile up. Voices are managed per
// clip: one-shots of a clip started within a few frames of each other play once, and each clip
// has a cap on its voices sounding at once (the oldest makes way, fading out quickly).
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/audio/voice_rules.h"

namespace app {

enum class Bus { Quake, Crash, Ambient, Interface, Music };
inline constexpr int kBuses = 5;
const char* busName(Bus bus);

// Where a clip sits in the mix.
struct ClipMix {
  Bus bus;
  float trimDb;   // its level in its bus, on top of the volume the game asks for
  int maxVoices;  // voices of this clip sounding at once
  // A one-shot of this clip asked for again within this many seconds of its start plays once.
  float mergeSeconds = 0.1f;
};
ClipMix mixOf(std::string_view clip);

class Mixer {
 public:
  // A sound as the runner reports it: when it started and ended in samples of mixer time (end -1
  // while it still sounds), its clip and the volume it was asked for.
  struct Sound {
    int64_t start;
    int64_t end;
    std::string clip;
    float volume;
  };
  // One second of the mix: the RMS level of each bus (after trims, ducking and the master volume,
  // before headroom and limiting) and of the output, and the output's peak, all in dBFS.
  struct Levels {
    std::array<float, kBuses> bus;
    float out;
    float peak;
  };
  static constexpr float kCeilingDb = -1;    // the limiter's ceiling
  static constexpr float kHeadroomDb = -6;   // the master bus's gain before the limiter
  static constexpr float kSilenceDb = -120;  // what a silent second reads

  explicit Mixer(int sampleRate);
  // The backend whose log hears of clips no scene should name; none: they go unreported.
  host::AudioBackend* reportTo = nullptr;
  int sampleRate() const { return rate_; }
  // Synthesizes every clip, each on a thread of its own since they share nothing. Until then the
  // mixer keeps time and voices, and renders silence.
  void makeClips();
  bool hasClips() const { return !pcm_.empty(); }

  // Returns a voice handle above 0, or -1 for a clip we do not make.
  int play(const std::string& clip, float volume, bool loop);
  // Returns false for a clip we do not make.
  bool playOneShot(const std::string& clip, float volume);
  void stop(int voice);
  void pause(int voice, bool paused);
  void setVolume(int voice, float volume);
  // A paused voice is not playing.
  bool isPlaying(int voice) const;
  // A voice still sounding or paused: its clip, volume and flags.
  struct VoiceState {
    std::string clip;
    float volume;
    bool loop, paused;
  };
  std::optional<VoiceState> voiceState(int voice) const;
  void setMasterVolume(float volume) { master_ = volume; }
  float masterVolume() const { return master_; }

  // Mixes the next `count` mono samples into `out` (-1 to 1), or only moves time on when it is
  // empty; either way voices start, run and end the same.
  void render(std::span<float> out, size_t count);
  int64_t now() const { return now_; }

  // The sound list and the levels are kept unless turned off, as the desktop does: a long game
  // needs neither.
  void keepRecords(bool keep) { records_ = keep; }
  const std::vector<Sound>& sounds() const { return sounds_; }
  // Whole seconds mixed so far, when clips are made.
  const std::vector<Levels>& levels() const { return levels_; }
  int oneShotsPlaying() const;

 private:
  struct Voice {
    int id;  // 0 for a one-shot
    int clip;
    int64_t pos = 0;
    float volume = 0;
    float gain = 0;  // the level of the last sample, for ramps without clicks
    bool loop = false, paused = false, released = false;
    int64_t started = 0;
    size_t sound = 0;  // its entry in sounds_
  };
  int clipIndex(const std::string& clip);
  Voice* find(int voice);
  const Voice* find(int voice) const;
  Voice& start(int clip, float volume, bool loop);
  void release(Voice& v);
  void mixBlock(float* out, size_t count);
  void limit(float* io, size_t count);
  void meter(const float* out, size_t count);

  int rate_;
  std::vector<std::vector<float>> pcm_;  // by clip index; empty until made
  std::vector<int64_t> lengths_;         // by clip index, in samples
  std::vector<ClipMix> mix_;
  std::vector<Voice> voices_;
  std::vector<Sound> sounds_;
  bool records_ = true;
  int nextVoice_ = 1;
  int64_t now_ = 0;
  float master_ = 1, masterGain_ = 1;
  float duckEnv_ = 0;
  std::array<float, kBuses> duck_{1, 1, 1, 1, 1};
  std::array<std::vector<float>, kBuses> bus_;
  // The limiter: the signal delayed by its look-ahead, the gains it needs, their running minimum
  // and the moving average that smooths them.
  size_t lookahead_;
  std::vector<float> delay_, holdRing_;
  std::deque<std::pair<int64_t, float>> minimum_;
  double holdSum_ = 0;
  float held_ = 1;
  int64_t limited_ = 0;
  float release_;
  // The second being metered.
  std::array<double, kBuses> busSquares_{};
  double outSquares_ = 0;
  float outPeak_ = 0;
  int64_t metered_ = 0;
  std::vector<Levels> levels_;
  UnknownClips unknown_;
};

// Writes mono samples (-1 to 1) as a 16-bit PCM WAV file; returns false when it cannot.
bool writeWav(const std::string& file, std::span<const float> samples, int sampleRate);

}  // namespace app
