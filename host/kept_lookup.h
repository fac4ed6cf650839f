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
  GameObject& in(const Behaviour& self);
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  Scene::FindStamp stamp_;
  GameObject* found_ = nullptr;
};

// Asked by the hundred every frame: the call goes straight to the kept lookup.
inline GameObject& Behaviour::find(KeptLookup& kept) const {
  return kept.in(*this);
}

}  // namespace host
