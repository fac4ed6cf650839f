// Sound and particles: audio sources with play-on-load and loop flags, and particle emitters.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/log.h"
#include "host/object.h"

namespace host {

// Where sound goes: the desktop mixer, or the headless recorder.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // A voice is one playing source; returns a handle for later calls, or -1.
  virtual int play(const std::string& clip, float volume, bool loop) = 0;
  virtual void stop(int voice) = 0;
  virtual void pause(int voice, bool paused) = 0;
  virtual void setVolume(int voice, float volume) = 0;
  virtual bool isPlaying(int voice) const = 0;
  virtual void playOneShot(const std::string& clip, float volume) = 0;
  virtual void setMasterVolume(float volume) = 0;
  virtual float masterVolume() const = 0;
  // Where the backend reports: the log of the engine it plays for, or stderr while it has none.
  Log* log = nullptr;
  void report(const std::string& line);
};

class AudioSource : public Component {
 public:
  ~AudioSource() override;
  const char* kindName() const override { return "audio"; }
  std::string clip;
  float volume = 1;
  bool loop = false;
  bool playOnAwake = false;

  void play();
  void playOneShot(const std::string& oneShotClip, float volumeScale = 1);
  void stop();
  void pause();
  void unPause();
  void setVolume(float v);
  bool isPlaying() const;

 private:
  AudioBackend* backend() const;
  int voice_ = -1;
};

class ParticleEmitter : public Component {
 public:
  enum class Style { Sparks, Smoke, Rocks, Dust, Lava, Ripple };
  const char* kindName() const override { return "particles"; }
  Style style = Style::Sparks;
  bool playOnAwake = true;
  bool loop = true;
  float rate = 20;  // particles a second
  float lifetime = 1;
  float speed = 3;
  float spread = 60;     // degrees either side of the direction
  float direction = 90;  // degrees, 90 is up
  float gravity = 1;
  float size = 0.1f;
  float duration = 1;  // a burst's length when not looping
  Color color{1, 0.85f, 0.3f, 1};
  Color colorEnd{1, 0.3f, 0, 0};

  struct Particle {
    Vec2 pos, vel;
    float age = 0, life = 1, size = 0.1f;
  };
  std::vector<Particle> particles;
  bool playing = false;
  float elapsed = 0;
  float carry = 0;

  void play();
  void stop();
  // Advances the particles by dt, emitting from the object's position with the host's generator.
  void simulate(float dt);
};

}  // namespace host
