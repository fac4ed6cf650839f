/*
 * Erupts the volcano by one of two routes. Mouse releases lift "volcan_Mask" step by step until it
 * passes a set height, which also adds to currentLevel; a bought charge sets it off during a
 * strong automatic quake. Both end in erupt, whose volcano_expo flag stops further releases from
 * counting and is not cleared in this class.
 */
#include "game/disasters/volcan.h"

#include "game/disasters/btn_auto.h"
#include "game/disasters/btn_volcano.h"
#include "game/quake/shake_degree_ui.h"
#include "game/quake/ui.h"
#include "host/animator.h"
#include "host/engine.h"

namespace game {

namespace {
const host::ClassRegistration<volcan> registration("volcan");

constexpr float kMaskStep = 0.07f;
constexpr double kEruptionHeight = -8.6;
constexpr float kEruptionJolt = 10;
constexpr float kTouchDepth = 10.4f;
}  // namespace

void volcan::registerClass(host::ClassBuilder<volcan>& c) {
  c.field("rockFx", &volcan::rockFx).field("volcano_expo", &volcan::volcano_expo);
  c.method("back2Idle", &volcan::back2Idle);
}

void volcan::awake() {
  findChild("Particle rock").setActive(false);
}

// A bought volcano erupts by itself during a strong automatic quake, without adding to the level.
void volcan::update() {
  // This test does not look at volcano_expo, so erupt runs on each update while the condition
  // holds and sets the same values again.
  if (find(autoButton_).get<btn_auto>().autoEQing && find(camera_).get<UI>().realEQ > 8 &&
      find(volcanoButton_).get<btn_volcano>().Vcount >= 1)
    erupt();
}

void volcan::onMouseDown() {
  const shakeDegreeUI& meter = find("Main Camera").get<shakeDegreeUI>();
  // A level of exactly 2 throws no rock. The release is judged by its own tests in onMouseUp, so a
  // press that returns here can still lift the mask.
  if (!(meter.currentLevel > 2) || meter.stopShake || find("Button_auto").get<btn_auto>().autoEQing) return;
  find("volcan").get<host::Animator>().setBool("volcan_click", true);
  host::Vec3 touch = engine().input.mousePosition();
  touch.z = kTouchDepth;
  instantiate(rockFx, engine().screenToWorld(touch));
  sendMessage("Button sound", "sound_impact");
}

// Releases count whatever the level, so tapping a calm volcano can set off a quake.
void volcan::onMouseUp() {
  if (volcano_expo || find("Main Camera").get<UI>().menuOpen != 0 ||
      find("Main Camera").get<shakeDegreeUI>().stopShake)
    return;
  host::GameObject& mask = find("volcan_Mask");
  // The step is turned by the mask's rotation, so the mask moves along its own up direction.
  // Unrotated, a mask at y -8.7 goes to -8.63 on one release and to -8.56 on the next, which is
  // above -8.6 and erupts. A tilted mask gains less height per release.
  const host::Vec2 up = host::rotate({0, kMaskStep}, mask.rotation());
  mask.setPosition(mask.position() + host::Vec3{up.x, up.y, 0});
  if (static_cast<double>(mask.position().y) > kEruptionHeight) {
    find("Main Camera").get<shakeDegreeUI>().currentLevel += kEruptionJolt;
    erupt();
  }
}

void volcan::erupt() {
  find("volcan-smoke").get<host::Animator>().setBool("explo", true);
  volcano_expo = true;
  findChild("Particle rock").setActive(true);
}

void volcan::back2Idle() {
  find("volcan").get<host::Animator>().setBool("volcan_click", false);
}

}  // namespace game
