// How finely the browser game draws. The page scales the picture to the window, so a smaller
// picture still fills the screen and costs fewer pixels: a slow phone in a big quake keeps its frame
// rate with a softer picture. The scale drops as soon as the last few frames ran long, and comes
// back only once the larger picture would fit with room to spare, so it never flickers between two
// sizes; a change is judged by the frames after it has settled (the first frame at a new size
// renders every text again).
#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace app {

class DrawScale {
 public:
  static constexpr std::array<float, 3> kSteps = {1.0f, 0.75f, 0.5f};
  static constexpr int kStartFrames = 30;    // ignored at the start (fonts opening, every text new)
  static constexpr int kSettleFrames = 10;   // ignored after a change
  static constexpr int kDownFrames = 15;     // a drop needs kLongFrames of the last this many long
  static constexpr int kLongFrames = 12;     // (a stall, a scene loading, is no reason)
  static constexpr int kUpFrames = 90;       // a rise on this many, 3 s at 30 frames a second
  static constexpr double kDownShare = 0.7;  // of the budget: drop when the frames take more
  static constexpr double kUpShare = 0.4;    // rise when the larger picture would take less

  // budgetMs: the time one frame may take, 1000 / the game's frame rate.
  explicit DrawScale(double budgetMs = 1000.0 / 30) : budget_(budgetMs) {}

  // The work of one frame (game, drawing, presenting) in milliseconds; true when the scale changed.
  bool frame(double workMs);
  float scale() const { return kSteps[static_cast<size_t>(step_)]; }
  void setBudget(double ms) { budget_ = ms; }
  // Holds the scale at the step nearest `scale` (tests, a player's choice); 0 or less follows the
  // frames again. True when the scale changed.
  bool pin(float scale);

 private:
  double mean(int frames) const;
  int longFrames(int frames) const;
  void change(int step);

  double budget_;
  int step_ = 0;
  bool pinned_ = false;
  int settle_ = kStartFrames;
  std::vector<double> recent_;  // the work of the frames since the last change, newest last
};

}  // namespace app
