/*
 * Implements the object tree: lifetimes, handles, active flags, transforms, path lookup and the
 * attaching of components. Transform setters store local values and mark the cached world frames
 * of the object and its descendants dirty; a getter that needs a frame rebuilds it, parents first.
 * Changes also advance counters in the shared World, which cached answers such as
 * activeInHierarchy are checked against, and the scene is told of new names, tags and components.
 */
#include "host/object.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "host/animator.h"
#include "host/audio.h"
#include "host/behaviour.h"
#include "host/physics.h"
#include "host/scene.h"

namespace host {

ObjectRef::ObjectRef(const GameObject* object) : anchor_(object ? object->anchor_ : nullptr) {
  hold();
}

void ObjectRef::release() {
  // The object counts as one holder itself, so a handle can be the last one only after the object
  // is gone.
  if (anchor_ && --anchor_->holders == 0) delete anchor_;
  anchor_ = nullptr;
}

uint64_t ObjectRef::id() const {
  const GameObject* o = get();
  return o ? o->id() : 0;
}

GameObject* ObjectRef::operator->() const {
  GameObject* o = get();
  if (!o) throw LookupError(path.empty() ? "a reference to a removed object" : "\"" + path + "\"");
  return o;
}

std::string demangledKind(const std::type_info& type) {
  int status = 0;
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  // A name that cannot be demangled is used as it stands. The demangler's buffer comes from
  // malloc, hence free, which accepts null.
  std::string out = status == 0 && name ? name : type.name();
  std::free(name);
  const auto colon = out.rfind("::");
  return colon == std::string::npos ? out : out.substr(colon + 2);
}

// The scene must not be null, since its world is read here. objectWorld_ is declared before id_,
// so it is already set when the id is drawn from it.
GameObject::GameObject(std::string name, Scene* scene)
    : scene_(scene),
      objectWorld_(&scene->world()),
      id_(objectWorld_->nextId++),
      anchor_(new ObjectAnchor{this, 1}),
      name_(std::move(name)) {
  ++world().componentChanges;
}

Engine* Component::runningEngine() const {
  return owner_ ? owner_->scene().engine() : nullptr;
}

GameObject::~GameObject() {
  // Handles read as missing from here on, even inside the component destructors below.
  anchor_->object = nullptr;
  if (--anchor_->holders == 0) delete anchor_;
  World& w = world();
  ++w.componentChanges;
  ++w.treeChanges;
  // Components go first, in reverse, while the object is still whole for their destructors.
  behaviours_.clear();
  // The cached answers point into components_, so they go before the components do.
  forgetKinds();
  while (!components_.empty()) components_.pop_back();
}

void GameObject::setName(const std::string& name) {
  const std::string old = name_;
  name_ = name;
  ++world().treeChanges;
  if (scene_) scene_->rename(*this, old);
}

void GameObject::setTag(const std::string& tag) {
  if (tag == tag_) return;
  const std::string old = tag_;
  tag_ = tag;
  if (scene_) scene_->retag(*this, old);
}

// Asking the parent fills its cache too, so siblings checked later in the same epoch stop there.
bool GameObject::activeInHierarchyAnew() const {
  activeCached_ = active_ && (!parent_ || parent_->activeInHierarchy());
  activeEpoch_ = world().activationChanges;
  return activeCached_;
}

void GameObject::setActive(bool active) {
  if (active == active_) return;
  if (active && scene_) scene_->wakeLater(*this);
  active_ = active;
  // Makes each cached answer in this world stale, which covers the descendants without walking
  // them.
  ++world().activationChanges;
}

void GameObject::hierarchyChanged() {
  World& w = world();
  ++w.activationChanges;
  ++w.treeChanges;
  markWorldDirty();
}

const GameObject::WorldFrame& GameObject::worldFrame() const {
  if (worldDirty_) {
    const float r = degToRad(localRotation_), cs = std::cos(r), sn = std::sin(r);
    // (a, b) is where the local x axis lands and (c, d) the y axis. Turned 90 degrees with scale
    // (2, 1), a = 0, b = 2, c = -1, d = 0, so the point (1, 0) goes to (0, 2).
    const WorldFrame local{cs * localScale_.x, sn * localScale_.x, -sn * localScale_.y, cs * localScale_.y,
                           localPosition_.x,   localPosition_.y,   localPosition_.z};
    if (parent_) {
      const WorldFrame& p = parent_->worldFrame();
      // Parent matrix times local matrix; the local offset passes through the parent's matrix
      // before its translation is added. z only adds up, untouched by scale.
      world_ = {p.a * local.a + p.c * local.b,
                p.b * local.a + p.d * local.b,
                p.a * local.c + p.c * local.d,
                p.b * local.c + p.d * local.d,
                p.a * local.tx + p.c * local.ty + p.tx,
                p.b * local.tx + p.d * local.ty + p.ty,
                p.z + local.z};
    } else {
      world_ = local;
    }
    worldDirty_ = false;
  }
  return world_;
}

// Unlike moved(), this does not notify bodies.
void GameObject::markWorldDirty() {
  worldDirty_ = true;
  ++transformChanges_;
  for (GameObject* c : children_) c->markWorldDirty();
}

Vec3 GameObject::position() const {
  if (!parent_) return localPosition_;
  if (!worldDirty_) return {world_.tx, world_.ty, world_.z};
  // The parent's frame places the origin; the object's own rotation and scale (a sine and cosine
  // after every move) play no part. The same sums as worldFrame's, so the same floats.
  const WorldFrame& p = parent_->worldFrame();
  const Vec3 l = localPosition_;
  return {p.a * l.x + p.c * l.y + p.tx, p.b * l.x + p.d * l.y + p.ty, p.z + l.z};
}

void GameObject::setPosition(Vec3 world) {
  if (!parent_) {
    localPosition_ = world;
  } else {
    const Vec2 p = parent_->worldToLocal(world.xy());
    // z is a plain sum along the ancestors, so subtracting the parent's undoes it.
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
  // Stored unwrapped: a world angle of 10 under a parent at 350 gives -340, which rotation() adds
  // back up to 10.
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

// Multiplies x and y factor by factor, leaving rotations out of account; z is the object's own.
Vec3 GameObject::lossyScale() const {
  Vec3 s = localScale_;
  for (const GameObject* o = parent_; o; o = o->parent_)
    s = {s.x * o->localScale_.x, s.y * o->localScale_.y, s.z};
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
  // The inverse of the 2x2 matrix, after taking off the translation. With scale 2 and translation
  // (1, 0), the point (5, 4) becomes (4, 4), then (2, 2).
  return {(f.d * x - f.c * y) / det, (-f.b * x + f.a * y) / det};
}

void GameObject::moved() {
  worldDirty_ = true;
  ++transformChanges_;
  // The recursion below reaches the descendants' bodies as well, since they move along with this
  // object.
  if (body_) body_->transformChanged();
  for (GameObject* c : children_) c->moved();
}

void GameObject::setParent(GameObject* parent, bool keepWorld) {
  // The world pose must be read before reparenting, as afterwards it would be worked out through
  // the new parent. Scale is not compensated.
  const Vec3 world = position();
  const float worldRot = rotation();
  scene_->reparent(*this, parent);
  if (keepWorld) {
    setPosition(world);
    setRotation(worldRot);
  }
}

GameObject* GameObject::child(std::string_view name) const {
  for (GameObject* c : children_)
    if (c->name_ == name) return c;
  return nullptr;
}

// Empty parts and "." stay put, so "" gives this object and "/A/" the same as "A"; ".." above a
// root gives null, which ends the walk.
GameObject* GameObject::findRelative(std::string_view path) const {
  // Animators and clip players walk their tracks' paths again whenever the tree changes: no copies.
  const GameObject* at = this;
  size_t start = 0;
  while (at && start <= path.size()) {
    const size_t slash = path.find('/', start);
    const std::string_view part =
        path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
    if (part == "..")
      at = at->parent_;
    else if (!part.empty() && part != ".")
      at = at->child(part);
    if (slash == std::string_view::npos) break;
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
  // A kind asked for earlier may be cached as null, and would go on reading as missing after this
  // component arrives.
  forgetKinds();
  ++world().componentChanges;
  Component& ref = *c;
  // The physics classes are final: their exact class tells.
  if (ref.isExactly<Body2D>()) body_ = static_cast<Body2D*>(&ref);
  if (ref.isExactly<Body2D>() || ref.isExactly<Collider2D>() || ref.isExactly<Joint2D>())
    ++world().physicsChanges;
  if (ref.isExactly<AudioSource>() || ref.isExactly<ParticleEmitter>() || ref.isExactly<ClipPlayer>())
    startsOnLoad_ = true;
  // Moving the pointer leaves the component where it is on the heap, so ref stays valid. The scene
  // is told only once the lists hold it.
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
  // An inactive object cuts off its whole subtree. Only own flags are tested, so inactive
  // ancestors of the starting object do not count.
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
  // Does what moved() does except notify this object's own body, where the pose came from; the
  // children are really moved, so their bodies are told.
  worldDirty_ = true;
  ++transformChanges_;
  for (GameObject* c : children_) c->moved();
}

}  // namespace host
