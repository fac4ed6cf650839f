/*
 * Runs once at creation: awake takes the canvas scaler's reference resolution, turns it and the
 * screen size into a factor, logs both values and scales the panel.
 */
#include "game/traffic/resize.h"

#include "host/engine.h"
#include "host/format.h"
#include "host/log.h"
#include "host/widgets.h"

namespace game {

namespace {
const host::ClassRegistration<resize> registration("resize");
}  // namespace

void resize::registerClass(host::ClassBuilder<resize>&) {}

float resize::fitFactor(host::Vec2 reference, float screenWidth, float screenHeight) {
  // On a 2400x1080 screen with a 1920x1080 reference this is (1080 * 2400) / (1920 * 1080) = 1.25.
  return (reference.y * screenWidth) / (reference.x * screenHeight);
}

void resize::awake() {
  const host::Vec2 reference = gameObject().get<host::CanvasScaler>().referenceResolution;
  const float factor = fitFactor(reference, static_cast<float>(engine().screenWidth()),
                                 static_cast<float>(engine().screenHeight()));
  engine().log.write(host::formatNumber(factor));
  engine().log.write("(" + host::formatNumber(reference.x) + ", " + host::formatNumber(reference.y) + ")");
  host::RectTransform& panel = gameObject().get<host::RectTransform>();
  // Multiplies the current size, so a second call would compound the factor.
  panel.size = panel.size * factor;
}

}  // namespace game
