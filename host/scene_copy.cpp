/*
 * Keeps a built scene aside as a pattern and makes whole scenes, or single templates, by copying
 * its objects and components. The trees are first flattened into entries, with their components in
 * one run of parts, and the scene is then taken over. Both kinds of copy work in two passes:
 * objects first, filling a table from old ids to new ones, then components, copied while an
 * ObjectRef::Remap over that table stands. If a component has no way to be copied, there is no
 * prototype.
 */
#include "host/scene_copy.h"

#include <algorithm>
#include <typeindex>
#include <unordered_map>

#include "host/animator.h"
#include "host/audio.h"
#include "host/behaviour.h"
#include "host/physics.h"
#include "host/registry.h"
#include "host/widgets.h"

namespace host {

namespace {

template <class T>
std::unique_ptr<Component> copyAs(const Component& c) {
  // The cast holds because add picks the copier by the component's exact type.
  return std::make_unique<T>(static_cast<const T&>(c));
}

}  // namespace

std::unique_ptr<Component> ScenePrototype::Part::copy() const {
  return behaviour ? behaviour->copy(static_cast<const Behaviour&>(*component)) : copier(*component);
}

// The components scene files make. A copy of one that has not run is a fresh component with the
// same settings: none of them holds state of its own before its first frame.
bool ScenePrototype::add(const GameObject& o, int parent) {
  static const std::unordered_map<std::type_index, Copier> copiers = {
      {typeid(SpriteRenderer), &copyAs<SpriteRenderer>}, {typeid(Camera), &copyAs<Camera>},
      {typeid(RectTransform), &copyAs<RectTransform>},   {typeid(Canvas), &copyAs<Canvas>},
      {typeid(CanvasScaler), &copyAs<CanvasScaler>},     {typeid(CanvasGroup), &copyAs<CanvasGroup>},
      {typeid(Image), &copyAs<Image>},                   {typeid(Text), &copyAs<Text>},
      {typeid(Button), &copyAs<Button>},                 {typeid(InputField), &copyAs<InputField>},
      {typeid(Animator), &copyAs<Animator>},             {typeid(ClipPlayer), &copyAs<ClipPlayer>},
      {typeid(AudioSource), &copyAs<AudioSource>},       {typeid(ParticleEmitter), &copyAs<ParticleEmitter>},
      {typeid(Body2D), &copyAs<Body2D>},                 {typeid(Collider2D), &copyAs<Collider2D>},
      {typeid(Joint2D), &copyAs<Joint2D>},
  };
  // Parents come before their children, so a tree is the range from its top up to `end`. For A
  // with children B and C, and D under B, the order is A, B, D, C and the ends are 4, 3, 3, 4. The
  // index is kept because growing `entries_` can invalidate a reference.
  const size_t index = entries_.size();
  entries_.push_back({&o, parent, parts_.size(), o.components().size(), 0, false, {}});
  // The lowest and highest ids set the size of the id tables: ids 10 to 14 take 5 slots, and id 12
  // uses slot 2.
  firstId_ = std::min(firstId_, o.id());
  lastId_ = std::max(lastId_, o.id());
  for (const auto& c : o.components()) {
    if (const Behaviour* b = c->asBehaviour()) {
      if (!b->classInfo().copy) return false;
      parts_.push_back({c.get(), nullptr, &b->classInfo()});
      continue;
    }
    const Component& component = *c;
    const auto it = copiers.find(typeid(component));
    if (it == copiers.end()) return false;
    parts_.push_back({c.get(), it->second, nullptr});
  }
  for (const GameObject* child : o.children())
    if (!add(*child, static_cast<int>(index))) return false;
  entries_[index].end = entries_.size();
  return true;
}

// Copies the template's components aside, noting every object their references lead to.
bool ScenePrototype::refersOnlyWithin(Entry& root, size_t entry) const {
  std::vector<uint64_t> own(lastId_ - firstId_ + 1, 0);
  for (size_t i = entry; i < root.end; ++i) own[entries_[i].object->id() - firstId_] = 1;
  std::vector<uint64_t> outside;
  {
    // The copies are dropped at once, as they are made only to fill `outside`. The block ends the
    // remap before that list is read.
    const ObjectRef::Remap remap(firstId_, own, &outside);
    for (size_t i = entry; i < root.end; ++i)
      for (size_t k = entries_[i].firstPart; k < entries_[i].firstPart + entries_[i].parts; ++k) parts_[k].copy();
  }
  for (const uint64_t id : outside) {
    const GameObject* o = liveObject(id);
    // Another template's top can be found again by name in the scene copied into. A reference to a
    // scene object, or to something deeper in another template, rules this one out.
    if (!o || o->parent() != scene_->templateRoot()) return false;
    if (std::find(root.templates.begin(), root.templates.end(), o) == root.templates.end()) root.templates.push_back(o);
  }
  return true;
}

std::shared_ptr<ScenePrototype> ScenePrototype::of(std::unique_ptr<Scene>& scene) {
  auto p = std::shared_ptr<ScenePrototype>(new ScenePrototype);
  p->firstId_ = UINT64_MAX;
  p->entries_.reserve(scene->allObjects().size() + 64);
  // A parent of -2 marks a template's top and -1 a scene root. A failure in these loops leaves the
  // scene with the caller.
  for (const GameObject* t : scene->templateRoot()->children())
    if (!p->add(*t, -2)) return nullptr;
  for (const GameObject* root : scene->roots())
    if (!p->add(*root, -1)) return nullptr;
  // The caller's pointer is null from here on. refersOnlyWithin reads `scene_`, so the move has to
  // come first.
  p->scene_ = std::move(scene);
  for (size_t i = 0; i < p->entries_.size(); ++i)
    if (p->entries_[i].parent == -2) p->entries_[i].copyable = p->refersOnlyWithin(p->entries_[i], i);
  return p;
}

GameObject& ScenePrototype::copyObject(Scene& scene, const Entry& e, GameObject* parent, const std::string& name) const {
  const GameObject& from = *e.object;
  GameObject& to = scene.create(name, parent);
  to.reserveLike(from);
  if (from.tag() != to.tag()) to.setTag(from.tag());
  to.setActive(from.activeSelf());
  to.setLocalPosition(from.localPosition());
  to.setLocalRotation(from.localRotation());
  to.setLocalScale(from.localScale());
  return to;
}

std::unique_ptr<Scene> ScenePrototype::copy() const {
  auto scene = std::make_unique<Scene>(scene_->name());
  scene->reserve(entries_.size());
  for (const auto& [name, clip] : scene_->clips()) scene->addClip(clip);
  // Objects first, so that the components copied after them can be pointed at the copies.
  std::vector<GameObject*> made(entries_.size());
  // Without entries `firstId_` is still UINT64_MAX and gives no range to size the table by.
  std::vector<uint64_t> copyIds(entries_.empty() ? 0 : lastId_ - firstId_ + 1, 0);
  for (size_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    GameObject* parent = e.parent >= 0 ? made[static_cast<size_t>(e.parent)]
                         : e.parent == -2 ? scene->templateRoot()
                                          : nullptr;
    GameObject& to = copyObject(*scene, e, parent, e.object->name());
    if (e.parent == -2) {
      if (const Scene::TemplateSource* source = scene_->templateSource(*e.object)) {
        Scene::TemplateSource s = *source;
        if (e.copyable) {
          s.prototype = shared_from_this();
          s.entry = i;
        }
        scene->setTemplateSource(to, std::move(s));
      }
    }
    made[i] = &to;
    copyIds[e.object->id() - firstId_] = to.id();
  }
  const ObjectRef::Remap remap(firstId_, copyIds);
  // The table is complete by now, so a component can refer to an object that comes later in the
  // order.
  for (size_t i = 0; i < entries_.size(); ++i)
    for (size_t k = entries_[i].firstPart; k < entries_[i].firstPart + entries_[i].parts; ++k)
      made[i]->addComponent(parts_[k].copy());
  return scene;
}

GameObject* ScenePrototype::copyTemplate(Scene& scene, size_t entry, GameObject* parent, const std::string& name) const {
  const Entry& root = entries_[entry];
  // References to templates lead to the scene's templates of the same names, as a copy built from
  // the definition finds them.
  std::vector<uint64_t> copyIds(lastId_ - firstId_ + 1, 0);
  for (const GameObject* t : root.templates) {
    const GameObject* live = scene.templateNamed(t->name());
    // This is checked before anything is created, so a null result leaves the scene unchanged.
    if (!live) return nullptr;
    copyIds[t->id() - firstId_] = live->id();
  }
  std::vector<GameObject*> made(root.end - entry);
  for (size_t i = entry; i < root.end; ++i) {
    const Entry& e = entries_[i];
    // Entry parents are counted over the whole prototype, `made` from the template's top: with
    // `entry` 5, parent 6 is `made[1]`. The top itself holds -2 and takes the `parent` passed in.
    GameObject* p = i == entry ? parent : made[static_cast<size_t>(e.parent) - entry];
    made[i - entry] = &copyObject(scene, e, p, i == entry ? name : e.object->name());
    copyIds[e.object->id() - firstId_] = made[i - entry]->id();
  }
  const ObjectRef::Remap remap(firstId_, copyIds);
  for (size_t i = entry; i < root.end; ++i)
    for (size_t k = entries_[i].firstPart; k < entries_[i].firstPart + entries_[i].parts; ++k)
      made[i - entry]->addComponent(parts_[k].copy());
  return made.front();
}

}  // namespace host
