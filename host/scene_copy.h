// Copies of a scene built from a file: loading the same file again copies the objects built the
// first time instead of reading the file's definitions anew.
#pragma once

#include <memory>
#include <vector>

#include "host/scene.h"

namespace host {

class ClassInfo;

// A scene that never runs, kept to be copied: the same objects in the same order with the same
// components, templates and clips, references between its objects pointing within each copy.
class ScenePrototype {
 public:
  // Takes the scene, unless some component of it is of a kind that cannot be copied: then it
  // leaves the scene where it is and gives null.
  static std::unique_ptr<ScenePrototype> of(std::unique_ptr<Scene>& scene);
  std::unique_ptr<Scene> copy() const;

 private:
  using Copier = std::unique_ptr<Component> (*)(const Component&);
  struct Part {
    const Component* component;
    Copier copier;             // for the engine's own components
    const ClassInfo* behaviour;  // for behaviours
  };
  // The objects in the order they are made, parents first: a parent is an earlier entry, or none
  // (-1) for a root and -2 for the holder of templates.
  struct Entry {
    const GameObject* object;
    int parent;
    size_t firstPart, parts;
  };
  bool add(const GameObject& o, int parent);

  std::unique_ptr<Scene> scene_;
  std::vector<Entry> entries_;
  std::vector<Part> parts_;
  uint64_t firstId_ = 0, lastId_ = 0;
};

}  // namespace host
