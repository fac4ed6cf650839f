// Tap releases during a hand-shaken quake: the impact sound, a small mark where the finger was and,
// with Super shake, a ripple at the touch point and a little more shaking.
#pragma once

#include "host/kept_lookup.h"
#include "host/registry.h"

namespace game {

class Click : public host::Behaviour {
 public:
  host::ObjectRef clickwave;
  // The mark of a tap that shakes the city, a template that removes itself; none when not set.
  host::ObjectRef touchMark;

  // Super shake's extra rise of the shake level per tap.
  static constexpr float kSuperTapStep = 0.155f;
  // Depth of the ripple in front of the camera: the z = 0 plane.
  static constexpr float kRippleDepth = 15.48f;

  void update() override;

  static void registerClass(host::ClassBuilder<Click>& c);

 private:
  host::KeptLookup autoButton_{"Button_auto"};
  host::KeptLookup waveButton_{"Button_wave"};
  host::KeptLookup camera_{"Main Camera"};
};

}  // namespace game
