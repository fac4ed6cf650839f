#include "app/desktop/shake_input.h"

#include <gtest/gtest.h>

namespace app {
namespace {

TEST(ShakeInput, HeldKeysLeanOneGAndQuickTapsStillShowForAFrame) {
  ShakeInput s;
  EXPECT_EQ(s.frame().x, 0);
  EXPECT_FALSE(s.usedLastFrame());
  s.keyDown(true);
  EXPECT_EQ(s.frame().x, 1);
  EXPECT_EQ(s.frame().x, 1);  // held
  s.keyDown(false);
  EXPECT_EQ(s.frame().x, 0);  // both held cancel
  s.keyUp(true);
  EXPECT_EQ(s.frame().x, -1);
  s.keyUp(false);
  EXPECT_EQ(s.frame().x, 0);

  // Pressed and let go between two frames: the frame still sees the tap, the next one does not.
  s.keyDown(true);
  s.keyUp(true);
  EXPECT_EQ(s.frame().x, 1);
  EXPECT_TRUE(s.usedLastFrame());
  EXPECT_EQ(s.frame().x, 0);
  EXPECT_FALSE(s.usedLastFrame());
}

TEST(ShakeInput, MouseCountsOnlyWithTheRightButtonHeldAndIsCapped) {
  ShakeInput s;
  s.mouseMotion(90);
  EXPECT_EQ(s.frame().x, 0);
  s.setRightButton(true);
  s.mouseMotion(ShakeInput::kPixelsPerG / 2);
  s.mouseMotion(ShakeInput::kPixelsPerG / 2);
  EXPECT_FLOAT_EQ(s.frame().x, 1);
  EXPECT_EQ(s.frame().x, 0);  // travel is per frame
  s.mouseMotion(-ShakeInput::kPixelsPerG * 10);
  EXPECT_FLOAT_EQ(s.frame().x, -2);
  s.mouseMotion(ShakeInput::kPixelsPerG);
  s.setRightButton(false);  // letting go drops what the frame had gathered
  EXPECT_EQ(s.frame().x, 0);
}

TEST(ShakeInput, SensorReadingsAddToTheKeys) {
  ShakeInput s;
  s.setSensor(host::Vec3{0.25f, -0.9f, 0.1f});
  s.keyDown(false);
  const host::Vec3 a = s.frame();
  EXPECT_FLOAT_EQ(a.x, -0.75f);
  EXPECT_FLOAT_EQ(a.y, -0.9f);
  EXPECT_FLOAT_EQ(a.z, 0.1f);
  s.setSensor(std::nullopt);
  s.keyUp(false);
  EXPECT_EQ(s.frame(), (host::Vec3{0, 0, 0}));
}

}  // namespace
}  // namespace app
