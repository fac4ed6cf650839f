/*
 * Treats each trigger entry alike: the collider is not looked at, and no state is kept between
 * entries.
 */
#include "game/city/tower_collide.h"

#include "host/engine.h"
#include "host/log.h"

namespace game {

namespace {
const host::ClassRegistration<tower_collide> registration("tower_collide");
}  // namespace

void tower_collide::registerClass(host::ClassBuilder<tower_collide>&) {}

void tower_collide::onTriggerEnter2D(host::Collider2D&) {
  engine().log.write("12345");
}

}  // namespace game
