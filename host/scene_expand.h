// Definitions and instances in scene files: a subtree that a scene uses more than once is written
// once, under "definitions", and each use is an instance of it:
//
//   {"name": "w3", "instance": "window", "position": [0.4, 1.2, 0],
//    "overrides": {"/components/0/color": "#fff4c2"}}
//
// stands for the definition's content with the instance's own members (name, tag, active,
// position, rotation, scale, rect) set over it, then each override (a JSON pointer into that
// object, which must exist) replaced by its value. A definition may use other definitions.
// Expansion turns a file into the plain tree of objects that the loader builds, in file order: each
// instance stands where it is written, so the loader's own errors name the path of that object, and
// what lies below it is found in its definition.
#pragma once

#include <string>

#include "host/registry.h"

namespace host {

// The document with "definitions" gone and every instance in its templates and objects written
// out. Throws SceneError naming the file, the JSON path and what was expected for an unknown
// definition, an override of a path that does not exist, a cycle, or instances nested too deep.
// Expands in place what it is given: pass a document it may consume (std::move) to spare a copy.
Json expandInstances(Json doc, const std::string& file);
// Whether `doc` has definitions or instances, that is, whether it needs expanding.
bool hasInstances(const Json& doc);

// How deep definitions may use each other (a definition using one that uses one is 2 deep).
constexpr int kMaxInstanceDepth = 16;

}  // namespace host
