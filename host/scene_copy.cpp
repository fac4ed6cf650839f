#include "host/scene_copy.h"

#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/animator.h"
#include "host/audio.h"
#include "host/behaviour.h"
#include "host/physics.h"
#include "host/registry.h"
#include "host/widgets.h"

namespace host {

namespace {

using Copier = std::unique_ptr<Component> (*)(const Component&);

template <class T>
std::unique_ptr<Component> copyAs(const Component& c) {
  return std::make_unique<T>(static_cast<const T&>(c));
}

// The components scene files make. A copy of one that has not run is a fresh component with the
// same settings: none of them holds state of its own before its first frame.
Copier copierOf(const Component& c) {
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
  const auto it = copiers.find(typeid(c));
  return it == copiers.end() ? nullptr : it->second;
}

bool copyable(const Component& c) {
  if (const auto* b = dynamic_cast<const Behaviour*>(&c)) return static_cast<bool>(b->classInfo().copy);
  return copierOf(c) != nullptr;
}

std::unique_ptr<Component> copyOf(const Component& c) {
  if (const auto* b = dynamic_cast<const Behaviour*>(&c)) return b->classInfo().copy(*b);
  return copierOf(c)(c);
}

bool treeCopyable(const GameObject& o) {
  for (const auto& c : o.components())
    if (!copyable(*c)) return false;
  for (const GameObject* child : o.children())
    if (!treeCopyable(*child)) return false;
  return true;
}

// Makes the objects of a tree, parents before children as a scene file lists them, and notes each
// copy against its original.
void copyObjects(Scene& scene, const GameObject& from, GameObject* parent,
                 std::vector<std::pair<const GameObject*, GameObject*>>& made,
                 std::unordered_map<uint64_t, uint64_t>& ids) {
  GameObject& to = scene.create(from.name(), parent);
  if (from.tag() != to.tag()) to.setTag(from.tag());
  to.setActive(from.activeSelf());
  to.setLocalPosition(from.localPosition());
  to.setLocalRotation(from.localRotation());
  to.setLocalScale(from.localScale());
  made.emplace_back(&from, &to);
  ids.emplace(from.id(), to.id());
  for (const GameObject* child : from.children()) copyObjects(scene, *child, &to, made, ids);
}

}  // namespace

bool canCopy(const Scene& prototype) {
  for (const GameObject* t : prototype.templateRoot()->children())
    if (!treeCopyable(*t)) return false;
  for (const GameObject* root : prototype.roots())
    if (!treeCopyable(*root)) return false;
  return true;
}

std::unique_ptr<Scene> copyScene(const Scene& prototype) {
  auto scene = std::make_unique<Scene>(prototype.name());
  for (const auto& [name, clip] : prototype.clips()) scene->addClip(clip);
  std::vector<std::pair<const GameObject*, GameObject*>> made;
  made.reserve(prototype.allObjects().size() + 64);
  std::unordered_map<uint64_t, uint64_t> ids;
  ids.reserve(prototype.allObjects().size() + 64);
  for (const GameObject* t : prototype.templateRoot()->children()) {
    const size_t at = made.size();
    copyObjects(*scene, *t, scene->templateRoot(), made, ids);
    if (const Scene::TemplateSource* source = prototype.templateSource(*t))
      scene->setTemplateSource(*made[at].second, *source);
  }
  for (const GameObject* root : prototype.roots()) copyObjects(*scene, *root, nullptr, made, ids);
  // Components last, once every object exists, so that references between them can be redirected.
  const ObjectRef::Remap remap(ids);
  for (const auto& [from, to] : made)
    for (const auto& c : from->components()) to->addComponent(copyOf(*c));
  return scene;
}

}  // namespace host
