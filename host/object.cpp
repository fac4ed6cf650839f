#include "host/object.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

#include "host/behaviour.h"
#include "host/physics.h"
#include "host/scene.h"

namespace host {

namespace {
uint64_t nextObjectId = 1;
std::unordered_map<uint64_t, GameObject*>& liveTable() {
  static std::unordered_map<uint64_t, GameObject*> table;
  return table;
}
}  // namespace

GameObject* liveObject(uint64_t id) {
  const auto& t = liveTable();
  const auto it = t.find(id);
  return it == t.end() ? nullptr : it->second;
}

ObjectRef::ObjectRef(const GameObject* object) : id_(object ? object->id() : 0) {}

GameObject* ObjectRef::get() const { return id_ ? liveObject(id_) : nullptr; }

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

GameObject::GameObject(std::string name, Scene* scene) : name_(std::move(name)), scene_(scene), id_(nextObjectId++) {
  liveTable()[id_] = this;
}

GameObject::~GameObject() {
  liveTable().erase(id_);
  // Components go first, in reverse, while the object is still whole for their destructors.
  behaviours_.clear();
  kindCache_.clear();
  while (!components_.empty()) components_.pop_back();
}

void GameObject::setName(const std::string& name) {
  const std::string old = name_;
  name_ = name;
  if (scene_) scene_->rename(*this, old);
}

void GameObject::setTag(const std::string& tag) {
  const std::string old = tag_;
  tag_ = tag;
  if (scene_) scene_->retag(*this, old);
}

bool GameObject::activeInHierarchy() const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (!o->active_) return false;
  return true;
}

void GameObject::setActive(bool active) {
  if (active && !active_ && scene_) scene_->activationPending = true;
  active_ = active;
}

Vec3 GameObject::position() const {
  if (!parent_) return localPosition_;
  const Vec2 p = parent_->localToWorld(localPosition_.xy());
  return {p.x, p.y, parent_->position().z + localPosition_.z};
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
  Vec2 q = rotate({p.x * localScale_.x, p.y * localScale_.y}, localRotation_) + localPosition_.xy();
  return parent_ ? parent_->localToWorld(q) : q;
}

Vec2 GameObject::worldToLocal(Vec2 p) const {
  const Vec2 inParent = parent_ ? parent_->worldToLocal(p) : p;
  const Vec2 r = rotate(inParent - localPosition_.xy(), -localRotation_);
  return {localScale_.x != 0 ? r.x / localScale_.x : 0, localScale_.y != 0 ? r.y / localScale_.y : 0};
}

void GameObject::moved() {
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

Component& GameObject::addComponent(std::unique_ptr<Component> c) {
  c->owner_ = this;
  kindCache_.clear();
  Component& ref = *c;
  if (auto* b = dynamic_cast<Body2D*>(c.get())) body_ = b;
  if (dynamic_cast<Body2D*>(c.get()) || dynamic_cast<Collider2D*>(c.get()) || dynamic_cast<Joint2D*>(c.get()))
    notePhysicsComponentAdded();
  components_.push_back(std::move(c));
  if (auto* b = dynamic_cast<Behaviour*>(&ref)) {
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
  const float z = position().z;
  if (!parent_) {
    localPosition_ = {worldPos.x, worldPos.y, z};
  } else {
    const Vec2 p = parent_->worldToLocal(worldPos);
    localPosition_ = {p.x, p.y, localPosition_.z};
  }
  float parentRot = 0;
  for (const GameObject* o = parent_; o; o = o->parent_) parentRot += o->localRotation_;
  localRotation_ = worldRot - parentRot;
  for (GameObject* c : children_) c->moved();
}

}  // namespace host
