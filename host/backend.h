// Backends the front ends provide: drawing, the immediate-mode GUI pass, and the frame's input.
#pragma once

#include <string>

#include "host/math.h"

namespace host {

class Engine;

// Draws the current scene; the desktop window and headless screenshots share one implementation.
class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  virtual void draw(Engine& engine) = 0;
  virtual bool saveScreenshot(const std::string& file) = 0;
  // Screen size in pixels.
  virtual int width() const = 0;
  virtual int height() const = 0;
};

// Immediate-mode controls asked for in behaviours' GUI steps. Rectangles are in screen pixels
// from the top left, as debug GUIs lay them out. The headless backend draws nothing.
class GuiBackend {
 public:
  virtual ~GuiBackend() = default;
  virtual bool button(float x, float y, float w, float h, const std::string& label) = 0;
  virtual void label(float x, float y, float w, float h, const std::string& text) = 0;
  virtual float slider(float x, float y, float w, float h, float value, float min, float max) = 0;
};

// The GUI of headless runs: draws nothing and no control is ever pressed.
class NullGui : public GuiBackend {
 public:
  bool button(float, float, float, float, const std::string&) override { return false; }
  void label(float, float, float, float, const std::string&) override {}
  float slider(float, float, float, float, float value, float, float) override { return value; }
};

}  // namespace host
