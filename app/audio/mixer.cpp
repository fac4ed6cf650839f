/*
 * Turns requests for sounds into voices and sums them into one limited mono signal. play and
 * playOneShot add to voices_; stop, pause and setVolume change fields there, and render acts on
 * those changes block by block. In a block the voices fill their buses, the quake and crash buses
 * set how far ambient and music duck, and the sum passes through headroom, the limiter and, with
 * records on, the meter. now_ counts rendered samples and is the clock for starts, ends and
 * merging. Nothing here locks, so callers on two threads must.
 */
#include "app/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <future>

#include "app/audio/synth.h"

namespace app {

namespace {

float dbToGain(float db) {
  return std::pow(10.0f, db / 20);
}

// Takes a mean square, hence 10 and not 20 before the logarithm: an amplitude of 0.5 comes in as
// 0.25 and reads about -6 dB. At 1e-12 the formula itself reaches -120 dB, so the floor joins on
// without a jump.
float gainToDb(double meanSquare) {
  return meanSquare > 1e-12 ? static_cast<float>(10 * std::log10(meanSquare)) : Mixer::kSilenceDb;
}

// The balance of the mix. During a quake the rumbles and the crashes lead; the siren rides under
// them; the train, the dog, the surf and the welding are ambient and sit well below; clicks, bells
// and the fanfare are the game talking to the player and stay clear; the music is a bed.
struct ClipMixEntry {
  const char* clip;
  ClipMix mix;
};
constexpr std::array<ClipMixEntry, 23> kMix{{
    {"rumble", {Bus::Quake, 0, 2}},
    {"rumble_deep", {Bus::Quake, 0, 2}},
    {"title_rumble", {Bus::Quake, 0, 1}},
    {"quake_creak", {Bus::Quake, -3, 2}},
    {"alarm02", {Bus::Quake, -4, 1}},
    {"quake_crash", {Bus::Crash, 0, 3}},
    {"train_crash", {Bus::Crash, 0, 2, 0.3f}},
    {"impact", {Bus::Crash, -5, 3}},
    {"tasumi", {Bus::Crash, 0, 1, 1}},
    {"BigBoat", {Bus::Crash, -3, 1, 1}},
    {"train_in", {Bus::Ambient, -12, 1, 1}},
    {"train_break", {Bus::Ambient, -10, 1, 1}},
    {"dog01b", {Bus::Ambient, -8, 1}},
    {"ocean01s", {Bus::Ambient, -10, 1}},
    {"welding", {Bus::Ambient, -4, 2}},
    {"fix03", {Bus::Ambient, -2, 2}},
    {"click", {Bus::Interface, 10, 2}},
    {"click02", {Bus::Interface, 10, 2}},
    {"ding", {Bus::Interface, -2, 2}},
    {"dong", {Bus::Interface, -2, 2}},
    {"rebuiled", {Bus::Interface, -3, 1}},
    {"BGMstart", {Bus::Music, -4, 1}},
    {"music", {Bus::Music, -4, 2}},
}};

// Ducking: the quake and crash buses' level, followed quickly as it rises and slowly as it falls,
// pulls the ambient and music buses down by one dB for each dB above the threshold, to a depth.
constexpr float kDuckFromDb = -40;
constexpr float kDuckSlope = 0.8f;
// Indexed by Bus, so the order must follow the enum; a depth of 0 leaves a bus alone. With the
// slope of 0.8, ambient reaches its 10 dB at an envelope of -27.5 dB and music its 16 dB at -20
// dB.
constexpr std::array<float, kBuses> kDuckDepthDb{0, 0, 10, 0, 16};
constexpr float kDuckAttackSeconds = 0.03f, kDuckReleaseSeconds = 0.8f;

// Gains are worked out once a block and ramped across it, so this is also the length of a fade:
// about 1.5 ms at 44100 Hz.
constexpr size_t kBlock = 64;
constexpr float kLookaheadSeconds = 0.002f, kLimiterReleaseSeconds = 0.15f;

}  // namespace

const char* busName(Bus bus) {
  switch (bus) {
    case Bus::Quake:
      return "quake";
    case Bus::Crash:
      return "crash";
    case Bus::Ambient:
      return "ambient";
    case Bus::Interface:
      return "interface";
    case Bus::Music:
      return "music";
  }
  return "";
}

ClipMix mixOf(std::string_view clip) {
  for (const ClipMixEntry& e : kMix) {
    if (clip == e.clip) return e.mix;
  }
  return {Bus::Crash, 0, 2};
}

// The lengths are estimates from the clip list, so voices can run and end before any clip is made.
// holdRing_ starts full of ones with holdSum_ as their sum, which holds the limiter's gain at 1
// until a peak arrives. lookahead_ must stay declared before the buffers sized from it.
Mixer::Mixer(int sampleRate)
    : rate_(std::max(sampleRate, 8000)),
      lookahead_(std::max<size_t>(2, static_cast<size_t>(kLookaheadSeconds * static_cast<float>(rate_)))),
      delay_(lookahead_, 0),
      holdRing_(lookahead_, 1),
      holdSum_(static_cast<double>(lookahead_)),
      release_(1 - std::exp(-1 / (kLimiterReleaseSeconds * static_cast<float>(rate_)))) {
  for (const ClipInfo& info : clipList()) {
    lengths_.push_back(std::max<int64_t>(1, std::lround(info.seconds * static_cast<float>(rate_))));
    mix_.push_back(mixOf(info.name));
  }
}

// The clips are made at once, on a thread each; the browser build has no threads and makes each one
// as it is collected.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr std::launch kClipLaunch = std::launch::deferred;
#else
constexpr std::launch kClipLaunch = std::launch::async;
#endif

// Collects the futures in list order, so pcm_, lengths_ and mix_ share one index. pcm_ is set by a
// single move at the end, which keeps hasClips false until the last clip is ready.
void Mixer::makeClips() {
  std::vector<std::future<std::vector<int16_t>>> made;
  for (const ClipInfo& info : clipList()) {
    made.push_back(
        std::async(kClipLaunch, [name = info.name, rate = rate_] { return synthesize(name, rate); }));
  }
  std::vector<std::vector<float>> pcm;
  for (size_t i = 0; i < made.size(); ++i) {
    const std::vector<int16_t> samples = made[i].get();
    std::vector<float>& clip = pcm.emplace_back(samples.size());
    for (size_t k = 0; k < samples.size(); ++k) clip[k] = static_cast<float>(samples[k]) * (1.0f / 32768);
    lengths_[i] = std::max<int64_t>(1, static_cast<int64_t>(samples.size()));
  }
  pcm_ = std::move(pcm);
}

// findClip points into the array behind clipList, so the distance from its start is the clip's
// index.
int Mixer::clipIndex(const std::string& clip) {
  const ClipInfo* info = findClip(clip);
  if (info == nullptr) {
    if (reportTo) unknown_.report(*reportTo, clip);
    return -1;
  }
  return static_cast<int>(info - clipList().data());
}

// One-shots have id 0, so handles of 0 or less are turned away first. A released voice may still
// be fading, but to callers it is gone. The pointer holds until voices_ next changes.
Mixer::Voice* Mixer::find(int voice) {
  if (voice <= 0) return nullptr;
  const auto it = std::find_if(voices_.begin(), voices_.end(),
                               [voice](const Voice& v) { return v.id == voice && !v.released; });
  return it != voices_.end() ? &*it : nullptr;
}

const Mixer::Voice* Mixer::find(int voice) const {
  return const_cast<Mixer*>(this)->find(voice);
}

// Leaves the voice in voices_: mixBlock fades it to zero over the next block and then erases it.
// The recorded end is the moment of release, before that fade.
void Mixer::release(Voice& v) {
  v.released = true;
  if (records_) sounds_[v.sound].end = now_;
}

Mixer::Voice& Mixer::start(int clip, float volume, bool loop) {
  // At the clip's cap the oldest of its voices makes way.
  int live = 0;
  Voice* oldest = nullptr;
  for (Voice& v : voices_) {
    if (v.clip != clip || v.released) continue;
    ++live;
    if (oldest == nullptr || v.started < oldest->started) oldest = &v;
  }
  // Must come before the push_back below, which may move the voices and leave this pointer
  // dangling.
  if (oldest != nullptr && live >= mix_[clip].maxVoices) release(*oldest);
  Voice v;
  v.id = 0;
  v.clip = clip;
  v.volume = volume;
  v.gain = std::clamp(volume, 0.0f, 1.0f) * dbToGain(mix_[clip].trimDb);
  v.loop = loop;
  v.started = now_;
  v.sound = sounds_.size();
  if (records_) sounds_.push_back({now_, -1, clipList()[static_cast<size_t>(clip)].name, volume});
  voices_.push_back(v);
  return voices_.back();
}

int Mixer::play(const std::string& clip, float volume, bool loop) {
  const int index = clipIndex(clip);
  if (index < 0) return -1;
  Voice& v = start(index, volume, loop);
  // start leaves the id at 0, the mark of a one-shot; a number makes the voice reachable through
  // find and keeps playOneShot from merging into it.
  v.id = nextVoice_++;
  return v.id;
}

bool Mixer::playOneShot(const std::string& clip, float volume) {
  const int index = clipIndex(clip);
  if (index < 0) return false;
  // A burst of the same cue (a trigger reporting each collider of a train car) plays once, as loud
  // as its loudest request.
  const auto merge =
      static_cast<int64_t>(mix_[static_cast<size_t>(index)].mergeSeconds * static_cast<float>(rate_));
  for (Voice& v : voices_) {
    // The window counts from the first request and later ones do not extend it: with 0.1 s at
    // 44100 Hz, a request 4409 samples after the start merges and one at 4410 starts a new voice.
    if (v.id == 0 && v.clip == index && !v.released && now_ - v.started < merge) {
      v.volume = std::max(v.volume, volume);
      if (records_) sounds_[v.sound].volume = v.volume;
      return true;
    }
  }
  start(index, volume, false);
  return true;
}

void Mixer::stop(int voice) {
  if (Voice* v = find(voice)) release(*v);
}

// When mixing, a pause is a fade: mixBlock moves on through the clip for one more block while the
// gain falls to 0, then holds the position.
void Mixer::pause(int voice, bool paused) {
  if (Voice* v = find(voice)) v->paused = paused;
}

void Mixer::setVolume(int voice, float volume) {
  if (Voice* v = find(voice)) v->volume = volume;
}

bool Mixer::isPlaying(int voice) const {
  const Voice* v = find(voice);
  return v != nullptr && !v->paused;
}

std::optional<Mixer::VoiceState> Mixer::voiceState(int voice) const {
  const Voice* v = find(voice);
  if (v == nullptr) return std::nullopt;
  return VoiceState{clipList()[static_cast<size_t>(v->clip)].name, v->volume, v->loop, v->paused};
}

int Mixer::oneShotsPlaying() const {
  return static_cast<int>(
      std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.id == 0 && !v.released; }));
}

// Without clips, or with a span shorter than count, nothing is written to out and voices only move
// on through lengths_.
void Mixer::render(std::span<float> out, size_t count) {
  const bool mixing = hasClips() && out.size() >= count;
  for (size_t done = 0; done < count;) {
    const size_t n = std::min(kBlock, count - done);
    if (mixing) {
      mixBlock(out.data() + done, n);
    } else {
      for (Voice& v : voices_) {
        if (v.released || v.paused) continue;
        v.pos += static_cast<int64_t>(n);
        const int64_t length = lengths_[static_cast<size_t>(v.clip)];
        if (v.loop) {
          v.pos %= length;
        } else if (v.pos >= length) {
          // v.pos has already moved, so n is taken off again: with a length of 100 and 64 samples
          // played before this block, the voice ends at now_ + 36, as it would in mixBlock.
          if (records_) sounds_[v.sound].end = now_ + (length - (v.pos - static_cast<int64_t>(n)));
          v.released = true;
        }
      }
      std::erase_if(voices_, [](const Voice& v) { return v.released; });
    }
    now_ += static_cast<int64_t>(n);
    done += n;
  }
}

void Mixer::mixBlock(float* out, size_t count) {
  for (std::vector<float>& b : bus_) b.assign(count, 0);
  for (Voice& v : voices_) {
    const float target = v.paused || v.released ? 0
                                                : std::clamp(v.volume, 0.0f, 1.0f) *
                                                      dbToGain(mix_[static_cast<size_t>(v.clip)].trimDb);
    // A paused voice that has faded out keeps its position; if it was also released, the erase
    // below still removes it.
    if (v.paused && v.gain == 0) continue;
    const std::vector<float>& pcm = pcm_[static_cast<size_t>(v.clip)];
    const auto length = static_cast<int64_t>(pcm.size());
    std::vector<float>& bus = bus_[static_cast<size_t>(mix_[static_cast<size_t>(v.clip)].bus)];
    // Ramps from the last block's gain; since the loop uses i + 1, the last sample of the block
    // lands on the target.
    const float step = (target - v.gain) / static_cast<float>(count);
    size_t i = 0;
    for (; i < count && (v.loop || v.pos < length); ++i) {
      bus[i] += pcm[static_cast<size_t>(v.pos)] * (v.gain + step * static_cast<float>(i + 1));
      if (++v.pos == length && v.loop) v.pos = 0;
    }
    v.gain = target;
    // The clip ran out by itself, after i samples of this block. A voice released earlier already
    // has its end noted. Zeroing the gain lets the erase below take this one now.
    if (!v.loop && v.pos >= length && !v.released) {
      if (records_) sounds_[v.sound].end = now_ + static_cast<int64_t>(i);
      v.released = true;
      v.gain = 0;
    }
  }
  std::erase_if(voices_, [](const Voice& v) { return v.released && v.gain == 0; });

  // The sidechain: the quake's loudness over this block.
  double squares = 0;
  for (size_t i = 0; i < count; ++i) {
    // Indexes 0 and 1 are Quake and Crash. They are read before the master volume is applied, so
    // turning the game down does not weaken the ducking.
    const double q = static_cast<double>(bus_[0][i]) + bus_[1][i];
    squares += q * q;
  }
  const auto level = static_cast<float>(std::sqrt(squares / static_cast<double>(count)));
  const float seconds = static_cast<float>(count) / static_cast<float>(rate_);
  // A full block at 44100 Hz closes about 4.7 percent of the gap when the level rises and 0.18
  // percent when it falls; a shorter block closes less.
  const float tau = level > duckEnv_ ? kDuckAttackSeconds : kDuckReleaseSeconds;
  duckEnv_ += (level - duckEnv_) * (1 - std::exp(-seconds / tau));
  const float envDb = gainToDb(static_cast<double>(duckEnv_) * duckEnv_);
  std::array<float, kBuses> from = duck_;
  for (size_t b = 0; b < kBuses; ++b) {
    duck_[b] = dbToGain(-std::clamp((envDb - kDuckFromDb) * kDuckSlope, 0.0f, kDuckDepthDb[b]));
  }

  // Turning the sound down takes effect at once; turning it up ramps over the block.
  masterGain_ = std::min(masterGain_, std::clamp(master_, 0.0f, 1.0f));
  const float masterFrom = masterGain_;
  masterGain_ = std::clamp(master_, 0.0f, 1.0f);
  const float headroom = dbToGain(kHeadroomDb);
  for (size_t i = 0; i < count; ++i) {
    const float t = static_cast<float>(i + 1) / static_cast<float>(count);
    const float masterNow = masterFrom + (masterGain_ - masterFrom) * t;
    float sum = 0;
    for (size_t b = 0; b < kBuses; ++b) {
      const float s = bus_[b][i] * (from[b] + (duck_[b] - from[b]) * t) * masterNow;
      busSquares_[b] += static_cast<double>(s) * s;
      sum += s;
    }
    out[i] = sum * headroom;
  }
  limit(out, count);
  if (records_) meter(out, count);
}

// A look-ahead peak limiter: each sample's needed gain is held as a running minimum over the
// look-ahead and smoothed by a moving average of the same length, so the gain is already down
// when the peak leaves the delay line, and it returns with an exponential release.
void Mixer::limit(float* io, size_t count) {
  const float ceiling = dbToGain(kCeilingDb);
  const auto window = static_cast<int64_t>(lookahead_);
  for (size_t i = 0; i < count; ++i, ++limited_) {
    const float x = io[i];
    const float need = std::abs(x) > ceiling ? ceiling / std::abs(x) : 1;
    while (!minimum_.empty() && minimum_.back().second >= need) minimum_.pop_back();
    // The entries dropped above were no lower than this one and would leave sooner. Those left
    // rise from front to back, so the front is the window's minimum.
    minimum_.emplace_back(limited_, need);
    while (minimum_.front().first <= limited_ - window) minimum_.pop_front();
    held_ = std::min(minimum_.front().second, held_ + (1 - held_) * release_);
    const auto slot = static_cast<size_t>(limited_ % window);
    holdSum_ += held_ - holdRing_[slot];
    holdRing_[slot] = held_;
    delay_[slot] = x;
    // The next slot holds the oldest sample, from window - 1 samples ago (87 at 44100 Hz). The
    // average then spans the gains held since that sample arrived, none of them above what it
    // needs.
    const float delayed = delay_[static_cast<size_t>((limited_ + 1) % window)];
    const float gain = std::min(1.0f, static_cast<float>(holdSum_ / static_cast<double>(window)));
    io[i] = std::clamp(delayed * gain, -ceiling, ceiling);
  }
}

void Mixer::meter(const float* out, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    outSquares_ += static_cast<double>(out[i]) * out[i];
    outPeak_ = std::max(outPeak_, std::abs(out[i]));
    if (++metered_ < rate_) continue;
    Levels l{};
    for (size_t b = 0; b < kBuses; ++b) l.bus[b] = gainToDb(busSquares_[b] / static_cast<double>(rate_));
    l.out = gainToDb(outSquares_ / static_cast<double>(rate_));
    // Squared because gainToDb expects a mean square.
    l.peak = gainToDb(static_cast<double>(outPeak_) * outPeak_);
    levels_.push_back(l);
    busSquares_ = {};
    outSquares_ = 0;
    outPeak_ = 0;
    metered_ = 0;
  }
}

bool writeWav(const std::string& file, std::span<const float> samples, int sampleRate) {
  std::ofstream out(file, std::ios::binary);
  if (!out) return false;
  const auto word = [&out](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  const auto data = static_cast<uint32_t>(samples.size() * 2);
  out.write("RIFF", 4);
  // Counts the bytes after this field: 4 for WAVE, 24 for the format chunk, 8 for the data header,
  // then the samples. Three samples give 42.
  word(36 + data, 4);
  out.write("WAVEfmt ", 8);
  word(16, 4);
  word(1, 2);  // PCM
  word(1, 2);  // mono
  word(static_cast<uint32_t>(sampleRate), 4);
  word(static_cast<uint32_t>(sampleRate) * 2, 4);
  word(2, 2);
  word(16, 2);
  out.write("data", 4);
  word(data, 4);
  for (const float s : samples) {
    const long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767);
    word(static_cast<uint32_t>(static_cast<int16_t>(v)) & 0xffff, 2);
  }
  return static_cast<bool>(out);
}

}  // namespace app
