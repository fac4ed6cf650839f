/*
 * Registers the marker behaviour under "Fix", with no fields or methods.
 */
#include "game/economy/fix.h"

namespace game {

namespace {
const host::ClassRegistration<Fix> registration("Fix");
}

void Fix::registerClass(host::ClassBuilder<Fix>&) {}

}  // namespace game
