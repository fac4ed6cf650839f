// The quake panel and the main scene's controller, on "Main Camera": magnitude, the buildings'
// gravity, the frame-rate and battery checks, pause and focus notices, and the repair methods.
#pragma once

#include "host/registry.h"
#include "host/widgets.h"

namespace game {

class UI : public host::Behaviour {
 public:
  bool isShaking = false;
  bool wait4Shake = true;
  bool isFixing = false;
  bool isWelding = false;
  float realEQ = 0;
  float maxEQ = 0;
  float newDegree = 0;
  host::CompRef<host::Text> DegreeText;
  host::CompRef<host::Text> batteryText;
  bool isGamePause = false;
  int batteryCount = 0;
  int menuOpen = 0;

  static void registerClass(host::ClassBuilder<UI>& c);
};

}  // namespace game
