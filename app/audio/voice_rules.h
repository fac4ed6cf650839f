// What both audio backends agree on: the level a voice sounds at, and one log line per unknown clip.
#pragma once

#include <algorithm>
#include <set>
#include <string>

#include "host/audio.h"

namespace app {

// A voice's volume times the master volume, held to what a device can play (0 to 1): a volume
// scale above 1 plays at full level rather than clipping.
inline float effectiveVolume(float volume, float master) {
  return std::clamp(volume * master, 0.0f, 1.0f);
}

// A scene that names a clip we do not make is reported once, not on every play.
class UnknownClips {
 public:
  void report(host::AudioBackend& backend, const std::string& clip) {
    if (reported_.insert(clip).second) backend.report("audio: no clip named \"" + clip + "\"");
  }

 private:
  std::set<std::string> reported_;
};

}  // namespace app
