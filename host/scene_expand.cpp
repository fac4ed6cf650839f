/*
 * Writes out the instances of a scene document as plain trees of objects. expandInstances moves
 * the definitions out of the document into an Expander, expands every one of them, and then
 * rewrites the templates and objects in place. object, instance and definition call one another: a
 * body taken from definitions_ has its own instances written out before it goes into expanded_,
 * and later uses copy it from there. chain_ and heights_ grow and shrink together while a
 * definition is open, which is how cycles and too deep nesting are found.
 */
#include "host/scene_expand.h"

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

#include "host/scene_loader.h"

namespace host {

namespace {

// The members an instance gives itself; the rest of the object comes from its definition.
constexpr const char* kOwnMembers[] = {"name", "tag", "active", "position", "rotation", "scale", "rect"};

bool ownMember(const std::string& key) {
  return std::any_of(std::begin(kOwnMembers), std::end(kOwnMembers), [&](const char* m) { return key == m; });
}

// A key as one step of a JSON pointer.
std::string step(const std::string& key) {
  // Escaped one character at a time, so the "~" of a new "~1" is not escaped again: "a/b~c" gives
  // "a~1b~0c".
  std::string out;
  for (const char c : key) {
    if (c == '~')
      out += "~0";
    else if (c == '/')
      out += "~1";
    else
      out += c;
  }
  return out;
}

class Expander {
 public:
  Expander(Json definitions, const std::string& file) : definitions_(std::move(definitions)), file_(file) {}

  // Every definition, used or not, so that a fault in one is reported either way.
  void expandAll() {
    std::vector<std::string> names;
    for (const auto& [name, body] : definitions_.items()) names.push_back(name);
    for (const std::string& name : names) definition(name, "/definitions");
  }

  // Every instance in `list` (an array of objects) replaced, at its place, by what it stands for.
  void objects(Json& list, const std::string& at) {
    if (!list.is_array()) return;  // the loader says what it expected
    for (size_t i = 0; i < list.size(); ++i) object(list[i], at + "/" + std::to_string(i));
  }

 private:
  [[noreturn]] void fail(const std::string& at, const std::string& expected) const {
    throw SceneError(file_ + ": " + at + ": expected " + expected);
  }

  void object(Json& o, const std::string& at) {
    if (!o.is_object()) return;
    if (o.contains("instance")) {
      o = instance(o, at);
      return;
    }
    const auto children = o.find("children");
    if (children != o.end()) objects(*children, at + "/children");
  }

  Json instance(Json& o, const std::string& at) {
    // A reference into o: the loop below skips this member instead of moving it, so the name is
    // still there for the message about a missing path.
    const Json& name = o["instance"];
    if (!name.is_string()) fail(at + "/instance", "the name of a definition");
    // A copy, so what this instance sets does not reach the stored body or other instances.
    Json out = definition(name.get<std::string>(), at + "/instance");
    for (auto& [key, value] : o.items()) {
      if (key == "instance" || key == "overrides") continue;
      if (!ownMember(key))
        fail(at + "/" + step(key),
             "only name, tag, active, position, rotation, scale, rect and overrides beside \"instance\"");
      out[key] = std::move(value);
    }
    const auto overrides = o.find("overrides");
    if (overrides == o.end()) return out;
    if (!overrides->is_object()) fail(at + "/overrides", "an object of JSON pointers and their values");
    // Overrides come after the instance's own members, so "/position/0" changes the position the
    // instance gave, if it gave one.
    for (auto& [path, value] : overrides->items()) {
      const std::string here = at + "/overrides/" + step(path);
      Json::json_pointer pointer;
      try {
        pointer = Json::json_pointer(path);
      } catch (const Json::exception&) {
        fail(here, "a JSON pointer such as \"/components/0/color\"");
      }
      // Writing through a pointer would create missing members, so existence is tested first. The
      // empty pointer means the whole object and is refused, and a lookup that throws counts as
      // not found.
      bool exists = false;
      try {
        exists = !path.empty() && out.contains(pointer);
      } catch (const Json::exception&) {
        exists = false;
      }
      if (!exists)
        fail(here, "a path that exists in definition \"" + name.get<std::string>() + "\" (it has no \"" +
                       path + "\")");
      out[pointer] = std::move(value);
    }
    return out;
  }

  // The definition `name` with its own instances written out, expanded once.
  const Json& definition(const std::string& name, const std::string& at) {
    const auto done = expanded_.find(name);
    if (done != expanded_.end()) {
      // A stored definition still counts towards the depth of the one that uses it.
      used(done->second.height);
      return done->second.body;
    }
    const auto def = definitions_.find(name);  // each is moved out once, when it is expanded
    if (def == definitions_.end()) fail(at, "the name of a definition (no definition \"" + name + "\")");
    // Tested before the body is looked at, since a definition on the chain has had its body moved
    // out. With a using b and b using a, the message shows "a" -> "b" -> "a"; names that only led
    // to the cycle are left out.
    if (std::find(chain_.begin(), chain_.end(), name) != chain_.end()) {
      std::string cycle;
      for (auto it = std::find(chain_.begin(), chain_.end(), name); it != chain_.end(); ++it)
        cycle += "\"" + *it + "\" -> ";
      fail(at, "definitions that do not use themselves (" + cycle + "\"" + name + "\")");
    }
    const std::string where = "/definitions/" + step(name);
    if (!def->is_object()) fail(where, "an object");
    // Stops the recursion itself at 16 open definitions. The test on height further down catches
    // what this one cannot see: a definition that uses an already stored one of height 16 would be
    // 17 high.
    if (chain_.size() >= static_cast<size_t>(kMaxInstanceDepth))
      fail(where, "definitions nested at most " + std::to_string(kMaxInstanceDepth) + " deep (\"" + name +
                      "\" is deeper)");
    chain_.push_back(name);
    heights_.push_back(0);
    Json body = std::move(*def);
    object(body, where);
    const int height = heights_.back() + 1;
    chain_.pop_back();
    heights_.pop_back();
    if (height > kMaxInstanceDepth)
      fail(where, "definitions nested at most " + std::to_string(kMaxInstanceDepth) + " deep (\"" + name +
                      "\" nests " + std::to_string(height) + ")");
    // After the pop, so the height goes to the definition that uses this one; with none open it is
    // dropped.
    used(height);
    return expanded_.emplace(name, Expanded{std::move(body), height}).first->second.body;
  }

  // The definition being expanded uses one `height` deep.
  void used(int height) {
    if (!heights_.empty()) heights_.back() = std::max(heights_.back(), height);
  }

  struct Expanded {
    Json body;
    int height;  // 1, plus the height of the deepest definition it uses
  };

  Json definitions_;
  const std::string& file_;
  std::map<std::string, Expanded> expanded_;
  // One entry for each name in chain_: the greatest height among the definitions it has used so
  // far.
  std::vector<int> heights_;
  std::vector<std::string> chain_;
};

}  // namespace

bool hasInstances(const Json& doc) {
  if (!doc.is_object()) return false;
  // Even unused definitions count, since expanding is what checks and removes them.
  if (doc.contains("definitions")) return true;
  const std::function<bool(const Json&)> anyIn = [&](const Json& list) {
    if (!list.is_array()) return false;
    for (const Json& o : list) {
      if (!o.is_object()) continue;
      if (o.contains("instance")) return true;
      const auto children = o.find("children");
      if (children != o.end() && anyIn(*children)) return true;
    }
    return false;
  };
  for (const char* key : {"templates", "objects"}) {
    const auto list = doc.find(key);
    if (list != doc.end() && anyIn(*list)) return true;
  }
  return false;
}

Json expandInstances(Json doc, const std::string& file) {
  if (!doc.is_object()) return doc;
  Json definitions = Json::object();
  const auto defs = doc.find("definitions");
  if (defs != doc.end()) {
    if (!defs->is_object()) throw SceneError(file + ": /definitions: expected an object of definitions");
    definitions = std::move(*defs);
    doc.erase("definitions");
  }
  Expander expander(std::move(definitions), file);
  // Once this is done every definition is stored, and the walk below only copies them.
  expander.expandAll();
  for (const char* key : {"templates", "objects"}) {
    const auto list = doc.find(key);
    if (list != doc.end()) expander.objects(*list, std::string("/") + key);
  }
  return doc;
}

}  // namespace host
