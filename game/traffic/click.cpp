/*
 * Answers a tap release in two stages: sound and mark in a quake that btn_auto is not running,
 * then ripple and extra shaking only with a waveCount of 1 or more.
 */
#include "game/traffic/click.h"

#include "game/disasters/btn_auto.h"
#include "game/disasters/btn_wave.h"
#include "game/quake/shake_degree_ui.h"
#include "game/traffic/kick.h"
#include "host/engine.h"

namespace game {

namespace {
const host::ClassRegistration<Click> registration("Click");
}  // namespace

void Click::registerClass(host::ClassBuilder<Click>& c) {
  c.field("clickwave", &Click::clickwave).field("touchMark", &Click::touchMark);
}

void Click::update() {
  // Tested first, so the lookups below run only on frames with a release.
  if (!engine().input.getMouseButtonUp(0)) return;
  if (!quakeRunning(*this) || find(autoButton_).get<btn_auto>().autoEQing) return;
  sendMessage("Button sound", "sound_impact");
  if (touchMark.get()) spawnAtTouch(*this, touchMark, kRippleDepth, 0);
  if (find(waveButton_).get<btn_wave>().waveCount < 1) return;
  spawnAtTouch(*this, clickwave, kRippleDepth, gameObject().rotation());
  find(camera_).get<shakeDegreeUI>().currentLevel += kSuperTapStep;
}

}  // namespace game
