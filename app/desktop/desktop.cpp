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
#include "app/desktop/shake_input.h"
#include "app/render/font_finder.h"
#include "app/render/scene_renderer.h"
#include "host/engine.h"
#include "host/widgets.h"

namespace app {
namespace {

constexpr float kLongestFrame = 0.25f;  // a stall (dragging the window, a breakpoint) counts as this
constexpr double kBatteryEvery = 60;    // seconds between battery readings
constexpr double kHintFirstShown = 10;  // the shaking hint shows this long at start...
constexpr double kHintAfterIdle = 25;   // ...and again after this long without shaking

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
  bool imgui = false, imguiSdl = false;
  std::vector<SDL_GameController*> controllers;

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

// Puts the engine's backends back as they were when the loop ends.
struct BackendsInstalled {
  host::Engine& engine;
  host::RenderBackend* renderer;
  host::GuiBackend* gui;
  ~BackendsInstalled() {
    engine.renderer = renderer;
    engine.gui = gui;
  }
};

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

size_t utf8Length(const std::string& s) {
  return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xc0) != 0x80; }));
}

void dropLastCharacter(std::string& s) {
  while (!s.empty()) {
    const bool lead = (s.back() & 0xc0) != 0x80;
    s.pop_back();
    if (lead) break;
  }
}

// The text field the player is typing into, and the text widget that shows it.
class Typing {
 public:
  // A press on the screen focuses the field under it, or none.
  void press(host::Engine& engine, host::Vec2 topLeft) {
    if (!engine.hasScene()) return;
    host::InputField* hit = nullptr;
    const host::Vec2 p{topLeft.x, static_cast<float>(engine.screenHeight()) - topLeft.y};
    for (host::GameObject* o : engine.scene().allObjects()) {
      auto* field = o->tryGet<host::InputField>();
      if (!field) continue;
      field->focused = false;
      host::Vec2 min, max;
      if (field->enabled && o->activeInHierarchy() && engine.widgetRect(*o, min, max) && p.x >= min.x &&
          p.x <= max.x && p.y >= min.y && p.y <= max.y)
        hit = field;
    }
    focus(hit);
  }
  void type(const std::string& utf8) {
    if (!field() || utf8Length(field_->text) + utf8Length(utf8) > field_->characterLimit) return;
    field_->text += utf8;
    show();
  }
  void backspace() {
    if (!field()) return;
    dropLastCharacter(field_->text);
    show();
  }
  void focus(host::InputField* f) {
    if (field_ && field()) field_->focused = false;
    field_ = f;
    owner_ = f ? host::ObjectRef(&f->gameObject()) : host::ObjectRef();
    if (f) {
      f->focused = true;
      SDL_StartTextInput();
    } else {
      SDL_StopTextInput();
    }
  }
  bool active() { return field() != nullptr; }

 private:
  host::InputField* field() {
    if (!owner_ || owner_->tryGet<host::InputField>() != field_) field_ = nullptr;
    return field_;
  }
  void show() {
    if (host::GameObject* o = field_->textComponent.get())
      if (auto* t = o->tryGet<host::Text>()) t->text = field_->text;
  }
  host::InputField* field_ = nullptr;
  host::ObjectRef owner_;
};

void drawHint(float alpha, const std::string& hint, int width, int height) {
  if (alpha <= 0.01f) return;
  // Bottom right, over the harbour, where no panel or button of the game sits.
  ImGui::SetNextWindowPos({static_cast<float>(width) - 14, static_cast<float>(height) - 34}, ImGuiCond_Always,
                          {1, 1});
  ImGui::SetNextWindowBgAlpha(0.55f * alpha);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 12);
  ImGui::PushStyleVar(ImGuiStyleVar_Alpha, alpha);
  ImGui::Begin("##shake hint", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_AlwaysAutoResize |
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                   ImGuiWindowFlags_NoNav);
  ImGui::TextUnformatted(hint.c_str());
  ImGui::End();
  ImGui::PopStyleVar(2);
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
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    why = SDL_GetError();
    return false;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool windowless =
      !driver || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0;
  const bool ok = !windowless && SDL_GetNumVideoDisplays() > 0;
  if (!ok)
    why = windowless ? std::string("the video driver \"") + (driver ? driver : "") + "\" shows no window"
                     : "no display";
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return ok;
}

int runDesktop(host::Engine& engine, const DesktopOptions& options) {
  std::string why;
  if (!desktopAvailable(why)) {
    std::cerr << "tremor: cannot open a window: " << why << "\n";
    return kDesktopUnavailable;
  }
  Window w;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::cerr << "tremor: cannot start SDL video: " << SDL_GetError() << "\n";
    return kDesktopUnavailable;
  }
  // Controllers and sensors are optional: without them the keys and the mouse shake.
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR);
  w.window = SDL_CreateWindow(
      options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width, options.height,
      SDL_WINDOW_RESIZABLE | (options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
  if (!w.window) {
    std::cerr << "tremor: cannot open a window: " << SDL_GetError() << "\n";
    return kDesktopUnavailable;
  }
  w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_ACCELERATED);
  if (!w.renderer) w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_SOFTWARE);
  if (!w.renderer) {
    std::cerr << "tremor: cannot draw in the window: " << SDL_GetError() << "\n";
    return kDesktopUnavailable;
  }
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(w.renderer, &outW, &outH);

  std::unique_ptr<SceneRenderer> scene;
  try {
    scene = std::make_unique<SceneRenderer>(outW, outH);
  } catch (const RenderError& e) {
    std::cerr << "tremor: " << e.what() << "\n";
    return 1;
  }
  auto makePicture = [&] {
    if (w.picture) SDL_DestroyTexture(w.picture);
    w.picture = SDL_CreateTexture(w.renderer, scene->surface()->format->format, SDL_TEXTUREACCESS_STREAMING,
                                  scene->width(), scene->height());
  };
  makePicture();
  engine.setScreenSize(outW, outH);

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  w.imgui = true;
  ImGui::GetIO().IniFilename = nullptr;
  ImGui::StyleColorsDark();
  ImGui::GetStyle().WindowRounding = 6;
  w.imguiSdl = ImGui_ImplSDL2_InitForSDLRenderer(w.window);
  ImGuiRenderer imguiRenderer(w.renderer);
  GuiFont font(findGameFont().value_or(FontFace{scene->fontFile(), 0}), 16);
  const std::string hint = engine.strings.text("desktop.shakeHint");
  font.note(hint);
  ImGuiGui gui(font);
  Inspector inspector(font);
  const BackendsInstalled restore{engine, engine.renderer, engine.gui};
  engine.renderer = scene.get();
  engine.gui = &gui;

  ShakeInput shake;
  Typing typing;
  bool pointerHeld = false, minimised = false;
  const Uint64 ticksPerSecond = SDL_GetPerformanceFrequency();
  const Uint64 started = SDL_GetPerformanceCounter();
  Uint64 last = started;
  double lastShake = -kHintAfterIdle, lastBattery = 0;
  float hintAlpha = 0;
  auto seconds = [&](Uint64 t) {
    return static_cast<double>(t - started) / static_cast<double>(ticksPerSecond);
  };
  auto toScreen = [&](int x, int y) {
    int winW = 1, winH = 1;
    SDL_GetWindowSize(w.window, &winW, &winH);
    return host::Vec2{
        static_cast<float>(x) * static_cast<float>(scene->width()) / static_cast<float>(std::max(winW, 1)),
        static_cast<float>(y) * static_cast<float>(scene->height()) / static_cast<float>(std::max(winH, 1))};
  };

  for (;;) {
    if (font.rebuildIfNeeded()) imguiRenderer.uploadFonts();
    bool quit = false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      ImGui_ImplSDL2_ProcessEvent(&e);
      const ImGuiIO& io = ImGui::GetIO();
      switch (e.type) {
        case SDL_QUIT:
          quit = true;
          break;
        case SDL_WINDOWEVENT:
          switch (e.window.event) {
            case SDL_WINDOWEVENT_FOCUS_GAINED:
              engine.queue(notice(host::InputEvent::Kind::Focus, true));
              break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
              engine.queue(notice(host::InputEvent::Kind::Focus, false));
              break;
            case SDL_WINDOWEVENT_MINIMIZED:
              minimised = true;
              engine.queue(notice(host::InputEvent::Kind::Pause, true));
              break;
            case SDL_WINDOWEVENT_RESTORED:
              if (minimised) engine.queue(notice(host::InputEvent::Kind::Pause, false));
              minimised = false;
              break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
              SDL_GetRendererOutputSize(w.renderer, &outW, &outH);
              if (outW > 0 && outH > 0 && (outW != scene->width() || outH != scene->height())) {
                scene->resize(outW, outH);
                engine.setScreenSize(outW, outH);
                makePicture();
              }
              break;
            default:
              break;
          }
          break;
        case SDL_MOUSEBUTTONDOWN:
          if (e.button.button == SDL_BUTTON_RIGHT) shake.setRightButton(true);
          if (e.button.button != SDL_BUTTON_LEFT || io.WantCaptureMouse) break;
          pointerHeld = true;
          typing.press(engine, toScreen(e.button.x, e.button.y));
          engine.queue({host::InputEvent::Kind::PointerDown, toScreen(e.button.x, e.button.y)});
          break;
        case SDL_MOUSEMOTION:
          shake.mouseMotion(static_cast<float>(e.motion.xrel));
          if (pointerHeld || !io.WantCaptureMouse)
            engine.queue({host::InputEvent::Kind::PointerMove, toScreen(e.motion.x, e.motion.y)});
          break;
        case SDL_MOUSEBUTTONUP:
          if (e.button.button == SDL_BUTTON_RIGHT) shake.setRightButton(false);
          if (e.button.button != SDL_BUTTON_LEFT || !pointerHeld) break;
          pointerHeld = false;
          engine.queue({host::InputEvent::Kind::PointerUp, toScreen(e.button.x, e.button.y)});
          break;
        case SDL_TEXTINPUT:
          if (!io.WantCaptureKeyboard) typing.type(e.text.text);
          break;
        case SDL_KEYDOWN:
          if (e.key.keysym.sym == SDLK_F1) {
            inspector.toggle();
          } else if (e.key.keysym.sym == SDLK_F11) {
            const bool full = (SDL_GetWindowFlags(w.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
            SDL_SetWindowFullscreen(w.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
          } else if (io.WantCaptureKeyboard) {
            break;
          } else if (typing.active()) {
            if (e.key.keysym.sym == SDLK_BACKSPACE) typing.backspace();
            if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_ESCAPE) typing.focus(nullptr);
          } else if (!e.key.repeat && (e.key.keysym.sym == SDLK_LEFT || e.key.keysym.sym == SDLK_RIGHT)) {
            shake.keyDown(e.key.keysym.sym == SDLK_RIGHT);
          }
          break;
        case SDL_KEYUP:
          if (e.key.keysym.sym == SDLK_LEFT || e.key.keysym.sym == SDLK_RIGHT)
            shake.keyUp(e.key.keysym.sym == SDLK_RIGHT);
          break;
        case SDL_CONTROLLERDEVICEADDED:
          if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
            if (SDL_GameControllerHasSensor(c, SDL_SENSOR_ACCEL))
              SDL_GameControllerSetSensorEnabled(c, SDL_SENSOR_ACCEL, SDL_TRUE);
            w.controllers.push_back(c);
          }
          break;
        case SDL_CONTROLLERDEVICEREMOVED:
          std::erase_if(w.controllers, [&](SDL_GameController* c) {
            if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) != e.cdevice.which) return false;
            SDL_GameControllerClose(c);
            return true;
          });
          break;
        default:
          break;
      }
    }
    if (quit || engine.quitRequested()) break;

    const Uint64 frameStart = SDL_GetPerformanceCounter();
    const float dt = std::clamp(static_cast<float>(frameStart - last) / static_cast<float>(ticksPerSecond),
                                1e-4f, kLongestFrame);
    last = frameStart;
    const double now = seconds(frameStart);
    if (options.liveBattery && now - lastBattery >= kBatteryEvery) {
      engine.device.batteryLevel = queryBatteryLevel();
      lastBattery = now;
    }
    shake.setSensor(readAccelerometer(w.controllers));
    engine.setAcceleration(shake.frame());
    if (shake.usedLastFrame()) lastShake = now;

    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    gui.beginFrame();
    engine.frame(dt);
    inspector.draw(engine);
    const bool wantHint = now < kHintFirstShown || now - lastShake > kHintAfterIdle;
    hintAlpha = std::clamp(hintAlpha + (wantHint ? dt : -dt) * 2.5f, 0.0f, 1.0f);
    drawHint(hintAlpha, hint, scene->width(), scene->height());
    ImGui::Render();

    scene->draw(engine);
    SDL_UpdateTexture(w.picture, nullptr, scene->surface()->pixels, scene->surface()->pitch);
    SDL_RenderCopy(w.renderer, w.picture, nullptr, nullptr);
    imguiRenderer.render(ImGui::GetDrawData());
    SDL_RenderPresent(w.renderer);
    if (engine.quitRequested()) break;

    // While minimised the game waits, as a phone's app does in the background.
    while (minimised && !quit) {
      if (SDL_WaitEventTimeout(nullptr, 250) == 1) break;
    }
    const int rate = engine.time.targetFrameRate > 0 ? engine.time.targetFrameRate : 60;
    const Uint64 due = frameStart + ticksPerSecond / static_cast<Uint64>(rate);
    for (Uint64 t = SDL_GetPerformanceCounter(); t < due; t = SDL_GetPerformanceCounter()) {
      const double left = static_cast<double>(due - t) / static_cast<double>(ticksPerSecond);
      if (left > 0.002) SDL_Delay(static_cast<Uint32>((left - 0.001) * 1000));
    }
  }
  return 0;
}

}  // namespace app
