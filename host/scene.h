// A scene: the tree of objects with name and tag indexes, its templates and clips, and deferred
// removal of destroyed objects.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/object.h"

namespace host {

struct AnimationClip;
class AudioSource;
class Behaviour;
class Camera;
class ScenePrototype;

class Scene {
 public:
  explicit Scene(std::string name);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  // Set when an object becomes active, so that the engine wakes what it holds in the next frame.
  bool activationPending = false;

  // Creates an object under `parent` (the root when null), last among its siblings.
  GameObject& create(const std::string& name, GameObject* parent = nullptr);
  // Makes room for that many objects, when they are known in advance.
  void reserve(size_t objects);
  // Plain name: an active object anywhere. "A/B": B a child of A, A anywhere. "/A/B": anchored at
  // the root. Only active objects are found. Null when nothing matches.
  GameObject* find(std::string_view nameOrPath) const;
  std::vector<GameObject*> findWithTag(const std::string& tag) const;
  // What the answers of find depend on, and which component an object holds: while the stamp stays
  // equal, so does every answer.
  struct LookupStamp {
    const Scene* scene = nullptr;
    uint64_t tree = 0, active = 0, index = 0, handles = 0;
    bool operator==(const LookupStamp&) const = default;
  };
  LookupStamp lookupStamp() const {
    return {this, GameObject::treeEpoch(), GameObject::activationEpoch(), indexChanges_, ObjectRef::changes()};
  }
  // Every object of that name, active or not, in creation order (empty when there is none).
  const std::vector<GameObject*>& named(const std::string& name) const;
  const std::vector<GameObject*>& roots() const { return roots_; }
  // Behaviours in creation order, for the engine's steps.
  const std::vector<Behaviour*>& behaviours() const { return behaviours_; }
  // The behaviours among them whose class has a frame step, or a GUI step, in the same order.
  const std::vector<Behaviour*>& updating() const { return updating_; }
  const std::vector<Behaviour*>& drawingGui() const { return drawingGui_; }
  // Behaviours whose start step has not run yet, in creation order.
  std::vector<Behaviour*>& unstarted() { return unstarted_; }
  void reparent(GameObject& o, GameObject* parent);
  void behaviourAdded(Behaviour& b);
  // Animators, clip players and particle emitters, in creation order, for the animation step.
  struct Animated {
    Component* component;
    enum class Kind { Animator, ClipPlayer, Particles } kind;
  };
  const std::vector<Animated>& animated() const { return animated_; }
  // Camera components, in the order they were added.
  const std::vector<Camera*>& cameras() const { return cameras_; }
  void componentAdded(Component& c);

  // Every object, in creation order (removed ones are dropped at the end of the frame).
  const std::vector<GameObject*>& allObjects() const { return order_; }

  // Marks the object and its children destroyed: they get no further steps and are removed by
  // removeDestroyed(); lookups find them until then.
  void destroy(GameObject& object);
  void removeDestroyed();
  bool hasPendingRemovals() const { return !pendingRemoval_.empty(); }

  // Templates: object trees kept outside the scene, instantiated by copying their definition.
  GameObject* templateRoot() const { return templateRoot_; }

  // Where each template came from, so that copies are built from the same definition: copied from
  // the scene first built from its file when it can be, or else built from the file's definition.
  struct TemplateSource {
    std::shared_ptr<const nlohmann::json> def;
    std::string file, pointer;
    std::shared_ptr<const ScenePrototype> prototype;
    size_t entry = 0;  // the template's place in the prototype
  };
  void setTemplateSource(const GameObject& root, TemplateSource source) { templateSources_[root.id()] = std::move(source); }
  const TemplateSource* templateSource(const GameObject& root) const {
    const auto it = templateSources_.find(root.id());
    return it == templateSources_.end() ? nullptr : &it->second;
  }
  GameObject* templateNamed(const std::string& name) const;

  void addClip(std::shared_ptr<AnimationClip> clip);
  std::shared_ptr<AnimationClip> clip(const std::string& name) const;
  const std::unordered_map<std::string, std::shared_ptr<AnimationClip>>& clips() const { return clips_; }

  // Audio sources outside the templates, in the order they were added.
  const std::vector<AudioSource*>& audioSources() const { return audioSources_; }
  // Bodies, colliders and joints outside the templates, in the order they were added: for the
  // physics world to find new ones without looking through every object.
  const std::vector<Component*>& physicsParts() const { return physicsParts_; }

  // For a scene made off the main thread (see OffThreadObjects): puts its objects in the
  // weak-handle table, on the main thread, before anything else sees them.
  void enlist();
  // Notes the objects' ids, on the thread that made them, so that enlist need not read each object
  // (memory another thread wrote last is slow to read).
  void noteIds();
  // For a scene to be freed off the main thread, on the main thread: takes its objects out of
  // the weak-handle table, so that handles to them read as missing from here on, and lets go of
  // the prototypes its templates copy from.
  void delist();

  // Object kept alive across scene loads; moved into the next scene by the engine.
  std::unique_ptr<GameObject> detachRoot(GameObject& root);
  void adoptRoot(std::unique_ptr<GameObject> root);

 private:
  friend class GameObject;
  void indexAdd(GameObject& o);
  void indexRemove(GameObject& o);
  void retag(GameObject& o, const std::string& oldTag);
  void rename(GameObject& o, const std::string& oldName);
  void dropListed(const std::vector<GameObject*>& sortedGone);
  static void objectsCameOrWent();
  void unregisterTree(GameObject& o);
  static bool matchesPath(const GameObject& o, std::string_view parents, bool named, bool anchored);

  std::string name_;
  std::vector<std::unique_ptr<GameObject>> owned_;  // every object of the scene, roots and children
  std::vector<std::pair<uint64_t, GameObject*>> notedIds_;  // of owned_, until enlisted
  std::vector<GameObject*> roots_;
  std::vector<GameObject*> order_;
  // Looked up by string views too, so that finding a path allocates nothing.
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using Index = std::unordered_map<std::string, std::vector<GameObject*>, NameHash, std::equal_to<>>;
  Index byName_;
  Index byTag_;
  // Recent answers of find: behaviours ask for the same few paths every frame. An answer holds
  // while no object is made, freed, renamed, given another parent or switched on or off.
  struct Found {
    std::string path;
    GameObject* object = nullptr;
    uint64_t tree = 0, active = 0, index = 0;
  };
  mutable std::array<Found, 32> found_;
  uint64_t indexChanges_ = 0;
  GameObject* findUncached(std::string_view path) const;
  std::vector<GameObject*> pendingRemoval_;
  std::vector<Behaviour*> behaviours_;
  std::vector<Behaviour*> updating_;
  std::vector<Behaviour*> drawingGui_;
  std::vector<Behaviour*> unstarted_;
  void listBehaviour(Behaviour* b);
  template <class Pred>
  void unlistBehaviours(Pred gone);
  std::vector<Animated> animated_;
  std::vector<Camera*> cameras_;
  std::vector<AudioSource*> audioSources_;
  std::vector<Component*> physicsParts_;
  GameObject* templateRoot_ = nullptr;
  std::unordered_map<std::string, std::shared_ptr<AnimationClip>> clips_;
  std::unordered_map<uint64_t, TemplateSource> templateSources_;
};

// A component of an object found by name or path, for a lookup repeated every frame: found again
// only when an answer could have changed (objects made, freed, renamed, moved in the tree, switched
// on or off, or given components). Throws LookupError, as Engine::find does, while it is missing.
template <class T>
class RepeatedLookup {
 public:
  explicit RepeatedLookup(std::string nameOrPath) : path_(std::move(nameOrPath)) {}
  T& in(const Scene& scene) {
    const Scene::LookupStamp now = scene.lookupStamp();
    if (!found_ || !(now == stamp_)) {
      found_ = nullptr;
      GameObject* o = scene.find(path_);
      if (!o) throw LookupError("\"" + path_ + "\"");
      found_ = &o->template get<T>();
      stamp_ = now;
    }
    return *found_;
  }

 private:
  std::string path_;
  Scene::LookupStamp stamp_;
  T* found_ = nullptr;
};

// Weak-handle table: object ids to live objects.
GameObject* liveObject(uint64_t id);

}  // namespace host
