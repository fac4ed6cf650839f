#include "app/render/draw_scale.h"

#include <gtest/gtest.h>

namespace {

// Plays frames whose work grows with the picture's pixels: `fixed` ms of game plus `drawn` ms of
// drawing at full scale. Returns the number of changes of scale.
int play(app::DrawScale& s, int frames, double fixed, double drawn) {
  int changes = 0;
  for (int i = 0; i < frames; ++i) changes += s.frame(fixed + drawn * s.scale() * s.scale()) ? 1 : 0;
  return changes;
}

TEST(DrawScale, SettlesAtTheLargestPictureThatFitsWithoutFlickering) {
  struct Case {
    double drawnAtFull;  // ms, against a budget of 33.3 ms
    float scale;
    int changes;
  } cases[] = {{8, 1, 0}, {21, 1, 0}, {29, 0.75f, 1}, {35, 0.75f, 1}, {59, 0.5f, 2}, {200, 0.5f, 2}};
  for (const Case& c : cases) {
    app::DrawScale s(1000.0 / 30);
    const int changes = play(s, 3000, 1, c.drawnAtFull);
    EXPECT_EQ(s.scale(), c.scale) << c.drawnAtFull << " ms at full scale";
    EXPECT_EQ(changes, c.changes) << c.drawnAtFull << " ms at full scale";
  }
}

TEST(DrawScale, ComesBackToFullScaleWhenTheLoadGoes) {
  app::DrawScale s(1000.0 / 30);
  play(s, 300, 1, 80);  // a big quake on a slow phone
  ASSERT_EQ(s.scale(), 0.5f);
  play(s, 60, 1, 7);  // calm again: not at once
  EXPECT_EQ(s.scale(), 0.5f);
  EXPECT_EQ(play(s, 600, 1, 7), 2);
  EXPECT_EQ(s.scale(), 1.0f);
}

TEST(DrawScale, OneStallIsNoReasonToDrop) {
  app::DrawScale s(1000.0 / 30);
  // The first frames open the fonts and render every text: they are not judged.
  for (int i = 0; i < app::DrawScale::kStartFrames; ++i) EXPECT_FALSE(s.frame(200));
  for (int i = 0; i < 600; ++i) EXPECT_FALSE(s.frame(i % 100 == 50 ? 250 : 5));
  EXPECT_EQ(s.scale(), 1.0f);
  // The frames just after a change are not judged: they render every text again.
  EXPECT_TRUE(s.pin(0.5f));
  EXPECT_FALSE(s.pin(0));
  for (int i = 0; i < app::DrawScale::kSettleFrames; ++i) EXPECT_FALSE(s.frame(1000));
}

TEST(DrawScale, APinnedScaleIgnoresTheFrames) {
  app::DrawScale s(1000.0 / 30);
  EXPECT_TRUE(s.pin(0.6f));  // the nearest step
  EXPECT_EQ(s.scale(), 0.5f);
  EXPECT_EQ(play(s, 300, 1, 2), 0);
  EXPECT_EQ(s.scale(), 0.5f);
  EXPECT_FALSE(s.pin(0.5f));
  s.pin(0);
  EXPECT_EQ(play(s, 600, 1, 2), 2);
  EXPECT_EQ(s.scale(), 1.0f);
}

}  // namespace
