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
  return std::make_unique<T>(static_cast<const T&>(c));
}

}  // namespace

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
  const int index = static_cast<int>(entries_.size());
  entries_.push_back({&o, parent, parts_.size(), o.components().size()});
  firstId_ = std::min(firstId_, o.id());
  lastId_ = std::max(lastId_, o.id());
  for (const auto& c : o.components()) {
    if (const Behaviour* b = c->asBehaviour()) {
      if (!b->classInfo().copy) return false;
      parts_.push_back({c.get(), nullptr, &b->classInfo()});
      continue;
    }
    const auto it = copiers.find(typeid(*c));
    if (it == copiers.end()) return false;
    parts_.push_back({c.get(), it->second, nullptr});
  }
  for (const GameObject* child : o.children())
    if (!add(*child, index)) return false;
  return true;
}

std::unique_ptr<ScenePrototype> ScenePrototype::of(std::unique_ptr<Scene>& scene) {
  auto p = std::unique_ptr<ScenePrototype>(new ScenePrototype);
  p->firstId_ = UINT64_MAX;
  p->entries_.reserve(scene->allObjects().size() + 64);
  for (const GameObject* t : scene->templateRoot()->children())
    if (!p->add(*t, -2)) return nullptr;
  for (const GameObject* root : scene->roots())
    if (!p->add(*root, -1)) return nullptr;
  p->scene_ = std::move(scene);
  return p;
}

std::unique_ptr<Scene> ScenePrototype::copy() const {
  auto scene = std::make_unique<Scene>(scene_->name());
  scene->reserve(entries_.size());
  for (const auto& [name, clip] : scene_->clips()) scene->addClip(clip);
  // Objects first, so that the components copied after them can be pointed at the copies.
  std::vector<GameObject*> made(entries_.size());
  std::vector<uint64_t> copyIds(entries_.empty() ? 0 : lastId_ - firstId_ + 1, 0);
  for (size_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    const GameObject& from = *e.object;
    GameObject* parent = e.parent >= 0 ? made[static_cast<size_t>(e.parent)]
                         : e.parent == -2 ? scene->templateRoot()
                                          : nullptr;
    GameObject& to = scene->create(from.name(), parent);
    if (from.tag() != to.tag()) to.setTag(from.tag());
    to.setActive(from.activeSelf());
    to.setLocalPosition(from.localPosition());
    to.setLocalRotation(from.localRotation());
    to.setLocalScale(from.localScale());
    if (e.parent == -2)
      if (const Scene::TemplateSource* source = scene_->templateSource(from)) scene->setTemplateSource(to, *source);
    made[i] = &to;
    copyIds[from.id() - firstId_] = to.id();
  }
  const ObjectRef::Remap remap(firstId_, copyIds);
  for (size_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    for (size_t k = e.firstPart; k < e.firstPart + e.parts; ++k) {
      const Part& part = parts_[k];
      made[i]->addComponent(part.behaviour ? part.behaviour->copy(static_cast<const Behaviour&>(*part.component))
                                           : part.copier(*part.component));
    }
  }
  return scene;
}

}  // namespace host
