// The desktop game: an SDL window with the frame loop, pointer and shake input, the debug GUI and
// the F1 inspector.
#pragma once

#include <string>

#include "app/runner.h"

namespace host {
class Engine;
}

namespace app {

struct DesktopOptions {
  int width = 1280, height = 720;
  bool fullscreen = false;
  std::string title = "Tremor";
  // Re-read the battery level from the OS every minute; off when a flag fixed it.
  bool liveBattery = true;
};

// runDesktop's result when no window can be opened (no display, or SDL video failed to start).
constexpr int kDesktopUnavailable = 3;

// Whether a window can be opened here; `why` says what is missing when it cannot.
bool desktopAvailable(std::string& why);

// Runs the window loop until the window is closed or the game quits. Returns 0, or
// kDesktopUnavailable when no window could be opened (the reason is written to stderr).
int runDesktop(host::Engine& engine, const DesktopOptions& options);

// The desktop front end of the command line: the game with the machine's device facts, its sound
// device and a window.
const WindowedFrontEnd& desktopFrontEnd();

}  // namespace app
