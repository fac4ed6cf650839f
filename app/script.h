// The headless runner's input file: one event per line, `FRAME EVENT ARGS`.
#pragma once

#include <string>
#include <vector>

namespace app {

// A bad command line or input file; the message names the flag or the line.
struct UsageError {
  std::string message;
};

struct ScriptEvent {
  long frame = 0;
  int line = 0;
  std::string kind;  // accel, tap, press, move, release, click, send, focus, pause, clock, screenshot, quit
  std::vector<std::string> args;
};

// Parses and checks a whole input file; events come out in frame order. Throws UsageError.
std::vector<ScriptEvent> parseScript(const std::string& text, const std::string& file);
float parseFloat(const std::string& s, const std::string& what);
long parseLong(const std::string& s, const std::string& what);

}  // namespace app
