// Draws a scene in software onto an SDL surface: the world sprites and particles through the main
// camera, then the canvases' widgets. The desktop window and headless screenshots both use it, so
// what a test sees is what the player sees.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "host/backend.h"

struct SDL_Surface;

namespace app {

// The renderer could not start: no font covering Traditional Chinese, or SDL_ttf failed.
class RenderError : public std::runtime_error {
 public:
  explicit RenderError(const std::string& what) : std::runtime_error(what) {}
};

// The order of a picture's bytes: blue, green, red, alpha (the desktop's textures, the PNG writer),
// or red, green, blue, alpha (a browser canvas's ImageData, which then takes the bytes as they are).
enum class PixelOrder { Bgra, Rgba };

class SceneRenderer : public host::RenderBackend {
 public:
  // Needs no display: only SDL_ttf is initialised. Throws RenderError when no usable font is found.
  SceneRenderer(int width, int height, PixelOrder order = PixelOrder::Bgra);
  ~SceneRenderer() override;
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Renders the engine's current scene onto surface(); a missing scene or camera draws the sky only.
  void draw(host::Engine& engine) override;
  // Writes the last drawn picture as a PNG; false (with a log line) when the file cannot be written.
  bool saveScreenshot(const std::string& file) override;
  int width() const override;
  int height() const override;

  // A new screen size (a resized window); the next draw uses it.
  void resize(int width, int height);
  // The picture, 32 bits a pixel in the renderer's PixelOrder, valid until the next resize.
  SDL_Surface* surface() const;
  // The font file found through fontconfig.
  const std::string& fontFile() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace app
