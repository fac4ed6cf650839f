#include "game/city/drag_house.h"

#include "host/engine.h"

namespace game {

namespace {
const host::ClassRegistration<drag_house> registration("drag_house");
}  // namespace

void drag_house::registerClass(host::ClassBuilder<drag_house>&) {}

// Projected at depth 0, the camera's own plane; the world is drawn flat, so only x and y show.
void drag_house::onMouseDrag() {
  const host::Vec3 pointer = engine().input.mousePosition();
  gameObject().setPosition(engine().screenToWorld({pointer.x, pointer.y, 0}));
}

}  // namespace game
