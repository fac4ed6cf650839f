// The browser game: the page's canvas, with the frame loop driven by the browser. Pointer and keys
// come through SDL's own events; the device's motion, battery, visibility and focus come from the
// page through the exported functions at the end of this file.
#include <SDL.h>
#include <dirent.h>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/audio/mixer_audio.h"
#include "app/desktop/device_facts.h"
#include "app/desktop/shake_input.h"
#include "app/render/draw_scale.h"
#include "app/render/scene_renderer.h"
#include "app/runner.h"
#include "app/text_entry.h"
#include "app/web/drawing_size.h"
#include "host/engine.h"
#include "host/scene_loader.h"
#include "host/sqlite_file.h"

namespace app {
namespace {

constexpr double kLongestFrame = 0.25;  // a stall (a background tab coming back) counts as this
constexpr int kNoCanvas = 3;            // as the desktop game without a window

// Hands the data folder to the page, which keeps it in IndexedDB.
EM_JS(void, persistDataFolder, (), {
  if (Module.tremorPersist) Module.tremorPersist();
});

// What the data folder holds, file by file: name, size and time of the last change. A store's write
// changes its file or its journal, and no two frames share a millisecond. Asked in each frame in which
// the stores changed their files, so each file costs one stat.
std::string folderState(const std::string& folder) {
  std::vector<std::string> files;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      struct stat file {};
      if (name == "." || name == ".." || stat((folder + "/" + name).c_str(), &file) != 0) continue;
      const long long size = S_ISREG(file.st_mode) ? static_cast<long long>(file.st_size) : 0;
      const long long changed =
          static_cast<long long>(file.st_mtim.tv_sec) * 1000000000LL + file.st_mtim.tv_nsec;
      files.push_back(name + ":" + std::to_string(size) + ":" + std::to_string(changed));
    }
    closedir(dir);
  }
  std::sort(files.begin(), files.end());
  std::string state;
  for (const std::string& f : files) state += f + "\n";
  return state;
}

// The battery's level as the page read it before the game started (1 without the Battery Status API).
EM_JS(float, pageBatteryLevel, (), {
  const level = Module.tremorBattery;
  return Number.isFinite(level) && level >= 0 && level <= 1 ? level : 1;
});

// Puts the picture on the page's canvas. Its bytes are already in the order of the canvas's
// ImageData (red, green, blue, alpha), so putImageData takes them straight from the module's memory.
EM_JS(void, presentPicture, (const void* pixels, int width, int height), {
  const canvas = Module.canvas;
  if (canvas.width != width || canvas.height != height) {
    canvas.width = width;
    canvas.height = height;
  }
  if (!Module.tremorContext || Module.tremorContext.canvas != canvas) {
    Module.tremorContext = canvas.getContext('2d');
  }
  const bytes = new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4);
  Module.tremorContext.putImageData(new ImageData(bytes, width, height), 0, 0);
});

// The time of the browser's frame being run, in milliseconds: the same for every callback of that frame,
// whenever it starts. A frame that starts late, behind the page's other work, then does not make the
// next one look early and be put off by a whole screen refresh.
EM_JS(double, animationFrameTime, (), {
  const time = document.timeline ? document.timeline.currentTime : null;
  return time == null ? performance.now() : time;
});

// The page records the frame's interval by the refresh's time and lays its text box over the game's
// field: so it needs no animation callback of its own.
EM_JS(void, frameShown, (double time), {
  if (Module.tremorFrameShown) Module.tremorFrameShown(time);
});

EM_JS(int, windowWidth, (), { return window.innerWidth || 0; });
EM_JS(int, windowHeight, (), { return window.innerHeight || 0; });

host::InputEvent notice(host::InputEvent::Kind kind, bool flag) {
  host::InputEvent e(kind);
  e.flag = flag;
  return e;
}

// The field a tap on the page's text box types into: the one being typed into, else the first field
// that a press at its centre would focus (not one under a panel or shade).
host::InputField* tappableField(host::Engine& engine, TextEntry& typing) {
  if (host::InputField* f = typing.focused()) return f;
  if (!engine.hasScene()) return nullptr;
  for (host::InputField* field : engine.scene().inputFields()) {
    host::GameObject& o = field->gameObject();
    host::Vec2 min, max;
    if (!field->enabled || !o.activeInHierarchy() || !engine.widgetRect(o, min, max)) continue;
    const host::Vec2 centre{(min.x + max.x) / 2,
                            static_cast<float>(engine.screenHeight()) - (min.y + max.y) / 2};
    if (fieldAt(engine, centre) == field) return field;
  }
  return nullptr;
}

// Where the page lays its text box, as JSON: null, or the field's rectangle on the drawing (pixels
// from the top left), its text, the size of its lettering in drawing pixels and whether it is typed into.
std::string textFieldPlace(host::Engine& engine, TextEntry& typing) {
  host::InputField* field = tappableField(engine, typing);
  host::Vec2 min, max;
  if (!field || !engine.widgetRect(field->gameObject(), min, max)) return "null";
  float lettering = 24;
  const auto* rect = field->gameObject().tryGet<host::RectTransform>();
  const float scale = rect && rect->size.y > 0 ? (max.y - min.y) / rect->size.y : 1.0f;
  if (host::GameObject* shown = field->textComponent.get())
    if (const auto* text = shown->tryGet<host::Text>()) lettering = text->fontSize * scale;
  const float height = static_cast<float>(engine.screenHeight());
  return nlohmann::json{{"left", min.x},
                        {"top", height - max.y},
                        {"width", max.x - min.x},
                        {"height", max.y - min.y},
                        {"text", field->text},
                        {"size", lettering},
                        {"typing", typing.focused() == field}}
      .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// One game in the page: the engine and its sound, the picture and the input of the frame.
class WebGame {
 public:
  // Loads the first scene and opens the canvas; 0, or the exit status (the reason is on stderr).
  int start(const RunOptions& o);
  void frame();

  host::Engine& engine() { return *engine_; }
  bool running() const { return running_; }
  void setMotion(host::Vec3 g) { shake_.setSensor(g); }
  TextEntry& typing() { return typing_; }
  void pinDrawScale(float scale) {
    if (drawScale_.pin(scale)) fitWindow();
  }
  long frames() const { return frames_; }

 private:
  void handle(const SDL_Event& e);
  void fitWindow();

  DataFolderLock folder_;
  std::string dataDir_, dataState_;
  unsigned long long storeChanges_ = 0;  // host::storeFileChanges() when the folder was last looked at
  std::unique_ptr<MixerAudio> audio_;    // outlives the engine, whose sources stop their voices as they go
  std::unique_ptr<host::Engine> engine_;
  std::unique_ptr<SceneRenderer> scene_;
  SDL_Window* window_ = nullptr;
  ShakeInput shake_;
  TextEntry typing_;
  DrawScale drawScale_;
  bool pointerHeld_ = false, running_ = false;
  double last_ = 0;
  long frames_ = 0;
};

int WebGame::start(const RunOptions& o) {
  const std::string dataDir = o.dataDir.empty() ? std::string("/data") : o.dataDir;
  if (const int status = folder_.take(dataDir, std::cerr)) return status;
  RunOptions options = o;
  options.dataDir = dataDir;
  host::Device device;
  device.batteryLevel = pageBatteryLevel();  // the page then reports each change
  device.language = querySystemLanguage();
  device.platform = "web";
  audio_ = std::make_unique<MixerAudio>();
  engine_ = std::make_unique<host::Engine>(makeConfig(options, device));
  engine_->log.setEcho(true);
  engine_->useAudio(audio_.get());
  // A fixed start (tests of the page): the clock then runs with the frames, as in the runner.
  if (o.now) engine_->clock.simulate(parseNow(*o.now));
  dataDir_ = dataDir;

  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::cerr << "tremor: cannot start SDL video: " << SDL_GetError() << "\n";
    return kNoCanvas;
  }
  const DrawingSize size = drawingSize(windowWidth(), windowHeight());
  // Not resizable: SDL would then size the canvas to the window itself, where the page scales it.
  window_ = SDL_CreateWindow("Tremor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, size.width,
                             size.height, 0);
  if (!window_) {
    std::cerr << "tremor: cannot open the canvas: " << SDL_GetError() << "\n";
    return kNoCanvas;
  }
  try {
    scene_ = std::make_unique<SceneRenderer>(size.width, size.height, PixelOrder::Rgba);
    engine_->setScreenSize(size.width, size.height);
    engine_->renderer = scene_.get();
    engine_->strings = host::StringTable::load(langDirectory(), engine_->device.language);
    engine_->loadSceneNow(o.scene);
  } catch (const host::SceneError& e) {
    std::cerr << "tremor: " << e.what() << "\n";
    return 1;
  } catch (const RenderError& e) {
    std::cerr << "tremor: " << e.what() << "\n";
    return 1;
  }
  last_ = animationFrameTime();
  storeChanges_ = host::storeFileChanges();
  dataState_ = folderState(dataDir_);
  persistDataFolder();  // the stores as the first scene left them
  running_ = true;
  return 0;
}

// The window's drawing size at the scale the frames allow; SDL then gives pointer positions in it.
DrawingSize scaledDrawingSize(float scale) {
  const DrawingSize full = drawingSize(windowWidth(), windowHeight());
  return {std::max(1, static_cast<int>(std::lround(full.width * scale))),
          std::max(1, static_cast<int>(std::lround(full.height * scale)))};
}

void WebGame::fitWindow() {
  const DrawingSize size = scaledDrawingSize(drawScale_.scale());
  if (size.width == scene_->width() && size.height == scene_->height()) return;
  SDL_SetWindowSize(window_, size.width, size.height);
  scene_->resize(size.width, size.height);
  engine_->setScreenSize(size.width, size.height);
}

void WebGame::handle(const SDL_Event& e) {
  // The canvas's drawing size is the game's screen, and SDL already gives pointer positions in it.
  const auto at = [](int x, int y) { return host::Vec2{static_cast<float>(x), static_cast<float>(y)}; };
  using K = host::InputEvent::Kind;
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_RIGHT) shake_.setRightButton(true);
      if (e.button.button != SDL_BUTTON_LEFT) break;
      pointerHeld_ = true;
      typing_.press(*engine_, at(e.button.x, e.button.y));
      engine_->queue({K::PointerDown, at(e.button.x, e.button.y)});
      break;
    case SDL_MOUSEMOTION:
      shake_.mouseMotion(static_cast<float>(e.motion.xrel));
      engine_->queue({K::PointerMove, at(e.motion.x, e.motion.y)});
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_RIGHT) shake_.setRightButton(false);
      if (e.button.button != SDL_BUTTON_LEFT || !pointerHeld_) break;
      pointerHeld_ = false;
      engine_->queue({K::PointerUp, at(e.button.x, e.button.y)});
      break;
    case SDL_TEXTINPUT:
      typing_.type(e.text.text);
      break;
    case SDL_KEYDOWN:
      // Keys go to the focused text field first; otherwise the arrows shake.
      if (!typing_.key(e.key.keysym.sym) && !e.key.repeat &&
          (e.key.keysym.sym == SDLK_LEFT || e.key.keysym.sym == SDLK_RIGHT))
        shake_.keyDown(e.key.keysym.sym == SDLK_RIGHT);
      break;
    case SDL_KEYUP:
      if (e.key.keysym.sym == SDLK_LEFT || e.key.keysym.sym == SDLK_RIGHT)
        shake_.keyUp(e.key.keysym.sym == SDLK_RIGHT);
      break;
    default:
      break;
  }
}

void WebGame::frame() {
  const double began = emscripten_get_now(), now = animationFrameTime();
  // The browser calls at the screen's rate; the game's frame rate may ask for fewer frames.
  const int rate = engine_->time.targetFrameRate > 0 ? engine_->time.targetFrameRate : 60;
  if (now - last_ < 1000.0 / rate - 4) return;
  // The first frame steps one frame at the game's rate, as the runner's does: the time the page took to
  // show it is setup, not play (the animators step no time in their first frame, the clip players do,
  // so a long first step would set them apart from the same run in the runner).
  const float dt = frames_ == 0 ? 1.0f / static_cast<float>(rate)
                                : static_cast<float>(std::clamp((now - last_) / 1000.0, 1e-4, kLongestFrame));
  last_ = now;

  SDL_Event e;
  while (SDL_PollEvent(&e)) handle(e);
  fitWindow();
  engine_->setAcceleration(shake_.frame());
  engine_->frame(dt);
  ++frames_;
  scene_->draw(*engine_);
  const SDL_Surface* picture = scene_->surface();
  presentPicture(picture->pixels, picture->w, picture->h);
  // A smaller picture while frames run too long for 30 a second (never to reach a scene's 60, where
  // the full picture at 30 is the better trade); the new size takes effect at the next frame.
  drawScale_.setBudget(1000.0 / std::min(rate, 30));
  drawScale_.frame(emscripten_get_now() - began);
  frameShown(now);
  // A store written in this frame is the page's to keep before the next one.
  if (host::storeFileChanges() != storeChanges_) {
    storeChanges_ = host::storeFileChanges();
    if (std::string state = folderState(dataDir_); state != dataState_) {
      dataState_ = std::move(state);
      persistDataFolder();
    }
  }
  if (engine_->quitRequested()) emscripten_cancel_main_loop();
}

WebGame& game() {
  static WebGame g;
  return g;
}

}  // namespace
}  // namespace app

extern "C" {

// The device's acceleration with gravity, in g, on the landscape screen's axes.
EMSCRIPTEN_KEEPALIVE void tremor_motion(float x, float y, float z) {
  app::game().setMotion({x, y, z});
}

EMSCRIPTEN_KEEPALIVE void tremor_battery(float level) {
  if (app::game().running() && std::isfinite(level))
    app::game().engine().device.batteryLevel = std::clamp(level, 0.0f, 1.0f);
}

EMSCRIPTEN_KEEPALIVE void tremor_visibility(int visible) {
  if (app::game().running()) app::game().engine().queue(app::notice(host::InputEvent::Kind::Pause, !visible));
}

EMSCRIPTEN_KEEPALIVE void tremor_focus(int focused) {
  if (app::game().running())
    app::game().engine().queue(app::notice(host::InputEvent::Kind::Focus, focused != 0));
}

// The runner's watch value of `expr` as JSON text; valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* tremor_watch(const char* expr) {
  static std::string value;
  value = app::game().running() && expr ? app::watchValue(app::game().engine(), expr) : "null";
  return value.c_str();
}

// The page's text box over the game's field (the city name): where it goes and what it shows, as JSON
// text valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* tremor_text_field() {
  static std::string place;
  place = app::game().running() ? app::textFieldPlace(app::game().engine(), app::game().typing()) : "null";
  return place.c_str();
}

// The player tapped the page's text box: typing goes into the field under it.
EMSCRIPTEN_KEEPALIVE void tremor_text_begin() {
  if (!app::game().running()) return;
  app::TextEntry& typing = app::game().typing();
  if (!typing.active()) typing.focus(app::tappableField(app::game().engine(), typing));
}

// The text box's committed text becomes the field's; answers the text the field kept (its limit may cut
// it), valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* tremor_text_set(const char* utf8) {
  static std::string kept;
  app::TextEntry& typing = app::game().typing();
  if (app::game().running() && utf8) typing.replace(utf8);
  host::InputField* field = app::game().running() ? typing.focused() : nullptr;
  kept = field ? field->text : std::string(utf8 ? utf8 : "");
  return kept.c_str();
}

// The text box lost the focus (Return, Escape, a tap elsewhere): the typing ends as the game's own would.
EMSCRIPTEN_KEEPALIVE void tremor_text_end() {
  if (app::game().running() && app::game().typing().active()) app::game().typing().focus(nullptr);
}

// Holds the drawing scale (1, 0.75 or 0.5: the nearest); 0 lets the frames choose it again.
EMSCRIPTEN_KEEPALIVE void tremor_draw_scale(float scale) {
  if (app::game().running()) app::game().pinDrawScale(scale);
}

EMSCRIPTEN_KEEPALIVE long tremor_frames() {
  return app::game().frames();
}

}  // extern "C"

int main(int argc, char** argv) {
  app::RunOptions options;
  try {
    options = app::parseArgs(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const app::UsageError& e) {
    std::cerr << "tremor: " << e.message << "\n";
    return 2;
  }
  if (options.headless) {
    std::cerr << "tremor: the page plays in its canvas; the headless runner is scripts/web-headless.sh\n";
    return 2;
  }
  if (const int status = app::game().start(options)) return status;
  emscripten_set_main_loop([] { app::game().frame(); }, 0, 1);
  return 0;
}
