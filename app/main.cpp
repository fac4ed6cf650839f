// Tremor: the desktop game, or `tremor --headless` for scripted runs.
#include <iostream>
#include <string>
#include <vector>

#include "app/desktop/desktop.h"
#include "app/runner.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return app::runMain(args, std::cout, std::cerr, &app::desktopFrontEnd());
}
