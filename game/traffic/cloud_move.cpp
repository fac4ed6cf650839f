/*
 * Registers the high layer's class; its movement is all in Cloud.
 */
#include "game/traffic/cloud_move.h"

namespace game {

namespace {
const host::ClassRegistration<cloud_move> registration("cloud_move");
}  // namespace

void cloud_move::registerClass(host::ClassBuilder<cloud_move>&) {}

}  // namespace game
