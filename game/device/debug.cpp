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
  static host::RepeatedLookup<shakeDegreeUI> meter("Main Camera");
  static host::RepeatedLookup<host::Text> line("current_level");
  const host::Scene& scene = engine().scene();
  const float level = meter.in(scene).currentLevel;
  line.in(scene).text = "current_level: " + host::formatNumber(level);
}

}  // namespace game
