// An object that a behaviour finds by name or path every frame, kept between its lookups.
#pragma once

#include <string>
#include <utility>

#include "host/behaviour.h"
#include "host/scene.h"

namespace host {

// Looks the object up again only when an answer of find could have changed (see Scene::FindStamp:
// an object made, freed, renamed or given another parent, an active flag changed, another scene
// running), so that it is always the object the behaviour's find gives, and fails as that does.
// A member of the behaviour that asks: Behaviour::find(KeptLookup&).
class KeptLookup {
 public:
  explicit KeptLookup(std::string nameOrPath) : path_(std::move(nameOrPath)) {}
  // The object found last while the stamp of the scene holding the behaviour is the one taken at that
  // lookup, in the engine's running scene (objects carried across a load move into the next scene).
  GameObject& in(const Behaviour& self) {
    if (found_ && self.gameObject().scene().findStamp() == stamp_) return *found_;
    return lookUp(self);
  }
  const std::string& path() const { return path_; }

 private:
  GameObject& lookUp(const Behaviour& self);
  std::string path_;
  Scene::FindStamp stamp_;
  GameObject* found_ = nullptr;
};

// Asked by the hundred every frame: the call goes straight to the kept lookup.
inline GameObject& Behaviour::find(KeptLookup& kept) const {
  return kept.in(*this);
}

}  // namespace host
