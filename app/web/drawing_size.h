// The canvas's drawing size for a window's shape: the page scales the picture to the window, so a
// phone's dense screen costs no more than a laptop's.
#pragma once

#include <algorithm>
#include <cmath>

namespace app {

struct DrawingSize {
  int width, height;
};

// At most 1280x720, in the window's aspect ratio held between 4:3 and 21:9 (the shapes the view is
// laid out for); 1280x720 when the window's size is not known.
inline DrawingSize drawingSize(int windowWidth, int windowHeight) {
  constexpr int kMaxWidth = 1280, kMaxHeight = 720;
  if (windowWidth <= 0 || windowHeight <= 0) return {kMaxWidth, kMaxHeight};
  const double aspect = std::clamp(static_cast<double>(windowWidth) / windowHeight, 4.0 / 3.0, 21.0 / 9.0);
  if (aspect >= static_cast<double>(kMaxWidth) / kMaxHeight)
    return {kMaxWidth, static_cast<int>(std::lround(kMaxWidth / aspect))};
  return {static_cast<int>(std::lround(kMaxHeight * aspect)), kMaxHeight};
}

}  // namespace app
