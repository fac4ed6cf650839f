/*
 * Overwrites each sprite's tint once, at creation; sprites added below the object later keep their
 * own colour.
 */
#include "game/city/new_color.h"

#include "host/widgets.h"

namespace game {

namespace {
const host::ClassRegistration<newColor> registration("newColor");
}  // namespace

void newColor::registerClass(host::ClassBuilder<newColor>& c) {
  c.field("newcolor", &newColor::newcolor);
}

void newColor::awake() {
  for (host::SpriteRenderer* sprite : gameObject().getAllInChildren<host::SpriteRenderer>())
    sprite->tint = newcolor;
}

}  // namespace game
