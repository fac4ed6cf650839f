// What the tap reactions of vehicles, train cars and scenery share: the red flash of the "wave"
// sprites, the Super shake test and effects spawned at the touch point.
#pragma once

#include "host/behaviour.h"

namespace game {

// Tints every sprite tagged "wave" the red of a kick.
void tintWavesRed(const host::Behaviour& self);

// Super shake is bought and a quake runs that has not stopped: `waveCount` of "Button_wave" is 1
// or more, the shake level is above 2 and `stopShake` is false.
bool superShakeQuake(const host::Behaviour& self);

// The shake level is above 2 and `stopShake` is false.
bool quakeRunning(const host::Behaviour& self);

// Spawns a copy of `templ` where the touch is, `depth` in front of the main camera.
void spawnAtTouch(host::Behaviour& self, const host::ObjectRef& templ, float depth, float rotation = 0);

// Depth of the rock bursts that taps throw, in front of the camera.
inline constexpr float kRockDepth = 10.4f;

}  // namespace game
