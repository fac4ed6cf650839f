#include "app/audio/mixer_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <future>

#include "app/audio/synth.h"
#include "host/log.h"

namespace app {

MixerAudio::MixerAudio(int sampleRate, host::Log* startLog) {
  log = startLog;
  subsystem_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  open_ = subsystem_ && Mix_OpenAudio(sampleRate, AUDIO_S16SYS, 2, 1024) == 0;
  if (!open_) {
    report(std::string("audio: no sound device (") + SDL_GetError() + "), the game runs silent");
    return;
  }
  Mix_AllocateChannels(kChannels);
  makeClips();
}

MixerAudio::~MixerAudio() {
  if (open_) {
    Mix_HaltChannel(-1);
    for (auto& [name, clip] : clips_) Mix_FreeChunk(clip.chunk);  // frees the chunk, not our samples
    Mix_CloseAudio();
  }
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Synthesizes every clip at the device's rate, each on a thread of its own since they share
// nothing, and converts it to the device's format once, so that playing is only a pointer handed
// to the mixer.
void MixerAudio::makeClips() {
  int rate = 0, channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&rate, &format, &channels);
  const auto begin = std::chrono::steady_clock::now();
  std::vector<std::future<std::vector<int16_t>>> made;
  for (const ClipInfo& info : clipList()) {
    made.push_back(std::async(std::launch::async, [name = info.name, rate] { return synthesize(name, rate); }));
  }
  for (size_t i = 0; i < made.size(); ++i) {
    const ClipInfo& info = clipList()[i];
    const std::vector<int16_t> mono = made[i].get();
    SDL_AudioCVT cvt;
    if (mono.empty() || SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, rate, format, static_cast<Uint8>(channels), rate) < 0) {
      report(std::string("audio: cannot make clip \"") + info.name + "\" (" + SDL_GetError() + ")");
      continue;
    }
    Clip& clip = clips_[info.name];
    cvt.len = static_cast<int>(mono.size() * sizeof(int16_t));
    clip.pcm.resize(static_cast<size_t>(cvt.len) * static_cast<size_t>(cvt.len_mult));
    std::memcpy(clip.pcm.data(), mono.data(), static_cast<size_t>(cvt.len));
    cvt.buf = clip.pcm.data();
    SDL_ConvertAudio(&cvt);
    clip.pcm.resize(static_cast<size_t>(cvt.len_cvt));
    clip.chunk = Mix_QuickLoad_RAW(clip.pcm.data(), static_cast<Uint32>(clip.pcm.size()));
  }
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin);
  report("audio: " + std::to_string(clips_.size()) + " clips made in " + std::to_string(ms.count()) +
                   " ms for " + std::to_string(rate) + " Hz, " + std::to_string(channels) + " channels");
}

int MixerAudio::start(const std::string& clip, float volume, int loops) {
  if (!open_) return -1;
  const auto it = clips_.find(clip);
  if (it == clips_.end() || it->second.chunk == nullptr) {
    unknown_.report(*this, clip);
    return -1;
  }
  const int channel = Mix_GroupAvailable(-1);
  if (channel < 0 || channel >= kChannels) return -1;
  channels_[channel] = {0, volume};
  applyVolume(channel);  // before it starts, so its first samples are at the right level
  return Mix_PlayChannel(channel, it->second.chunk, loops);
}

int MixerAudio::play(const std::string& clip, float volume, bool loop) {
  const int channel = start(clip, volume, loop ? -1 : 0);
  if (channel < 0) return -1;
  if (serial_ >= INT_MAX / kChannels - 1) serial_ = 0;
  const int voice = ++serial_ * kChannels + channel;
  channels_[channel].voice = voice;
  return voice;
}

void MixerAudio::playOneShot(const std::string& clip, float volume) { start(clip, volume, 0); }

int MixerAudio::channelOf(int voice) const {
  if (voice <= 0) return -1;
  const int channel = voice % kChannels;
  return channels_[channel].voice == voice ? channel : -1;
}

void MixerAudio::stop(int voice) {
  const int channel = channelOf(voice);
  if (channel < 0) return;
  Mix_HaltChannel(channel);
  channels_[channel].voice = 0;
}

void MixerAudio::pause(int voice, bool paused) {
  const int channel = channelOf(voice);
  if (channel < 0) return;
  if (paused) {
    Mix_Pause(channel);
  } else {
    Mix_Resume(channel);
  }
}

void MixerAudio::setVolume(int voice, float volume) {
  const int channel = channelOf(voice);
  if (channel < 0) return;
  channels_[channel].volume = volume;
  applyVolume(channel);
}

bool MixerAudio::isPlaying(int voice) const {
  const int channel = channelOf(voice);
  return channel >= 0 && Mix_Playing(channel) != 0 && Mix_Paused(channel) == 0;
}

void MixerAudio::setMasterVolume(float volume) {
  master_ = volume;
  if (!open_) return;
  for (int channel = 0; channel < kChannels; ++channel) applyVolume(channel);
}

void MixerAudio::applyVolume(int channel) const {
  const float level = effectiveVolume(channels_[channel].volume, master_);
  Mix_Volume(channel, static_cast<int>(std::lround(level * MIX_MAX_VOLUME)));
}

}  // namespace app
