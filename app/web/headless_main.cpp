// The headless runner built for Node: the same flags, input files and JSON report as
// `tremor --headless`, on the machine's own files.
#include <iostream>
#include <string>
#include <vector>

#include "app/runner.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return app::runMain(args, std::cout, std::cerr);
}
