/*
 * Connects the game's thread and SDL's audio thread to one Mixer. The constructor opens the
 * device, makes the clips at the rate the device chose and then starts playback; from there fill
 * pulls blocks of sound while the game's calls change voices under the device lock. If no device
 * opens, mixer_ stays null, and each call checks for that before it locks or forwards anything.
 */
#include "app/audio/mixer_audio.h"

#include <chrono>

#include "app/audio/synth.h"
#include "host/log.h"

namespace app {

// Holds the device's lock for a call from the game, so the callback never mixes half a change.
class MixerAudio::Lock {
 public:
  explicit Lock(SDL_AudioDeviceID device) : device_(device) {
    if (device_ != 0) SDL_LockAudioDevice(device_);
  }
  ~Lock() {
    if (device_ != 0) SDL_UnlockAudioDevice(device_);
  }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

 private:
  SDL_AudioDeviceID device_;
};

MixerAudio::MixerAudio(int sampleRate, host::Log* startLog) {
  log = startLog;
  subsystem_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  SDL_AudioSpec want{}, have{};
  want.freq = sampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = &MixerAudio::fill;
  want.userdata = this;
  if (subsystem_) {
    // Rate and channel count may differ from the request, so the code below reads them from have.
    // The sample format may not change, which lets fill treat the stream as floats.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                  SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
  }
  if (device_ == 0) {
    report(std::string("audio: no sound device (") + SDL_GetError() + "), the game runs silent");
    return;
  }
  channels_ = have.channels;
  mixer_ = std::make_unique<Mixer>(have.freq);
  // Reports come from play and playOneShot, so they run on the game's thread with the device
  // locked, not in the callback.
  mixer_->reportTo = this;
  mixer_->keepRecords(false);
  const auto begin = std::chrono::steady_clock::now();
  mixer_->makeClips();
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin);
  report("audio: " + std::to_string(clipList().size()) + " clips made in " + std::to_string(ms.count()) +
         " ms for " + std::to_string(have.freq) + " Hz, " + std::to_string(channels_) + " channels");
  // SDL opens a device paused. Starting it last means fill cannot run before channels_, mixer_ and
  // the clips are ready, so the setup above needs no lock.
  SDL_PauseAudioDevice(device_, 0);
}

MixerAudio::~MixerAudio() {
  // Must come first: it ends the callbacks, which use mixer_ and mono_, before those members are
  // destroyed.
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// SDL's audio thread, with the device locked: the mix in mono, copied to every channel.
void MixerAudio::fill(void* self, Uint8* stream, int bytes) {
  auto& audio = *static_cast<MixerAudio*>(self);
  auto* out = reinterpret_cast<float*>(stream);
  // A frame is one float per channel: 8192 bytes in stereo are 1024 frames.
  const auto frames = static_cast<size_t>(bytes) / sizeof(float) / static_cast<size_t>(audio.channels_);
  audio.mono_.resize(frames);
  audio.mixer_->render(audio.mono_, frames);
  for (size_t i = 0; i < frames; ++i) {
    for (int c = 0; c < audio.channels_; ++c) *out++ = audio.mono_[i];
  }
}

int MixerAudio::play(const std::string& clip, float volume, bool loop) {
  if (!mixer_) return -1;
  const Lock lock(device_);
  return mixer_->play(clip, volume, loop);
}

void MixerAudio::playOneShot(const std::string& clip, float volume) {
  if (!mixer_) return;
  const Lock lock(device_);
  mixer_->playOneShot(clip, volume);
}

void MixerAudio::stop(int voice) {
  if (!mixer_) return;
  const Lock lock(device_);
  mixer_->stop(voice);
}

void MixerAudio::pause(int voice, bool paused) {
  if (!mixer_) return;
  const Lock lock(device_);
  mixer_->pause(voice, paused);
}

void MixerAudio::setVolume(int voice, float volume) {
  if (!mixer_) return;
  const Lock lock(device_);
  mixer_->setVolume(voice, volume);
}

bool MixerAudio::isPlaying(int voice) const {
  if (!mixer_) return false;
  const Lock lock(device_);
  return mixer_->isPlaying(voice);
}

void MixerAudio::setMasterVolume(float volume) {
  // Stored before the mixer check, so masterVolume returns the last value set even without a
  // device.
  master_ = volume;
  if (!mixer_) return;
  const Lock lock(device_);
  mixer_->setMasterVolume(volume);
}

}  // namespace app
