// One object per engine, alive exactly as long as that engine: a scene-load hook of the engine owns
// it (and forwards each load to it), and a table of weak handles finds it again. An engine made
// later at the same address gets a fresh object.
#pragma once

#include <functional>
#include <map>
#include <memory>

#include "host/engine.h"

namespace services {

// When T has `void sceneLoaded(host::Engine&)`, it runs after every scene load of its engine.
template <class T>
T& perEngine(host::Engine& engine, const std::function<std::shared_ptr<T>()>& make) {
  static std::map<const host::Engine*, std::weak_ptr<T>> table;
  if (const auto it = table.find(&engine); it != table.end())
    if (std::shared_ptr<T> alive = it->second.lock()) return *alive;
  std::erase_if(table, [](const auto& entry) { return entry.second.expired(); });
  std::shared_ptr<T> made = make();
  table[&engine] = made;
  engine.onSceneLoaded.push_back([made](host::Engine& e) {
    if constexpr (requires { made->sceneLoaded(e); }) made->sceneLoaded(e);
  });
  return *made;
}

}  // namespace services
