#include "app/audio/recording_audio.h"

#include <algorithm>

#include "app/audio/synth.h"

namespace app {

void RecordingAudio::record(Kind kind, const std::string& clip, float volume, float effective, bool loop,
                            int voice) {
  if (calls_.size() >= kMaxCalls) {
    ++dropped_;
    return;
  }
  calls_.push_back({kind, clip, volume, effective, loop, voice});
}

int RecordingAudio::indexOf(int voice) const {
  const auto it = std::find_if(voices_.begin(), voices_.end(), [voice](const Voice& v) { return v.id == voice; });
  return it != voices_.end() ? static_cast<int>(it - voices_.begin()) : -1;
}

int RecordingAudio::play(const std::string& clip, float volume, bool loop) {
  const ClipInfo* info = findClip(clip);
  int id = -1;
  if (info == nullptr) {
    unknown_.report(*this, clip);
  } else {
    id = nextVoice_++;
    voices_.push_back({id, clip, volume, loop, false, info->seconds});
  }
  record(Kind::Play, clip, volume, effectiveVolume(volume, master_), loop, id);
  return id;
}

void RecordingAudio::stop(int voice) {
  const int i = indexOf(voice);
  if (i < 0) return;
  const Voice& v = voices_[i];
  record(Kind::Stop, v.clip, v.volume, effectiveVolume(v.volume, master_), v.loop, voice);
  voices_.erase(voices_.begin() + i);
}

void RecordingAudio::pause(int voice, bool paused) {
  const int i = indexOf(voice);
  if (i < 0) return;
  Voice& v = voices_[i];
  v.paused = paused;
  record(paused ? Kind::Pause : Kind::Resume, v.clip, v.volume, effectiveVolume(v.volume, master_), v.loop, voice);
}

void RecordingAudio::setVolume(int voice, float volume) {
  const int i = indexOf(voice);
  if (i < 0) return;
  Voice& v = voices_[i];
  v.volume = volume;
  record(Kind::SetVolume, v.clip, volume, effectiveVolume(volume, master_), v.loop, voice);
}

bool RecordingAudio::isPlaying(int voice) const {
  const int i = indexOf(voice);
  return i >= 0 && !voices_[i].paused;
}

void RecordingAudio::playOneShot(const std::string& clip, float volume) {
  const ClipInfo* info = findClip(clip);
  if (info == nullptr) {
    unknown_.report(*this, clip);
  } else {
    oneShots_.push_back(info->seconds);
  }
  record(Kind::OneShot, clip, volume, effectiveVolume(volume, master_), false, -1);
}

void RecordingAudio::setMasterVolume(float volume) {
  master_ = volume;
  record(Kind::SetMasterVolume, "", volume, effectiveVolume(volume, 1), false, -1);
}

void RecordingAudio::advance(float seconds) {
  if (seconds <= 0) return;
  for (Voice& v : voices_) {
    if (!v.loop && !v.paused) v.remaining -= seconds;
  }
  std::erase_if(voices_, [](const Voice& v) { return !v.loop && v.remaining <= 0; });
  for (float& left : oneShots_) left -= seconds;
  std::erase_if(oneShots_, [](float left) { return left <= 0; });
}

void RecordingAudio::clearCalls() {
  calls_.clear();
  dropped_ = 0;
}

}  // namespace app
