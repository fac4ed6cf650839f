// The engine: the running scene, its services, and the one frame loop. The frame's order is written
// once, in Engine::frame.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "host/audio.h"
#include "host/backend.h"
#include "host/clock.h"
#include "host/device.h"
#include "host/input.h"
#include "host/log.h"
#include "host/physics.h"
#include "host/random.h"
#include "host/scene.h"
#include "host/scene_loader.h"
#include "host/store.h"
#include "host/strings.h"
#include "host/timing.h"

namespace host {

class Behaviour;
class Collider2D;
class Button;
struct MethodInfo;

struct EngineConfig {
  std::string scenesDir = "scenes";
  std::string dataDir;  // where settings.db and services.db live
  uint64_t seed = 1;
  Device device;
  int screenWidth = 1280, screenHeight = 720;
  // Choices of the command line that services read, such as "ads" = "watch".
  std::map<std::string, std::string> options;
};

// Input that arrives between frames, applied in the frame's input step in arrival order.
struct InputEvent {
  enum class Kind { PointerDown, PointerMove, PointerUp, Focus, Pause, Send };
  InputEvent(Kind k, Vec2 at = {}) : kind(k), screen(at) {}  // NOLINT: {kind, point} reads best
  Kind kind;
  Vec2 screen;                 // pointer events, pixels from the top left as front ends report them
  bool flag = false;           // focus and pause
  std::string object, method;  // send
  std::optional<int> arg;
};

class Engine {
 public:
  explicit Engine(EngineConfig config);
  ~Engine();

  // Scene control. A load asked for during a frame takes effect at that frame's end.
  void loadScene(const std::string& name);
  void reloadScene();
  void loadSceneNow(const std::string& name);  // start-up; throws SceneError on a bad file
  // Makes a scene built elsewhere (a test's, say) the running one, as a load would.
  void startScene(std::unique_ptr<Scene> next);
  Scene& scene() { return *scene_; }
  bool hasScene() const { return scene_ != nullptr; }
  void dontDestroyOnLoad(GameObject& root);
  void quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  // One frame of the given unscaled length, in the documented order.
  void frame(float unscaledDt);
  void queue(InputEvent e) { pending_.push_back(std::move(e)); }
  void setAcceleration(Vec3 a) { input.acceleration = a; }

  // Lookups used by behaviours and by the runner.
  GameObject& find(std::string_view nameOrPath);  // throws LookupError
  GameObject* tryFind(std::string_view nameOrPath);
  GameObject& instantiate(const ObjectRef& templ, Vec3 position, float rotation);
  void destroy(GameObject& o);

  // Scheduled calls in scaled game time; they die with their behaviour's object.
  void schedule(Behaviour& b, const std::string& method, float delay, float rate);
  // Runs a method by name with the failure rule: a failed lookup is logged, the caller goes on.
  // `stepKind` names the way the call came ("message", "press", "scheduled call", "animation event").
  static void dispatch(Behaviour& b, const std::string& method, std::optional<int> arg, const char* stepKind);
  static void dispatch(Behaviour& b, const MethodInfo& method, std::optional<int> arg, const char* stepKind);

  // Screen and camera.
  Vec3 screenToWorld(Vec3 screen) const;  // pixels from the bottom left, z = depth from the camera
  Vec2 worldToScreen(Vec2 world) const;
  GameObject* mainCamera() const;
  int screenWidth() const { return config_.screenWidth; }
  int screenHeight() const { return config_.screenHeight; }
  void setScreenSize(int w, int h);
  // Screen rectangle of a widget in pixels from the bottom left; false when it has no layout.
  bool widgetRect(const GameObject& o, Vec2& min, Vec2& max) const;
  // Whether a widget is drawn and takes hits: active, its image or text enabled, every panel open.
  bool widgetTakesHits(const GameObject& o) const;
  // The topmost widget a press at the point lands on (before going up to its button), or null.
  GameObject* widgetUnder(Vec2 screenBottomLeft) const { return widgetAt(screenBottomLeft); }

  // Where a finger presses the object: its widget's centre, or else its collider's, as the runner's click
  // does.
  Vec2 clickPoint(const GameObject& o) const;  // screen pixels from the top left

  // Services.
  Log log;  // first: the store and the services write to it
  Time time;
  WallClock clock;
  Input input;
  Random random;
  Random effectsRandom{7};  // particles draw from their own generator, so effects never change play
  Device device;
  PhysicsWorld physics;
  std::unique_ptr<SettingsStore> store;
  StringTable strings;  // the texts of the device's language, set by the front end at start
  AudioBackend* audio = nullptr;
  // Plays through `backend` (which outlives the engine), reporting to this engine's log.
  void useAudio(AudioBackend* backend) {
    audio = backend;
    if (backend) backend->log = &log;
  }
  RenderBackend* renderer = nullptr;
  GuiBackend* gui = nullptr;
  const EngineConfig& config() const { return config_; }
  // Hooks the front ends use: after each frame (drawing) and per named step for profiling.
  std::function<void(Engine&)> afterFrame;
  std::vector<std::function<void(Engine&)>> onSceneLoaded;

  long frameIndex() const { return time.frameCount; }

  // State that lives exactly as long as the engine, one of each type, made on first use: the
  // services' clients, values the game keeps for the life of the app. A type with
  // `void sceneLoaded(Engine&)` hears of every scene load. Freed after the scenes, newest first.
  template <class T>
  T& part();

 private:
  void applyInput();
  void routePointerDown(Vec2 screenTopLeft);
  void routePointerUp(Vec2 screenTopLeft);
  void routePointerMove(Vec2 screenTopLeft);
  void updateHover();
  GameObject* widgetAt(Vec2 screenBottomLeft) const;
  GameObject* pressTarget(GameObject* hit) const;
  Collider2D* colliderAt(Vec2 screenBottomLeft);
  // widgetAt and colliderAt through pointerHits_.
  GameObject* widgetHit(Vec2 screenBottomLeft);
  Collider2D* colliderHit(Vec2 screenBottomLeft);
  void runStarts();
  void runPhysics();
  void runScheduled();
  void runAnimation();
  void runGui();
  void finishLoad();
  void retire(Scene& old);
  void awakeTree(GameObject& root);
  void wake(Behaviour& b);
  void deliverContacts(const std::vector<ContactEvent>& events);
  void runPressList(Button& button);
  template <class F>
  void forEachBehaviour(const std::vector<Behaviour*>& list, std::string_view step, F&& f);

  struct Scheduled {
    ObjectRef object;
    Behaviour* behaviour;
    std::string method;
    double due;
    float rate;  // 0 for once
  };

  EngineConfig config_;
  World world_;  // shared by the running scene and the objects kept across loads
  SceneFiles sceneFiles_;
  std::unique_ptr<Scene> scene_;
  std::vector<std::unique_ptr<GameObject>> kept_;
  std::vector<ObjectRef> keptRefs_;
  std::optional<std::string> loadRequested_;
  bool quitRequested_ = false;
  std::deque<InputEvent> pending_;
  std::vector<Scheduled> scheduled_;
  ObjectRef pressedObject_;
  ObjectRef pressedWidget_;
  ObjectRef hoverObject_;
  Vec2 lastPointer_;
  bool pointerMoved_ = false;
  // The pointer's hit tests within one input step: a tap's down, up and hover test one point, and
  // the answers hold while no behaviour step has run since (World::stepsRun). Physics, animation
  // and drawing move things without a step, so answers never outlive the input step.
  struct PointerHits {
    bool valid = false;
    Vec2 at;
    uint64_t steps = 0;
    GameObject* widget = nullptr;
    bool colliderTested = false;  // colliderAt is asked only where no widget takes the point
    Collider2D* collider = nullptr;
  };
  PointerHits pointerHits_;
  NullGui nullGui_;
  std::vector<std::pair<const std::type_info*, std::shared_ptr<void>>> parts_;
};

template <class T>
T& Engine::part() {
  for (const auto& [type, p] : parts_)
    if (*type == typeid(T)) return *static_cast<T*>(p.get());
  auto made = std::make_shared<T>();
  T& ref = *made;
  parts_.emplace_back(&typeid(T), std::move(made));
  if constexpr (requires { ref.sceneLoaded(*this); })
    onSceneLoaded.push_back([&ref](Engine& e) { ref.sceneLoaded(e); });
  return ref;
}

}  // namespace host
