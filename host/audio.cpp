/*
 * Plays sounds through the running engine's audio backend and simulates particles. A source keeps
 * only the voice handle from its last play, with -1 for none, and looks the backend up afresh on
 * each call, so without an engine its calls do nothing. An emitter's simulate moves and removes
 * old particles first, then emits new ones while it is playing.
 */
#include "host/audio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "host/engine.h"

namespace host {

void AudioBackend::report(const std::string& line) {
  if (log)
    log->write(line);
  else
    std::fprintf(stderr, "%s\n", line.c_str());
}

AudioBackend* AudioSource::backend() const {
  Engine* e = runningEngine();
  return e ? e->audio : nullptr;
}

AudioSource::~AudioSource() {
  if (voice_ >= 0 && backend()) backend()->stop(voice_);
}

void AudioSource::play() {
  AudioBackend* a = backend();
  if (!a || clip.empty()) return;
  // The new handle overwrites the old one, so the old voice must stop first or nothing could reach
  // it again.
  if (voice_ >= 0) a->stop(voice_);
  voice_ = a->play(clip, volume, loop);
}

void AudioSource::playOneShot(const std::string& oneShotClip, float volumeScale) {
  // No handle is kept, so stop, pause and setVolume do not affect a one-shot.
  if (AudioBackend* a = backend()) a->playOneShot(oneShotClip, volume * volumeScale);
}

void AudioSource::stop() {
  if (voice_ >= 0 && backend()) backend()->stop(voice_);
  voice_ = -1;
}

void AudioSource::pause() {
  if (voice_ >= 0 && backend()) backend()->pause(voice_, true);
}

void AudioSource::unPause() {
  if (voice_ >= 0 && backend()) backend()->pause(voice_, false);
}

void AudioSource::setVolume(float v) {
  volume = v;
  if (voice_ >= 0 && backend()) backend()->setVolume(voice_, v);
}

bool AudioSource::isPlaying() const {
  return voice_ >= 0 && backend() && backend()->isPlaying(voice_);
}

void ParticleEmitter::play() {
  playing = true;
  elapsed = 0;
  carry = 0;
}

void ParticleEmitter::stop() {
  playing = false;
}

void ParticleEmitter::simulate(float dt) {
  Engine* engine = runningEngine();
  if (!engine) return;
  Random& rng = engine->effectsRandom;
  for (Particle& p : particles) {
    p.age += dt;
    p.vel.y -= 9.81f * gravity * dt;
    p.pos = p.pos + p.vel * dt;
  }
  particles.erase(
      std::remove_if(particles.begin(), particles.end(), [](const Particle& p) { return p.age >= p.life; }),
      particles.end());
  // Checked only after the ageing above, so particles already emitted live out their lives once
  // the emitter stops.
  if (!playing) return;
  elapsed += dt;
  if (!loop && elapsed > duration) {
    playing = false;
    return;
  }
  // The fraction of a particle left over carries to the next call: at rate 20 and dt 0.02, carry
  // grows by 0.4 and the third call reaches 1.2, emits one and keeps 0.2.
  carry += rate * dt;
  const Vec3 origin = gameObject().position();
  constexpr size_t kMaxParticles = 400;
  while (carry >= 1 && particles.size() < kMaxParticles) {
    carry -= 1;
    const float angle = degToRad(direction + rng.range(-spread, spread));
    const float s = speed * rng.range(0.5f, 1.0f);
    particles.push_back({{origin.x, origin.y},
                         {std::cos(angle) * s, std::sin(angle) * s},
                         0,
                         lifetime * rng.range(0.6f, 1.0f),
                         size * rng.range(0.6f, 1.2f)});
  }
  // While the particle cap blocks emission carry would keep growing, and then burst out as soon as
  // room appeared.
  carry = std::min(carry, 1.0f);
}

}  // namespace host
