/*
 * Binds both badge messages by name to empty inline bodies, so they arrive and change nothing.
 */
#include "game/city/score_control.h"

namespace game {

namespace {
const host::ClassRegistration<scoreControl> registration("scoreControl");
}  // namespace

void scoreControl::registerClass(host::ClassBuilder<scoreControl>& c) {
  c.method("showScore", &scoreControl::showScore).method("hideScore", &scoreControl::hideScore);
}

}  // namespace game
