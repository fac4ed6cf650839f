/*
 * Passes each call to a Mixer and keeps a list of the calls, with time driven by advance instead
 * of a sound device. Until startMixing, advance only moves the voices and the clock; afterwards it
 * also appends the mixed samples to output_.
 */
#include "app/audio/recording_audio.h"

#include <algorithm>
#include <cmath>

namespace app {

void RecordingAudio::record(Kind kind, const std::string& clip, float volume, float effective, bool loop,
                            int voice) {
  if (calls_.size() >= kMaxCalls) {
    ++dropped_;
    return;
  }
  calls_.push_back({kind, clip, volume, effective, loop, voice});
}

int RecordingAudio::play(const std::string& clip, float volume, bool loop) {
  const int id = mixer_.play(clip, volume, loop);
  record(Kind::Play, clip, volume, effectiveVolume(volume, master_), loop, id);
  return id;
}

void RecordingAudio::stop(int voice) {
  // Read before the mixer stops the voice, as its state cannot be looked up afterwards. Calls on
  // voices that have ended are not recorded.
  const auto v = mixer_.voiceState(voice);
  if (!v) return;
  record(Kind::Stop, v->clip, v->volume, effectiveVolume(v->volume, master_), v->loop, voice);
  mixer_.stop(voice);
}

void RecordingAudio::pause(int voice, bool paused) {
  const auto v = mixer_.voiceState(voice);
  if (!v) return;
  mixer_.pause(voice, paused);
  record(paused ? Kind::Pause : Kind::Resume, v->clip, v->volume, effectiveVolume(v->volume, master_),
         v->loop, voice);
}

void RecordingAudio::setVolume(int voice, float volume) {
  const auto v = mixer_.voiceState(voice);
  if (!v) return;
  mixer_.setVolume(voice, volume);
  record(Kind::SetVolume, v->clip, volume, effectiveVolume(volume, master_), v->loop, voice);
}

bool RecordingAudio::isPlaying(int voice) const {
  return mixer_.isPlaying(voice);
}

void RecordingAudio::playOneShot(const std::string& clip, float volume) {
  mixer_.playOneShot(clip, volume);
  // Records the request even when the mixer merged it or does not know the clip.
  record(Kind::OneShot, clip, volume, effectiveVolume(volume, master_), false, -1);
}

void RecordingAudio::setMasterVolume(float volume) {
  master_ = volume;
  mixer_.setMasterVolume(volume);
  record(Kind::SetMasterVolume, "", volume, effectiveVolume(volume, 1), false, -1);
}

void RecordingAudio::startMixing() {
  if (!mixer_.hasClips()) mixer_.makeClips();
  mixing_ = true;
}

void RecordingAudio::advance(float seconds) {
  if (records_) frameStarts_.push_back(mixer_.now());
  if (seconds > 0) clock_ += seconds;
  // Works from the total time, so rounding does not build up: steps of 0.016 s are 705.6 samples
  // and come out as 706, 705, 706.
  const int64_t due = std::llround(clock_ * kSampleRate) - mixer_.now();
  if (due <= 0) return;
  const auto count = static_cast<size_t>(due);
  if (mixing_) {
    // Grown before the span is taken, because resizing may move the buffer.
    output_.resize(output_.size() + count);
    mixer_.render(std::span<float>(output_).last(count), count);
  } else {
    mixer_.render({}, count);
  }
}

long RecordingAudio::frameAt(int64_t sample) const {
  // Finds the last frame starting at or before the sample: with starts 0, 706 and 1411, sample 706
  // is in frame 1. An empty list gives 0.
  const auto it = std::upper_bound(frameStarts_.begin(), frameStarts_.end(), sample);
  return std::max(0L, static_cast<long>(it - frameStarts_.begin()) - 1);
}

void RecordingAudio::keepRecords(bool keep) {
  records_ = keep;
  mixer_.keepRecords(keep);
}

void RecordingAudio::clearCalls() {
  calls_.clear();
  dropped_ = 0;
}

}  // namespace app
