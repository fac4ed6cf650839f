// The quake report's seismogram: samples the shake level every frame from the first shaking to the
// end of the quake, then draws it as a trace of thin columns over the ten magnitude bands.
#pragma once

#include <vector>

#include "host/kept_lookup.h"
#include "host/registry.h"

namespace game {

class seismogram : public host::Behaviour {
 public:
  host::ObjectRef trace;  // its children are the trace's columns, left to right
  host::ObjectRef bands;  // its children are the bands of magnitudes 1 to 10, bottom to top

  // Samples kept; beyond this, neighbouring samples are merged by their peak.
  static constexpr size_t kMaxSamples = 4096;

  void start() override;
  void update() override;

  // The lowest shake level that shows magnitude `m` (1 to 10).
  static float lowestLevelOf(int magnitude);
  // The peaks of `samples` in `columns` equal slices of time; a short quake stretches its samples.
  static std::vector<float> columnPeaks(const std::vector<float>& samples, size_t columns);

  const std::vector<float>& samples() const { return samples_; }
  bool finished() const { return finished_; }

  static void registerClass(host::ClassBuilder<seismogram>& c);

 private:
  void record(float level);
  void draw();
  float plotHeight() const;

  std::vector<float> samples_;
  bool recording_ = false;
  bool finished_ = false;
  host::KeptLookup camera_{"/Main Camera"};
};

}  // namespace game
