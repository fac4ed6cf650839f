// Behaviours: the game's classes, driven by the host through fixed steps.
#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "host/object.h"

namespace host {

class Collider2D;
class Engine;
class ClassInfo;
class KeptLookup;

// What a collision step receives: the other party of the contact.
struct Collision2D {
  GameObject* gameObject = nullptr;
  Collider2D* collider = nullptr;
  Vec2 point;
};

// The per-frame steps a behaviour class overrides, so that a pass visits only the behaviours it
// concerns. A class the registry does not know counts as overriding every one.
enum BehaviourSteps : unsigned {
  kUpdateStep = 1,
  kGuiStep = 2,
  kEveryStep = kUpdateStep | kGuiStep,
};

class Behaviour : public Component {
 public:
  const char* kindName() const override;
  Behaviour* asBehaviour() override { return this; }
  const ClassInfo& classInfo() const { return *classInfo_; }

  // Steps, each run by the host at its moment (see Engine::frame for the order).
  virtual void awake() {}
  virtual void start() {}
  virtual void update() {}
  virtual void onGUI() {}
  virtual void onMouseDown() {}
  virtual void onMouseUp() {}
  virtual void onMouseOver() {}
  virtual void onMouseExit() {}
  virtual void onMouseDrag() {}
  virtual void onTriggerEnter2D(Collider2D& /*other*/) {}
  virtual void onTriggerExit2D(Collider2D& /*other*/) {}
  virtual void onCollisionEnter2D(const Collision2D& /*contact*/) {}
  virtual void onApplicationPause(bool /*paused*/) {}
  virtual void onApplicationFocus(bool /*focused*/) {}
  virtual void onDestroy() {}

  // Host services, in the words the game uses.
  Engine& engine() const;
  GameObject& find(std::string_view nameOrPath) const;  // throws LookupError
  // The same for an object the behaviour asks for every frame, kept between frames.
  GameObject& find(KeptLookup& kept) const;
  std::vector<GameObject*> findWithTag(const std::string& tag) const;
  // Runs `method` of every behaviour on the object found by name or path, before returning.
  void sendMessage(const std::string& nameOrPath, const std::string& method) const;
  void sendMessage(const std::string& nameOrPath, const std::string& method, int arg) const;
  void invoke(const std::string& method, float delay);
  void invokeRepeating(const std::string& method, float delay, float rate);
  GameObject& instantiate(const ObjectRef& templ, Vec3 position, float rotation = 0);
  void destroy(GameObject& object) const;
  GameObject& findChild(const std::string& path) const { return gameObject().findChild(path); }
  // The state started flag lets the engine run start once before the first frame step.
  bool started() const { return started_; }
  bool awoken() const { return awoken_; }
  // Enabled, on an object that is active with its ancestors and not destroyed: the host runs its
  // steps. The object's part of the answer is kept until an active flag changes or an object is
  // destroyed, so that a pass over the behaviours need not visit every object.
  bool steppable() const {
    if (!enabled) return false;
    const GameObject& o = gameObject();
    const uint64_t now = o.activationEpoch();
    if (stepEpoch_ != now) {
      stepCached_ = !o.destroyed() && o.activeInHierarchy();
      stepEpoch_ = now;
    }
    return stepCached_;
  }
  unsigned steps() const;

 private:
  friend class Engine;
  friend class ClassInfo;
  const ClassInfo* classInfo_ = nullptr;
  bool started_ = false;
  bool awoken_ = false;
  mutable bool stepCached_ = false;
  mutable uint64_t stepEpoch_ = 0;
};

// The steps of Behaviour that T, or a class between it and Behaviour, declares again.
template <class T>
constexpr unsigned stepsOverriddenBy() {
  unsigned s = 0;
  if (!std::is_same_v<decltype(&T::update), void (Behaviour::*)()>) s |= kUpdateStep;
  if (!std::is_same_v<decltype(&T::onGUI), void (Behaviour::*)()>) s |= kGuiStep;
  return s;
}

// The failure rule, for every step the host runs and every call it makes into a behaviour (steps,
// messages, press lists, scheduled calls, animation events, answers of services): a failed lookup,
// or any other exception, ends that behaviour's step there and is logged once, naming the object,
// the class and the step; the caller carries on.
// `who` names the class or handler that failed; a call by name gives its method as `method`, which
// follows the step's kind ("message setValue").
void reportFailedStep(const GameObject& o, std::string_view who, std::string_view step,
                      std::exception_ptr failure, std::string_view method = {}) noexcept;
template <class F>
void runStep(const GameObject& o, std::string_view who, std::string_view step, F&& f) noexcept {
  ++o.world().stepsRun;
  try {
    f();
  } catch (...) {
    reportFailedStep(o, who, step, std::current_exception());
  }
}
// The class is named only when the step fails: steps run by the hundred every frame, and so do
// messages, named by their kind and method.
template <class F>
void runStep(Behaviour& b, std::string_view step, F&& f, std::string_view method = {}) noexcept {
  ++b.gameObject().world().stepsRun;
  try {
    f();
  } catch (...) {
    reportFailedStep(b.gameObject(), b.kindName(), step, std::current_exception(), method);
  }
}

// Sends a message to one object: every behaviour on it with the method runs it now. A receiver
// whose lookup fails ends its own method (logged); the caller carries on.
void sendMessageTo(GameObject& target, const std::string& method, std::optional<int> arg);

}  // namespace host
