#include "game/city/drag.h"

#include <cmath>

#include "game/city/btn_edit_house.h"
#include "game/city/buildings.h"
#include "host/animator.h"
#include "host/engine.h"

namespace game {

namespace {
const host::ClassRegistration<drag> registration("drag");

// Home is reached once the squared distance falls below this.
constexpr float kHomeSquared = 1e-10f;

float squaredDistance(host::Vec3 a, host::Vec3 b) {
  const host::Vec3 d = a - b;
  return d.x * d.x + d.y * d.y + d.z * d.z;
}

// A step of at most `step` from `from` toward `to`, landing on `to` when it is that close.
host::Vec3 moveTowards(host::Vec3 from, host::Vec3 to, float step) {
  const host::Vec3 d = to - from;
  const float squared = squaredDistance(to, from);
  if (squared == 0 || (step >= 0 && squared <= step * step)) return to;
  return from + d * (step / std::sqrt(squared));
}
}  // namespace

void drag::registerClass(host::ClassBuilder<drag>& c) {
  c.field("prePos", &drag::prePos)
      .field("housePos", &drag::housePos)
      .field("OriginPos", &drag::OriginPos)
      .field("MovingBack", &drag::MovingBack);
}

// Home starts where the building stands, taken through the screen and back.
void drag::awake() {
  const host::Vec3 at = gameObject().position();
  const host::Vec2 screen = engine().worldToScreen(at.xy());
  const float cameraZ = engine().screenToWorld({0, 0, 0}).z;
  OriginPos = engine().screenToWorld({screen.x, screen.y, at.z - cameraZ});
}

void drag::update() {
  if (MovingBack)
    gameObject().setPosition(
        moveTowards(gameObject().position(), OriginPos, kGlideSpeed * engine().time.deltaTime));
  if (squaredDistance(gameObject().position(), OriginPos) < kHomeSquared) MovingBack = false;
}

bool drag::editing() const {
  return find("Button_move").get<btn_editHouse>().startEditHouse;
}

host::Vec3 drag::pointerPoint() const {
  return engine().screenToWorld({engine().input.mousePosition().x, housePos.y, kPointerDepth});
}

// The first press of edit mode freezes the whole city until edit or change mode is left.
void drag::onMouseDown() {
  if (!editing()) return;
  buildings::setSimulated(*this, false);
  prePos = pointerPoint();
  gameObject().get<host::Animator>().setBool("isActive", true);
}

void drag::onMouseDrag() {
  if (!editing()) return;
  const host::Vec3 point = pointerPoint();
  gameObject().setPosition(gameObject().position() + (point - prePos));
  prePos = pointerPoint();
}

void drag::onMouseUp() {
  host::Animator& look = gameObject().get<host::Animator>();
  look.setBool("isActive", false);
  if (look.getBool("isCollide")) {
    look.setBool("isCollide", false);
    MovingBack = true;
  } else {
    OriginPos = gameObject().position();
  }
}

// No count of overlaps: the latest entry or exit wins.
void drag::onTriggerEnter2D(host::Collider2D&) {
  gameObject().get<host::Animator>().setBool("isCollide", true);
}

void drag::onTriggerExit2D(host::Collider2D&) {
  gameObject().get<host::Animator>().setBool("isCollide", false);
}

}  // namespace game
