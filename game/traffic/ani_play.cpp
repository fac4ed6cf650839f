/*
 * Registers the class by name alone, with no fields or methods to expose.
 */
#include "game/traffic/ani_play.h"

namespace game {

namespace {
const host::ClassRegistration<Ani_play> registration("Ani_play");
}  // namespace

void Ani_play::registerClass(host::ClassBuilder<Ani_play>&) {}

}  // namespace game
