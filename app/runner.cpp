/*
 * Parses the game's command line, then either plays a scripted run without a window or hands the
 * options to a windowed front end. runMain turns the arguments into RunOptions and picks the path.
 * The headless path reads the input script, locks the data folder, builds the engine on a
 * simulated clock and plays frame by frame: the script's events are applied or queued before
 * engine.frame, and sound, screenshots and the trace follow it. Watch expressions go through
 * watchJson and dumpJson both for trace lines and for the final report. Problems end as a line on
 * err and a nonzero exit status.
 */
#include "app/runner.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "app/audio/recording_audio.h"
#include "app/render/scene_renderer.h"
#include "host/animator.h"
#include "host/clock.h"
#include "host/format.h"
#include "host/log.h"
#include "host/registry.h"
#include "host/scene_loader.h"
#include "host/widgets.h"
#include "services/game_services.h"

namespace app {

namespace fs = std::filesystem;
using host::Json;

namespace {

// Takes a plain number or a ratio split at its first slash: "1/30" becomes 1.0 / 30.0 in double,
// while "1/2/3" is refused because parseFloat is then given "2/3".
double parseSeconds(const std::string& s) {
  const size_t slash = s.find('/');
  if (slash != std::string::npos) {
    const double num = parseFloat(s.substr(0, slash), "--dt");
    const double den = parseFloat(s.substr(slash + 1), "--dt");
    if (den == 0) throw UsageError{"--dt: division by zero"};
    return num / den;
  }
  return parseFloat(s, "--dt");
}

// A float held in a Json is widened to double, so dump() would print 0.1f as 0.10000000149011612;
// casting back to float keeps the short form. Arrays and objects recurse here rather than through
// dump() so that nested floats get the same treatment.
void dumpJson(const Json& v, std::string& out) {
  switch (v.type()) {
    case Json::value_t::number_float: {
      const float f = static_cast<float>(v.get<double>());
      // JSON has no NaN or infinity, so those are written as null.
      out += std::isfinite(f) ? host::formatNumber(f) : "null";
      break;
    }
    case Json::value_t::array: {
      out += '[';
      bool first = true;
      for (const auto& e : v) {
        if (!first) out += ", ";
        first = false;
        dumpJson(e, out);
      }
      out += ']';
      break;
    }
    case Json::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [k, e] : v.items()) {
        if (!first) out += ", ";
        first = false;
        out += Json(k).dump();
        out += ": ";
        dumpJson(e, out);
      }
      out += '}';
      break;
    }
    default:
      // The replace handler turns invalid UTF-8 in a string into U+FFFD; the default handler would
      // throw and end the run.
      out += v.dump(-1, ' ', false, Json::error_handler_t::replace);
  }
}

Json fieldWatch(const host::GameObject& o, const std::string& what);

Json watchJson(host::Engine& engine, const std::string& expr) {
  if (expr == "scene") return engine.hasScene() ? Json(engine.scene().name()) : Json(nullptr);
  if (expr.rfind("store:", 0) == 0) {
    const std::string key = expr.substr(6);
    const auto kind = engine.store->kindOf(key);
    // Asking for the kind first lets a missing key come out as null; the kind then selects the
    // matching getter.
    if (!kind) return nullptr;
    switch (*kind) {
      case host::SettingsStore::Kind::Int:
        return engine.store->getInt(key);
      case host::SettingsStore::Kind::Float:
        return static_cast<double>(engine.store->getFloat(key));
      case host::SettingsStore::Kind::Text:
        return engine.store->getString(key);
    }
    return nullptr;
  }
  if (expr.rfind("tag:", 0) == 0) return engine.scene().findWithTag(expr.substr(4)).size();
  // Splitting at the last colon lets the object's path contain colons itself: "a:b:position" is
  // the position of "a:b".
  const size_t colon = expr.rfind(':');
  if (colon == std::string::npos) return nullptr;
  const std::string path = expr.substr(0, colon), what = expr.substr(colon + 1);
  host::GameObject* o = engine.tryFind(path);
  // Must stay ahead of the null check: a missing object is false for "active" and null for every
  // other watch.
  if (what == "active") return o != nullptr;
  if (!o) return nullptr;
  if (what == "position") {
    const host::Vec3 p = o->position();
    return Json::array({p.x, p.y, p.z});
  }
  return fieldWatch(*o, what);
}

// Short forms of field watches: the text of a text widget or else of an input field, a button's
// interactable flag, an animator parameter and the current state of an animator layer.
std::vector<std::string> spelledOut(const std::string& what) {
  if (what == "text") return {"text.text", "input.text"};
  if (what == "interactable") return {"button.interactable"};
  // "animator.Speed" becomes "animator.params.Speed", which fieldWatch splits into the class
  // "animator" and the rest "params.Speed".
  if (what.rfind("animator.", 0) == 0) return {"animator.params." + what.substr(9)};
  if (what.rfind("state.", 0) == 0) return {"animator.states." + what.substr(6)};
  return {what};
}

// "enabled.CLASS": the enabled flag of the first component of that class or kind, or of one
// inheriting from it; "CLASS.FIELD": a registered field of it, and "CLASS.FIELD.KEY" a member of
// a field whose value is an object.
Json fieldWatch(const host::GameObject& o, const std::string& what) {
  const host::ClassRegistry& registry = host::ClassRegistry::instance();
  // The spellings form the outer loop, so every component is tried for the first one before the
  // second counts: for "text", a text widget wins over an input field even if the input field
  // comes earlier among the components.
  for (const std::string& expr : spelledOut(what)) {
    const size_t dot = expr.find('.');
    if (dot == std::string::npos) continue;
    const std::string cls = expr.substr(0, dot), rest = expr.substr(dot + 1);
    for (const auto& c : o.components()) {
      const host::ClassInfo* info = registry.of(*c);
      if (!info) continue;
      if (cls == "enabled" && info->isA(rest)) return c->enabled;
      if (!info->isA(cls)) continue;
      // An exact field name is tried before the prefix search below, so a field whose own name
      // contains a dot wins over a member of a shorter-named field.
      if (const host::FieldInfo* f = info->field(rest)) return f->get(*c);
      // The prefix has to end in a dot, so a field "pos" does not match "position.x". For
      // "params.Speed" and the field "params", the first seven characters match "params." and the
      // key is "Speed".
      for (const host::FieldInfo& f : info->fields)
        if (rest.size() > f.name.size() && rest.compare(0, f.name.size() + 1, f.name + ".") == 0) {
          const Json value = f.get(*c);
          const std::string key = rest.substr(f.name.size() + 1);
          // A value that is no object, or lacks the key, ends the search with null; later
          // components are not tried.
          return value.is_object() && value.contains(key) ? value[key] : Json(nullptr);
        }
    }
  }
  return nullptr;
}

// The sounds of the run in the order they started: the frame, the clip, the volume asked for,
// and the frame in which it ended (null while it still sounds).
std::string soundsText(const RecordingAudio& audio) {
  // Joined by hand because a nlohmann::json object sorts its keys, which would lose the order
  // frame, clip, volume, end. The text starts as "[", so a size above 1 means that an entry came
  // before.
  std::string out = "[";
  for (const Mixer::Sound& s : audio.mixer().sounds()) {
    if (out.size() > 1) out += ", ";
    out += "{\"frame\": " + std::to_string(audio.frameAt(s.start)) + ", \"clip\": " + Json(s.clip).dump() +
           ", \"volume\": " + host::formatNumber(s.volume) +
           ", \"end\": " + (s.end < 0 ? std::string("null") : std::to_string(audio.frameAt(s.end))) + "}";
  }
  return out + "]";
}

// Each whole second of the mix: every bus's RMS level, the output's RMS level and peak, in dBFS.
std::string levelsText(const Mixer& mixer) {
  std::string out = "[";
  for (const Mixer::Levels& l : mixer.levels()) {
    if (out.size() > 1) out += ", ";
    out += "{";
    for (int b = 0; b < kBuses; ++b) {
      out += Json(busName(static_cast<Bus>(b))).dump() + ": " + host::formatNumber(l.bus[b]) + ", ";
    }
    out += "\"out\": " + host::formatNumber(l.out) + ", \"peak\": " + host::formatNumber(l.peak) + "}";
  }
  return out + "]";
}

}  // namespace

// `seconds` must be above zero, since it is divided by; parseArgs checks the range before calling.
float heldFrameTime(double seconds) {
  float dt = static_cast<float>(seconds);
  const double rate = 1.0 / seconds;
  const double whole = std::round(rate);
  // Only a rate within 0.01% of a whole number is adjusted: 0.0333333 gives 30.00003 and counts as
  // 30, while 0.0333 gives 30.03 and is left alone. As a float, 1/30 lies slightly above the true
  // value, so 1.0f / dt is about 29.999998 and truncates to 29; one step towards zero brings it to
  // 30.
  if (std::fabs(rate - whole) < 1e-4 * whole) {
    while (static_cast<int>(1.0f / dt) < static_cast<int>(whole)) dt = std::nextafter(dt, 0.0f);
  }
  return dt;
}

// Flags may come in any order and a repeated one overrides the earlier, except --watch, which
// collects. Each value is checked here, so a bad one is reported before anything is opened or
// created.
RunOptions parseArgs(const std::vector<std::string>& args) {
  RunOptions o;
  bool sceneGiven = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Advances the loop's index, so the value is not read again as a flag. The next argument is
    // taken whatever it looks like, even with leading dashes.
    const auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw UsageError{a + ": missing value"};
      return args[++i];
    };
    if (a == "--headless")
      o.headless = true;
    else if (a == "--fullscreen")
      o.fullscreen = true;
    else if (a == "--scene")
      o.scene = value(), sceneGiven = true;
    else if (a == "--data")
      o.dataDir = value();
    else if (a == "--lang")
      o.lang = value();
    else if (a == "--battery") {
      const float b = parseFloat(value(), a);
      if (b < 0 || b > 1) throw UsageError{"--battery: expected a level from 0 to 1"};
      o.battery = b;
    } else if (a == "--seed") {
      const long s = parseLong(value(), a);
      if (s < 0) throw UsageError{"--seed: expected a whole number of 0 or more"};
      o.seed = static_cast<uint64_t>(s);
    } else if (a == "--now") {
      o.now = value();
      // Called only for its exception: a bad moment is reported here as a usage error, and
      // runHeadless parses the same string again outside any try block.
      parseNow(*o.now);
    } else if (a == "--frames") {
      o.frames = parseLong(value(), a);
      if (o.frames < 0) throw UsageError{"--frames: expected 0 or more"};
    } else if (a == "--dt") {
      const double s = parseSeconds(value());
      // The bounds are included. "0.001" read as a float is about 0.00100000005, just above the
      // lower one, so it passes, as does "1/1000".
      if (!(s >= kShortestFrame && s <= kLongestFrame))
        throw UsageError{"--dt: the frame time must be from 1/1000 to 1 second"};
      o.dt = heldFrameTime(s);
    } else if (a == "--size") {
      const std::string v = value();
      const size_t x = v.find('x');
      if (x == std::string::npos) throw UsageError{"--size: expected WxH, such as 1280x720"};
      const long w = parseLong(v.substr(0, x), a), h = parseLong(v.substr(x + 1), a);
      // The range is checked while the numbers are still long, so the casts to int below cannot
      // lose anything.
      if (w < 16 || h < 16 || w > 8192 || h > 8192)
        throw UsageError{"--size: expected a size from 16x16 to 8192x8192"};
      o.width = static_cast<int>(w);
      o.height = static_cast<int>(h);
    } else if (a == "--input")
      o.inputFile = value();
    else if (a == "--watch")
      o.watches.push_back(value());
    else if (a == "--trace")
      o.traceFile = value();
    else if (a == "--screenshot")
      o.screenshot = value();
    else if (a == "--audio")
      o.audioFile = value();
    else if (a == "--time-from") {
      o.timeFrom = parseLong(value(), a);
      if (o.timeFrom < 0) throw UsageError{"--time-from: expected 0 or more"};
    } else if (a == "--ads") {
      o.ads = value();
      if (o.ads != "watch" && o.ads != "close" && o.ads != "fail")
        throw UsageError{"--ads: expected watch, close or fail"};
    } else if (a == "--services") {
      o.services = value();
      if (o.services != "online" && o.services != "offline" && !services::isServerUrl(o.services))
        throw UsageError{"--services: expected online, offline or a server's URL (http://HOST:PORT)"};
    } else if (a == "--help" || a == "-h") {
      // An empty message stands for a request for help: runMain then prints just the usage and
      // returns 0.
      throw UsageError{""};
    } else {
      throw UsageError{"unknown argument \"" + a + "\""};
    }
  }
  // Checked after the loop because --headless may come after --services.
  if (o.headless && services::isServerUrl(o.services) && !services::serverClientCanWait())
    throw UsageError{
        "--services: this build's headless runner cannot wait for a score server's answers; use the "
        "desktop build's"};
  // Only the default scene is replaced when its file is absent. A scene named with --scene stays
  // as given, so a mistyped name shows up as a load error instead of starting another scene.
  if (!sceneGiven && !fs::exists(scenesDirectory() + "/scene-title.json")) o.scene = "scene-main";
  return o;
}

std::chrono::system_clock::time_point parseNow(const std::string& s) {
  std::tm tm{};
  std::istringstream in(s);
  in >> std::get_time(&tm, "%Y-%m-%dT%H:%M:%S");
  // get_time stops once its format is filled, so the peek is what refuses trailing text such as a
  // "Z" after the seconds.
  if (in.fail() || in.peek() != EOF)
    throw UsageError{"--now: expected YYYY-MM-DDTHH:MM:SS, got \"" + s + "\""};
  // -1 lets mktime work out whether daylight saving applies at that moment. The zero left by tm{}
  // would mean standard time and shift summer times by an hour.
  tm.tm_isdst = -1;
  const std::time_t t = std::mktime(&tm);
  if (t == -1) throw UsageError{"--now: not a valid local time: \"" + s + "\""};
  if (!host::inClockRange(static_cast<long long>(t)))
    throw UsageError{"--now: expected a moment from 1970-01-01T00:00:00 to 2199-12-31T23:59:59"};
  return std::chrono::system_clock::from_time_t(t);
}

// TREMOR_SCENES replaces the whole path, with nothing appended; without it the folder is the one
// fixed at compile time by TREMOR_SOURCE_DIR.
std::string scenesDirectory() {
  if (const char* env = std::getenv("TREMOR_SCENES")) return env;
  return std::string(TREMOR_SOURCE_DIR) + "/scenes";
}

std::string langDirectory() {
  if (const char* env = std::getenv("TREMOR_LANG")) return env;
  return std::string(TREMOR_SOURCE_DIR) + "/lang";
}

std::string defaultDataDirectory() {
  // SDL creates this folder if needed and returns a string the caller must release with SDL_free,
  // hence the copy first. The path ends in a separator, which is trimmed below. When SDL has no
  // such folder, the temporary directory serves.
  char* pref = SDL_GetPrefPath("Tremor", "Tremor");
  if (!pref) return (fs::temp_directory_path() / "tremor").string();
  std::string dir = pref;
  SDL_free(pref);
  if (!dir.empty() && dir.back() == '/') dir.pop_back();
  return dir;
}

std::string toJsonText(const Json& value) {
  std::string out;
  dumpJson(value, out);
  return out;
}

std::string watchValue(host::Engine& engine, const std::string& expr) {
  return toJsonText(watchJson(engine, expr));
}

namespace {
std::string dataDirectory(const RunOptions& o) {
  return o.dataDir.empty() ? defaultDataDirectory() : o.dataDir;
}
}  // namespace

host::EngineConfig makeConfig(const RunOptions& o, const host::Device& machine) {
  host::EngineConfig c;
  c.scenesDir = scenesDirectory();
  c.dataDir = dataDirectory(o);
  c.seed = o.seed;
  c.screenWidth = o.width;
  c.screenHeight = o.height;
  c.options["ads"] = o.ads;
  c.options["services"] = o.services;
  c.options["configDir"] = std::string(TREMOR_SOURCE_DIR) + "/config";
  // A headless run ignores `machine`: battery, language and platform come from flags or fixed
  // defaults, so they are the same on every computer. With a window, the machine's facts stand
  // unless a flag overrides them.
  if (o.headless) {
    c.device.batteryLevel = o.battery.value_or(1);
    c.device.language = o.lang.value_or("en");
    c.device.platform = "headless";
  } else {
    c.device = machine;
    if (o.battery) c.device.batteryLevel = *o.battery;
    if (o.lang) c.device.language = *o.lang;
  }
  return c;
}

DataFolderLock::~DataFolderLock() {
  // Closing the descriptor also gives up the flock, so no separate unlock is needed.
  if (fd_ >= 0) ::close(fd_);
}

// Call it once per object: a second call would overwrite fd_ and lose the first descriptor. The
// descriptor stays in fd_ even when the lock is refused, and the destructor closes it.
int DataFolderLock::take(const std::string& dir, std::ostream& err) {
  std::error_code ec;
  if (fs::exists(dir, ec) && !fs::is_directory(dir, ec)) {
    err << "tremor: --data: " << dir << " is not a folder\n";
    return 2;
  }
  // A failure here is not reported by itself; the open below then fails and errno gives the
  // reason.
  fs::create_directories(dir, ec);
  // The lock is on the folder itself: taking it, or failing to, creates or changes no file in it.
  fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) {
    err << "tremor: cannot use the data folder " << dir << ": " << std::strerror(errno) << "\n";
    return 2;
  }
  // LOCK_NB makes a held lock fail at once instead of waiting for the other game to end. O_CLOEXEC
  // above keeps the descriptor out of executed programs, which could otherwise hold the lock after
  // this game has closed.
  if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    err << "tremor: the data folder " << dir << " is in use by another game\n";
    return kFolderInUse;
  }
  return 0;
}

int runHeadless(const RunOptions& o, std::ostream& out, std::ostream& err) {
  // The script is read and checked in full before the data folder is touched, so a mistake in it
  // leaves no folder behind.
  std::vector<ScriptEvent> script;
  if (!o.inputFile.empty()) {
    std::error_code ec;
    std::ifstream in(o.inputFile);
    // Opening a folder as a stream can succeed on Linux and fail only on reading, so it is tested
    // for separately.
    if (!in || fs::is_directory(o.inputFile, ec)) {
      err << "tremor: cannot read input file " << o.inputFile
          << (fs::is_directory(o.inputFile, ec) ? ": it is a folder" : "") << "\n";
      return 2;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    if (in.bad()) {
      err << "tremor: cannot read input file " << o.inputFile << "\n";
      return 2;
    }
    try {
      script = parseScript(ss.str(), o.inputFile);
    } catch (const UsageError& e) {
      err << "tremor: " << e.message << "\n";
      return 2;
    }
  }
  // Declared before the audio and the engine, so it is destroyed after them and the folder stays
  // locked until the engine is gone.
  DataFolderLock folder;
  if (const int status = folder.take(dataDirectory(o), err)) return status;
  RecordingAudio audio;  // outlives the engine, whose sources stop their voices as they go
  if (!o.audioFile.empty()) audio.startMixing();
  // The empty Device is a placeholder: makeConfig reads it only for runs with a window.
  host::Engine engine(makeConfig(o, host::Device{}));
  engine.clock.simulate(o.now ? parseNow(*o.now) : std::chrono::system_clock::now());
  engine.useAudio(&audio);
  std::unique_ptr<SceneRenderer> renderer;
  // A renderer is created only if the flag or some script event asks for a picture; otherwise
  // `shoot` returns at once.
  const bool wantsPictures =
      !o.screenshot.empty() ||
      std::any_of(script.begin(), script.end(), [](const ScriptEvent& e) { return e.kind == "screenshot"; });
  try {
    if (wantsPictures) {
      renderer = std::make_unique<SceneRenderer>(o.width, o.height);
      engine.renderer = renderer.get();
    }
    engine.strings = host::StringTable::load(langDirectory(), engine.device.language);
    engine.loadSceneNow(o.scene);
  } catch (const host::SceneError& e) {
    err << "tremor: " << e.what() << "\n";
    return 1;
  } catch (const RenderError& e) {
    err << "tremor: " << e.what() << "\n";
    return 1;
  }
  std::ofstream trace;
  if (!o.traceFile.empty()) {
    trace.open(o.traceFile);
    if (!trace) {
      err << "tremor: cannot write trace file " << o.traceFile << "\n";
      return 2;
    }
  }
  const std::string inputName = o.inputFile;
  size_t next = 0;
  long frame = 0;
  // The pointer's place carries over between events, so a release happens where the last press,
  // move or click left it. It starts centred, a fifth of the way down: (640, 144) at 1280x720.
  host::Vec2 pointer{o.width * 0.5f, o.height * 0.2f};
  bool shotFailed = false;
  // A failed save does not stop the run: the report is still printed, and the exit status becomes
  // 2 at the end.
  const auto shoot = [&](const std::string& file) {
    if (!renderer) return;
    renderer->draw(engine);
    if (renderer->saveScreenshot(file)) return;
    err << "tremor: cannot write screenshot " << file << "\n";
    shotFailed = true;
  };
  std::optional<std::chrono::steady_clock::time_point> timedStart;
  try {
    for (; frame < o.frames; ++frame) {
      if (frame == o.timeFrom) timedStart = std::chrono::steady_clock::now();
      std::vector<std::string> shots;
      bool quit = false;
      // One forward cursor is enough because parseScript returns the events sorted by frame.
      // Events at or beyond o.frames are not reached.
      for (; next < script.size() && script[next].frame == frame; ++next) {
        const ScriptEvent& e = script[next];
        using K = host::InputEvent::Kind;
        if (e.kind == "accel") {
          engine.setAcceleration({parseFloat(e.args[0], "accel"), 0, 0});
        } else if (e.kind == "tap" || e.kind == "press") {
          if (!e.args.empty())
            pointer = {parseFloat(e.args[0], "x"), parseFloat(e.args[1], "y")};
          else
            pointer = {o.width * 0.5f, o.height * 0.2f};
          engine.queue({K::PointerDown, pointer});
          // A tap goes down and up within one frame, while a press stays down until a release
          // event.
          if (e.kind == "tap") engine.queue({K::PointerUp, pointer});
        } else if (e.kind == "move") {
          pointer = {parseFloat(e.args[0], "x"), parseFloat(e.args[1], "y")};
          engine.queue({K::PointerMove, pointer});
        } else if (e.kind == "release") {
          engine.queue({K::PointerUp, pointer});
        } else if (e.kind == "click") {
          // Looked up before this frame runs, so the object must exist by the end of the previous
          // frame, or after the scene's loading for frame 0.
          host::GameObject* target = engine.tryFind(e.args[0]);
          if (!target) {
            err << "tremor: " << inputName << ":" << e.line << ": click: no object \"" << e.args[0] << "\"\n";
            return 1;
          }
          pointer = engine.clickPoint(*target);
          engine.queue({K::PointerDown, pointer});
          engine.queue({K::PointerUp, pointer});
        } else if (e.kind == "send") {
          host::InputEvent ev{K::Send, {}};
          ev.object = e.args[0];
          ev.method = e.args[1];
          // parseScript has already held the number to the range of int, so the cast keeps its
          // value.
          if (e.args.size() == 3) ev.arg = static_cast<int>(parseLong(e.args[2], "send"));
          engine.queue(ev);
        } else if (e.kind == "focus" || e.kind == "pause") {
          host::InputEvent ev{e.kind == "focus" ? K::Focus : K::Pause, {}};
          ev.flag = e.args[0] == "1";
          engine.queue(ev);
        } else if (e.kind == "clock") {
          // The clock jumps right here, not through the queue. substr(1) drops the "+" that
          // parseScript requires.
          if (!engine.clock.jump(parseFloat(e.args[0].substr(1), "clock"))) {
            err << "tremor: " << inputName << ":" << e.line << ": clock: the clock would pass 2199-12-31\n";
            return 2;
          }
        } else if (e.kind == "screenshot") {
          // Kept until engine.frame has run, so the picture shows the result of this frame,
          // including events listed after this one.
          shots.push_back(e.args[0]);
        } else if (e.kind == "quit") {
          quit = true;
        }
      }
      engine.frame(o.dt);
      // Advanced by the same step as the engine, so that sound positions keep matching frame
      // numbers.
      audio.advance(o.dt);
      for (const auto& s : shots) shoot(s);
      if (trace) {
        std::string line =
            "{\"frame\": " + std::to_string(frame) + ", \"scene\": " + Json(engine.scene().name()).dump();
        for (const auto& w : o.watches) line += ", " + Json(w).dump() + ": " + watchValue(engine, w);
        trace << line << "}\n";
      }
      if (quit || engine.quitRequested()) {
        // The break skips the loop's own increment, so the frame just played is counted here: a
        // quit at frame 10 reports 11 frames, 0 to 10.
        ++frame;
        break;
      }
    }
  } catch (const host::SceneError& e) {
    err << "tremor: " << e.what() << "\n";
    return 1;
  }
  // Unset when --time-from was not given or the run ended before that frame. The second number
  // printed is exclusive: "100 to 3000" covers 2900 frames.
  if (timedStart) {
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - *timedStart;
    err << "tremor: frames " << o.timeFrom << " to " << frame << " took " << took.count() << " s\n";
  }
  if (!o.screenshot.empty()) shoot(o.screenshot);
  // The report's members in their documented order: frames, scene, watch (in flag order), log.
  std::string report = "{\"frames\": " + std::to_string(frame) +
                       ", \"scene\": " + Json(engine.scene().name()).dump() + ", \"watch\": {";
  for (size_t i = 0; i < o.watches.size(); ++i)
    report += (i ? ", " : "") + Json(o.watches[i]).dump() + ": " + watchValue(engine, o.watches[i]);
  report += "}, \"log\": " + toJsonText(engine.log.lines()) + ", \"sounds\": " + soundsText(audio);
  if (!o.audioFile.empty()) {
    // A failure here returns before the report is printed, so `out` stays empty.
    if (!writeWav(o.audioFile, audio.output(), RecordingAudio::kSampleRate)) {
      err << "tremor: cannot write audio file " << o.audioFile << "\n";
      return 2;
    }
    report += ", \"levels\": " + levelsText(audio.mixer());
  }
  report += "}";
  out << report << "\n";
  return shotFailed ? 2 : 0;
}

int runMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
            const WindowedFrontEnd* windowed) {
  RunOptions o;
  try {
    o = parseArgs(args);
  } catch (const UsageError& e) {
    if (!e.message.empty()) err << "tremor: " << e.message << "\n";
    err << "usage: tremor [--headless] [--scene NAME] [--data DIR] [--lang TAG] [--battery F] [--seed N]\n"
           "              [--now YYYY-MM-DDTHH:MM:SS] [--frames N] [--dt S] [--size WxH] [--input FILE]\n"
           "              [--watch EXPR]... [--trace FILE] [--screenshot FILE] [--audio FILE] [--time-from "
           "N]\n"
           "              [--ads watch|close|fail] [--services online|offline|URL] [--fullscreen]\n";
    return e.message.empty() ? 0 : 2;
  }
  if (o.headless) return runHeadless(o, out, err);
  std::string why;
  if (!windowed) why = "this build has no window";
  // The order matters: without a front end the first test is true, `available` is not called, and
  // `why` keeps the text set above. Otherwise `available` fills it in.
  if (!windowed || !windowed->available(why)) {
    err << "tremor: no display (" << why
        << "); run `tremor --headless` to play scripted input without a window\n";
    return 3;
  }
  return windowed->run(o, err);
}

}  // namespace app
