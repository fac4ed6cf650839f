/*
 * Registers fault_R by name, with no fields or methods bound.
 */
#include "game/disasters/fault_r.h"

namespace game {

namespace {
const host::ClassRegistration<fault_R> registration("fault_R");
}  // namespace

void fault_R::registerClass(host::ClassBuilder<fault_R>&) {}

}  // namespace game
