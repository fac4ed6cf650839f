// A scene: the tree of objects with name and tag indexes, its templates and clips, and deferred
// removal of destroyed objects.
#pragma once

#include <array>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/object.h"

namespace host {

struct AnimationClip;
class AudioSource;
class Behaviour;
class Camera;
class Canvas;
class Engine;
class InputField;

class Scene {
 public:
  // A scene with a world of its own, until it joins an engine's.
  explicit Scene(std::string name);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  World& world() const { return *world_; }
  // The engine running the scene; null until an engine starts it.
  Engine* engine() const { return engine_; }
  // Moves the scene into an engine's world before it starts there: its objects are numbered on in
  // that world, and every cached answer is looked at again.
  void joinWorld(World& world, Engine& engine);
  // Objects made, switched on or given another parent since the engine last woke the scene's new
  // objects: the engine wakes what each holds at the next frame's start. An object made under one
  // that is itself waiting is not listed, since waking the parent wakes it.
  void wakeLater(GameObject& o) { toWake_.push_back(&o); }
  std::vector<GameObject*> takeToWake() { return std::exchange(toWake_, {}); }

  // Creates an object under `parent` (the root when null), last among its siblings.
  GameObject& create(const std::string& name, GameObject* parent = nullptr);
  // Makes room for that many objects, when they are known in advance.
  void reserve(size_t objects);
  // Plain name: an active object anywhere. "A/B": B a child of A, A anywhere. "/A/B": anchored at
  // the root. Only active objects are found. Null when nothing matches.
  GameObject* find(std::string_view nameOrPath) const;
  std::vector<GameObject*> findWithTag(const std::string& tag) const;
  // What the answers of find depend on: while the stamp stays equal, so does every answer.
  struct FindStamp {
    const Scene* scene = nullptr;
    uint64_t tree = 0, active = 0, index = 0;
    bool operator==(const FindStamp&) const = default;
  };
  FindStamp findStamp() const {
    return {this, world_->treeChanges, world_->activationChanges, indexChanges_};
  }
  // The same, and which component an object holds: while the stamp stays equal, so does every
  // answer.
  struct LookupStamp {
    FindStamp find;
    uint64_t handles = 0;
    bool operator==(const LookupStamp&) const = default;
  };
  LookupStamp lookupStamp() const { return {findStamp(), world_->componentChanges}; }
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
  // Canvas components, in the order they were added: the roots of the widgets that take hits.
  const std::vector<Canvas*>& canvases() const { return canvases_; }
  // Text input fields, in the order they were added: the browser page looks for the one to lay its
  // text box over in every frame.
  const std::vector<InputField*>& inputFields() const { return inputFields_; }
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

  // Where each template came from, so that copies are built from the same definition.
  struct TemplateSource {
    std::shared_ptr<const nlohmann::json> def;
    std::string file, pointer;
  };
  void setTemplateSource(const GameObject& root, TemplateSource source) {
    templateSources_[&root] = std::move(source);
  }
  const TemplateSource* templateSource(const GameObject& root) const {
    const auto it = templateSources_.find(&root);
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

  // Object kept alive across scene loads; moved into the next scene by the engine.
  std::unique_ptr<GameObject> detachRoot(GameObject& root);
  void adoptRoot(std::unique_ptr<GameObject> root);

 private:
  friend class GameObject;
  void indexAdd(GameObject& o);
  void indexRemove(GameObject& o);
  void retag(GameObject& o, const std::string& oldTag);
  void rename(GameObject& o, const std::string& oldName);
  // Takes the objects that the predicate names out of the component lists.
  template <class Pred>
  void dropListed(Pred goneObject);
  void unregisterTree(GameObject& o);
  static bool matchesPath(const GameObject& o, std::string_view parents, bool named, bool anchored);

  std::string name_;
  std::unique_ptr<World> ownWorld_;  // until the scene joins an engine's world
  World* world_;
  Engine* engine_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> owned_;  // every object of the scene, roots and children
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
  std::vector<GameObject*> toWake_;
  std::vector<Behaviour*> behaviours_;
  std::vector<Behaviour*> updating_;
  std::vector<Behaviour*> drawingGui_;
  std::vector<Behaviour*> unstarted_;
  void listBehaviour(Behaviour* b);
  template <class Pred>
  void unlistBehaviours(Pred gone);
  std::vector<Animated> animated_;
  std::vector<Camera*> cameras_;
  std::vector<Canvas*> canvases_;
  std::vector<InputField*> inputFields_;
  std::vector<AudioSource*> audioSources_;
  std::vector<Component*> physicsParts_;
  GameObject* templateRoot_ = nullptr;
  std::unordered_map<std::string, std::shared_ptr<AnimationClip>> clips_;
  std::unordered_map<const GameObject*, TemplateSource> templateSources_;
};

}  // namespace host
