// Scene objects: name, tag, active flag, transform, components and children.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "host/lookup_error.h"
#include "host/math.h"

namespace host {

class GameObject;
class Scene;
class Body2D;
class Behaviour;
class Engine;

// Base of everything attached to an object: widgets, renderers, bodies, behaviours.
class Component {
 public:
  virtual ~Component() = default;
  GameObject& gameObject() const { return *owner_; }
  // The engine whose scene holds the component; null while it is on no object or in no engine.
  Engine* runningEngine() const;
  bool enabled = true;
  // Kind name used by the runner's watches and error messages ("text", "renderer", a class name).
  virtual const char* kindName() const = 0;
  // The component as a behaviour, when it is one: cheaper than a dynamic cast.
  virtual Behaviour* asBehaviour() { return nullptr; }
  // Whether its class is exactly T. The game is one program, where each class has one type_info,
  // so comparing addresses suffices (the standard comparison also compares the mangled names of
  // any two different classes).
  template <class T>
  bool isExactly() const {
    return &typeid(*this) == &typeid(T);
  }

 private:
  friend class GameObject;
  GameObject* owner_ = nullptr;
};

// What every scene of one engine shares: the numbering of objects and the change counters that
// cached answers are checked against. A scene made on its own has its own, and takes its engine's
// when it starts there (Scene::joinWorld).
struct World {
  uint64_t nextId = 1;
  // Moves on whenever the tree changes shape (an object made, renamed, given another parent or
  // freed), so that objects found by path stay valid answers while it holds still.
  uint64_t treeChanges = 1;
  // The part of treeChanges that made objects. A made object is its parent's last child and a path
  // takes the first child of a name, so while only these move, every path that led to an object
  // still leads to it.
  uint64_t treeGrowths = 0;
  // Moves on whenever an active flag changes anywhere, or objects are destroyed.
  uint64_t activationChanges = 1;
  // Moves on whenever an object is made or freed, or gains a component.
  uint64_t componentChanges = 1;
  // Moves on whenever a body, collider or joint is added, for the physics world to look for it.
  uint64_t physicsChanges = 1;
  // Moves on whenever a behaviour step begins: behaviour code may change anything, so an answer
  // taken while it holds still (the pointer's hits within one input step) is still good.
  uint64_t stepsRun = 0;
};

// Shared by an object and the handles to it, and outliving the object while handles remain: the
// object clears it when it goes. The game runs on one thread, so the count needs no atomics.
struct ObjectAnchor {
  GameObject* object;
  uint32_t holders;
};

// A weak handle to an object: reads as missing once the object is removed, never as freed memory.
// Handles are made, copied and read on the game thread only.
class ObjectRef {
 public:
  ObjectRef() = default;
  ObjectRef(const GameObject* object);  // NOLINT: implicit from a live object is the common case
  ObjectRef(const ObjectRef& o) : path(o.path), anchor_(o.anchor_) { hold(); }
  ObjectRef& operator=(const ObjectRef& o) {
    if (this != &o) {
      ObjectAnchor* keep = o.anchor_;
      if (keep) ++keep->holders;
      release();
      anchor_ = keep;
      path = o.path;
    }
    return *this;
  }
  ObjectRef(ObjectRef&& o) noexcept : path(std::move(o.path)), anchor_(std::exchange(o.anchor_, nullptr)) {}
  ObjectRef& operator=(ObjectRef&& o) noexcept {
    if (this != &o) {
      release();
      anchor_ = std::exchange(o.anchor_, nullptr);
      path = std::move(o.path);
    }
    return *this;
  }
  ~ObjectRef() { release(); }
  GameObject* get() const { return anchor_ ? anchor_->object : nullptr; }
  GameObject* operator->() const;
  GameObject& operator*() const { return *operator->(); }
  explicit operator bool() const { return get() != nullptr; }
  // The object's id while it lives; 0 for an empty handle or a removed object.
  uint64_t id() const;
  // Handles to the same object are equal, also once it is gone; empty handles are equal.
  bool operator==(const ObjectRef& o) const { return anchor_ == o.anchor_; }
  // The path the scene file gave, kept so that errors and the runner can name it.
  std::string path;

 private:
  void hold() const {
    if (anchor_) ++anchor_->holders;
  }
  void release();
  ObjectAnchor* anchor_ = nullptr;
};

// A typed handle to a component of a referenced object, for fields such as a text widget.
template <class T>
class CompRef : public ObjectRef {
 public:
  CompRef() = default;
  CompRef(const ObjectRef& r) : ObjectRef(r) {}  // NOLINT
  T* get() const;
  T* operator->() const;  // throws LookupError when the object or component is missing
};

class GameObject {
 public:
  GameObject(std::string name, Scene* scene);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  const std::string& name() const { return name_; }
  void setName(const std::string& name);
  const std::string& tag() const { return tag_; }
  void setTag(const std::string& tag);
  uint64_t id() const { return id_; }
  Scene& scene() const { return *scene_; }

  // Active flags: the object's own, and whether it and all its ancestors are active.
  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const {
    return activeEpoch_ == objectWorld_->activationChanges ? activeCached_ : activeInHierarchyAnew();
  }
  void setActive(bool active);
  bool destroyed() const { return destroyed_; }

  // Transform. Positions are in world units; rotation is the Euler angle about z in degrees.
  Vec3 position() const;
  void setPosition(Vec3 world);
  Vec3 localPosition() const { return localPosition_; }
  void setLocalPosition(Vec3 local);
  float rotation() const;  // world angle about z, in [0, 360)
  void setRotation(float worldDegrees);
  float localRotation() const { return localRotation_; }
  void setLocalRotation(float degrees);
  Vec3 eulerAngles() const { return {0, 0, rotation()}; }
  Vec3 localScale() const { return localScale_; }
  void setLocalScale(Vec3 scale);
  Vec3 lossyScale() const;
  // Maps a point of this object's local space to the world, and back.
  Vec2 localToWorld(Vec2 p) const;
  Vec2 worldToLocal(Vec2 p) const;

  GameObject* parent() const { return parent_; }
  const std::vector<GameObject*>& children() const { return children_; }
  void setParent(GameObject* parent, bool keepWorld = true);
  GameObject* child(std::string_view name) const;
  // The change counters of the object's world (see World).
  World& world() const { return *objectWorld_; }
  uint64_t treeEpoch() const { return world().treeChanges; }
  uint64_t activationEpoch() const { return world().activationChanges; }
  // A path relative to this object ("AutoMenu/Title/Text"); finds inactive children too.
  GameObject* findRelative(std::string_view path) const;
  GameObject& findChild(const std::string& path) const;  // throws LookupError
  std::string path() const;                              // "/Canvas/Button_auto"

  // Components.
  template <class T>
  T* tryGet() const;
  template <class T>
  T& get() const;  // throws LookupError naming the object and the kind
  template <class T>
  std::vector<T*> getAll() const;
  template <class T>
  std::vector<T*> getAllInChildren(bool includeInactive = false) const;
  template <class T, class... Args>
  T& add(Args&&... args);
  Component& addComponent(std::unique_ptr<Component> c);
  // Makes room for what a copy of `like` will hold: its components and children.
  void reserveLike(const GameObject& like);
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  Body2D* body() const { return body_; }
  // The behaviours among the components, in order: messages go through this list.
  const std::vector<Behaviour*>& behaviours() const { return behaviours_; }
  // This object and its descendants in tree order; inactive ones only when asked.
  void collectInChildren(std::vector<GameObject*>& out, bool includeInactive) const;

 private:
  friend class Scene;
  friend class ObjectRef;
  friend class Body2D;
  friend class PhysicsWorld;
  friend class Engine;
  // The physics world writes a body's pose back without moving the body again.
  void syncFromBody(Vec2 worldPos, float worldRot);
  // The world transform, kept until this object or an ancestor moves: world = [a c; b d] p + t.
  struct WorldFrame {
    float a, b, c, d, tx, ty, z;
  };
  const WorldFrame& worldFrame() const;
  void markWorldDirty();
  bool activeInHierarchyAnew() const;  // and keeps the answer until an active flag changes
  void hierarchyChanged();             // a new parent: active flags and world transforms change
  void moved();                        // tells the body and children that the world transform changed
  // What the frame steps read of every object comes first, to share as few cache lines as possible:
  // the flags and epochs, the transform and its cached world frame, the body and the kind cache.
  Scene* scene_;
  World* objectWorld_;  // its scene's, kept here since every step check reads it
  uint64_t id_;
  ObjectAnchor* anchor_;  // shared with the handles to this object
  bool active_ = true;
  bool destroyed_ = false;
  // Beside the flags above: activeInHierarchy and each physics sync read them together.
  mutable bool activeCached_ = false;
  mutable bool worldDirty_ = true;
  bool woken_ = false;  // the engine has run its creation steps and started what plays on load
  // Holds a sound, particle emitter or clip player, which the wake pass may start: objects without
  // one are passed over without a look at their components.
  bool startsOnLoad_ = false;
  mutable uint64_t activeEpoch_ = 0;
  // Moves on with every change of the object's world transform (its own, an ancestor's, a new
  // parent), so that the physics world can tell when a collider's shape needs no new look.
  uint64_t transformChanges_ = 0;
  GameObject* parent_ = nullptr;
  Body2D* body_ = nullptr;
  Vec3 localPosition_;
  float localRotation_ = 0;
  Vec3 localScale_{1, 1, 1};
  mutable WorldFrame world_{};
  // The components asked for by kind, with the answers: behaviours ask for the same few kinds every
  // frame. Kept in place; a kind past the last slot replaces the oldest answer.
  static constexpr size_t kKindSlots = 6;
  mutable std::pair<const std::type_info*, Component*> kindCache_[kKindSlots] = {};
  mutable uint8_t kindNext_ = 0;
  void forgetKinds() {
    for (auto& slot : kindCache_) slot = {};
    kindNext_ = 0;
  }
  std::string name_;
  std::string tag_ = "Untagged";
  std::vector<GameObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  std::vector<Behaviour*> behaviours_;
  std::vector<std::unique_ptr<GameObject>> keptChildren_;  // while carried across a scene load
};

template <class T>
T* GameObject::tryGet() const {
  // Behaviours ask for the same few kinds every frame: remember each answer, since a dynamic cast
  // over every component costs far more than a look at these slots.
  const std::type_info* key = &typeid(T);
  for (const auto& [k, c] : kindCache_)
    if (k == key) return static_cast<T*>(c);
  T* found = nullptr;
  for (const auto& c : components_)
    if ((found = dynamic_cast<T*>(c.get()))) break;
  kindCache_[kindNext_] = {key, found};
  kindNext_ = static_cast<uint8_t>((kindNext_ + 1) % kKindSlots);
  return found;
}

std::string demangledKind(const std::type_info& type);

template <class T>
T& GameObject::get() const {
  if (T* t = tryGet<T>()) return *t;
  throw LookupError("no " + demangledKind(typeid(T)) + " on \"" + path() + "\"");
}

template <class T>
std::vector<T*> GameObject::getAll() const {
  std::vector<T*> out;
  for (const auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  return out;
}

template <class T>
std::vector<T*> GameObject::getAllInChildren(bool includeInactive) const {
  std::vector<GameObject*> objects;
  collectInChildren(objects, includeInactive);
  std::vector<T*> out;
  for (GameObject* o : objects)
    for (const auto& c : o->components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  return out;
}

template <class T, class... Args>
T& GameObject::add(Args&&... args) {
  auto c = std::make_unique<T>(std::forward<Args>(args)...);
  T& ref = *c;
  addComponent(std::move(c));
  return ref;
}

template <class T>
T* CompRef<T>::get() const {
  GameObject* o = ObjectRef::get();
  return o ? o->tryGet<T>() : nullptr;
}

template <class T>
T* CompRef<T>::operator->() const {
  if (T* c = get()) return c;
  return &ObjectRef::operator->()->template get<T>();  // throws, naming what is missing
}

}  // namespace host
