/*
 * Copies the shake meter's level into a text on each update; it only reads the level, and finds
 * both objects through kept lookups.
 */
#include "game/device/debug.h"

#include "game/quake/shake_degree_ui.h"
#include "host/engine.h"
#include "host/format.h"
#include "host/widgets.h"

namespace game {

namespace {
const host::ClassRegistration<debug> registration("debug");
}  // namespace

void debug::registerClass(host::ClassBuilder<debug>&) {}

void debug::update() {
  const float level = find(camera_).get<shakeDegreeUI>().currentLevel;
  find(levelText_).get<host::Text>().text = "current_level: " + host::formatNumber(level);
}

}  // namespace game
