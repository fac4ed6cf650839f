// Jitters its object about its rest position, in proportion to the shake level once it passes 5.
#pragma once

#include "host/kept_lookup.h"
#include "host/registry.h"

namespace game {

class camShake : public host::Behaviour {
 public:
  float quake = 0.1f;

  // Declared by the class and used by nothing.
  static bool startShake;
  static float seconds;
  static bool started;

  void start() override;
  void update() override;

  static void registerClass(host::ClassBuilder<camShake>& c);

 private:
  host::Vec3 camPOS;
  host::KeptLookup camera_{"Main Camera"};
};

}  // namespace game
