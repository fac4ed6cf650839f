// The browser game: the page's canvas, with the frame loop driven by the browser. Pointer and keys
// come through SDL's own events; the device's motion, battery, visibility and focus come from the
// page through the exported functions at the end of this file.
#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <memory>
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

namespace app {
namespace {

constexpr double kLongestFrame = 0.25;  // a stall (a background tab coming back) counts as this
constexpr int kNoCanvas = 3;            // as the desktop game without a window

// Hands the data folder to the page, which keeps it in IndexedDB.
EM_JS(void, persistDataFolder, (), {
  if (Module.tremorPersist) Module.tremorPersist();
});

// What the data folder holds, file by file: name, size and time of the last change. A store's write
// changes its file or its journal, and no two frames share a millisecond.
std::string folderState(const std::string& folder) {
  namespace fs = std::filesystem;
  std::vector<std::string> files;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code fileError;
    const auto size =
        static_cast<unsigned long long>(it->is_regular_file(fileError) ? it->file_size(fileError) : 0);
    const auto changed = static_cast<long long>(it->last_write_time(fileError).time_since_epoch().count());
    files.push_back(it->path().filename().string() + ":" + std::to_string(size) + ":" +
                    std::to_string(changed));
  }
  std::sort(files.begin(), files.end());
  std::string state;
  for (const std::string& f : files) state += f + "\n";
  return state;
}

// Puts the picture on the page's canvas. Its bytes are already in the order of the canvas's
// ImageData (red, green, blue, alpha), so putImageData takes them straight from the module's memory.
EM_JS(void, presentPicture, (const void* pixels, int width, int height), {
  const canvas = Module.canvas;
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
  }
  if (!Module.tremorContext || Module.tremorContext.canvas !== canvas) {
    Module.tremorContext = canvas.getContext('2d');
  }
  const bytes = new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4);
  Module.tremorContext.putImageData(new ImageData(bytes, width, height), 0, 0);
});

EM_JS(int, windowWidth, (), { return window.innerWidth || 0; });
EM_JS(int, windowHeight, (), { return window.innerHeight || 0; });

host::InputEvent notice(host::InputEvent::Kind kind, bool flag) {
  host::InputEvent e(kind);
  e.flag = flag;
  return e;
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
  void pinDrawScale(float scale) {
    if (drawScale_.pin(scale)) fitWindow();
  }
  long frames() const { return frames_; }

 private:
  void handle(const SDL_Event& e);
  void fitWindow();

  DataFolderLock folder_;
  std::string dataDir_, dataState_;
  std::unique_ptr<MixerAudio> audio_;  // outlives the engine, whose sources stop their voices as they go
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
  device.batteryLevel = 1;  // until the page reads the battery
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
  last_ = emscripten_get_now();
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
  const double now = emscripten_get_now();
  // The browser calls at the screen's rate; the game's frame rate may ask for fewer frames.
  const int rate = engine_->time.targetFrameRate > 0 ? engine_->time.targetFrameRate : 60;
  if (now - last_ < 1000.0 / rate - 4) return;
  const float dt = static_cast<float>(std::clamp((now - last_) / 1000.0, 1e-4, kLongestFrame));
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
  drawScale_.frame(emscripten_get_now() - now);
  // A store written in this frame is the page's to keep before the next one.
  if (std::string state = folderState(dataDir_); state != dataState_) {
    dataState_ = std::move(state);
    persistDataFolder();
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
