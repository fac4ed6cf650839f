// Copies of a scene built from a file: loading the same file again copies the objects built the
// first time instead of reading the file's definitions anew, and so do copies of its templates.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/scene.h"

namespace host {

class ClassInfo;

// A scene that never runs, kept to be copied: the same objects in the same order with the same
// components, templates and clips, references between its objects pointing within each copy.
class ScenePrototype : public std::enable_shared_from_this<ScenePrototype> {
 public:
  // Takes the scene, unless some component of it is of a kind that cannot be copied: then it
  // leaves the scene where it is and gives null.
  static std::shared_ptr<ScenePrototype> of(std::unique_ptr<Scene>& scene);
  std::unique_ptr<Scene> copy() const;
  // How many objects copy() makes.
  size_t objectsPerCopy() const { return entries_.size() + 1; }  // and the holder of templates
  // A copy of the template at `entry` (see Scene::TemplateSource) as the last child of `parent`
  // (a root when null), its root named `name`. Null when a template it refers to is missing from
  // `scene`, so that the caller can report it as a copy from the definition does.
  GameObject* copyTemplate(Scene& scene, size_t entry, GameObject* parent, const std::string& name) const;

 private:
  using Copier = std::unique_ptr<Component> (*)(const Component&);
  struct Part {
    const Component* component;
    Copier copier;             // for the engine's own components
    const ClassInfo* behaviour;  // for behaviours
    std::unique_ptr<Component> copy() const;
  };
  // The objects in the order they are made, parents first: a parent is an earlier entry, or none
  // (-1) for a root and -2 for the holder of templates. An entry's tree ends before `end`.
  struct Entry {
    const GameObject* object;
    int parent;
    size_t firstPart, parts, end;
    // For a template: whether its references lead only into its own tree or to templates, so that
    // a copy refers to the same objects as one built from the definition; and those templates.
    bool copyable;
    std::vector<const GameObject*> templates;
  };
  bool add(const GameObject& o, int parent);
  bool refersOnlyWithin(Entry& root, size_t entry) const;
  GameObject& copyObject(Scene& scene, const Entry& e, GameObject* parent, const std::string& name) const;

  std::unique_ptr<Scene> scene_;
  std::vector<Entry> entries_;
  std::vector<Part> parts_;
  uint64_t firstId_ = 0, lastId_ = 0;
};

}  // namespace host
