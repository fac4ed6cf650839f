/*
 * Runs the game in an SDL window: each pass drains window events into the engine's input queue,
 * advances the engine, draws its scene and lays ImGui on top. runDesktop opens a session, then
 * alternates frame() and waitForNextFrame() until frame() returns false. open() has to succeed
 * first, because it creates the renderers, font and GUI that the other methods use, and installs a
 * renderer and GUI backend in the engine. The session's destructor puts the previous backends
 * back. The scene is drawn to a surface in memory and reaches the window through a streaming
 * texture.
 */
#include "app/desktop/desktop.h"

#include <SDL2/SDL.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>

#include "app/desktop/device_facts.h"
#include "app/desktop/imgui_gui.h"
#include "app/desktop/imgui_renderer.h"
#include "app/desktop/scene_browser.h"
#include "app/desktop/shake_hint.h"
#include "app/desktop/shake_input.h"
#include "app/render/font_finder.h"
#include "app/render/scene_renderer.h"
#include "app/text_entry.h"
#include "host/engine.h"
#include "host/widgets.h"

namespace app {
namespace {

// Caps the time step handed to the engine, not the clock behind the hint and the battery: after a
// 3 s stall the game advances 0.25 s.
constexpr float kLongestFrame = 0.25f;  // a stall (dragging the window, a breakpoint) counts as this
constexpr double kBatteryEvery = 60;    // seconds between battery readings
constexpr double kHintFirstShown = 10;  // the shaking hint shows this long at start...
constexpr double kHintAfterIdle = 25;   // ...and again after this long without shaking

// The flag carries the new state: Focus true on gaining focus, Pause true on being minimised.
host::InputEvent notice(host::InputEvent::Kind kind, bool flag) {
  host::InputEvent e(kind);
  e.flag = flag;
  return e;
}

// Everything the window needs, released in the right order however the loop ends.
struct Window {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* picture = nullptr;
  // Set as each setup step succeeds, so that the destructor undoes just the steps that were
  // reached.
  bool imgui = false, imguiSdl = false;
  std::vector<SDL_GameController*> controllers;

  // Dependents go first: ImGui's SDL backend needs its context to shut down, the texture belongs
  // to the renderer and the renderer to the window. The subsystems close last, once nothing made
  // from them is left.
  ~Window() {
    for (SDL_GameController* c : controllers) SDL_GameControllerClose(c);
    if (imguiSdl) ImGui_ImplSDL2_Shutdown();
    if (imgui) ImGui::DestroyContext();
    if (picture) SDL_DestroyTexture(picture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR);
  }
};

// The first controller with an enabled accelerometer and a successful reading wins. SDL reports
// m/s², so dividing by standard gravity gives units of g: a controller at rest reads a length of
// about 1.
std::optional<host::Vec3> readAccelerometer(const std::vector<SDL_GameController*>& controllers) {
  for (SDL_GameController* c : controllers) {
    float data[3];
    if (SDL_GameControllerIsSensorEnabled(c, SDL_SENSOR_ACCEL) &&
        SDL_GameControllerGetSensorData(c, SDL_SENSOR_ACCEL, data, 3) == 0)
      return host::Vec3{data[0] / SDL_STANDARD_GRAVITY, data[1] / SDL_STANDARD_GRAVITY,
                        data[2] / SDL_STANDARD_GRAVITY};
  }
  return std::nullopt;
}

// Has to run between ImGui::NewFrame and ImGui::Render. Alpha fades the text and the background
// together, the background peaking at 0.55, so a half-faded hint asks for 0.275.
void drawHint(float alpha, const std::string& hint, host::Engine& engine) {
  if (alpha <= 0.01f) return;
  const ImVec2 text = ImGui::CalcTextSize(hint.c_str());
  const HintBox box = placeShakeHint(engine, text.x, text.y);
  ImGui::SetNextWindowPos({box.x, box.y}, ImGuiCond_Always);
  ImGui::SetNextWindowSize({box.w, box.h}, ImGuiCond_Always);
  ImGui::SetNextWindowBgAlpha(0.55f * alpha);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 12 * box.scale);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {kHintPadding * box.scale, kHintPadding * box.scale});
  ImGui::PushStyleVar(ImGuiStyleVar_Alpha, alpha);
  ImGui::Begin("##shake hint", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav);
  ImGui::SetWindowFontScale(box.scale);
  ImGui::TextUnformatted(hint.c_str());
  ImGui::End();
  // Matches the three style pushes above; a push added there needs this count raised too, or the
  // style stack is left unbalanced.
  ImGui::PopStyleVar(3);
}

}  // namespace

bool desktopAvailable(std::string& why) {
#ifdef __linux__
  // Without a display server to talk to, asking SDL would only try each driver in turn (and let
  // Wayland's library complain on stderr) before falling back to one that shows nothing.
  if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    why = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    return false;
  }
#endif
  // A trial start of SDL video, undone below when it succeeds; open() starts the subsystem again
  // for the session itself.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    why = SDL_GetError();
    return false;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  // These drivers start without error on a machine with no screen, so a successful init alone
  // doesn't prove that a window would be seen.
  const bool windowless =
      !driver || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0;
  const bool ok = !windowless && SDL_GetNumVideoDisplays() > 0;
  if (!ok)
    why = windowless ? std::string("the video driver \"") + (driver ? driver : "") + "\" shows no window"
                     : "no display";
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return ok;
}

namespace {

// The window, its renderers and the input state of one desktop game; frame() is one pass of the
// loop, so that the loop itself (and its pacing) belongs to whoever calls it.
class DesktopSession {
 public:
  DesktopSession(host::Engine& engine, const DesktopOptions& options) : engine_(engine), options_(options) {}
  // This body runs before the members are destroyed, so the engine lets go of scene_ and gui_
  // while they still exist. Without installed_, a failed open() would overwrite the engine's
  // backends with null.
  ~DesktopSession() {
    if (installed_) {
      engine_.renderer = oldRenderer_;
      engine_.gui = oldGui_;
    }
  }
  DesktopSession(const DesktopSession&) = delete;
  DesktopSession& operator=(const DesktopSession&) = delete;

  // Opens the window; 0, or the exit status when it cannot (the reason is on stderr).
  int open();
  // Reads the window's events, runs one frame of the game and shows it. False once the window is
  // closed or the game quits.
  bool frame();
  // Waits while the window is minimised, and then until the game's frame rate asks for the next.
  void waitForNextFrame();

 private:
  double seconds(Uint64 t) const {
    return static_cast<double>(t - started_) / static_cast<double>(ticksPerSecond_);
  }
  // Mouse events come in window units while the scene is measured in output pixels, and the two
  // can differ on a scaled display. With a window 1280 wide and a scene 2560 wide, x = 100 becomes
  // 200. The max guards against dividing by a zero size.
  host::Vec2 toScreen(int x, int y) const {
    int winW = 1, winH = 1;
    SDL_GetWindowSize(w_.window, &winW, &winH);
    return host::Vec2{
        static_cast<float>(x) * static_cast<float>(scene_->width()) / static_cast<float>(std::max(winW, 1)),
        static_cast<float>(y) * static_cast<float>(scene_->height()) / static_cast<float>(std::max(winH, 1))};
  }
  // The texture takes the surface's own pixel format and size, so frame() can copy the pixels
  // across as they are. It has to be made again whenever scene_ changes size.
  void makePicture() {
    if (w_.picture) SDL_DestroyTexture(w_.picture);
    w_.picture = SDL_CreateTexture(w_.renderer, scene_->surface()->format->format,
                                   SDL_TEXTUREACCESS_STREAMING, scene_->width(), scene_->height());
  }
  // False when the window was closed.
  bool handle(const SDL_Event& e);

  host::Engine& engine_;
  DesktopOptions options_;
  // Declared before the renderers, font and GUI, hence destroyed after them: imguiRenderer_ frees
  // its font texture while the SDL renderer is still alive.
  Window w_;
  std::unique_ptr<SceneRenderer> scene_;
  std::unique_ptr<ImGuiRenderer> imguiRenderer_;
  std::unique_ptr<GuiFont> font_;
  std::unique_ptr<ImGuiGui> gui_;
  std::unique_ptr<Inspector> inspector_;
  std::string hint_;
  bool installed_ = false;
  host::RenderBackend* oldRenderer_ = nullptr;
  host::GuiBackend* oldGui_ = nullptr;
  ShakeInput shake_;
  TextEntry typing_;
  bool pointerHeld_ = false, minimised_ = false, quit_ = false;
  Uint64 ticksPerSecond_ = 1, started_ = 0, last_ = 0, frameStart_ = 0;
  // Starting the last shake 25 s in the past makes the idle rule hold from the first moments, so
  // an untouched game keeps its hint beyond the first 10 s.
  double lastShake_ = -kHintAfterIdle, lastBattery_ = 0;
  float hintAlpha_ = 0;
};

// Returns early at the first failure and leaves the clean-up to the destructors. A missing window
// or SDL renderer gives kDesktopUnavailable, while a scene renderer that can't be built gives 1.
int DesktopSession::open() {
  std::string why;
  if (!desktopAvailable(why)) {
    std::cerr << "tremor: cannot open a window: " << why << "\n";
    return kDesktopUnavailable;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::cerr << "tremor: cannot start SDL video: " << SDL_GetError() << "\n";
    return kDesktopUnavailable;
  }
  // Controllers and sensors are optional: without them the keys and the mouse shake.
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR);
  w_.window = SDL_CreateWindow(
      options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options_.width, options_.height,
      SDL_WINDOW_RESIZABLE | (options_.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
  if (!w_.window) {
    std::cerr << "tremor: cannot open a window: " << SDL_GetError() << "\n";
    return kDesktopUnavailable;
  }
  w_.renderer = SDL_CreateRenderer(w_.window, -1, SDL_RENDERER_ACCELERATED);
  // Software drawing is the fallback when no accelerated renderer can be created.
  if (!w_.renderer) w_.renderer = SDL_CreateRenderer(w_.window, -1, SDL_RENDERER_SOFTWARE);
  if (!w_.renderer) {
    std::cerr << "tremor: cannot draw in the window: " << SDL_GetError() << "\n";
    return kDesktopUnavailable;
  }
  // The scene is sized by the renderer's output in pixels, which need not equal the window size
  // asked for, in fullscreen for one.
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(w_.renderer, &outW, &outH);
  try {
    scene_ = std::make_unique<SceneRenderer>(outW, outH);
  } catch (const RenderError& e) {
    std::cerr << "tremor: " << e.what() << "\n";
    return 1;
  }
  makePicture();
  engine_.setScreenSize(outW, outH);

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  w_.imgui = true;
  // Keeps ImGui from writing its window layout to a settings file.
  ImGui::GetIO().IniFilename = nullptr;
  ImGui::StyleColorsDark();
  ImGui::GetStyle().WindowRounding = 6;
  w_.imguiSdl = ImGui_ImplSDL2_InitForSDLRenderer(w_.window);
  imguiRenderer_ = std::make_unique<ImGuiRenderer>(w_.renderer);
  // If the font search finds nothing, ImGui falls back to face 0 of the file the scene renderer
  // uses.
  font_ = std::make_unique<GuiFont>(findGameFont().value_or(FontFace{scene_->fontFile(), 0}), 16);
  hint_ = engine_.strings.text("desktop.shakeHint");
  // Noted before the first frame, so the first atlas is already built with the hint's characters.
  font_->note(hint_);
  gui_ = std::make_unique<ImGuiGui>(*font_);
  inspector_ = std::make_unique<Inspector>(*font_);
  // The old backends are saved before the new ones go in; the destructor relies on installed_
  // being set only once both are known.
  oldRenderer_ = engine_.renderer;
  oldGui_ = engine_.gui;
  installed_ = true;
  engine_.renderer = scene_.get();
  engine_.gui = gui_.get();

  ticksPerSecond_ = SDL_GetPerformanceFrequency();
  // The clock starts after all the setup, so loading time isn't counted in the first frame's step.
  started_ = last_ = SDL_GetPerformanceCounter();
  return 0;
}

// Translates one event for the engine, the shake input or the text field. ImGui has already seen
// the event; its WantCapture flags tell whether a debug window claims the mouse or keyboard, in
// which case the game is mostly kept out.
bool DesktopSession::handle(const SDL_Event& e) {
  const ImGuiIO& io = ImGui::GetIO();
  switch (e.type) {
    case SDL_QUIT:
      return false;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          engine_.queue(notice(host::InputEvent::Kind::Focus, true));
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          engine_.queue(notice(host::InputEvent::Kind::Focus, false));
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
          minimised_ = true;
          engine_.queue(notice(host::InputEvent::Kind::Pause, true));
          break;
        case SDL_WINDOWEVENT_RESTORED:
          // SDL also sends this event when a maximised window returns to its normal size, so the
          // pause is lifted only if a minimise came before.
          if (minimised_) engine_.queue(notice(host::InputEvent::Kind::Pause, false));
          minimised_ = false;
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
          int outW = 0, outH = 0;
          SDL_GetRendererOutputSize(w_.renderer, &outW, &outH);
          // Skips empty sizes and repeats. On a real change the scene is resized first, because
          // makePicture() reads the new size and surface from it.
          if (outW > 0 && outH > 0 && (outW != scene_->width() || outH != scene_->height())) {
            scene_->resize(outW, outH);
            engine_.setScreenSize(outW, outH);
            makePicture();
          }
          break;
        }
        default:
          break;
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
      // The right button goes to the shake input even when ImGui wants the mouse; the capture test
      // below concerns the left one.
      if (e.button.button == SDL_BUTTON_RIGHT) shake_.setRightButton(true);
      if (e.button.button != SDL_BUTTON_LEFT || io.WantCaptureMouse) break;
      // Remembers that the game received the press. Until release, moves reach it even over a
      // debug window, and a release is queued only for a press it was given, so downs and ups stay
      // paired.
      pointerHeld_ = true;
      typing_.press(engine_, toScreen(e.button.x, e.button.y));
      engine_.queue({host::InputEvent::Kind::PointerDown, toScreen(e.button.x, e.button.y)});
      break;
    case SDL_MOUSEMOTION:
      shake_.mouseMotion(static_cast<float>(e.motion.xrel));
      if (pointerHeld_ || !io.WantCaptureMouse)
        engine_.queue({host::InputEvent::Kind::PointerMove, toScreen(e.motion.x, e.motion.y)});
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_RIGHT) shake_.setRightButton(false);
      if (e.button.button != SDL_BUTTON_LEFT || !pointerHeld_) break;
      pointerHeld_ = false;
      engine_.queue({host::InputEvent::Kind::PointerUp, toScreen(e.button.x, e.button.y)});
      break;
    case SDL_TEXTINPUT:
      if (!io.WantCaptureKeyboard) typing_.type(e.text.text);
      break;
    case SDL_KEYDOWN:
      // F1 and F11 are tested before ImGui's keyboard capture, so they work while a debug field
      // has the focus.
      if (e.key.keysym.sym == SDLK_F1) {
        inspector_->toggle();
      } else if (e.key.keysym.sym == SDLK_F11) {
        const bool full = (SDL_GetWindowFlags(w_.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        SDL_SetWindowFullscreen(w_.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
      } else if (io.WantCaptureKeyboard) {
        break;
      } else if (!typing_.key(e.key.keysym.sym) && !e.key.repeat &&
                 (e.key.keysym.sym == SDLK_LEFT || e.key.keysym.sym == SDLK_RIGHT)) {
        // Keys go to the focused text field first; otherwise the arrows shake.
        shake_.keyDown(e.key.keysym.sym == SDLK_RIGHT);
      }
      break;
    // Releases aren't filtered by capture: a key pressed in the game and let go after a debug
    // window took the keyboard would otherwise stay down for the shake input.
    case SDL_KEYUP:
      if (e.key.keysym.sym == SDLK_LEFT || e.key.keysym.sym == SDLK_RIGHT)
        shake_.keyUp(e.key.keysym.sym == SDLK_RIGHT);
      break;
    case SDL_CONTROLLERDEVICEADDED:
      // In this event "which" is a device index, as the open call expects; in the removal event
      // below it is an instance id, hence the comparison through the joystick there.
      if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
        if (SDL_GameControllerHasSensor(c, SDL_SENSOR_ACCEL))
          SDL_GameControllerSetSensorEnabled(c, SDL_SENSOR_ACCEL, SDL_TRUE);
        w_.controllers.push_back(c);
      }
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      std::erase_if(w_.controllers, [&](SDL_GameController* c) {
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) != e.cdevice.which) return false;
        SDL_GameControllerClose(c);
        return true;
      });
      break;
    default:
      break;
  }
  return true;
}

// The order matters: font atlas, events, clock, shake, ImGui frame with the engine inside it, then
// drawing.
bool DesktopSession::frame() {
  // Done before NewFrame because the atlas can't change during an ImGui frame. The first call
  // always builds it, and characters noted while a frame runs are added here on the next pass.
  if (font_->rebuildIfNeeded()) imguiRenderer_->uploadFonts();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    ImGui_ImplSDL2_ProcessEvent(&e);
    // The close is remembered rather than acted on at once, so the rest of the queue is still
    // drained.
    if (!handle(e)) quit_ = true;
  }
  if (quit_ || engine_.quitRequested()) return false;

  frameStart_ = SDL_GetPerformanceCounter();
  // The lower bound keeps the step above zero even if the counter hasn't moved.
  const float dt = std::clamp(static_cast<float>(frameStart_ - last_) / static_cast<float>(ticksPerSecond_),
                              1e-4f, kLongestFrame);
  last_ = frameStart_;
  const double now = seconds(frameStart_);
  if (options_.liveBattery && now - lastBattery_ >= kBatteryEvery) {
    engine_.device.batteryLevel = queryBatteryLevel();
    lastBattery_ = now;
  }
  // The fresh sensor reading goes in before shake_.frame() works out the acceleration, and the
  // engine gets that before its own frame runs.
  shake_.setSensor(readAccelerometer(w_.controllers));
  engine_.setAcceleration(shake_.frame());
  if (shake_.usedLastFrame()) lastShake_ = now;

  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  // Restarts the numbering of the debug controls. The engine's behaviours may draw such controls,
  // so engine_.frame() has to sit between NewFrame and Render.
  gui_->beginFrame();
  engine_.frame(dt);
  inspector_->draw(engine_);
  // With a last shake at 12 s the hint fades out and comes back once the clock passes 37 s. During
  // the first 10 s it shows even while the player shakes.
  const bool wantHint = now < kHintFirstShown || now - lastShake_ > kHintAfterIdle;
  // Moves 2.5 per second, so a full fade takes 0.4 s, or about 24 frames at 60 frames a second.
  hintAlpha_ = std::clamp(hintAlpha_ + (wantHint ? dt : -dt) * 2.5f, 0.0f, 1.0f);
  drawHint(hintAlpha_, hint_, engine_);
  ImGui::Render();

  // The scene covers the whole output, then ImGui's triangles go over it, and the present shows
  // both together.
  scene_->draw(engine_);
  SDL_UpdateTexture(w_.picture, nullptr, scene_->surface()->pixels, scene_->surface()->pitch);
  SDL_RenderCopy(w_.renderer, w_.picture, nullptr, nullptr);
  imguiRenderer_->render(ImGui::GetDrawData());
  SDL_RenderPresent(w_.renderer);
  // The game may have asked to quit during this frame; its last picture is still shown.
  return !engine_.quitRequested();
}

void DesktopSession::waitForNextFrame() {
  // While minimised the game waits, as a phone's app does in the background.
  while (minimised_ && !quit_) {
    // Passing null leaves the event in the queue for frame() to read. Any event ends the wait, and
    // the restore event is what clears minimised_; otherwise it checks again each 250 ms.
    if (SDL_WaitEventTimeout(nullptr, 250) == 1) break;
  }
  const int rate = engine_.time.targetFrameRate > 0 ? engine_.time.targetFrameRate : 60;
  // Counted from this frame's start, so the work already done is part of the interval: at 60 a
  // second, a frame that took 10 ms waits about 6.7 ms. A late frame doesn't wait, and the delay
  // isn't made up later.
  const Uint64 due = frameStart_ + ticksPerSecond_ / static_cast<Uint64>(rate);
  for (Uint64 t = SDL_GetPerformanceCounter(); t < due; t = SDL_GetPerformanceCounter()) {
    const double left = static_cast<double>(due - t) / static_cast<double>(ticksPerSecond_);
    // Sleeps until about 1 ms before the due time and spins through the rest, since a sleep may
    // overrun. With 10 ms left it sleeps 9; at 2 ms or less it just polls the counter.
    if (left > 0.002) SDL_Delay(static_cast<Uint32>((left - 0.001) * 1000));
  }
}

}  // namespace

int runDesktop(host::Engine& engine, const DesktopOptions& options) {
  DesktopSession session(engine, options);
  if (const int status = session.open()) return status;
  while (session.frame()) session.waitForNextFrame();
  return 0;
}

}  // namespace app
