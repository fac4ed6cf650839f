// The GUI backend of the headless runner: debug controls are asked for and nothing is drawn, so no
// button is ever pressed and a slider keeps its value.
#pragma once

#include "host/backend.h"

namespace app {

class NullGui : public host::GuiBackend {
 public:
  bool button(float, float, float, float, const std::string&) override { return false; }
  void label(float, float, float, float, const std::string&) override {}
  float slider(float, float, float, float, float value, float, float) override { return value; }
};

}  // namespace app
