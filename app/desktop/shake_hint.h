// Where the desktop's shaking hint sits: at the bottom right of the game's button canvas, scaled as
// that canvas scales with the window, and lifted above any button it would otherwise cover.
#pragma once

namespace host {
class Engine;
}

namespace app {

// The hint's padding around its text and its distance from the screen's right and bottom edges,
// in reference pixels of the canvas (1280 x 720); the bottom one keeps the corner's frame-rate line free.
constexpr float kHintPadding = 8;
constexpr float kHintRight = 14;
constexpr float kHintBottom = 34;
constexpr float kHintGap = 8;  // between the hint and a button it was lifted above

struct HintBox {
  float x = 0, y = 0, w = 0, h = 0;  // screen pixels from the top left
  float scale = 1;                   // of the text and its padding
};

// The box of a hint whose text measures textWidth x textHeight at scale 1, on the engine's screen.
HintBox placeShakeHint(host::Engine& engine, float textWidth, float textHeight);

}  // namespace app
