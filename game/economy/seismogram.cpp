/*
 * Records the shake level once per frame during a quake and draws it as a row of coloured bars
 * over magnitude bands. Recording starts when the level first exceeds 2 and ends when the meter
 * reports fixing; the plot is then drawn once and update does nothing more. Bars and bands scale
 * levels to the plot height in the same way, so they line up.
 */
#include "game/economy/seismogram.h"

#include <algorithm>

#include "game/quake/shake_degree_ui.h"
#include "game/quake/ui.h"
#include "host/engine.h"
#include "host/widgets.h"

namespace game {

namespace {
const host::ClassRegistration<seismogram> registration("seismogram");

constexpr float kMinColumn = 2;  // reference pixels, so that a calm moment still draws a line
constexpr host::Color kCalm{0.36f, 0.72f, 0.36f, 1};
constexpr host::Color kStrong{0.96f, 0.77f, 0.26f, 1};
constexpr host::Color kViolent{0.85f, 0.33f, 0.31f, 1};

host::Color mix(host::Color a, host::Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}

// Green for the weak magnitudes through yellow at 5 to red at 10.
host::Color colourOf(int magnitude) {
  // Magnitude 3 gives (3 - 1) / 4, halfway from green to yellow; magnitude 8 gives 3 / 5 of the
  // way from yellow to red. Anything below 1 is coloured as 1.
  if (magnitude <= 5) return mix(kCalm, kStrong, static_cast<float>(std::max(magnitude, 1) - 1) / 4);
  return mix(kStrong, kViolent, static_cast<float>(magnitude - 5) / 5);
}
}  // namespace

void seismogram::registerClass(host::ClassBuilder<seismogram>& c) {
  c.field("trace", &seismogram::trace).field("bands", &seismogram::bands);
}

float seismogram::lowestLevelOf(int magnitude) {
  float low = 0, high = shakeDegreeUI::kMaxLevel;
  // Bisection, which relies on magnitudeOf never falling as the level rises. `high` stays at a
  // level that reaches the magnitude, or at the maximum if none does.
  for (int i = 0; i < 40; ++i) {
    const float mid = (low + high) / 2;
    if (UI::magnitudeOf(mid) >= magnitude)
      high = mid;
    else
      low = mid;
  }
  return high;
}

std::vector<float> seismogram::columnPeaks(const std::vector<float>& samples, size_t columns) {
  std::vector<float> peaks(columns, 0);
  const size_t n = samples.size();
  if (n == 0) return peaks;
  for (size_t i = 0; i < columns; ++i) {
    // Ten samples over four columns split at 0, 2, 5, 7 and 10. With fewer samples than columns a
    // range could be empty, and max_element would then return an end that must not be read; from +
    // 1 keeps one sample in each, so neighbours may repeat it.
    const size_t from = i * n / columns;
    const size_t to = std::max((i + 1) * n / columns, from + 1);
    peaks[i] =
        *std::max_element(samples.begin() + static_cast<long>(from), samples.begin() + static_cast<long>(to));
  }
  return peaks;
}

float seismogram::plotHeight() const {
  return trace->get<host::RectTransform>().size.y;
}

// The bands follow the magnitude scale, so the plot reads in magnitudes.
void seismogram::start() {
  const float height = plotHeight();
  const std::vector<host::GameObject*>& stripes = bands->children();
  for (size_t i = 0; i < stripes.size() && i < 10; ++i) {
    const int m = static_cast<int>(i) + 1;
    const float low = lowestLevelOf(m);
    // The tenth band has no next magnitude to end at, so it runs to the top of the scale.
    const float high = m < 10 ? lowestLevelOf(m + 1) : shakeDegreeUI::kMaxLevel;
    auto& r = stripes[i]->get<host::RectTransform>();
    r.anchoredPosition.y = low / shakeDegreeUI::kMaxLevel * height;
    r.size.y = (high - low) / shakeDegreeUI::kMaxLevel * height;
  }
}

void seismogram::update() {
  if (finished_) return;
  const shakeDegreeUI& meter = find(camera_).get<shakeDegreeUI>();
  // Latched, so a lull below the threshold does not interrupt the recording.
  if (!recording_ && meter.currentLevel > 2) recording_ = true;
  if (!recording_) return;
  record(meter.currentLevel);
  if (meter.isFixing) {
    recording_ = false;
    finished_ = true;
    draw();
  }
}

void seismogram::record(float level) {
  samples_.push_back(level);
  if (samples_.size() <= kMaxSamples) return;
  // Merges neighbours by their larger value, so 1, 4, 3, 2 becomes 4, 3 and peaks survive where
  // averaging would flatten them. Working in place is possible because each write lands at or
  // before the pair being read.
  for (size_t i = 0; i < samples_.size() / 2; ++i)
    samples_[i] = std::max(samples_[2 * i], samples_[2 * i + 1]);
  samples_.resize(samples_.size() / 2);
}

void seismogram::draw() {
  const float height = plotHeight();
  const std::vector<host::GameObject*>& columns = trace->children();
  const std::vector<float> peaks = columnPeaks(samples_, columns.size());
  for (size_t i = 0; i < columns.size(); ++i) {
    // Clamping keeps a bar from growing past the plot.
    const float level = std::clamp(peaks[i], 0.0f, shakeDegreeUI::kMaxLevel);
    columns[i]->get<host::RectTransform>().size.y =
        std::max(kMinColumn, level / shakeDegreeUI::kMaxLevel * height);
    auto& image = columns[i]->get<host::Image>();
    image.color = colourOf(UI::magnitudeOf(level));
    image.enabled = true;
  }
}

}  // namespace game
