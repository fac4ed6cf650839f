/*
 * Registers the low layer's class; Cloud does all of its moving.
 */
#include "game/traffic/cloud_move02.h"

namespace game {

namespace {
const host::ClassRegistration<cloud_move02> registration("cloud_move02");
}  // namespace

void cloud_move02::registerClass(host::ClassBuilder<cloud_move02>&) {}

}  // namespace game
