#include "host/object.h"

#include <cxxabi.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "host/animator.h"
#include "host/audio.h"
#include "host/behaviour.h"
#include "host/physics.h"
#include "host/scene.h"

namespace host {

namespace {
uint64_t nextObjectId = 1;

// Live objects by id. Open addressing with linear probing over a power-of-two table, so that
// making and freeing an object allocates nothing: a scene load makes and frees thousands. Id 0
// marks an empty slot (no object has it).
class IdTable {
 public:
  GameObject* find(uint64_t id) const {
    if (slots_.empty()) return nullptr;
    for (size_t i = home(id);; i = (i + 1) & mask_) {
      if (slots_[i].id == id) return slots_[i].object;
      if (slots_[i].id == 0) return nullptr;
    }
  }

  void insert(uint64_t id, GameObject* object) {
    if ((count_ + 1) * 2 > slots_.size()) grow();
    size_t i = home(id);
    while (slots_[i].id != 0 && slots_[i].id != id) i = (i + 1) & mask_;
    if (slots_[i].id == 0) ++count_;
    slots_[i] = {id, object};
  }

  void erase(uint64_t id) {
    if (slots_.empty()) return;
    size_t i = home(id);
    for (; slots_[i].id != id; i = (i + 1) & mask_)
      if (slots_[i].id == 0) return;
    // Backward shift: each later entry of the run moves into the hole when the hole lies between
    // its home and its slot, so that no lookup meets an empty slot before its entry.
    size_t hole = i;
    for (size_t j = (i + 1) & mask_; slots_[j].id != 0; j = (j + 1) & mask_) {
      if (((j - home(slots_[j].id)) & mask_) >= ((j - hole) & mask_)) {
        slots_[hole] = slots_[j];
        hole = j;
      }
    }
    slots_[hole] = {};
    --count_;
  }

 private:
  struct Slot {
    uint64_t id = 0;
    GameObject* object = nullptr;
  };
  // Fibonacci hashing: ids are consecutive, and the top bits of their product spread them out.
  size_t home(uint64_t id) const { return static_cast<size_t>((id * 0x9E3779B97F4A7C15ull) >> shift_); }
  void grow() {
    std::vector<Slot> old = std::move(slots_);
    const size_t capacity = old.empty() ? 1024 : old.size() * 2;
    slots_.assign(capacity, Slot{});
    mask_ = capacity - 1;
    shift_ = 64 - static_cast<unsigned>(__builtin_ctzll(capacity));
    count_ = 0;
    for (const Slot& s : old)
      if (s.id != 0) insert(s.id, s.object);
  }

  std::vector<Slot> slots_;
  size_t mask_ = 0;
  unsigned shift_ = 64;
  size_t count_ = 0;
};

IdTable& liveTable() {
  static IdTable table;
  return table;
}
}  // namespace

GameObject* liveObject(uint64_t id) { return liveTable().find(id); }

ObjectRef::ObjectRef(const GameObject* object) : id_(object ? object->id() : 0) {}


ObjectRef::Remap::Remap(uint64_t first, const std::vector<uint64_t>& copies, std::vector<uint64_t>* outside)
    : first_(first), copies_(copies), outside_(outside), previous_(remap_) {
  remap_ = this;
}

ObjectRef::Remap::~Remap() { remap_ = previous_; }

uint64_t ObjectRef::remapSlow(uint64_t id) {
  const uint64_t copy =
      id >= remap_->first_ && id - remap_->first_ < remap_->copies_.size() ? remap_->copies_[id - remap_->first_] : 0;
  if (copy) return copy;
  if (id && remap_->outside_) remap_->outside_->push_back(id);
  return id;
}

GameObject* ObjectRef::lookUp() const {
  found_ = id_ ? liveObject(id_) : nullptr;
  foundAt_ = changes_;
  return found_;
}

GameObject* ObjectRef::operator->() const {
  GameObject* o = get();
  if (!o) throw LookupError(path.empty() ? "a reference to a removed object" : "\"" + path + "\"");
  return o;
}

std::string demangledKind(const std::type_info& type) {
  int status = 0;
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string out = status == 0 && name ? name : type.name();
  std::free(name);
  const auto colon = out.rfind("::");
  return colon == std::string::npos ? out : out.substr(colon + 2);
}

uint64_t OffThreadObjects::reserveIds(uint64_t count) {
  const uint64_t first = nextObjectId;
  nextObjectId += count;
  return first;
}

OffThreadObjects::OffThreadObjects(uint64_t firstId, uint64_t count)
    : next_(firstId), end_(firstId + count), previous_(current_) {
  current_ = this;
  // Far from anything the main thread's counters reach, and apart for each use.
  static std::atomic<uint64_t> uses{0};
  const uint64_t base = (uint64_t{1} << 62) + (uses.fetch_add(1) << 40);
  ObjectRef::changes_ = base;
  GameObject::treeChanges_ = base;
  GameObject::activationChanges_ = base;
}

OffThreadObjects::~OffThreadObjects() { current_ = previous_; }

uint64_t OffThreadObjects::takeId() {
  if (next_ == end_) throw std::length_error("more objects made off the main thread than ids reserved");
  return next_++;
}

GameObject::GameObject(std::string name, Scene* scene)
    : scene_(scene),
      id_(OffThreadObjects::current_ ? OffThreadObjects::current_->takeId() : nextObjectId++),
      name_(std::move(name)) {
  if (!OffThreadObjects::current_) liveTable().insert(id_, this);
  ObjectRef::noteChange();
}

void GameObject::enlist() { liveTable().insert(id_, this); }

void GameObject::enlist(const std::vector<std::pair<uint64_t, GameObject*>>& objects) {
  IdTable& table = liveTable();
  for (const auto& [id, object] : objects) table.insert(id, object);
}

void GameObject::delist() { liveTable().erase(id_); }

GameObject::~GameObject() {
  if (!OffThreadObjects::current_) liveTable().erase(id_);
  ObjectRef::noteChange();
  ++treeChanges_;
  // Components go first, in reverse, while the object is still whole for their destructors.
  behaviours_.clear();
  forgetKinds();
  while (!components_.empty()) components_.pop_back();
}

void GameObject::setName(const std::string& name) {
  const std::string old = name_;
  name_ = name;
  ++treeChanges_;
  if (scene_) scene_->rename(*this, old);
}


void GameObject::setTag(const std::string& tag) {
  if (tag == tag_) return;
  const std::string old = tag_;
  tag_ = tag;
  if (scene_) scene_->retag(*this, old);
}

bool GameObject::activeInHierarchy() const {
  if (activeEpoch_ != activationChanges_) {
    activeCached_ = active_ && (!parent_ || parent_->activeInHierarchy());
    activeEpoch_ = activationChanges_;
  }
  return activeCached_;
}

void GameObject::setActive(bool active) {
  if (active == active_) return;
  if (active && scene_) scene_->activationPending = true;
  active_ = active;
  ++activationChanges_;
}

void GameObject::hierarchyChanged() {
  ++activationChanges_;
  ++treeChanges_;
  markWorldDirty();
}

const GameObject::WorldFrame& GameObject::worldFrame() const {
  if (worldDirty_) {
    const float r = degToRad(localRotation_), cs = std::cos(r), sn = std::sin(r);
    const WorldFrame local{cs * localScale_.x, sn * localScale_.x, -sn * localScale_.y, cs * localScale_.y,
                           localPosition_.x,   localPosition_.y,   localPosition_.z};
    if (parent_) {
      const WorldFrame& p = parent_->worldFrame();
      world_ = {p.a * local.a + p.c * local.b,          p.b * local.a + p.d * local.b,
                p.a * local.c + p.c * local.d,          p.b * local.c + p.d * local.d,
                p.a * local.tx + p.c * local.ty + p.tx, p.b * local.tx + p.d * local.ty + p.ty,
                p.z + local.z};
    } else {
      world_ = local;
    }
    worldDirty_ = false;
  }
  return world_;
}

void GameObject::markWorldDirty() {
  worldDirty_ = true;
  ++transformChanges_;
  for (GameObject* c : children_) c->markWorldDirty();
}

Vec3 GameObject::position() const {
  if (!parent_) return localPosition_;
  const WorldFrame& f = worldFrame();
  return {f.tx, f.ty, f.z};
}

void GameObject::setPosition(Vec3 world) {
  if (!parent_) {
    localPosition_ = world;
  } else {
    const Vec2 p = parent_->worldToLocal(world.xy());
    localPosition_ = {p.x, p.y, world.z - parent_->position().z};
  }
  moved();
}

void GameObject::setLocalPosition(Vec3 local) {
  localPosition_ = local;
  moved();
}

float GameObject::rotation() const {
  float r = localRotation_;
  for (const GameObject* o = parent_; o; o = o->parent_) r += o->localRotation_;
  return wrapDegrees(r);
}

void GameObject::setRotation(float worldDegrees) {
  float parentRot = 0;
  for (const GameObject* o = parent_; o; o = o->parent_) parentRot += o->localRotation_;
  localRotation_ = worldDegrees - parentRot;
  moved();
}

void GameObject::setLocalRotation(float degrees) {
  localRotation_ = degrees;
  moved();
}

void GameObject::setLocalScale(Vec3 scale) {
  localScale_ = scale;
  moved();
}

Vec3 GameObject::lossyScale() const {
  Vec3 s = localScale_;
  for (const GameObject* o = parent_; o; o = o->parent_) s = {s.x * o->localScale_.x, s.y * o->localScale_.y, s.z};
  return s;
}

Vec2 GameObject::localToWorld(Vec2 p) const {
  const WorldFrame& f = worldFrame();
  return {f.a * p.x + f.c * p.y + f.tx, f.b * p.x + f.d * p.y + f.ty};
}

Vec2 GameObject::worldToLocal(Vec2 p) const {
  const WorldFrame& f = worldFrame();
  const float det = f.a * f.d - f.b * f.c;
  if (det == 0) return {0, 0};  // a zero scale flattens everything onto the origin
  const float x = p.x - f.tx, y = p.y - f.ty;
  return {(f.d * x - f.c * y) / det, (-f.b * x + f.a * y) / det};
}

void GameObject::moved() {
  worldDirty_ = true;
  ++transformChanges_;
  if (body_) body_->transformChanged();
  for (GameObject* c : children_) c->moved();
}

void GameObject::setParent(GameObject* parent, bool keepWorld) {
  const Vec3 world = position();
  const float worldRot = rotation();
  scene_->reparent(*this, parent);
  if (keepWorld) {
    setPosition(world);
    setRotation(worldRot);
  }
}

GameObject* GameObject::child(const std::string& name) const {
  for (GameObject* c : children_)
    if (c->name_ == name) return c;
  return nullptr;
}

GameObject* GameObject::findRelative(const std::string& path) const {
  const GameObject* at = this;
  size_t start = 0;
  while (at && start <= path.size()) {
    const size_t slash = path.find('/', start);
    const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (part == "..") at = at->parent_;
    else if (!part.empty() && part != ".") at = at->child(part);
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return const_cast<GameObject*>(at);
}

GameObject& GameObject::findChild(const std::string& path) const {
  if (GameObject* o = findRelative(path)) return *o;
  throw LookupError("\"" + path + "\" below \"" + this->path() + "\"");
}

std::string GameObject::path() const {
  std::string p;
  for (const GameObject* o = this; o; o = o->parent_) p = "/" + o->name_ + p;
  return p;
}

void GameObject::reserveLike(const GameObject& like) {
  components_.reserve(like.components_.size());
  behaviours_.reserve(like.behaviours_.size());
  children_.reserve(like.children_.size());
}

Component& GameObject::addComponent(std::unique_ptr<Component> c) {
  c->owner_ = this;
  forgetKinds();
  ObjectRef::noteChange();
  Component& ref = *c;
  // The physics classes are final: their exact class tells.
  if (ref.isExactly<Body2D>()) body_ = static_cast<Body2D*>(&ref);
  if (ref.isExactly<Body2D>() || ref.isExactly<Collider2D>() || ref.isExactly<Joint2D>()) notePhysicsComponentAdded();
  if (ref.isExactly<AudioSource>() || ref.isExactly<ParticleEmitter>() || ref.isExactly<ClipPlayer>())
    startsOnLoad_ = true;
  components_.push_back(std::move(c));
  if (Behaviour* b = ref.asBehaviour()) {
    behaviours_.push_back(b);
    if (scene_) scene_->behaviourAdded(*b);
  } else if (scene_) {
    scene_->componentAdded(ref);
  }
  return ref;
}

void GameObject::collectInChildren(std::vector<GameObject*>& out, bool includeInactive) const {
  if (!includeInactive && !active_) return;
  out.push_back(const_cast<GameObject*>(this));
  for (GameObject* c : children_) c->collectInChildren(out, includeInactive);
}

}  // namespace host

namespace host {

void GameObject::syncFromBody(Vec2 worldPos, float worldRot) {
  if (!parent_) {
    localPosition_ = {worldPos.x, worldPos.y, localPosition_.z};
  } else {
    const Vec2 p = parent_->worldToLocal(worldPos);
    localPosition_ = {p.x, p.y, localPosition_.z};
  }
  float parentRot = 0;
  for (const GameObject* o = parent_; o; o = o->parent_) parentRot += o->localRotation_;
  localRotation_ = worldRot - parentRot;
  worldDirty_ = true;
  ++transformChanges_;
  for (GameObject* c : children_) c->moved();
}

}  // namespace host
