/*
 * Binds the edit flag and its flip to the registry by name; the flip itself is inline.
 */
#include "game/city/edit_house.h"

namespace game {

namespace {
const host::ClassRegistration<edit_house> registration("edit_house");
}  // namespace

void edit_house::registerClass(host::ClassBuilder<edit_house>& c) {
  c.field("startEditHouse", &edit_house::startEditHouse);
  c.method("isEditHouse", &edit_house::isEditHouse);
}

}  // namespace game
