// What the three sway behaviours of building pieces share: the frame-time factor of their push and
// the credit of a piece that has sunk far enough.
#pragma once

#include "host/behaviour.h"
#include "host/kept_lookup.h"
#include "host/scene.h"

namespace host {
class Body2D;
}  // namespace host

namespace game {
class shakeDegreeUI;
class UI;
}  // namespace game

namespace game::sway {

// Only a shake level above this pushes the pieces.
constexpr float kPushFromLevel = 8;

// The push's compensation for slow frames against 55 frames a second: 1 at 55, about 1.33 at 30.
// A factor above 10 (frames slower than about 0.43 s) counts as 2.
float frameFactor(float unscaledDt);

// The shake level of the shake meter and the highest magnitude of this quake, from "/Main Camera",
// which every piece reads every frame. The camera is kept as a kept lookup keeps it (a missing
// camera fails as the lookup does), and its behaviours while the lookup finds the same object:
// components are only ever added, so the first of a kind stays the first.
class CameraReadings {
 public:
  float shakeLevel(const host::Behaviour& piece);
  float highestMagnitude(const host::Behaviour& piece);

 private:
  // Inline: every piece asks twice a frame.
  host::GameObject& camera(const host::Behaviour& piece) {
    host::GameObject& found = piece.find(lookup_);
    // Another object, or a new one where a freed camera was.
    if (&found != camera_ || found.id() != cameraId_) takeBehaviours(found);
    return found;
  }
  void takeBehaviours(host::GameObject& camera);
  host::KeptLookup lookup_{"/Main Camera"};
  host::GameObject* camera_ = nullptr;
  uint64_t cameraId_ = 0;
  shakeDegreeUI* meter_ = nullptr;
  UI* panel_ = nullptr;
};

// The piece's body, the one in the physics world, without a search of its components; a piece
// without one fails as the lookup of the component does.
host::Body2D& bodyOf(const host::Behaviour& piece);

// Credits a sunk piece: its building's badge, the player's experience total, then the badge pops up.
void creditSink(const host::Behaviour& piece, int value);

}  // namespace game::sway
