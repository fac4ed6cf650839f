#include "app/audio/synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <initializer_list>

namespace app {

namespace {

constexpr double kTwoPi = 6.28318530717958647692;
constexpr float kCeilingDb = -1;

float dbToGain(float db) {
  return std::pow(10.0f, db / 20);
}

// xorshift32: a small generator that gives the same noise on every platform and compiler.
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed != 0 ? seed : 0x9e3779b9u) {}
  float white() { return uniform(-1, 1); }
  float uniform(float a, float b) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return a + (b - a) * static_cast<float>(state_ >> 8) * (1.0f / 16777216.0f);
  }

 private:
  uint32_t state_;
};

uint32_t seedOf(std::string_view name) {
  uint32_t h = 2166136261u;  // FNV-1a
  for (const char c : name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return h;
}

// RBJ cookbook filters in transposed direct form II; the band-pass has 0 dB gain at its centre.
class Biquad {
 public:
  enum class Shape { LowPass, HighPass, BandPass };
  Biquad(Shape shape, float freq, float q, float rate) : shape_(shape), rate_(rate) { tune(freq, q); }

  void tune(float freq, float q) {
    const double w = kTwoPi * std::clamp(freq, 10.0f, 0.45f * rate_) / rate_;
    const double cosw = std::cos(w);
    const double alpha = std::sin(w) / (2 * q);
    const double a0 = 1 + alpha;
    double b0 = 0, b1 = 0, b2 = 0;
    switch (shape_) {
      case Shape::LowPass:
        b0 = b2 = (1 - cosw) / 2;
        b1 = 1 - cosw;
        break;
      case Shape::HighPass:
        b0 = b2 = (1 + cosw) / 2;
        b1 = -(1 + cosw);
        break;
      case Shape::BandPass:
        b0 = alpha;
        b2 = -alpha;
        break;
    }
    b0_ = b0 / a0;
    b1_ = b1 / a0;
    b2_ = b2 / a0;
    a1_ = -2 * cosw / a0;
    a2_ = (1 - alpha) / a0;
  }

  float process(float x) {
    const double y = b0_ * x + z1_;
    z1_ = b1_ * x - a1_ * y + z2_;
    z2_ = b2_ * x - a2_ * y;
    return static_cast<float>(y);
  }

 private:
  Shape shape_;
  float rate_;
  double b0_ = 0, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0, z1_ = 0, z2_ = 0;
};

// One cycle of a waveform built from harmonic amplitudes, read with linear interpolation: far
// cheaper than a sine call per partial per sample.
class Wavetable {
 public:
  Wavetable(std::initializer_list<float> harmonics)
      : Wavetable(std::span<const float>(harmonics.begin(), harmonics.size())) {}
  explicit Wavetable(std::span<const float> harmonics) {
    for (size_t i = 0; i < kSize; ++i) {
      double v = 0;
      int n = 1;
      for (const float a : harmonics) v += a * std::sin(kTwoPi * n++ * static_cast<double>(i) / kSize);
      table_[i] = static_cast<float>(v);
    }
    table_[kSize] = table_[0];
  }
  // phase in cycles, any value
  float at(double phase) const {
    double cycle = phase - static_cast<double>(static_cast<int64_t>(phase));  // cheaper than floor
    if (cycle < 0) cycle += 1;
    const double p = cycle * kSize;
    const size_t i = std::min(static_cast<size_t>(p), kSize - 1);
    const float f = static_cast<float>(p - static_cast<double>(i));
    return table_[i] + f * (table_[i + 1] - table_[i]);
  }

 private:
  static constexpr size_t kSize = 4096;
  std::array<float, kSize + 1> table_;
};

const Wavetable& sine() {
  static const Wavetable t{1};
  return t;
}

// The clip being built: float samples, written directly or added at positions that wrap around
// for clips rendered as a circle (a music loop's last notes ring on into its start).
struct Render {
  float rate;
  int length;
  bool wrap;
  Noise noise;
  std::vector<float> out;

  float time(int i) const { return static_cast<float>(i) / rate; }
  float duration() const { return time(length); }
  int at(float seconds) const { return static_cast<int>(std::lround(seconds * rate)); }
  void add(int i, float v) {
    if (i < 0) return;
    if (i < length) {
      out[i] += v;
    } else if (wrap) {
      out[i % length] += v;
    }
  }
};

float smoothstep(float x) {
  x = std::clamp(x, 0.0f, 1.0f);
  return x * x * (3 - 2 * x);
}

// A note: a wavetable voice with an attack ramp, an optional exponential decay while it holds,
// and a release to silence.
struct Tone {
  float start = 0;
  float freq = 440;
  float amp = 1;
  float attack = 0.005f;
  float hold = 0.5f;
  float release = 0.05f;
  float decay = 0;    // time constant of the fall while it holds; 0 holds steady
  float scoop = 0;    // starts this fraction off pitch and settles in about 40 ms
  float glide = 1;    // pitch ratio reached by the end of the hold
  float vibrato = 0;  // depth as a fraction of the pitch, at 5.5 Hz
  const Wavetable* table = nullptr;
};

// The factor by which an exponential fall with time constant `seconds` shrinks each sample.
float fallPerSample(float seconds, float rate) {
  return std::exp(-1 / (seconds * rate));
}

void addTone(Render& r, const Tone& t) {
  const Wavetable& wave = sine();
  const Wavetable& table = t.table != nullptr ? *t.table : wave;
  const int first = r.at(t.start);
  int count = r.at(t.hold + t.release);
  if (t.decay > 0) count = std::min(count, r.at(t.decay * 7.0f));  // 7 time constants: -60 dB
  if (!r.wrap) count = std::min(count, r.length - first);
  const int attack = std::max(1, r.at(t.attack));
  const int hold = std::max(1, r.at(t.hold));
  const int release = std::max(1, r.at(t.release));
  const float fall = t.decay > 0 ? fallPerSample(t.decay, r.rate) : 1;
  const float settle = fallPerSample(0.015f, r.rate);
  const double step = t.freq / r.rate;
  float level = t.amp, scoop = t.scoop;
  double phase = 0;
  for (int k = 0; k < count; ++k) {
    float gain = level;
    level *= fall;
    if (k < attack) gain *= smoothstep(static_cast<float>(k) / static_cast<float>(attack));
    // The release is half a cosine, read from the sine table a quarter cycle on.
    if (k > hold) gain *= 0.5f + 0.5f * wave.at(0.25 + 0.5 * (k - hold) / release);
    float ratio = 1;
    if (t.glide != 1)
      ratio += (t.glide - 1) * static_cast<float>(std::min(k, hold)) / static_cast<float>(hold);
    if (t.scoop != 0) {
      ratio *= 1 + scoop;
      scoop *= settle;
    }
    if (t.vibrato != 0) ratio *= 1 + t.vibrato * wave.at(5.5 * k / r.rate);
    r.add(first + k, gain * table.at(phase));
    phase += step * ratio;
    if (phase >= 1) phase -= 1;
  }
}

// A falling sine: the body of a thud, a kick or a timpani.
void addThump(Render& r, float start, float amp, float fromHz, float toHz, float decay) {
  const int first = r.at(start);
  const int count = r.at(decay * 7);
  const int attack = r.at(0.002f);
  const float fall = fallPerSample(decay, r.rate), drop = fallPerSample(decay * 0.35f, r.rate);
  float level = amp, sweep = fromHz - toHz;
  double phase = 0;
  for (int k = 0; k < count; ++k) {
    const float ramp = k < attack ? smoothstep(static_cast<float>(k) / static_cast<float>(attack)) : 1;
    r.add(first + k, level * ramp * sine().at(phase));
    phase += (toHz + sweep) / r.rate;
    level *= fall;
    sweep *= drop;
  }
}

// A short burst of band-passed noise: a clack, a tick, a piece of debris landing.
void addBurst(Render& r, float start, float amp, float centreHz, float q, float decay) {
  Biquad band(Biquad::Shape::BandPass, centreHz, q, r.rate);
  const int first = r.at(start);
  const int count = r.at(decay * 7);
  const int attack = r.at(0.001f);
  const float fall = fallPerSample(decay, r.rate);
  float level = amp;
  for (int k = 0; k < count; ++k) {
    const float ramp = k < attack ? smoothstep(static_cast<float>(k) / static_cast<float>(attack)) : 1;
    r.add(first + k, level * ramp * band.process(r.noise.white()));
    level *= fall;
  }
}

// Struck metal: inharmonic partials, the high ones dying first.
void addClang(Render& r, float start, float amp, float baseHz, float decay) {
  static constexpr std::array<float, 6> kRatios{1, 1.47f, 2.09f, 2.56f, 3.37f, 4.53f};
  for (size_t i = 0; i < kRatios.size(); ++i) {
    addTone(r, {.start = start,
                .freq = baseHz * kRatios[i] * r.noise.uniform(0.99f, 1.01f),
                .amp = amp * r.noise.uniform(0.4f, 1.0f) / (1 + 0.4f * static_cast<float>(i)),
                .attack = 0.0005f,
                .hold = decay * 7,
                .decay = decay / (1 + 0.5f * static_cast<float>(i))});
  }
}

// A spill of debris: hits of falling size spread over a span.
void addDebris(Render& r, float start, float span, int hits, float amp) {
  float at = start;
  for (int i = 0; i < hits && at < start + span; ++i) {
    const float size = amp * r.noise.uniform(0.3f, 1.0f) * (1 - 0.6f * (at - start) / span);
    addBurst(r, at, size, r.noise.uniform(350, 2600), 1.6f, r.noise.uniform(0.01f, 0.04f));
    if (size > 0.5f * amp) addThump(r, at, 0.5f * size, 160, 70, 0.04f);
    at += r.noise.uniform(0.02f, 2 * span / static_cast<float>(hits));
  }
}

float rms(const std::vector<float>& x) {
  double sum = 0;
  for (const float v : x) sum += static_cast<double>(v) * v;
  return x.empty() ? 0 : static_cast<float>(std::sqrt(sum / static_cast<double>(x.size())));
}

// Scales a layer to unit RMS so that layers mix by their stated weights, whatever the filtering.
std::vector<float> unitRms(std::vector<float> x) {
  const float level = rms(x);
  if (level > 0) {
    for (float& v : x) v /= level;
  }
  return x;
}

// `count` samples of white noise through a filter whose cutoff may move with time (retuned every
// 32 samples).
std::vector<float> filteredNoise(Render& r, int count, Biquad::Shape shape, float q,
                                 const std::function<float(float)>& cutoffAt) {
  Biquad filter(shape, cutoffAt(0), q, r.rate);
  std::vector<float> x(count);
  for (int i = 0; i < count; ++i) {
    if (i % 32 == 0) filter.tune(cutoffAt(r.time(i)), q);
    x[i] = filter.process(r.noise.white());
  }
  return unitRms(std::move(x));
}

std::vector<float> filteredNoise(Render& r, int count, Biquad::Shape shape, float freq, float q) {
  return filteredNoise(r, count, shape, q, [freq](float) { return freq; });
}

// Brown noise (integrated white, leaking so it stays centred) under a low-pass.
std::vector<float> brownNoise(Render& r, int count, float cutoffHz) {
  Biquad low(Biquad::Shape::LowPass, cutoffHz, 0.7f, r.rate);
  Biquad dc(Biquad::Shape::HighPass, 18, 0.7f, r.rate);
  std::vector<float> x(count);
  float b = 0;
  for (int i = 0; i < count; ++i) {
    b = 0.996f * b + 0.06f * r.noise.white();
    x[i] = low.process(dc.process(b));
  }
  return unitRms(std::move(x));
}

// Joins the end of a noise layer rendered `length + tail` samples long onto its start: the tail
// is faded in over the first samples while they fade out, with equal power since the two are
// unrelated noise. Sample `length - 1` then runs on into sample 0 as it ran into sample `length`.
void foldSeam(std::vector<float>& x, int length) {
  const int tail = static_cast<int>(x.size()) - length;
  for (int i = 0; i < tail; ++i) {
    const float w = static_cast<float>(kTwoPi / 4) * static_cast<float>(i) / static_cast<float>(tail);
    x[i] = x[i] * std::sin(w) + x[length + i] * std::cos(w);
  }
  x.resize(length);
}

// A sine with a whole number of cycles over the loop, so that it repeats exactly; phase in cycles.
float loopSine(const Render& r, int i, int cycles, double phase = 0) {
  return sine().at(static_cast<double>(cycles) * i / r.length + phase);
}

float midiHz(int note) {
  return 440 * std::pow(2.0f, static_cast<float>(note - 69) / 12);
}

// ---- the clips ----

void renderClick(Render& r) {
  addTone(r, {.freq = 2100, .amp = 0.8f, .attack = 0.0005f, .hold = 0.05f, .decay = 0.006f});
  addTone(r, {.freq = 3400, .amp = 0.3f, .attack = 0.0005f, .hold = 0.05f, .decay = 0.003f});
  addBurst(r, 0, 0.5f, 5000, 1.2f, 0.0015f);
}

void renderClick02(Render& r) {
  addTone(r, {.freq = 950, .amp = 0.8f, .attack = 0.0008f, .hold = 0.07f, .decay = 0.012f, .scoop = 0.08f});
  addTone(r, {.freq = 1510, .amp = 0.35f, .attack = 0.0008f, .hold = 0.07f, .decay = 0.008f});
  addBurst(r, 0, 0.3f, 3000, 1.5f, 0.002f);
}

struct Partial {
  float ratio, amp, decay;
};

void addBell(Render& r, float baseHz, std::initializer_list<Partial> partials, float attack) {
  for (const Partial& p : partials) {
    addTone(r, {.freq = baseHz * p.ratio, .amp = p.amp, .attack = attack, .hold = 10, .decay = p.decay});
  }
}

void renderDing(Render& r) {
  addBell(r, 1318.5f,
          {{1, 1, 0.55f}, {2, 0.4f, 0.3f}, {3, 0.18f, 0.18f}, {4.2f, 0.12f, 0.1f}, {5.4f, 0.07f, 0.07f}},
          0.001f);
  addBurst(r, 0, 0.25f, 6000, 1, 0.002f);
}

void renderDong(Render& r) {
  // A church bell's partials: hum, prime, tierce, quint, nominal; the second prime beats slowly.
  addBell(r, 220,
          {{0.5f, 0.45f, 1.3f},
           {1, 1, 1},
           {1.0032f, 0.3f, 0.9f},
           {1.19f, 0.45f, 0.7f},
           {1.5f, 0.3f, 0.55f},
           {2, 0.5f, 0.45f},
           {2.51f, 0.2f, 0.3f},
           {3, 0.12f, 0.2f}},
          0.004f);
  addBurst(r, 0, 0.15f, 1800, 1, 0.004f);
}

void renderImpact(Render& r) {
  addThump(r, 0, 1, 135, 45, 0.12f);
  addBurst(r, 0, 0.9f, 700, 0.7f, 0.03f);
  addBurst(r, 0, 0.3f, 3500, 1, 0.003f);
}

void renderFix(Render& r) {
  for (const float at : {0.0f, 0.28f, 0.56f}) {
    addClang(r, at, 0.7f, 1200 * r.noise.uniform(0.97f, 1.03f), 0.12f);
    addThump(r, at, 0.5f, 260, 170, 0.03f);
    addBurst(r, at, 0.5f, 4000, 1, 0.003f);
  }
}

void renderDog(Render& r) {
  static const Wavetable voice{1, 0.7f, 0.5f, 0.4f, 0.3f, 0.25f, 0.2f, 0.15f, 0.12f, 0.1f};
  Biquad f1(Biquad::Shape::BandPass, 550, 2, r.rate);
  Biquad f2(Biquad::Shape::BandPass, 1350, 3, r.rate);
  Biquad f3(Biquad::Shape::BandPass, 2600, 4, r.rate);
  for (const auto& [start, pitch] : {std::pair{0.02f, 1.0f}, std::pair{0.34f, 0.92f}}) {
    const float length = 0.17f;
    double phase = 0;
    for (int k = 0; k < r.at(length); ++k) {
      const float s = r.time(k);
      const float f = pitch * (380 + 300 * std::exp(-s / 0.05f));
      const float gain = smoothstep(s / 0.008f) * std::pow(1 - s / length, 1.5f);
      const float source = voice.at(phase) + 0.35f * r.noise.white();
      r.add(r.at(start) + k,
            gain * (f1.process(source) + 0.7f * f2.process(source) + 0.3f * f3.process(source)));
      phase += f / r.rate;
    }
  }
}

void renderQuakeCreak(Render& r) {
  // Stick-slip: a train of tiny jolts at a wandering rate rings the timbers' resonances.
  Biquad b1(Biquad::Shape::BandPass, 380, 8, r.rate);
  Biquad b2(Biquad::Shape::BandPass, 820, 10, r.rate);
  Biquad b3(Biquad::Shape::BandPass, 1550, 12, r.rate);
  const float length = r.duration();
  float nextJolt = 0;
  for (int i = 0; i < r.length; ++i) {
    const float t = r.time(i);
    float jolt = 0;
    if (t >= nextJolt) {
      jolt = r.noise.uniform(0.5f, 1);
      const float rate = 28 + 40 * std::sin(static_cast<float>(kTwoPi / 2) * t / length);
      nextJolt = t + r.noise.uniform(0.85f, 1.15f) / rate;
    }
    const float shape = std::pow(std::sin(static_cast<float>(kTwoPi / 2) * t / length), 0.7f);
    r.out[i] = shape * (b1.process(jolt) + 0.8f * b2.process(jolt) + 0.5f * b3.process(jolt));
  }
}

void renderQuakeCrash(Render& r) {
  addThump(r, 0, 1, 90, 40, 0.25f);
  addBurst(r, 0, 0.8f, 500, 0.8f, 0.08f);
  addDebris(r, 0.04f, 1.2f, 18, 0.8f);
  const std::vector<float> tail = brownNoise(r, r.length, 150);
  for (int i = 0; i < r.length; ++i) r.out[i] += 0.35f * tail[i] * std::exp(-r.time(i) / 0.6f);
}

void renderTsunami(Render& r) {
  // The swell builds, breaks at 1.8 s and washes out; the wash opens up as it grows.
  auto swell = [](float t) { return t < 1.8f ? (t / 1.8f) * (t / 1.8f) : std::exp(-(t - 1.8f) / 1.6f); };
  const std::vector<float> wash = filteredNoise(r, r.length, Biquad::Shape::LowPass, 0.7f, [&](float t) {
    return 300 + 3200 * std::pow(swell(t), 1.5f);
  });
  const std::vector<float> roar = brownNoise(r, r.length, 100);
  const std::vector<float> foam = filteredNoise(r, r.length, Biquad::Shape::HighPass, 2500, 0.7f);
  for (int i = 0; i < r.length; ++i) {
    const float t = r.time(i);
    const float breaking = t < 1.8f ? 0 : std::exp(-(t - 1.8f) / 0.35f);
    r.out[i] = swell(t) * (0.6f * wash[i] + 0.5f * roar[i]) + 0.35f * breaking * foam[i];
  }
}

void renderOcean(Render& r) {
  // Two swells a loop; each opens the surf's brightness and adds foam at its crest.
  const int count = r.length + r.at(0.5f);
  auto swell = [&r](int i) { return 0.5f - 0.5f * loopSine(r, i, 2, 0.25); };
  Biquad surfFilter(Biquad::Shape::LowPass, 400, 0.7f, r.rate);
  std::vector<float> surf(count);
  for (int i = 0; i < count; ++i) {
    if (i % 32 == 0) surfFilter.tune(400 + 2200 * swell(i), 0.7f);
    surf[i] = surfFilter.process(r.noise.white());
  }
  surf = unitRms(std::move(surf));
  const std::vector<float> foam = filteredNoise(r, count, Biquad::Shape::HighPass, 3000, 0.7f);
  for (int i = 0; i < count; ++i) {
    const float s = swell(i);
    surf[i] = (0.25f + 0.75f * std::pow(s, 1.5f)) * surf[i] + 0.3f * s * s * s * foam[i];
  }
  foldSeam(surf, r.length);
  r.out = std::move(surf);
}

void renderRebuilt(Render& r) {
  static const Wavetable brass{1, 0.62f, 0.45f, 0.36f, 0.29f, 0.24f, 0.2f, 0.17f, 0.14f, 0.12f};
  auto horn = [&r](float start, int note, float hold, float amp) {
    const Tone tone{.start = start,
                    .freq = midiHz(note),
                    .amp = amp,
                    .attack = 0.025f,
                    .hold = hold,
                    .release = 0.35f,
                    .scoop = -0.03f,
                    .vibrato = 0.004f,
                    .table = &brass};
    addTone(r, tone);
    Tone second = tone;  // a second player, a hair sharp, for an ensemble
    second.freq *= 1.0025f;
    second.amp *= 0.5f;
    addTone(r, second);
  };
  horn(0.00f, 67, 0.1f, 0.5f);  // G4 C5 E5 G5, then C major with C6 on top
  horn(0.13f, 72, 0.1f, 0.5f);
  horn(0.26f, 76, 0.1f, 0.5f);
  horn(0.39f, 79, 0.3f, 0.55f);
  for (const int note : {72, 76, 79, 84}) horn(0.78f, note, 1.2f, 0.4f);
  addThump(r, 0.78f, 0.6f, 104, 98, 0.5f);
  addBurst(r, 0.78f, 0.25f, 8000, 0.5f, 0.5f);
}

void addMarimba(Render& r, float start, int note, float amp) {
  const float f = midiHz(note);
  addTone(r, {.start = start, .freq = f, .amp = amp, .attack = 0.003f, .hold = 3, .decay = 0.3f});
  addTone(r,
          {.start = start, .freq = 4 * f, .amp = 0.25f * amp, .attack = 0.002f, .hold = 3, .decay = 0.08f});
  addTone(r,
          {.start = start, .freq = 10 * f, .amp = 0.05f * amp, .attack = 0.001f, .hold = 3, .decay = 0.02f});
}

const Wavetable& padTable() {
  static const Wavetable t{1, 0.45f, 0.25f, 0.12f, 0.08f};
  return t;
}

void addPad(Render& r, float start, std::initializer_list<int> notes, float hold, float amp) {
  for (const int note : notes) {
    for (const float detune : {1.0f, 1.003f}) {
      addTone(r, {.start = start,
                  .freq = midiHz(note) * detune,
                  .amp = amp,
                  .attack = 0.25f,
                  .hold = hold,
                  .release = 0.5f,
                  .table = &padTable()});
    }
  }
}

void renderMusicStart(Render& r) {
  const std::array<int, 5> notes{72, 76, 79, 84, 88};  // C5 E5 G5 C6 E6
  for (size_t i = 0; i < notes.size(); ++i) addMarimba(r, 0.09f * static_cast<float>(i), notes[i], 0.5f);
  addPad(r, 0.3f, {60, 64, 67}, 0.8f, 0.12f);
}

void renderBigBoat(Render& r) {
  // Harmonics of a low note, stronger round 500 Hz where a big horn's bell speaks.
  static const Wavetable horn = [] {
    constexpr float f0 = 87;
    std::array<float, 24> a{};
    for (size_t n = 1; n <= a.size(); ++n) {
      const float hz = f0 * static_cast<float>(n);
      a[n - 1] =
          std::pow(static_cast<float>(n), -0.7f) * (1 + 2 * std::exp(-std::pow((hz - 500) / 300, 2.0f)));
    }
    return Wavetable(a);
  }();
  const Tone blast{.start = 0.02f,
                   .freq = 87,
                   .amp = 0.7f,
                   .attack = 0.15f,
                   .hold = 2.4f,
                   .release = 0.6f,
                   .scoop = -0.05f,
                   .vibrato = 0.002f,
                   .table = &horn};
  addTone(r, blast);
  Tone beating = blast;
  beating.freq *= 1.005f;
  beating.amp *= 0.5f;
  addTone(r, beating);
  const std::vector<float> breath = filteredNoise(r, r.length, Biquad::Shape::BandPass, 300, 0.8f);
  for (int i = 0; i < r.length; ++i) {
    const float t = r.time(i);
    r.out[i] += 0.06f * smoothstep(t / 0.15f) * smoothstep((3.0f - t) / 0.6f) * breath[i];
  }
}

void renderWelding(Render& r) {
  // The arc crackles: its loudness jumps at random every few milliseconds.
  static const Wavetable hum{1, 0.5f, 0.3f, 0.2f};
  Biquad hiss(Biquad::Shape::HighPass, 2500, 0.7f, r.rate);
  Biquad fizz(Biquad::Shape::BandPass, 6000, 1, r.rate);
  const float length = r.duration();
  float target = 0, gate = 0, nextJump = 0;
  const float smoothing = 1 - std::exp(-1 / (0.0006f * r.rate));
  double phase = 0;
  for (int i = 0; i < r.length; ++i) {
    const float t = r.time(i);
    if (t >= nextJump) {
      target = r.noise.uniform(0, 1) < 0.3f ? 0 : r.noise.uniform(0.2f, 1);
      nextJump = t + r.noise.uniform(0.004f, 0.02f);
    }
    gate += smoothing * (target - gate);
    const float shape = smoothstep(t / 0.02f) * smoothstep((length - t) / 0.15f);
    const float white = r.noise.white();
    r.out[i] = shape * (gate * 0.8f * hiss.process(white) + gate * gate * 0.4f * fizz.process(white) +
                        gate * 0.12f * hum.at(phase));
    phase += 100 / r.rate;
  }
}

void addClack(Render& r, float start, float amp) {
  addBurst(r, start, amp, 2200, 2, 0.004f);
  addThump(r, start, 0.6f * amp, 320, 180, 0.015f);
}

void renderTrainIn(Render& r) {
  static const Wavetable reed{1, 0.8f, 0.6f, 0.45f, 0.35f, 0.25f, 0.18f, 0.12f};
  const float length = r.duration();
  for (float at = 0.05f; at < length - 0.3f; at += 0.42f) {
    const float near = 0.3f + 0.7f * at / length;  // the train draws nearer
    addClack(r, at, 0.5f * near);
    addClack(r, at + 0.09f, 0.4f * near);
  }
  for (const float hz : {311.1f, 370.0f, 466.2f}) {
    addTone(r, {.start = 0.25f,
                .freq = hz,
                .amp = 0.22f,
                .attack = 0.05f,
                .hold = 0.9f,
                .release = 0.25f,
                .scoop = -0.02f,
                .table = &reed});
  }
  const std::vector<float> rolling = brownNoise(r, r.length, 250);
  for (int i = 0; i < r.length; ++i) r.out[i] += 0.4f * (0.3f + 0.7f * r.time(i) / length) * rolling[i];
}

void renderTrainBrake(Render& r) {
  static const Wavetable squeal{1, 0.25f, 0.08f};
  const float length = r.duration();
  addTone(r, {.start = 0.05f,
              .freq = 2500,
              .amp = 0.28f,
              .attack = 0.15f,
              .hold = length - 0.6f,
              .release = 0.5f,
              .glide = 0.9f,
              .vibrato = 0.012f,
              .table = &squeal});
  addTone(r, {.start = 0.6f,
              .freq = 3310,
              .amp = 0.1f,
              .attack = 0.2f,
              .hold = length - 1.5f,
              .release = 0.4f,
              .glide = 0.92f,
              .vibrato = 0.015f});
  float gap = 0.22f;  // the clatter slows with the train
  for (float at = 0.02f; at < length - 0.8f; at += gap, gap *= 1.25f)
    addClack(r, at, 0.4f * (1 - at / length));
  const std::vector<float> rolling = brownNoise(r, r.length, 220);
  const std::vector<float> air = filteredNoise(r, r.length, Biquad::Shape::HighPass, 3000, 0.7f);
  for (int i = 0; i < r.length; ++i) {
    const float t = r.time(i);
    const float hiss = t < 1.7f ? 0 : smoothstep((t - 1.7f) / 0.05f) * std::exp(-(t - 1.7f) / 0.4f);
    r.out[i] += 0.5f * std::pow(1 - t / length, 1.2f) * rolling[i] + 0.25f * hiss * air[i];
  }
}

void renderTrainCrash(Render& r) {
  addThump(r, 0, 1, 85, 35, 0.35f);
  const std::vector<float> crunch = filteredNoise(r, r.length, Biquad::Shape::LowPass, 0.7f,
                                                  [](float t) { return 400 + 6600 * std::exp(-t / 0.3f); });
  for (int i = 0; i < r.length; ++i) r.out[i] += 0.7f * std::exp(-r.time(i) / 0.35f) * crunch[i];
  addClang(r, 0, 0.6f, 310, 0.9f);
  addClang(r, 0.05f, 0.4f, 523, 0.6f);
  addDebris(r, 0.1f, 1.5f, 12, 0.6f);
  const std::vector<float> tail = brownNoise(r, r.length, 160);
  for (int i = 0; i < r.length; ++i) r.out[i] += 0.3f * tail[i] * std::exp(-r.time(i) / 0.8f);
}

void renderSiren(Render& r) {
  // One wail: the pitch rises from 520 to 1100 Hz, then falls away with the loudness. The siren's
  // source starts it again while the ground shakes hard, so it wails on, and it dies out within
  // a wail of the shaking's end.
  static const Wavetable wail{1, 0, 0.25f, 0, 0.1f};
  constexpr float low = 520, high = 1100, rise = 0.7f;
  const float length = r.duration();
  double phase = 0;
  for (int i = 0; i < r.length; ++i) {
    const float t = r.time(i);
    const float hz = t < rise ? low + (high - low) * smoothstep(t / rise)
                              : high - (high - low) * 0.9f * smoothstep((t - rise) / (length - rise));
    const float loudness = smoothstep(t / 0.08f) * (0.2f + 0.8f * smoothstep((length - t) / (length - rise)));
    r.out[i] = loudness * wail.at(phase);
    phase += hz / r.rate;
    if (phase >= 1) phase -= 1;
  }
}

struct RumbleShape {
  float bodyHz;    // low-pass of the deep body
  float rattleHz;  // centre of the band that small speakers can play
  float rattle;    // its weight against the body
  float grainHz;   // resonance of the grinding rock
  float grains;    // grains a second
  float subHz[2];  // two sub tones, rounded to whole cycles per clip
};

// Noise layers folded into a loop, a slow swell that repeats with the loop, and sub tones with
// whole cycles per loop. For a one-shot there is no seam to fold.
void renderRumble(Render& r, const RumbleShape& shape, bool loop) {
  const int count = r.length + (loop ? r.at(0.5f) : 0);
  const std::vector<float> body = brownNoise(r, count, shape.bodyHz);
  const std::vector<float> rattle = filteredNoise(r, count, Biquad::Shape::BandPass, shape.rattleHz, 1.2f);
  Biquad rock(Biquad::Shape::BandPass, shape.grainHz, 6, r.rate);
  std::vector<float> grind(count);
  for (int i = 0; i < count; ++i) {
    const float grain = r.noise.uniform(0, 1) < shape.grains / r.rate ? r.noise.white() : 0;
    grind[i] = rock.process(grain);
  }
  grind = unitRms(std::move(grind));
  auto cycles = [&r](float hz) { return static_cast<int>(std::lround(hz * r.duration())); };
  std::vector<float> noise(count);
  for (int i = 0; i < count; ++i) noise[i] = body[i] + shape.rattle * rattle[i] + 0.25f * grind[i];
  if (loop) foldSeam(noise, r.length);
  for (int i = 0; i < r.length; ++i) {
    const float swell = 0.75f + 0.15f * loopSine(r, i, 4) + 0.1f * loopSine(r, i, 3, 0.2);
    const float sub =
        0.35f * loopSine(r, i, cycles(shape.subHz[0])) + 0.25f * loopSine(r, i, cycles(shape.subHz[1]));
    r.out[i] = swell * (noise[i] + sub);
  }
}

constexpr RumbleShape kRumble{90, 220, 0.45f, 1100, 30, {41, 55}};
constexpr RumbleShape kRumbleDeep{60, 140, 0.35f, 800, 45, {31, 47}};

void renderQuakeRumble(Render& r) {
  renderRumble(r, kRumble, true);
}
void renderQuakeRumbleDeep(Render& r) {
  renderRumble(r, kRumbleDeep, true);
}

void renderTitleRumble(Render& r) {
  renderRumble(r, kRumble, false);
  const float length = r.duration();
  for (int i = 0; i < r.length; ++i) {
    const float t = r.time(i);
    r.out[i] *= smoothstep(t / 1.2f) * smoothstep((length - t) / 1.6f);
  }
  addDebris(r, 1.1f, 1.4f, 8, 0.5f);
}

void renderMusic(Render& r) {
  // 8 bars at 100 beats a minute, rendered round a circle so the last notes ring into the first:
  // a soft bass, a warm pad, the marimba tune, and only a brush of percussion, to sit under the city.
  constexpr float beat = 0.6f, bar = 4 * beat;
  struct Chord {
    int bass;
    std::array<int, 3> pad;
  };
  static constexpr std::array<Chord, 8> chords{{{48, {60, 64, 67}},    // C
                                                {45, {57, 60, 64}},    // Am
                                                {41, {57, 60, 65}},    // F
                                                {43, {55, 59, 62}},    // G
                                                {48, {60, 64, 67}},    // C
                                                {45, {57, 60, 64}},    // Am
                                                {50, {57, 62, 65}},    // Dm
                                                {43, {55, 59, 62}}}};  // G
  // The tune in eighths, 0 for a rest.
  static constexpr std::array<std::array<int, 8>, 8> tune{{{76, 0, 79, 0, 81, 79, 76, 0},
                                                           {72, 0, 76, 0, 74, 72, 69, 0},
                                                           {69, 0, 72, 0, 74, 0, 72, 69},
                                                           {67, 0, 74, 0, 76, 74, 0, 0},
                                                           {76, 0, 79, 0, 84, 0, 81, 79},
                                                           {81, 0, 79, 76, 0, 74, 72, 0},
                                                           {74, 0, 77, 0, 76, 74, 69, 0},
                                                           {71, 0, 74, 0, 79, 0, 0, 0}}};
  static const Wavetable bassTable{1, 0.5f, 0.2f};
  for (size_t b = 0; b < chords.size(); ++b) {
    const float start = bar * static_cast<float>(b);
    const Chord& c = chords[b];
    addPad(r, start, {c.pad[0], c.pad[1], c.pad[2]}, bar - 0.2f, 0.07f);
    const std::array<std::pair<float, int>, 5> bassLine{
        {{0, c.bass}, {1.5f, c.bass}, {2, c.bass + 7}, {3, c.bass + 12}, {3.5f, c.bass + 7}}};
    for (const auto& [at, note] : bassLine) {
      addTone(r, {.start = start + at * beat,
                  .freq = midiHz(note),
                  .amp = 0.3f,
                  .attack = 0.01f,
                  .hold = 0.45f,
                  .release = 0.12f,
                  .decay = 0.7f,
                  .table = &bassTable});
    }
    for (size_t e = 0; e < 8; ++e) {
      const float at = start + beat * 0.5f * static_cast<float>(e);
      if (tune[b][e] != 0) addMarimba(r, at, tune[b][e], 0.28f);
      if (e % 2 == 1) addBurst(r, at, 0.05f, 8000, 0.8f, 0.006f);  // a soft shaker on the off-beats
    }
    addThump(r, start, 0.25f, 90, 50, 0.12f);
    addBurst(r, start + 2 * beat, 0.08f, 1500, 1.5f, 0.01f);
  }
}

struct Recipe {
  ClipInfo info;
  float peakDb;  // where the clip's peak sits; the game's volumes set the mix from there
  void (*render)(Render&);
};

constexpr std::array<Recipe, 23> kRecipes{{
    {{"fix03", 1.1f, false}, -3, renderFix},
    {{"dog01b", 0.6f, false}, -3, renderDog},
    {{"quake_creak", 1.2f, false}, -3, renderQuakeCreak},
    {{"quake_crash", 1.6f, false}, -1.5f, renderQuakeCrash},
    {{"tasumi", 4.5f, false}, -1.5f, renderTsunami},
    {{"ocean01s", 8, true}, -4, renderOcean},
    {{"click", 0.05f, false}, -9, renderClick},
    {{"rebuiled", 2.6f, false}, -2, renderRebuilt},
    {{"BGMstart", 1.8f, false}, -1, renderMusicStart},
    {{"ding", 1.2f, false}, -3, renderDing},
    {{"dong", 1.8f, false}, -3, renderDong},
    {{"BigBoat", 3.2f, false}, -2, renderBigBoat},
    {{"welding", 1.5f, false}, -3, renderWelding},
    {{"impact", 0.4f, false}, -1.5f, renderImpact},
    {{"click02", 0.07f, false}, -9, renderClick02},
    {{"train_in", 3, false}, -2, renderTrainIn},
    {{"train_break", 2.4f, false}, -4, renderTrainBrake},
    {{"train_crash", 2.5f, false}, -1, renderTrainCrash},
    {{"alarm02", 1.8f, false}, -8, renderSiren},
    {{"rumble", 6, true}, -2, renderQuakeRumble},
    {{"rumble_deep", 8, true}, -2, renderQuakeRumbleDeep},
    {{"title_rumble", 4.5f, false}, -1.5f, renderTitleRumble},
    {{"music", 19.2f, true}, -3, renderMusic},
}};

const Recipe* findRecipe(std::string_view name) {
  for (const Recipe& r : kRecipes) {
    if (name == r.info.name) return &r;
  }
  return nullptr;
}

// Soft limiter: peaks above the knee are bent under full scale instead of clipped.
float softLimit(float x) {
  constexpr float knee = 0.7f;
  const float m = std::abs(x);
  if (m <= knee) return x;
  return std::copysign(knee + (1 - knee) * std::tanh((m - knee) / (1 - knee)), x);
}

float peakOf(const std::vector<float>& x) {
  float peak = 0;
  for (const float v : x) peak = std::max(peak, std::abs(v));
  return peak;
}

// One-shots fade in over 3 ms and out over 25 ms; then limiting and the peak level.
std::vector<int16_t> finish(std::vector<float>& x, float peakDb, bool loop, float rate) {
  if (!loop) {
    const int n = static_cast<int>(x.size());
    const int in = std::min(n, static_cast<int>(0.003f * rate)),
              out = std::min(n, static_cast<int>(0.025f * rate));
    for (int i = 0; i < in; ++i) x[i] *= smoothstep(static_cast<float>(i) / static_cast<float>(in));
    for (int i = 0; i < out; ++i) x[n - 1 - i] *= smoothstep(static_cast<float>(i) / static_cast<float>(out));
  }
  std::vector<int16_t> pcm(x.size());
  const float peak = peakOf(x);
  if (peak <= 0) return pcm;
  for (float& v : x) v = softLimit(v / peak);
  // Truncation toward zero keeps every sample at or under the target.
  const float scale = 32767 * dbToGain(std::min(peakDb, kCeilingDb)) / peakOf(x);
  for (size_t i = 0; i < x.size(); ++i) pcm[i] = static_cast<int16_t>(x[i] * scale);
  return pcm;
}

}  // namespace

std::span<const ClipInfo> clipList() {
  static const std::array<ClipInfo, kRecipes.size()> list = [] {
    std::array<ClipInfo, kRecipes.size()> l{};
    for (size_t i = 0; i < kRecipes.size(); ++i) l[i] = kRecipes[i].info;
    return l;
  }();
  return list;
}

const ClipInfo* findClip(std::string_view name) {
  const Recipe* recipe = findRecipe(name);
  return recipe != nullptr ? &clipList()[static_cast<size_t>(recipe - kRecipes.data())] : nullptr;
}

std::vector<int16_t> synthesize(std::string_view clip, int sampleRate) {
  const Recipe* recipe = findRecipe(clip);
  if (recipe == nullptr || sampleRate < 8000) return {};
  const float rate = static_cast<float>(sampleRate);
  Render r{rate,
           static_cast<int>(std::lround(recipe->info.seconds * rate)),
           recipe->info.loop,
           Noise(seedOf(clip)),
           {}};
  r.out.assign(r.length, 0);
  recipe->render(r);
  return finish(r.out, recipe->peakDb, recipe->info.loop, rate);
}

}  // namespace app
