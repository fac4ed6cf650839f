// The browser's drawing size: at most 1280x720, in the window's shape held between 4:3 and 21:9.
#include "app/web/drawing_size.h"

#include <gtest/gtest.h>

namespace {

TEST(DrawingSize, FollowsTheWindowsShapeWithinTheCap) {
  const struct {
    int windowWidth, windowHeight, width, height;
  } cases[] = {
      {1920, 1080, 1280, 720},  // 16:9
      {3840, 2160, 1280, 720},  // a dense screen costs no more
      {1024, 768, 960, 720},    // 4:3
      {2520, 1080, 1280, 549},  // 21:9
      {1280, 600, 1280, 600},   // between 16:9 and 21:9
      {1000, 360, 1280, 549},   // wider than 21:9: held at 21:9
      {360, 800, 960, 720},     // portrait: held at 4:3
      {0, 0, 1280, 720},        // not known yet
  };
  for (const auto& c : cases) {
    const app::DrawingSize s = app::drawingSize(c.windowWidth, c.windowHeight);
    EXPECT_EQ(s.width, c.width) << c.windowWidth << "x" << c.windowHeight;
    EXPECT_EQ(s.height, c.height) << c.windowWidth << "x" << c.windowHeight;
    EXPECT_LE(s.width, 1280);
    EXPECT_LE(s.height, 720);
  }
}

}  // namespace
