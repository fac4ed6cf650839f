/*
 * Gives the tap reactions one shared view of the quake, read from the main camera's meter, and
 * works on the scene through the behaviour passed in.
 */
#include "game/traffic/kick.h"

#include "game/disasters/btn_wave.h"
#include "game/quake/shake_degree_ui.h"
#include "host/engine.h"
#include "host/widgets.h"

namespace game {

namespace {
constexpr host::Color kKickRed{254.0f / 255, 30.0f / 255, 0, 1};
constexpr float kQuakeLevel = 2;
}  // namespace

void tintWavesRed(const host::Behaviour& self) {
  for (host::GameObject* o : self.findWithTag("wave")) o->get<host::SpriteRenderer>().tint = kKickRed;
}

bool quakeRunning(const host::Behaviour& self) {
  const shakeDegreeUI& meter = self.find("Main Camera").get<shakeDegreeUI>();
  // Strictly above: a level of exactly 2 is no quake yet.
  return meter.currentLevel > kQuakeLevel && !meter.stopShake;
}

bool superShakeQuake(const host::Behaviour& self) {
  // The count is tested first, so the meter is looked up only once Super shake is bought.
  return self.find("Button_wave").get<btn_wave>().waveCount >= 1 && quakeRunning(self);
}

void spawnAtTouch(host::Behaviour& self, const host::ObjectRef& templ, float depth, float rotation) {
  const host::Vec3 touch = self.engine().input.mousePosition();
  // The touch gives x and y; z carries the distance from the camera.
  self.instantiate(templ, self.engine().screenToWorld({touch.x, touch.y, depth}), rotation);
}

}  // namespace game
