/*
 * Owns a scene's object tree and keeps the indexes and lists that the rest of the engine reads in
 * step with it. Creating, renaming or moving an object edits the tree and indexes, and new
 * components are sorted into lists by type; what lies under the template root stays out of both.
 * Lookups by path go through a small cache that stands only while the change counters match.
 * Destruction has two stages: destroy flags and queues, then removeDestroyed runs the last steps,
 * unlists and frees. detachRoot and adoptRoot carry a live tree between scenes.
 */
#include "host/scene.h"

#include <algorithm>

#include "host/animator.h"
#include "host/audio.h"
#include "host/behaviour.h"
#include "host/physics.h"
#include "host/widgets.h"

namespace host {

namespace {
bool inTemplates(const GameObject& o, const GameObject* templateRoot) {
  for (const GameObject* p = &o; p; p = p->parent())
    if (p == templateRoot) return true;
  return false;
}

// Lists hold an object at most once, and the one taken out is most often the one last put in.
template <class V, class T>
void eraseValue(V& v, const T& x) {
  // The erase needs a forward iterator to the match: in {a, b, c} with x = b, `it.base()` points
  // at c, while the base of the next reverse step points at b. A value that is not listed changes
  // nothing.
  const auto it = std::find(v.rbegin(), v.rend(), x);
  if (it != v.rend()) v.erase(std::next(it).base());
}
}  // namespace

Scene::Scene(std::string name)
    : name_(std::move(name)), ownWorld_(std::make_unique<World>()), world_(ownWorld_.get()) {
  owned_.push_back(std::make_unique<GameObject>("__templates", this));
  templateRoot_ = owned_.back().get();
  templateRoot_->active_ = false;
}

Scene::~Scene() {
  // Members go in reverse order of declaration, which would take the indexes and lists away before
  // the objects. Clearing here frees the objects while the rest still stands.
  owned_.clear();
}

void Scene::reserve(size_t objects) {
  owned_.reserve(owned_.size() + objects);
  order_.reserve(order_.size() + objects);
  byName_.reserve(objects);
}

GameObject& Scene::create(const std::string& name, GameObject* parent) {
  owned_.push_back(std::make_unique<GameObject>(name, this));
  GameObject& o = *owned_.back();
  o.parent_ = parent;
  o.hierarchyChanged();
  ++world_->treeGrowths;
  if (parent)
    parent->children_.push_back(&o);
  else
    roots_.push_back(&o);
  if (!inTemplates(o, templateRoot_)) {
    order_.push_back(&o);
    indexAdd(o);
    if (!parent || parent->woken_) wakeLater(o);  // what it will hold wakes at the next frame's start
  }
  return o;
}

void Scene::indexAdd(GameObject& o) {
  ++indexChanges_;
  byName_[o.name_].push_back(&o);
  byTag_[o.tag_].push_back(&o);
}

// An emptied list stays in the map under its key, so a name or tag can have an entry but no
// objects.
void Scene::indexRemove(GameObject& o) {
  ++indexChanges_;
  eraseValue(byName_[o.name_], &o);
  eraseValue(byTag_[o.tag_], &o);
}

// `o.name_` already holds the new name here, so the old one is needed to find the entry. The
// object goes to the back of its new name's list, behind those that already had that name.
void Scene::rename(GameObject& o, const std::string& oldName) {
  ++indexChanges_;
  if (inTemplates(o, templateRoot_)) return;
  eraseValue(byName_[oldName], &o);
  byName_[o.name_].push_back(&o);
}

// `indexChanges_` stays as it is: cached answers of find depend on names, not tags, and
// findWithTag reads its index afresh.
void Scene::retag(GameObject& o, const std::string& oldTag) {
  if (inTemplates(o, templateRoot_)) return;
  eraseValue(byTag_[oldTag], &o);
  byTag_[o.tag_].push_back(&o);
}

void Scene::reparent(GameObject& o, GameObject* parent) {
  if (o.parent_)
    eraseValue(o.parent_->children_, &o);
  else
    eraseValue(roots_, &o);
  o.parent_ = parent;
  if (parent)
    parent->children_.push_back(&o);
  else
    roots_.push_back(&o);
  o.hierarchyChanged();
  if (!o.woken_ && !inTemplates(o, templateRoot_)) wakeLater(o);
}

// Types are matched exactly, which the casts rely on, so a class derived from one of these is not
// listed.
void Scene::componentAdded(Component& c) {
  if (inTemplates(c.gameObject(), templateRoot_)) return;
  if (c.isExactly<Animator>())
    animated_.push_back({&c, Animated::Kind::Animator});
  else if (c.isExactly<ClipPlayer>())
    animated_.push_back({&c, Animated::Kind::ClipPlayer});
  else if (c.isExactly<ParticleEmitter>())
    animated_.push_back({&c, Animated::Kind::Particles});
  else if (c.isExactly<Camera>())
    cameras_.push_back(static_cast<Camera*>(&c));
  else if (c.isExactly<Canvas>())
    canvases_.push_back(static_cast<Canvas*>(&c));
  else if (c.isExactly<InputField>())
    inputFields_.push_back(static_cast<InputField*>(&c));
  else if (c.isExactly<AudioSource>())
    audioSources_.push_back(static_cast<AudioSource*>(&c));
  else if (c.isExactly<Body2D>() || c.isExactly<Collider2D>() || c.isExactly<Joint2D>())
    physicsParts_.push_back(&c);
}

void Scene::behaviourAdded(Behaviour& b) {
  if (inTemplates(b.gameObject(), templateRoot_)) return;
  listBehaviour(&b);
}

// One behaviour can stand in all four lists. One that has already started, as when adoptRoot
// brings it in, stays out of `unstarted_`.
void Scene::listBehaviour(Behaviour* b) {
  behaviours_.push_back(b);
  const unsigned steps = b->steps();
  if (steps & kUpdateStep) updating_.push_back(b);
  if (steps & kGuiStep) drawingGui_.push_back(b);
  if (!b->started()) unstarted_.push_back(b);
}

template <class Pred>
void Scene::unlistBehaviours(Pred gone) {
  std::erase_if(behaviours_, gone);
  std::erase_if(updating_, gone);
  std::erase_if(drawingGui_, gone);
  std::erase_if(unstarted_, gone);
}

// Whether the parents of `o` carry the names of `parents` ("A/B": its parent B, B's parent A; none
// when `named` is false), and for an anchored path, whether the last of them is a root.
bool Scene::matchesPath(const GameObject& o, std::string_view parents, bool named, bool anchored) {
  const GameObject* at = o.parent_;
  // Names are compared from the nearest parent upwards: "A/B" gives "B" for the object's parent,
  // then "A" for the one above. Afterwards `at` is one level above the last match, so it is null
  // when that match is a root.
  for (bool more = named; more;) {
    const size_t slash = parents.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? parents : parents.substr(slash + 1);
    if (!at || at->name_ != name) return false;
    at = at->parent_;
    more = slash != std::string_view::npos;
    if (more) parents = parents.substr(0, slash);
  }
  return !anchored || at == nullptr;
}

GameObject* Scene::find(std::string_view nameOrPath) const {
  // The slot sum below reads characters, so an empty name has to leave here. It also keeps an
  // unused slot, whose path is empty, from passing for an answer.
  if (nameOrPath.empty()) return nullptr;
  const size_t n = nameOrPath.size();
  // "A/B" gives 3 * 131 + 65 * 31 + 47 * 7 + 66 = 2803, and 2803 % 32 is slot 19. Paths that share
  // a slot replace each other, as the full path is compared too.
  const size_t slot =
      (n * 131 + static_cast<unsigned char>(nameOrPath[0]) * 31 +
       static_cast<unsigned char>(nameOrPath[n / 2]) * 7 + static_cast<unsigned char>(nameOrPath[n - 1])) %
      found_.size();
  Found& f = found_[slot];
  const uint64_t tree = world_->treeChanges, active = world_->activationChanges;
  if (f.tree == tree && f.active == active && f.index == indexChanges_ && f.path == nameOrPath)
    return f.object;
  f.object = findUncached(nameOrPath);
  f.path = nameOrPath;
  f.tree = tree;
  f.active = active;
  f.index = indexChanges_;
  return f.object;
}

// Needs a path that is not empty. "/A/B" loses its anchor, "B" is looked up by name and "A" is
// left for matchesPath; the first active match wins.
GameObject* Scene::findUncached(std::string_view path) const {
  const bool anchored = path[0] == '/';
  if (anchored) path.remove_prefix(1);
  const size_t slash = path.rfind('/');
  const bool hasParents = slash != std::string_view::npos;
  const auto it = byName_.find(hasParents ? path.substr(slash + 1) : path);
  if (it == byName_.end()) return nullptr;
  const std::string_view parents = hasParents ? path.substr(0, slash) : std::string_view{};
  for (GameObject* o : it->second)
    if ((!hasParents && !anchored) || matchesPath(*o, parents, hasParents, anchored))
      if (o->activeInHierarchy()) return o;
  return nullptr;
}

const std::vector<GameObject*>& Scene::named(const std::string& name) const {
  // Stands in for an unknown name, so that a reference can be returned. A list from the index
  // changes as objects come and go.
  static const std::vector<GameObject*> none;
  const auto it = byName_.find(name);
  return it == byName_.end() ? none : it->second;
}

std::vector<GameObject*> Scene::findWithTag(const std::string& tag) const {
  std::vector<GameObject*> out;
  const auto it = byTag_.find(tag);
  if (it == byTag_.end()) return out;
  for (GameObject* o : it->second)
    if (o->activeInHierarchy()) out.push_back(o);
  return out;
}

// The whole tree is flagged but only its top is queued, and the flag keeps it from being queued
// twice. A child destroyed before its parent is queued as well, which removeDestroyed allows for.
void Scene::destroy(GameObject& object) {
  if (object.destroyed_) return;
  std::vector<GameObject*> tree;
  object.collectInChildren(tree, true);
  for (GameObject* o : tree) o->destroyed_ = true;
  ++world_->activationChanges;  // what steps, and what is found, changes with it
  pendingRemoval_.push_back(&object);
}

// Edits the indexes and `order_` only; the callers take the top out of its parent's children or
// `roots_`.
void Scene::unregisterTree(GameObject& o) {
  for (GameObject* c : o.children_) unregisterTree(*c);
  indexRemove(o);
  eraseValue(order_, &o);
}

void Scene::removeDestroyed() {
  if (pendingRemoval_.empty()) return;
  std::vector<GameObject*> gone;
  for (GameObject* root : pendingRemoval_) {
    // A parent removed in the same frame takes this one with it.
    bool ancestorGone = false;
    for (GameObject* p = root->parent_; p; p = p->parent_)
      if (std::find(pendingRemoval_.begin(), pendingRemoval_.end(), p) != pendingRemoval_.end())
        ancestorGone = true;
    if (ancestorGone) continue;
    for (Behaviour* b : root->getAllInChildren<Behaviour>(true))
      if (b->awoken()) runStep(*b, "destruction", [b] { b->onDestroy(); });
    unregisterTree(*root);
    if (root->parent_)
      eraseValue(root->parent_->children_, root);
    else
      eraseValue(roots_, root);
    root->collectInChildren(gone, true);
  }
  pendingRemoval_.clear();
  std::sort(gone.begin(), gone.end());
  // One made under a destroyed object after it was destroyed goes with it too. With every one that
  // goes flagged, the flag passes over the rest without a search.
  for (GameObject* o : gone) o->destroyed_ = true;
  const auto isGone = [&](const GameObject* o) {
    return o->destroyed_ && std::binary_search(gone.begin(), gone.end(), o);
  };
  // The lists are filtered before anything is freed, because the predicates reach the object
  // through its component and read its flag.
  unlistBehaviours([&](const Behaviour* b) { return isGone(&b->gameObject()); });
  dropListed(isGone);
  owned_.erase(std::remove_if(owned_.begin(), owned_.end(),
                              [&](const std::unique_ptr<GameObject>& o) { return isGone(o.get()); }),
               owned_.end());
}

template <class Pred>
void Scene::dropListed(Pred goneObject) {
  const auto gone = [&](const Component* c) { return goneObject(&c->gameObject()); };
  std::erase_if(animated_, [&](const Animated& a) { return gone(a.component); });
  std::erase_if(cameras_, gone);
  std::erase_if(canvases_, gone);
  std::erase_if(inputFields_, gone);
  std::erase_if(audioSources_, gone);
  std::erase_if(physicsParts_, gone);
  std::erase_if(toWake_, goneObject);
}

void Scene::joinWorld(World& world, Engine& engine) {
  engine_ = &engine;
  if (&world == world_) return;
  // Counters only move on, so that no answer cached against either world passes for current.
  world.treeChanges = std::max(world.treeChanges, world_->treeChanges) + 1;
  world.activationChanges = std::max(world.activationChanges, world_->activationChanges) + 1;
  world.componentChanges = std::max(world.componentChanges, world_->componentChanges) + 1;
  world.physicsChanges = std::max(world.physicsChanges, world_->physicsChanges) + 1;
  world.stepsRun = std::max(world.stepsRun, world_->stepsRun) + 1;
  world_ = &world;
  for (const auto& o : owned_) {
    o->id_ = world.nextId++;
    o->objectWorld_ = &world;
  }
  // This comes last: the counters above are read from the old world, and the objects point to it
  // until the loop is done.
  ownWorld_.reset();
}

GameObject* Scene::templateNamed(const std::string& name) const {
  return templateRoot_->child(name);
}

void Scene::addClip(std::shared_ptr<AnimationClip> clip) {
  // std::move is only a cast here, so the name is read before the pointer is given up. A later
  // clip of the same name replaces the earlier one.
  clips_[clip->name] = std::move(clip);
}

std::shared_ptr<AnimationClip> Scene::clip(const std::string& name) const {
  const auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : it->second;
}

// Expects a root, since the tree is taken out of `roots_` and not out of a parent's children. Only
// ownership moves, so pointers between the objects stay good.
std::unique_ptr<GameObject> Scene::detachRoot(GameObject& root) {
  std::vector<GameObject*> tree;
  root.collectInChildren(tree, true);
  unregisterTree(root);
  eraseValue(roots_, &root);
  std::sort(tree.begin(), tree.end());
  const auto inTree = [&](Behaviour* b) {
    return std::binary_search(tree.begin(), tree.end(), &b->gameObject());
  };
  unlistBehaviours(inTree);
  dropListed([&](const GameObject* o) { return std::binary_search(tree.begin(), tree.end(), o); });
  std::unique_ptr<GameObject> out;
  for (auto& o : owned_) {
    if (o.get() == &root) out = std::move(o);
  }
  // Children of the kept root stay owned through it: hand them over too.
  for (auto& o : owned_) {
    // The root's own slot is null by now. Descendants of any depth are handed over in one flat
    // list; their links keep the tree's shape.
    if (o && o.get() != &root && std::binary_search(tree.begin(), tree.end(), o.get())) {
      root.keptChildren_.push_back(std::move(o));
    }
  }
  owned_.erase(std::remove(owned_.begin(), owned_.end(), nullptr), owned_.end());
  return out;
}

void Scene::adoptRoot(std::unique_ptr<GameObject> root) {
  GameObject& r = *root;
  std::vector<std::unique_ptr<GameObject>> children = std::move(r.keptChildren_);
  r.keptChildren_.clear();
  owned_.push_back(std::move(root));
  for (auto& c : children) owned_.push_back(std::move(c));
  std::vector<GameObject*> tree;
  r.collectInChildren(tree, true);
  for (GameObject* o : tree) {
    o->scene_ = this;
    o->objectWorld_ = world_;
    order_.push_back(o);
    indexAdd(*o);
    for (Behaviour* b : o->behaviours()) listBehaviour(b);
    for (const auto& c : o->components()) componentAdded(*c);
  }
  roots_.push_back(&r);
}

}  // namespace host
