/*
 * Reads the headless runner's input script, one "FRAME EVENT [ARGS]" per line, into events sorted
 * by frame. parseScript splits each line with tokenize, checks the event's name and argument count
 * against a table, and then checks the values. Arguments stay text in the result, and the runner
 * converts them when their frame comes. Any mistake throws a UsageError naming the file and line.
 */
#include "app/script.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <sstream>

namespace app {

namespace {

constexpr float kLongestJump = 100 * 365.25f * 86400;  // a clock jump of at most 100 years

// Quotes keep spaces in a word and may open in its middle: a"b c"d is the single token ab cd. A #
// outside quotes ends the line, even inside a word. `ok` turns false when a quote is left open.
std::vector<std::string> tokenize(const std::string& line, bool& ok) {
  std::vector<std::string> out;
  std::string cur;
  bool inQuotes = false, has = false;
  ok = true;
  for (char c : line) {
    if (inQuotes) {
      if (c == '"')
        inQuotes = false;
      else
        cur += c;
    } else if (c == '"') {
      inQuotes = true;
      // Remembers that quotes were seen, so that "" still yields an empty token.
      has = true;
    } else if (c == '#') {
      break;
    } else if (c == ' ' || c == '\t' || c == '\r') {
      if (has || !cur.empty()) out.push_back(cur);
      cur.clear();
      has = false;
    } else {
      cur += c;
    }
  }
  if (inQuotes) ok = false;
  if (has || !cur.empty()) out.push_back(cur);
  return out;
}

}  // namespace

float parseFloat(const std::string& s, const std::string& what) {
  try {
    size_t used = 0;
    const float v = std::stof(s, &used);
    // Comparing `used` with the length refuses trailing text such as "1.5s"; isfinite refuses
    // "nan" and "inf", which stof accepts.
    if (used == s.size() && std::isfinite(v)) return v;
  } catch (const std::exception&) {
  }
  throw UsageError{what + ": expected a number, got \"" + s + "\""};
}

long parseLong(const std::string& s, const std::string& what) {
  try {
    size_t used = 0;
    const long v = std::stol(s, &used);
    if (used == s.size()) return v;
  } catch (const std::exception&) {
  }
  throw UsageError{what + ": expected a whole number, got \"" + s + "\""};
}

std::vector<ScriptEvent> parseScript(const std::string& text, const std::string& file) {
  std::vector<ScriptEvent> events;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  static const std::map<std::string, std::pair<size_t, size_t>> arity = {
      {"accel", {1, 1}},   {"tap", {0, 2}},   {"press", {2, 2}},      {"move", {2, 2}},
      {"release", {0, 0}}, {"click", {1, 1}}, {"send", {2, 3}},       {"focus", {1, 1}},
      {"pause", {1, 1}},   {"clock", {1, 1}}, {"screenshot", {1, 1}}, {"quit", {0, 0}}};
  while (std::getline(in, line)) {
    ++number;
    bool ok = true;
    const std::string where = file + ":" + std::to_string(number) + ": ";
    if (line.find('\0') != std::string::npos) throw UsageError{where + "a NUL byte in the line"};
    std::vector<std::string> tokens = tokenize(line, ok);
    if (!ok) throw UsageError{where + "unterminated quote"};
    // Blank and comment lines are skipped after being counted, so reported line numbers match the
    // file.
    if (tokens.empty()) continue;
    if (tokens.size() < 2) throw UsageError{where + "expected FRAME EVENT [ARGS]"};
    ScriptEvent e;
    e.line = number;
    try {
      e.frame = parseLong(tokens[0], "frame");
    } catch (const UsageError&) {
      throw UsageError{where + "expected a frame number, got \"" + tokens[0] + "\""};
    }
    if (e.frame < 0) throw UsageError{where + "the frame number must be 0 or more"};
    e.kind = tokens[1];
    e.args.assign(tokens.begin() + 2, tokens.end());
    const auto it = arity.find(e.kind);
    if (it == arity.end()) throw UsageError{where + "unknown event \"" + e.kind + "\""};
    if (e.args.size() < it->second.first || e.args.size() > it->second.second ||
        (e.kind == "tap" && e.args.size() == 1))
      throw UsageError{where + e.kind + ": wrong number of arguments"};
    // The parsed numbers are dropped; only the exceptions matter. The runner converts the same
    // text again during play, where it does not catch UsageError, so bad values must be stopped
    // here.
    try {
      if (e.kind == "accel") parseFloat(e.args[0], "accel");
      if (e.kind == "tap" || e.kind == "press" || e.kind == "move")
        for (const auto& a : e.args) parseFloat(a, e.kind);
      if (e.kind == "send" && e.args.size() == 3) {
        const long v = parseLong(e.args[2], "send");
        if (v < INT_MIN || v > INT_MAX)
          throw UsageError{"send: expected a whole number from -2147483648 to 2147483647"};
      }
      if ((e.kind == "focus" || e.kind == "pause") && e.args[0] != "0" && e.args[0] != "1")
        throw UsageError{e.kind + ": expected 0 or 1"};
      if (e.kind == "clock") {
        if (e.args[0].empty() || e.args[0][0] != '+') throw UsageError{"clock: expected +SECONDS"};
        const float seconds = parseFloat(e.args[0].substr(1), "clock");
        if (seconds < 0 || seconds > kLongestJump)
          throw UsageError{"clock: expected +SECONDS, at most 100 years"};
      }
    } catch (const UsageError& err) {
      throw UsageError{where + err.message};
    }
    events.push_back(std::move(e));
  }
  // The sort is stable because events of one frame must keep their order in the file, such as a
  // press before its release.
  std::stable_sort(events.begin(), events.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
  return events;
}

}  // namespace app
