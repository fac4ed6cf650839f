// Copies of a scene built from a file: loading the same file again copies the objects built the
// first time instead of reading the file's definitions anew.
#pragma once

#include <memory>

#include "host/scene.h"

namespace host {

// Whether every component of the scene, templates included, is of a kind that can be copied.
bool canCopy(const Scene& prototype);

// A copy of a scene that has not run: the same objects in the same order with the same components,
// templates and clips; references between its objects point within the copy.
std::unique_ptr<Scene> copyScene(const Scene& prototype);

}  // namespace host
