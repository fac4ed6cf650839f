/*
 * Removes the whole ripple object when its animation calls destory by the registered name.
 */
#include "game/traffic/cwave.h"

namespace game {

namespace {
const host::ClassRegistration<Cwave> registration("Cwave");
}  // namespace

void Cwave::registerClass(host::ClassBuilder<Cwave>& c) {
  c.method("destory", &Cwave::destory);
}

void Cwave::destory() {
  destroy(gameObject());
}

}  // namespace game
