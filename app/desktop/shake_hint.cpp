/*
 * Gathers the screen boxes of the buttons that can be hit, places the hint in its corner at the
 * canvas scale, then moves it up until it overlaps none of them or the passes run out. Without a
 * scene, or a scaler on /Canvas, a local expanding scaler supplies the scale.
 */
#include "app/desktop/shake_hint.h"

#include <algorithm>
#include <vector>

#include "host/engine.h"
#include "host/widgets.h"

namespace app {
namespace {

struct Box {
  float x0, y0, x1, y1;  // screen pixels from the top left
};

// Strict comparisons: boxes that merely share an edge do not overlap.
bool overlaps(const Box& a, const Box& b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

}  // namespace

HintBox placeShakeHint(host::Engine& engine, float textWidth, float textHeight) {
  const float w = static_cast<float>(engine.screenWidth()), h = static_cast<float>(engine.screenHeight());
  host::CanvasScaler fit;
  fit.expand = true;
  const host::CanvasScaler* scaler = &fit;
  std::vector<Box> buttons;
  if (engine.hasScene()) {
    if (const host::GameObject* canvas = engine.scene().find("/Canvas"))
      if (const auto* own = canvas->tryGet<host::CanvasScaler>()) scaler = own;
    for (const host::GameObject* o : engine.scene().allObjects()) {
      host::Vec2 min, max;
      // Widget rectangles count y from the bottom, so the edges swap when flipped: on a 720-pixel
      // screen, y 40 to 100 becomes 620 to 680.
      if (o->tryGet<host::Button>() && engine.widgetTakesHits(*o) && engine.widgetRect(*o, min, max))
        buttons.push_back({min.x, h - max.y, max.x, h - min.y});
    }
  }
  HintBox hint;
  hint.scale = scaler->scaleOn(w, h);
  hint.w = (textWidth + 2 * kHintPadding) * hint.scale;
  hint.h = (textHeight + 2 * kHintPadding) * hint.scale;
  hint.x = w - kHintRight * hint.scale - hint.w;
  hint.y = h - kHintBottom * hint.scale - hint.h;
  // Each lift clears one more button, so as many passes as buttons settle it.
  for (size_t pass = 0; pass <= buttons.size(); ++pass) {
    bool lifted = false;
    for (const Box& b : buttons) {
      if (!overlaps({hint.x, hint.y, hint.x + hint.w, hint.y + hint.h}, b)) continue;
      hint.y = b.y0 - kHintGap * hint.scale - hint.h;
      lifted = true;
    }
    if (!lifted) break;
  }
  return hint;
}

}  // namespace app
