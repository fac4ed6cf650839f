#include "host/engine.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <typeinfo>

#include "host/animator.h"
#include "host/audio.h"
#include "host/behaviour.h"
#include "host/log.h"
#include "host/registry.h"
#include "host/scene_loader.h"
#include "host/widgets.h"

namespace host {

namespace {

// The component as that exact class, which none of the engine's own component classes derive from.
template <class T>
T* exactly(Component& c) {
  return c.isExactly<T>() ? static_cast<T*>(&c) : nullptr;
}
}  // namespace

Engine::Engine(EngineConfig config) : random(config.seed), device(config.device), config_(std::move(config)) {
  gui = &nullGui_;
  if (!config_.dataDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(config_.dataDir, ec);
    store = std::make_unique<SettingsStore>(config_.dataDir + "/settings.db", &log);
  } else {
    store = std::make_unique<SettingsStore>(":memory:", &log);
  }
}

Engine::~Engine() {
  scene_.reset();
  kept_.clear();
  onSceneLoaded.clear();
  while (!parts_.empty()) parts_.pop_back();
  if (audio && audio->log == &log) audio->log = nullptr;
}

// ---- scene control ----

void Engine::loadScene(const std::string& name) {
  loadRequested_ = name;
}

void Engine::reloadScene() {
  loadRequested_ = scene_ ? scene_->name() : std::string("scene-main");
}

void Engine::loadSceneNow(const std::string& name) {
  const std::string file = config_.scenesDir + "/" + name + ".json";
  startScene(sceneFiles_.load(file));
}

void Engine::startScene(std::unique_ptr<Scene> next) {
  if (scene_) {
    for (const ObjectRef& ref : keptRefs_) {
      if (GameObject* o = ref.get(); o && &o->scene() == scene_.get() && !o->parent())
        kept_.push_back(scene_->detachRoot(*o));
    }
    for (Behaviour* b : scene_->behaviours())
      if (b->awoken()) runStep(*b, "destruction", [b] { b->onDestroy(); });
  }
  scheduled_.erase(std::remove_if(scheduled_.begin(), scheduled_.end(),
                                  [&](const Scheduled& s) {
                                    GameObject* o = s.object.get();
                                    return !o || std::none_of(kept_.begin(), kept_.end(), [&](const auto& k) {
                                      for (const GameObject* p = o; p; p = p->parent())
                                        if (p == k.get()) return true;
                                      return false;
                                    });
                                  }),
                   scheduled_.end());
  pressedObject_ = {};
  pressedWidget_ = {};
  hoverObject_ = {};
  std::unique_ptr<Scene> old = std::move(scene_);
  next->joinWorld(world_, *this);
  scene_ = std::move(next);
  for (auto& k : kept_) scene_->adoptRoot(std::move(k));
  kept_.clear();
  if (old) {
    retire(*old);
    old.reset();
  }
  time.timeSinceLevelLoad = 0;
  physics.sync(*scene_);
  // Objects made or switched on by these creation steps are listed again and wake next frame.
  scene_->takeToWake();
  {
    const SettingsStore::ReadBatch reads(*store);
    for (GameObject* root : std::vector<GameObject*>(scene_->roots())) awakeTree(*root);
  }
  for (const auto& hook : onSceneLoaded) hook(*this);
}

// The scene left behind leaves the physics world and the audio before it is freed.
void Engine::retire(Scene& old) {
  physics.forgetScene(old);
  for (AudioSource* a : old.audioSources()) a->stop();
}

void Engine::dontDestroyOnLoad(GameObject& root) {
  GameObject* r = &root;
  while (r->parent()) r = r->parent();
  if (std::find(keptRefs_.begin(), keptRefs_.end(), ObjectRef(r)) == keptRefs_.end())
    keptRefs_.push_back(ObjectRef(r));
}

void Engine::wake(Behaviour& b) {
  if (b.awoken_) return;
  b.awoken_ = true;
  runStep(b, "creation", [&b] { b.awake(); });
}

void Engine::awakeTree(GameObject& root) {
  if (!root.activeInHierarchy()) return;
  std::vector<GameObject*> objects;
  root.collectInChildren(objects, false);
  // Only objects appearing for the first time: creation steps first, in creation order, then what
  // plays on load.
  std::erase_if(objects, [](GameObject* o) { return o->woken_; });
  for (GameObject* o : objects) o->woken_ = true;
  for (GameObject* o : objects)
    for (const auto& c : o->components())
      if (auto* t = exactly<Text>(*c); t && !t->key.empty() && strings.has(t->key))
        t->text = strings.text(t->key);
  // The behaviours each object has when its turn comes (components are never taken off an object).
  for (GameObject* o : objects)
    for (size_t i = 0, n = o->behaviours().size(); i < n; ++i) wake(*o->behaviours()[i]);
  for (GameObject* o : objects) {
    if (!o->startsOnLoad_ || !o->activeInHierarchy() || o->destroyed()) continue;
    const auto& components = o->components();
    for (size_t i = 0; i < components.size(); ++i)
      if (auto* a = exactly<AudioSource>(*components[i]);
          a && a->playOnAwake && a->enabled && !a->isPlaying())
        a->play();
    for (size_t i = 0; i < components.size(); ++i)
      if (auto* p = exactly<ParticleEmitter>(*components[i]);
          p && p->playOnAwake && p->enabled && !p->playing && p->elapsed == 0)
        p->play();
    for (size_t i = 0; i < components.size(); ++i)
      if (auto* c = exactly<ClipPlayer>(*components[i]); c && !c->playOnStart.empty() && !c->isPlaying())
        c->play(c->playOnStart);
  }
}

// ---- failure rule ----

void Engine::dispatch(Behaviour& b, const std::string& method, std::optional<int> arg, const char* stepKind) {
  const MethodInfo* m = b.classInfo().method(method);
  if (!m) {
    runStep(b, stepKind, [&] { throw LookupError("method " + method); });
    return;
  }
  dispatch(b, *m, arg, stepKind);
}

void Engine::dispatch(Behaviour& b, const MethodInfo& m, std::optional<int> arg, const char* stepKind) {
  runStep(
      b, stepKind, [&] { m.call(b, arg.value_or(0)); }, m.name);
}

template <class F>
void Engine::forEachBehaviour(const std::vector<Behaviour*>& list, std::string_view step, F&& f) {
  // The behaviours there are when the step begins. One added during it has not started, and none
  // leaves the list before the frame ends, so indexes stay good even if the list grows.
  for (size_t i = 0, n = list.size(); i < n; ++i) {
    Behaviour* b = list[i];
    if (!b->started_ || !b->steppable()) continue;
    runStep(*b, step, [&] { f(*b); });
  }
}

// ---- the frame ----

void Engine::frame(float unscaledDt) {
  time.advance(unscaledDt);
  clock.advance(unscaledDt);
  runStarts();
  applyInput();
  runPhysics();
  forEachBehaviour(scene_->updating(), "frame", [](Behaviour& b) { b.update(); });
  runScheduled();
  runAnimation();
  scene_->removeDestroyed();
  finishLoad();
  runGui();
  if (afterFrame) afterFrame(*this);
}

void Engine::runStarts() {
  // In the order they were listed; what their creation steps make or switch on is listed anew.
  for (GameObject* o : scene_->takeToWake()) awakeTree(*o);
  if (scene_->unstarted().empty()) return;
  const std::vector<Behaviour*> snapshot = scene_->unstarted();
  for (Behaviour* b : snapshot) {
    if (b->started_ || !b->awoken_ || !b->steppable()) continue;
    b->started_ = true;
    runStep(*b, "start", [b] { b->start(); });
  }
  std::erase_if(scene_->unstarted(), [](const Behaviour* b) { return b->started(); });
}

void Engine::applyInput() {
  input.releasedThisFrame = false;
  input.pressedThisFrame = false;
  pointerMoved_ = false;
  pointerHits_.valid = false;
  while (!pending_.empty()) {
    InputEvent e = std::move(pending_.front());
    pending_.pop_front();
    switch (e.kind) {
      case InputEvent::Kind::PointerDown:
        routePointerDown(e.screen);
        break;
      case InputEvent::Kind::PointerMove:
        routePointerMove(e.screen);
        break;
      case InputEvent::Kind::PointerUp:
        routePointerUp(e.screen);
        break;
      case InputEvent::Kind::Focus:
        forEachBehaviour(scene_->behaviours(), "focus notice",
                         [&](Behaviour& b) { b.onApplicationFocus(e.flag); });
        break;
      case InputEvent::Kind::Pause:
        forEachBehaviour(scene_->behaviours(), "pause notice",
                         [&](Behaviour& b) { b.onApplicationPause(e.flag); });
        break;
      case InputEvent::Kind::Send: {
        if (GameObject* o = tryFind(e.object))
          sendMessageTo(*o, e.method, e.arg);
        else
          log.write("lookup failed: \"" + e.object + "\" (send " + e.method + ")");
        break;
      }
    }
  }
  if (GameObject* pressed = pressedObject_.get(); pressed && pointerMoved_ && input.pointerDown) {
    for (Behaviour* b : pressed->getAll<Behaviour>())
      if (b->steppable() && b->started_) runStep(*b, "drag", [b] { b->onMouseDrag(); });
  }
  // Hovering follows the pointer: tested when it moved, went down or came up this frame.
  if (pointerMoved_ || input.pressedThisFrame || input.releasedThisFrame) updateHover();
}

namespace {
template <class F>
void toBehaviours(GameObject& o, std::string_view step, F&& f) {
  // By index up to the count at the start: one added during the step has not started.
  const std::vector<Behaviour*>& list = o.behaviours();
  for (size_t i = 0, n = list.size(); i < n; ++i) {
    Behaviour* b = list[i];
    if (!b->steppable() || !b->started()) continue;
    runStep(*b, step, [&] { f(*b); });
    if (o.destroyed()) return;
  }
}
}  // namespace

void Engine::routePointerDown(Vec2 screenTopLeft) {
  const Vec2 p{screenTopLeft.x, static_cast<float>(config_.screenHeight) - screenTopLeft.y};
  input.pointerPosition = p;
  input.pointerDown = true;
  input.pressedThisFrame = true;
  lastPointer_ = p;
  if (GameObject* w = pressTarget(widgetHit(p))) {
    pressedWidget_ = ObjectRef(w);
    if (auto* b = w->tryGet<Button>(); b && b->interactable) b->pressed = true;
    return;
  }
  if (Collider2D* c = colliderHit(p)) {
    pressedObject_ = ObjectRef(&c->gameObject());
    toBehaviours(c->gameObject(), "press", [](Behaviour& b) { b.onMouseDown(); });
  }
}

void Engine::routePointerMove(Vec2 screenTopLeft) {
  const Vec2 p{screenTopLeft.x, static_cast<float>(config_.screenHeight) - screenTopLeft.y};
  if (!(p == lastPointer_)) pointerMoved_ = true;
  input.pointerPosition = p;
  lastPointer_ = p;
}

void Engine::routePointerUp(Vec2 screenTopLeft) {
  const Vec2 p{screenTopLeft.x, static_cast<float>(config_.screenHeight) - screenTopLeft.y};
  input.pointerPosition = p;
  input.pointerDown = false;
  input.releasedThisFrame = true;
  if (GameObject* w = pressedWidget_.get()) {
    pressedWidget_ = {};
    if (auto* b = w->tryGet<Button>()) {
      b->pressed = false;
      if (b->interactable && pressTarget(widgetHit(p)) == w && widgetTakesHits(*w)) runPressList(*b);
    }
  }
  if (GameObject* o = pressedObject_.get()) {
    pressedObject_ = {};
    toBehaviours(*o, "release", [](Behaviour& b) { b.onMouseUp(); });
  }
}

void Engine::runPressList(Button& button) {
  const std::vector<PressTarget> list = button.onClick;
  for (const PressTarget& t : list) {
    GameObject* target = t.target.get();
    if (!target) {
      log.write("lookup failed: press target \"" + t.target.path + "\" of \"" + button.gameObject().path() +
                "\"");
      continue;
    }
    bool received = false;
    for (Behaviour* b : target->getAll<Behaviour>()) {
      if (!b->classInfo().method(t.method)) continue;
      received = true;
      dispatch(*b, t.method, t.hasArg ? std::optional<int>(t.arg) : std::nullopt, "press");
    }
    if (!received)
      log.write("lookup failed: method " + t.method + " on \"" + target->path() + "\" (press list of \"" +
                button.gameObject().path() + "\")");
  }
}

void Engine::updateHover() {
  GameObject* now = nullptr;
  if (!widgetHit(input.pointerPosition))
    if (Collider2D* c = colliderHit(input.pointerPosition)) now = &c->gameObject();
  GameObject* before = hoverObject_.get();
  if (before && before != now) toBehaviours(*before, "pointer exit", [](Behaviour& b) { b.onMouseExit(); });
  hoverObject_ = ObjectRef(now);
  if (now) toBehaviours(*now, "pointer over", [](Behaviour& b) { b.onMouseOver(); });
}

GameObject* Engine::pressTarget(GameObject* hit) const {
  // A press on a button's label or icon is the button's: go up to the nearest button, as far as the canvas.
  for (GameObject* o = hit; o && !o->tryGet<Canvas>(); o = o->parent())
    if (o->tryGet<Button>()) return widgetTakesHits(*o) ? o : nullptr;
  return hit;
}

GameObject* Engine::widgetHit(Vec2 p) {
  PointerHits& h = pointerHits_;
  if (!h.valid || !(h.at == p) || h.steps != world_.stepsRun)
    h = {true, p, world_.stepsRun, widgetAt(p), false, nullptr};
  return h.widget;
}

Collider2D* Engine::colliderHit(Vec2 p) {
  widgetHit(p);
  PointerHits& h = pointerHits_;
  if (!h.colliderTested) {
    h.collider = colliderAt(p);
    h.colliderTested = true;
  }
  return h.collider;
}

Collider2D* Engine::colliderAt(Vec2 screenBottomLeft) {
  // Synced here, wherever the point lies, for runPhysics to know the world is in line.
  physics.sync(*scene_);
  // The bars at the sides of a screen wider than the camera's view hide the world: nothing there is pressed.
  if (GameObject* cam = mainCamera()) {
    const float w = static_cast<float>(config_.screenWidth), h = static_cast<float>(config_.screenHeight);
    const Camera& view = cam->get<Camera>();
    const float drawnHalfWidth = view.halfWidthOn(w, h) * h / (2 * view.halfHeightOn(w, h));  // pixels
    if (std::fabs(screenBottomLeft.x - w / 2) > drawnHalfWidth) return nullptr;
  }
  const Vec3 w = screenToWorld({screenBottomLeft.x, screenBottomLeft.y, 0});
  for (Collider2D* c : physics.collidersAt(w.xy())) {
    const GameObject& o = c->gameObject();
    if (c->enabled && !c->isTrigger && o.activeInHierarchy() && !o.destroyed()) return c;
  }
  return nullptr;
}

void Engine::runPhysics() {
  // A test of the colliders under the pointer synced the physics world in this input step: while no
  // behaviour step has run since, nothing has changed the scene and another sync would find nothing.
  const PointerHits& h = pointerHits_;
  if (!(h.valid && h.colliderTested && h.steps == world_.stepsRun)) physics.sync(*scene_);
  deliverContacts(physics.advance(*scene_, time.deltaTime));
}

void Engine::deliverContacts(const std::vector<ContactEvent>& events) {
  for (const ContactEvent& e : events) {
    GameObject* a = e.a.get();
    GameObject* b = e.b.get();
    if (!a || !b) continue;
    const auto deliver = [&](GameObject& self, GameObject& other, Collider2D* otherCollider) {
      if (self.destroyed() || !self.activeInHierarchy()) return;
      switch (e.kind) {
        case ContactEvent::Kind::TriggerEnter:
          toBehaviours(self, "trigger enter", [&](Behaviour& bh) { bh.onTriggerEnter2D(*otherCollider); });
          break;
        case ContactEvent::Kind::TriggerExit:
          toBehaviours(self, "trigger exit", [&](Behaviour& bh) { bh.onTriggerExit2D(*otherCollider); });
          break;
        case ContactEvent::Kind::CollisionEnter: {
          const Collision2D c{&other, otherCollider, e.point};
          toBehaviours(self, "collision enter", [&](Behaviour& bh) { bh.onCollisionEnter2D(c); });
          break;
        }
      }
    };
    deliver(*a, *b, e.colliderB);
    if (e.a.get() && e.b.get()) deliver(*b, *a, e.colliderA);
  }
}

void Engine::runScheduled() {
  std::stable_sort(scheduled_.begin(), scheduled_.end(),
                   [](const Scheduled& x, const Scheduled& y) { return x.due < y.due; });
  const size_t count = scheduled_.size();
  for (size_t i = 0; i < count && i < scheduled_.size(); ++i) {
    if (scheduled_[i].due > time.time) break;
    GameObject* o = scheduled_[i].object.get();
    if (!o || o->destroyed()) {
      scheduled_[i].rate = -1;
      continue;
    }
    Behaviour* b = scheduled_[i].behaviour;
    const std::string method = scheduled_[i].method;
    if (scheduled_[i].rate > 0)
      scheduled_[i].due += scheduled_[i].rate;
    else
      scheduled_[i].rate = -1;
    dispatch(*b, method, std::nullopt, "scheduled call");
  }
  scheduled_.erase(std::remove_if(scheduled_.begin(), scheduled_.end(),
                                  [](const Scheduled& s) { return s.rate < 0 || !s.object.get(); }),
                   scheduled_.end());
}

void Engine::schedule(Behaviour& b, const std::string& method, float delay, float rate) {
  scheduled_.push_back({ObjectRef(&b.gameObject()), &b, method, time.time + delay, rate > 0 ? rate : 0});
}

void Engine::runAnimation() {
  const float dt = time.deltaTime;
  // By index up to the count at the start: clip events may make objects, whose components join
  // the list for the next frame.
  const std::vector<Scene::Animated>& list = scene_->animated();
  for (size_t i = 0, n = list.size(); i < n; ++i) {
    const Scene::Animated a = list[i];
    if (a.kind == Scene::Animated::Kind::Animator && static_cast<Animator*>(a.component)->atRest()) continue;
    const GameObject& o = a.component->gameObject();
    if (!a.component->enabled || o.destroyed() || !o.activeInHierarchy()) continue;
    switch (a.kind) {
      case Scene::Animated::Kind::Animator:
        static_cast<Animator*>(a.component)->tick(dt);
        break;
      case Scene::Animated::Kind::ClipPlayer:
        static_cast<ClipPlayer*>(a.component)->tick(dt);
        break;
      case Scene::Animated::Kind::Particles:
        static_cast<ParticleEmitter*>(a.component)->simulate(dt);
        break;
    }
  }
}

void Engine::finishLoad() {
  if (!loadRequested_) return;
  const std::string name = *loadRequested_;
  loadRequested_.reset();
  loadSceneNow(name);
}

void Engine::runGui() {
  forEachBehaviour(scene_->drawingGui(), "GUI pass", [](Behaviour& b) { b.onGUI(); });
}

// ---- lookups ----

GameObject& Engine::find(std::string_view nameOrPath) {
  if (GameObject* o = tryFind(nameOrPath)) return *o;
  throw LookupError("\"" + std::string(nameOrPath) + "\"");
}

GameObject* Engine::tryFind(std::string_view nameOrPath) {
  return scene_ ? scene_->find(nameOrPath) : nullptr;
}

GameObject& Engine::instantiate(const ObjectRef& templ, Vec3 position, float rotation) {
  GameObject* t = templ.get();
  if (!t) throw LookupError(templ.path.empty() ? "a template" : "template \"" + templ.path + "\"");
  GameObject& copy = instantiateTemplate(*scene_, *t, nullptr);
  copy.setPosition(position);
  copy.setRotation(rotation);
  physics.syncTree(*scene_, copy);
  awakeTree(copy);
  return copy;
}

void Engine::destroy(GameObject& o) {
  scene_->destroy(o);
}

// ---- screen and camera ----

GameObject* Engine::mainCamera() const {
  if (!scene_) return nullptr;
  // The first object in creation order whose first camera is a main one: usually the only
  // candidate, found without visiting every object.
  GameObject* only = nullptr;
  int candidates = 0;
  for (Camera* c : scene_->cameras()) {
    GameObject& o = c->gameObject();
    if (o.tryGet<Camera>() == c && c->main && o.activeInHierarchy() && !(only == &o)) {
      only = &o;
      ++candidates;
    }
  }
  if (candidates <= 1) return only;
  for (GameObject* o : scene_->allObjects())
    if (auto* c = o->tryGet<Camera>(); c && c->main && o->activeInHierarchy()) return o;
  return nullptr;
}

void Engine::setScreenSize(int w, int h) {
  config_.screenWidth = w;
  config_.screenHeight = h;
}

Vec3 Engine::screenToWorld(Vec3 screen) const {
  GameObject* cam = mainCamera();
  const float w = static_cast<float>(config_.screenWidth), h = static_cast<float>(config_.screenHeight);
  const Vec3 c = cam ? cam->position() : Vec3{0, 0, -10};
  const float half = cam ? cam->get<Camera>().halfHeightOn(w, h) : 5;
  const float unitsPerPixel = 2 * half / h;
  return {c.x + (screen.x - w / 2) * unitsPerPixel, c.y + (screen.y - h / 2) * unitsPerPixel, c.z + screen.z};
}

Vec2 Engine::worldToScreen(Vec2 world) const {
  GameObject* cam = mainCamera();
  const float w = static_cast<float>(config_.screenWidth), h = static_cast<float>(config_.screenHeight);
  const Vec3 c = cam ? cam->position() : Vec3{0, 0, -10};
  const float half = cam ? cam->get<Camera>().halfHeightOn(w, h) : 5;
  const float pixelsPerUnit = h / (2 * half);
  return {w / 2 + (world.x - c.x) * pixelsPerUnit, h / 2 + (world.y - c.y) * pixelsPerUnit};
}

namespace {
// Maps a widget's local reference pixels to the screen: screen = origin + scale * local.
struct WidgetFrame {
  Vec2 origin;
  Vec2 scale;
  Vec2 min, max;  // the widget's rect in its own local units
};

// The frame of a canvas's own object.
WidgetFrame canvasFrame(const Engine& engine, const GameObject& o, const Canvas& canvas,
                        const CanvasScaler* scaler, float screenW, float screenH) {
  WidgetFrame out;
  if (canvas.worldSpace) {
    GameObject* cam = engine.mainCamera();
    const float half = cam ? cam->get<Camera>().halfHeightOn(screenW, screenH) : 5;
    const Vec3 ls = o.lossyScale();
    const float s = screenH / (2 * half) / canvas.pixelsPerUnit;
    out.origin = engine.worldToScreen(o.position().xy());
    out.scale = {s * ls.x, s * ls.y};
    out.min = {-50, -50};
    out.max = {50, 50};
    return out;
  }
  const float s = scaler ? scaler->scaleOn(screenW, screenH) : screenH / 720.0f;
  out.origin = {screenW / 2, screenH / 2};
  out.scale = {s, s};
  out.min = {-screenW / (2 * s), -screenH / (2 * s)};
  out.max = {screenW / (2 * s), screenH / (2 * s)};
  return out;
}

// The frame of an object below a canvas, from its parent's.
WidgetFrame childFrame(const GameObject& o, const RectTransform* r, const WidgetFrame& parent) {
  WidgetFrame out;
  const Vec3 ls = o.localScale();
  if (r) {
    const Vec2 psize = parent.max - parent.min;
    const Vec2 pivotPos{parent.min.x + r->anchor.x * psize.x + r->anchoredPosition.x,
                        parent.min.y + r->anchor.y * psize.y + r->anchoredPosition.y};
    out.origin = {parent.origin.x + parent.scale.x * pivotPos.x,
                  parent.origin.y + parent.scale.y * pivotPos.y};
    out.scale = {parent.scale.x * ls.x, parent.scale.y * ls.y};
    out.min = {-r->pivot.x * r->size.x, -r->pivot.y * r->size.y};
    out.max = {(1 - r->pivot.x) * r->size.x, (1 - r->pivot.y) * r->size.y};
  } else {
    const Vec3 lp = o.localPosition();
    out.origin = {parent.origin.x + parent.scale.x * lp.x, parent.origin.y + parent.scale.y * lp.y};
    out.scale = {parent.scale.x * ls.x, parent.scale.y * ls.y};
    out.min = parent.min;
    out.max = parent.max;
  }
  return out;
}

// The frame of an object, from the nearest canvas at or above it; false when there is none.
bool widgetFrame(const Engine& engine, const GameObject& o, float screenW, float screenH, WidgetFrame& out) {
  if (auto* canvas = o.tryGet<Canvas>()) {
    out = canvasFrame(engine, o, *canvas, o.tryGet<CanvasScaler>(), screenW, screenH);
    return true;
  }
  if (!o.parent()) return false;
  WidgetFrame parent;
  if (!widgetFrame(engine, *o.parent(), screenW, screenH, parent)) return false;
  out = childFrame(o, o.tryGet<RectTransform>(), parent);
  return true;
}

// The frame's rect on the screen, in pixels from the bottom left.
void screenRect(const WidgetFrame& f, Vec2& min, Vec2& max) {
  const Vec2 a{f.origin.x + f.scale.x * f.min.x, f.origin.y + f.scale.y * f.min.y};
  const Vec2 b{f.origin.x + f.scale.x * f.max.x, f.origin.y + f.scale.y * f.max.y};
  min = {std::min(a.x, b.x), std::min(a.y, b.y)};
  max = {std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Whether an object lets the widgets at and below it take hits: no closed panel (a group not
// interactable, or off) and no scale near 0 (a panel shrunk shut).
bool letsHitsThrough(const GameObject& o, const CanvasGroup* group) {
  if (group && (!group->interactable || !group->enabled)) return false;
  const Vec3 s = o.localScale();
  return !(std::fabs(s.x) < 0.01f || std::fabs(s.y) < 0.01f);
}

bool drawnForHits(const Image* image, const Text* text) {
  return (image && image->enabled && image->raycastTarget) || (!image && text && text->enabled);
}
}  // namespace

bool Engine::widgetRect(const GameObject& o, Vec2& min, Vec2& max) const {
  WidgetFrame f;
  if (!widgetFrame(*this, o, static_cast<float>(config_.screenWidth),
                   static_cast<float>(config_.screenHeight), f))
    return false;
  screenRect(f, min, max);
  return true;
}

bool Engine::widgetTakesHits(const GameObject& o) const {
  if (!o.activeInHierarchy() || o.destroyed() || !drawnForHits(o.tryGet<Image>(), o.tryGet<Text>()))
    return false;
  for (const GameObject* p = &o; p; p = p->parent())
    if (!letsHitsThrough(*p, p->tryGet<CanvasGroup>())) return false;
  Vec2 min, max;
  return widgetRect(o, min, max);
}

namespace {
// The first canvas group of an object above a canvas, where no other widget part is asked for.
const CanvasGroup* groupOf(const GameObject& o) {
  for (const auto& c : o.components())
    if (c->isExactly<CanvasGroup>()) return static_cast<const CanvasGroup*>(c.get());
  return nullptr;
}

// Walks the objects below `o` in tree order (drawing order), each frame taken from its parent's,
// and keeps in `hit` the last widget that takes a hit at `p`: the one drawn on top. What is
// inactive, in a closed panel or shrunk shut takes no hits, and neither does anything below it.
struct WidgetHit {
  const Engine& engine;
  Vec2 p;
  float screenW, screenH;
  GameObject* hit = nullptr;

  void below(const GameObject& o, const WidgetFrame& frame) {
    for (GameObject* child : o.children()) {
      if (!child->activeSelf()) continue;
      const WidgetParts parts(*child);
      if (!letsHitsThrough(*child, parts.group)) continue;
      const WidgetFrame f = parts.canvas
                                ? canvasFrame(engine, *child, *parts.canvas, parts.scaler, screenW, screenH)
                                : childFrame(*child, parts.rect, frame);
      if (drawnForHits(parts.image, parts.text) && !child->destroyed()) {
        Vec2 min, max;
        screenRect(f, min, max);
        if (p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y) hit = child;
      }
      below(*child, f);
    }
  }
};
}  // namespace

GameObject* Engine::widgetAt(Vec2 p) const {
  if (!scene_) return nullptr;
  // Canvases drawn last lie on top; within a canvas, later objects are drawn over earlier ones.
  struct Drawn {
    const Canvas* canvas;
    WidgetParts parts;
  };
  std::vector<Drawn> canvases;
  for (const Canvas* c : scene_->canvases()) {
    const GameObject& o = c->gameObject();
    if (!o.activeInHierarchy() || o.destroyed()) continue;
    const WidgetParts parts(o);
    if (parts.canvas == c) canvases.push_back({c, parts});
  }
  std::stable_sort(canvases.begin(), canvases.end(), [](const Drawn& a, const Drawn& b) {
    return a.canvas->sortingOrder < b.canvas->sortingOrder;
  });
  WidgetHit walk{*this, p, static_cast<float>(config_.screenWidth), static_cast<float>(config_.screenHeight)};
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    const GameObject& o = it->canvas->gameObject();
    bool open = letsHitsThrough(o, it->parts.group);
    for (const GameObject* a = o.parent(); a && open; a = a->parent())
      open = letsHitsThrough(*a, groupOf(*a));
    if (!open) continue;
    walk.below(o, canvasFrame(*this, o, *it->canvas, it->parts.scaler, walk.screenW, walk.screenH));
    if (walk.hit) return walk.hit;
  }
  return nullptr;
}

Vec2 Engine::clickPoint(const GameObject& o) const {
  const float h = static_cast<float>(config_.screenHeight);
  Vec2 min, max;
  if ((o.tryGet<Image>() || o.tryGet<Text>() || o.tryGet<Button>()) && widgetRect(o, min, max))
    return {(min.x + max.x) / 2, h - (min.y + max.y) / 2};
  if (auto* c = o.tryGet<Collider2D>()) {
    c->bounds(min, max);
    const Vec2 s = worldToScreen({(min.x + max.x) / 2, (min.y + max.y) / 2});
    return {s.x, h - s.y};
  }
  const Vec2 s = worldToScreen(o.position().xy());
  return {s.x, h - s.y};
}

}  // namespace host
