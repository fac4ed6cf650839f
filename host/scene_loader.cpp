/*
 * Turns the JSON of a scene file into a Scene, and later builds copies of its templates from the
 * same document. Text passes through scanSceneText, the parser and expandInstances; buildScene
 * then makes clips, templates and objects, in that order. References between objects are collected
 * in a BuildContext on the way and set by resolveAll once every object exists. SceneFiles keeps
 * the expanded document of each file it has loaded and builds from it again while the file's time
 * and size are unchanged.
 */
#include "host/scene_loader.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "host/animator.h"
#include "host/log.h"
#include "host/registry.h"
#include "host/scene_expand.h"
#include "host/widgets.h"

namespace host {

namespace {

// A JSON value with its place in the file, so that every complaint names file and JSON path. The
// path is put together only when it is asked for: a reader knows its parent and its step from it,
// and a parent outlives the readers made from it.
class Reader {
 public:
  // The base is where the value lies in its document: "" for a whole document, "/templates/2" for
  // a template being copied, so both report paths from the top of the file. The value and the file
  // name are held by reference and must outlive the reader.
  Reader(const Json& j, std::string base, const std::string& file)
      : j_(j), file_(file), base_(std::move(base)) {}

  [[noreturn]] void fail(const std::string& expected) const {
    const std::string p = pointer();
    throw SceneError(file_ + ": " + (p.empty() ? "/" : p) + ": expected " + expected);
  }
  const Json& json() const { return j_; }
  // Works up to the reader without a parent and adds one step per level on the way back. An item
  // of an array member carries key and index together: below "/objects/2", key "children" and
  // index 0 give "/objects/2/children/0".
  std::string pointer() const {
    std::string p = parent_ ? parent_->pointer() : base_;
    if (!key_.empty()) p += "/" + key_;
    if (index_ >= 0) p += "/" + std::to_string(index_);
    return p;
  }
  const std::string& file() const { return file_; }

  bool has(const std::string& key) const { return j_.is_object() && j_.contains(key); }
  Reader at(const std::string& key) const {
    if (j_.is_object()) {
      const auto it = j_.find(key);
      if (it != j_.end()) return Reader(*it, this, key, -1);
    }
    fail("a member \"" + key + "\"");
  }
  Reader at(size_t i) const { return Reader(j_.at(i), this, "", static_cast<long>(i)); }
  // A missing member gives an empty list, but one that is not an array is an error. The items have
  // this reader as parent, not one for the array, which would be gone when they are used.
  std::vector<Reader> items(const std::string& key) const {
    std::vector<Reader> out;
    if (!j_.is_object()) return out;
    const auto it = j_.find(key);
    if (it == j_.end()) return out;
    if (!it->is_array()) Reader(*it, this, key, -1).fail("an array");
    out.reserve(it->size());
    for (size_t i = 0; i < it->size(); ++i) out.push_back(Reader((*it)[i], this, key, static_cast<long>(i)));
    return out;
  }
  void requireObject() const {
    if (!j_.is_object()) fail("an object");
  }

  float number(const std::string& key, float def) const {
    if (!has(key)) return def;
    Reader r = at(key);
    const float v = r.finite();
    // Physical amounts that no body, collider or effect can take below 0, whatever holds them.
    static const std::set<std::string> nonNegative = {"drag",     "angularDrag", "density", "mass",
                                                      "friction", "bounciness",  "radius"};
    if (v < 0 && nonNegative.count(key)) r.fail("a number of 0 or more");
    return v;
  }
  int integer(const std::string& key, int def) const {
    if (!has(key)) return def;
    Reader r = at(key);
    if (!r.j_.is_number_integer()) r.fail("an integer");
    // Numbers stored as unsigned are compared as unsigned: 18446744073709551615 read as int64_t
    // would be -1 and pass.
    if (r.j_.is_number_unsigned() ? r.j_.get<uint64_t>() > INT_MAX
                                  : r.j_.get<int64_t>() < INT_MIN || r.j_.get<int64_t>() > INT_MAX)
      r.fail("an integer from -2147483648 to 2147483647");
    return r.j_.get<int>();
  }
  // This value as a float: a number that a float holds, never infinite or NaN.
  float finite() const {
    if (!j_.is_number()) fail("a number");
    // Documents given as Json have not been through scanSceneText, so the range is tested here as
    // well: 1e39 becomes infinite as a float.
    const float v = j_.get<float>();
    if (!std::isfinite(v)) fail("a finite number (at most about 3.4e38)");
    return v;
  }
  bool boolean(const std::string& key, bool def) const {
    if (!has(key)) return def;
    Reader r = at(key);
    if (!r.j_.is_boolean()) r.fail("a boolean");
    return r.j_.get<bool>();
  }
  std::string string(const std::string& key, const std::string& def) const {
    if (!has(key)) return def;
    Reader r = at(key);
    if (!r.j_.is_string()) r.fail("a string");
    return r.j_.get<std::string>();
  }
  std::string requiredString(const std::string& key) const {
    Reader r = at(key);
    if (!r.j_.is_string()) r.fail("a string");
    return r.j_.get<std::string>();
  }
  std::vector<float> numbers() const {
    if (!j_.is_array()) fail("an array of numbers");
    std::vector<float> v;
    for (size_t i = 0; i < j_.size(); ++i) {
      if (!j_[i].is_number()) fail("an array of numbers");
      v.push_back(at(i).finite());
    }
    return v;
  }
  Vec2 vec2(const std::string& key, Vec2 def) const {
    if (!has(key)) return def;
    Reader r = at(key);
    const std::vector<float> v = r.numbers();
    if (v.size() != 2) r.fail("an array of 2 numbers");
    return {v[0], v[1]};
  }
  Vec3 vec3(const std::string& key, Vec3 def) const {
    if (!has(key)) return def;
    Reader r = at(key);
    const std::vector<float> v = r.numbers();
    if (v.size() < 2 || v.size() > 3) r.fail("an array of 2 or 3 numbers");
    // With two numbers z is 0, not the default's z.
    return {v[0], v[1], v.size() > 2 ? v[2] : 0.0f};
  }

 private:
  Reader(const Json& j, const Reader* parent, std::string key, long index)
      : j_(j), file_(parent->file_), parent_(parent), key_(std::move(key)), index_(index) {}

  const Json& j_;
  const std::string& file_;
  std::string base_;
  const Reader* parent_ = nullptr;
  std::string key_;
  long index_ = -1;
};

// A reference to resolve once the whole tree exists.
struct PendingRef {
  std::function<void(const RefResolver&)> apply;
  GameObject* owner;
  // Kept as text, since the readers that could give the path are gone by the time references are
  // resolved.
  std::string pointer;
};

struct BuildContext {
  Scene& scene;
  const std::string& file;
  std::vector<PendingRef> refs;
};

// Goes down one name per level, taking the first child of that name and never trying a later one
// of the same name. An empty path has no steps and gives null, so "/" names nothing.
GameObject* walkFrom(const std::vector<GameObject*>& level, const std::string& path) {
  std::vector<std::string> parts;
  std::stringstream ss(path);
  std::string part;
  while (std::getline(ss, part, '/')) parts.push_back(part);
  const std::vector<GameObject*>* candidates = &level;
  GameObject* at = nullptr;
  for (const std::string& p : parts) {
    at = nullptr;
    for (GameObject* c : *candidates)
      if (c->name() == p) {
        at = c;
        break;
      }
    if (!at) return nullptr;
    candidates = &at->children();
  }
  return at;
}

// Scene files address objects by "/A/B" (from the root), "./A" or "../A" (from the owner),
// "template:NAME", or a plain name or path found anywhere, active or not.
ObjectRef resolvePath(Scene& scene, GameObject* owner, const std::string& path) {
  GameObject* found = nullptr;
  if (path.rfind("template:", 0) == 0) {
    found = scene.templateNamed(path.substr(9));
  } else if (path == "." || path == ".." || path.rfind("./", 0) == 0 || path.rfind("../", 0) == 0) {
    found = owner ? owner->findRelative(path) : nullptr;
  } else if (!path.empty() && path[0] == '/') {
    found = walkFrom(scene.roots(), path.substr(1));
  } else {
    // For "A/B" the candidates are the objects named "B", and the first whose full path ends in
    // "/A/B" is taken. The slash is part of the comparison so that "XA/B" does not match. A plain
    // name takes the first candidate.
    const std::string last = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    for (GameObject* o : scene.named(last)) {
      const std::string full = o->path();
      if (path == last || (full.size() > path.size() &&
                           full.compare(full.size() - path.size() - 1, std::string::npos, "/" + path) == 0)) {
        found = o;
        break;
      }
    }
  }
  if (!found) throw SceneError("no object at \"" + path + "\"");
  return ObjectRef(found);
}

// Sets the fields that a scene file gives a component, in the order its class registers them (an
// animator's transitions name the parameters set before them). Fields that name objects wait until
// the whole tree exists.
void setFields(Component& c, const ClassInfo& info, const Reader& values,
               std::initializer_list<const char*> skip, BuildContext& ctx) {
  const Json& j = values.json();
  // Gathered before any field is set, so an unknown or read-only one is reported first, and the
  // order in the JSON does not matter.
  std::vector<std::pair<const FieldInfo*, const Json*>> given;
  given.reserve(j.size());
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    if (std::any_of(skip.begin(), skip.end(), [&](const char* s) { return key == s; })) continue;
    const FieldInfo* f = info.field(key);
    if (!f) values.at(key).fail("a field of " + info.name + " (no field \"" + key + "\")");
    if (!f->set) values.at(key).fail("a field that a scene sets (\"" + key + "\" only reads)");
    given.emplace_back(f, &*it);
  }
  // The fields of a class lie in one array, in registration order.
  std::sort(given.begin(), given.end());
  for (const auto& field : given) {
    const FieldInfo* f = field.first;
    const Json* value = field.second;
    if (f->refers) {
      // The value is copied, but the component is held by address and must stay in place until
      // resolveAll runs.
      ctx.refs.push_back({[&c, f, v = *value](const RefResolver& resolve) { f->set(c, v, resolve); },
                          &c.gameObject(), values.pointer() + "/" + f->name});
      continue;
    }
    try {
      f->set(c, *value, [](const std::string&) -> ObjectRef { return {}; });
    } catch (const FieldError& e) {
      throw SceneError(ctx.file + ": " + values.pointer() + "/" + f->name + e.at + ": " + e.message);
    } catch (const Json::exception& e) {
      throw SceneError(ctx.file + ": " + values.pointer() + "/" + f->name + ": " + e.what());
    }
  }
  // The check follows the plain fields; those that refer to objects are still waiting in ctx.refs,
  // so it cannot judge them.
  if (!info.check) return;
  try {
    info.check(c);
  } catch (const FieldError& e) {
    throw SceneError(ctx.file + ": " + values.pointer() + e.at + ": " + e.message);
  }
}

// A behaviour {"behaviour": CLASS, "enabled", "fields": {...}}, or a component of the host
// {"type": KIND, "enabled", FIELD: value...}.
void buildComponent(GameObject& o, const Reader& r, BuildContext& ctx) {
  r.requireObject();
  const bool behaviour = r.has("behaviour");
  const ClassRegistry& registry = ClassRegistry::instance();
  const ClassInfo* info = nullptr;
  if (behaviour) {
    const std::string cls = r.requiredString("behaviour");
    info = registry.find(cls);
    if (!info) r.at("behaviour").fail("a behaviour class (no class \"" + cls + "\")");
  } else {
    const std::string type = r.requiredString("type");
    info = registry.kind(type);
    if (!info) r.at("type").fail("a component type (\"" + type + "\" is not one)");
  }
  if (!info->create)
    r.at(behaviour ? "behaviour" : "type")
        .fail("a class that scenes make (\"" + info->name + "\" is only a base of others)");
  // Added to the object before its fields are set, because setFields asks the component for its
  // owner.
  Component& c = o.addComponent(info->make());
  c.enabled = r.boolean("enabled", true);
  // Host components have their fields beside "type" and "enabled", which are skipped so that they
  // are not looked up as fields.
  if (!behaviour) return setFields(c, *info, r, {"type", "enabled"}, ctx);
  if (!r.has("fields")) return;
  Reader fields = r.at("fields");
  if (!fields.json().is_object()) fields.fail("an object of field values");
  setFields(c, *info, fields, {}, ctx);
}

// Makes the object, then its components, then its children by recursion, so a parent exists before
// what hangs below it. nameOverride names the topmost object only; when it is given, the "name"
// member is not read.
GameObject& buildObject(const Reader& r, GameObject* parent, BuildContext& ctx,
                        const std::string* nameOverride) {
  r.requireObject();
  const std::string name = nameOverride ? *nameOverride : r.requiredString("name");
  GameObject& o = ctx.scene.create(name, parent);
  o.setTag(r.string("tag", "Untagged"));
  o.setActive(r.boolean("active", true));
  o.setLocalPosition(r.vec3("position", {}));
  o.setLocalRotation(r.number("rotation", 0));
  // A single number scales x and y alike: 2 gives {2, 2, 1}, as does [2, 2]. z is 1 in both forms.
  if (r.has("scale") && r.at("scale").json().is_number()) {
    const float s = r.number("scale", 1);
    o.setLocalScale({s, s, 1});
  } else {
    const Vec2 s = r.vec2("scale", {1, 1});
    o.setLocalScale({s.x, s.y, 1});
  }
  // The rect is a component too, and goes on ahead of those in the "components" list.
  if (r.has("rect")) {
    Reader rr = r.at("rect");
    rr.requireObject();
    const ClassInfo& rect = *ClassRegistry::instance().kind("rect");
    setFields(o.addComponent(rect.make()), rect, rr, {}, ctx);
  }
  for (const Reader& c : r.items("components")) buildComponent(o, c, ctx);
  for (const Reader& c : r.items("children")) buildObject(c, &o, ctx, nullptr);
  return o;
}

// Runs after the whole tree is built, so a reference may name an object written later in the file.
// Errors from resolvePath know only the path looked for; the file and the place of the field are
// added here.
void resolveAll(BuildContext& ctx) {
  for (PendingRef& p : ctx.refs) {
    const RefResolver resolve = [&](const std::string& path) {
      return resolvePath(ctx.scene, p.owner, path);
    };
    try {
      p.apply(resolve);
    } catch (const SceneError& e) {
      throw SceneError(ctx.file + ": " + p.pointer + ": " + e.what());
    } catch (const FieldError& e) {
      throw SceneError(ctx.file + ": " + p.pointer + e.at + ": " + e.message);
    }
  }
  ctx.refs.clear();
}

void readClips(const Reader& doc, Scene& scene) {
  for (const Reader& c : doc.items("clips")) {
    c.requireObject();
    auto clip = std::make_shared<AnimationClip>();
    clip->name = c.requiredString("name");
    clip->length = c.number("length", 1);
    // Only a length given in the file can be negative, the default being 1, so at("length") finds
    // the member.
    if (!(clip->length >= 0)) c.at("length").fail("a length of 0 or more");
    clip->loop = c.boolean("loop", false);
    for (const Reader& t : c.items("tracks")) {
      t.requireObject();
      ClipTrack track;
      track.path = t.string("path", "");
      track.property = t.requiredString("property");
      track.resolveProperty();
      if (track.kind == ClipTrack::Property::Unknown)
        t.at("property")
            .fail(
                "a property: position, worldPosition, scale, rotation, color, alpha, active, "
                "interactable, text.size or enabled.KIND");
      track.step = t.boolean("step", false);
      track.ease = t.boolean("ease", false);
      for (const Reader& k : t.items("keys")) {
        const std::vector<float> v = k.numbers();
        // [0.5, 1, 0] is the time 0.5 with the values 1 and 0; a time alone is not a key.
        if (v.size() < 2) k.fail("a key [time, value...]");
        track.keys.push_back({v[0], std::vector<float>(v.begin() + 1, v.end())});
      }
      clip->tracks.push_back(std::move(track));
    }
    for (const Reader& e : c.items("events")) {
      e.requireObject();
      ClipEvent ev;
      ev.time = e.number("time", 0);
      ev.method = e.requiredString("method");
      if (e.has("arg")) ev.arg = e.integer("arg", 0);
      clip->events.push_back(ev);
    }
    scene.addClip(std::move(clip));
  }
}

}  // namespace

std::unique_ptr<Scene> loadSceneJson(const Json& doc, const std::string& file) {
  // expandInstances takes its document by value, so the caller's stays as it is. The result is
  // shared because template sources refer to it later.
  return loadSceneJson(std::make_shared<const Json>(expandInstances(doc, file)), file);
}

namespace {
// Builds the scene from a document whose instances are written out.
std::unique_ptr<Scene> buildScene(const std::shared_ptr<const Json>& shared, const std::string& file) {
  const Json& doc = *shared;
  Reader root(doc, "", file);
  root.requireObject();
  auto scene = std::make_unique<Scene>(root.requiredString("name"));
  BuildContext ctx{*scene, file, {}};
  // Clips go in before any object is built, so they are already in the scene when component fields
  // are set.
  readClips(root, *scene);
  const auto templates = root.items("templates");
  for (size_t i = 0; i < templates.size(); ++i) {
    GameObject& t = buildObject(templates[i], scene->templateRoot(), ctx, nullptr);
    // instantiateTemplate builds copies from this: the document, the file name for messages and a
    // pointer such as "/templates/2".
    scene->setTemplateSource(t, {shared, file, templates[i].pointer()});
  }
  // items() takes a missing member for an empty list, so a scene without "objects" has to be
  // refused here; an empty array is accepted.
  if (!root.has("objects")) root.fail("a member \"objects\"");
  for (const Reader& o : root.items("objects")) buildObject(o, nullptr, ctx, nullptr);
  // One pass for templates and objects together, so references in either can name objects of the
  // other.
  resolveAll(ctx);
  return scene;
}
}  // namespace

std::unique_ptr<Scene> loadSceneJson(std::shared_ptr<const Json> shared, const std::string& file) {
  if (hasInstances(*shared)) shared = std::make_shared<const Json>(expandInstances(*shared, file));
  return buildScene(shared, file);
}

namespace {
// The file's document with its instances written out.
std::shared_ptr<const Json> parseSceneFile(const std::string& file) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  // Binary, so that the bytes read match the size on disk.
  std::ifstream in(file, std::ios::binary);
  if (ec || !in) throw SceneError(file + ": cannot be read");
  if (size > kMaxSceneBytes) throw SceneError(file + ": larger than the 64 MiB a scene file may be");
  std::string text(static_cast<size_t>(size), '\0');
  // Fails too if the file has become shorter since its size was taken.
  if (!in.read(text.data(), static_cast<std::streamsize>(text.size())))
    throw SceneError(file + ": cannot be read");
  return std::make_shared<const Json>(expandInstances(parseSceneText(text, file), file));
}
}  // namespace

namespace {
// Where the scanner is in the text: one step per array or object it is inside.
struct Level {
  bool array;
  long index;
  std::string key;
};

// After {"objects":[{"x": the levels hold key objects, index 0 and key x, which gives
// "/objects/0/x".
std::string pathOf(const std::vector<Level>& levels) {
  std::string p;
  for (const Level& l : levels) {
    if (l.array) {
      p += "/" + std::to_string(l.index);
      continue;
    }
    p += '/';
    for (char c : l.key) p += c == '~' ? std::string("~0") : c == '/' ? std::string("~1") : std::string(1, c);
  }
  return p.empty() ? "/" : p;
}

// Checks nesting and numbers before the JSON is built (the parser and the loader both recurse).
void scanSceneText(const std::string& text, const std::string& file) {
  // One pass over the raw text that follows only strings, brackets and numbers; other mistakes are
  // left to the parser.
  std::vector<Level> levels;
  std::string lastString;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      // Strings are skipped whole, so brackets and digits in them do not count. A backslash takes
      // the next character with it, so an escaped quote does not end the string; in an unfinished
      // string that step can go past the end, hence the min below.
      const size_t start = ++i;
      while (i < text.size() && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
      lastString.assign(text, start, std::min(i, text.size()) - start);
    } else if (c == ':') {
      if (!levels.empty() && !levels.back().array) levels.back().key = lastString;
    } else if (c == ',') {
      if (!levels.empty() && levels.back().array) ++levels.back().index;
    } else if (c == '{' || c == '[') {
      // Tested before the push, so exactly kMaxSceneDepth open levels are allowed.
      if (levels.size() == kMaxSceneDepth)
        throw SceneError(file + ": " + pathOf(levels) + ": nested deeper than the " +
                         std::to_string(kMaxSceneDepth) +
                         " levels of arrays and objects a scene file may have");
      levels.push_back({c == '[', 0, ""});
    } else if (c == '}' || c == ']') {
      if (!levels.empty()) levels.pop_back();
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      const size_t start = i;
      while (i + 1 < text.size() && std::strchr("0123456789+-.eE", text[i + 1])) ++i;
      // 1e39 fits a double but is infinite as a float, and is refused here, where its path is
      // known. The message quotes at most 40 characters of the number.
      const double v = std::strtod(text.substr(start, i + 1 - start).c_str(), nullptr);
      if (!std::isfinite(static_cast<float>(v)))
        throw SceneError(file + ": " + pathOf(levels) +
                         ": expected a finite number (at most about 3.4e38), got " +
                         text.substr(start, std::min<size_t>(i + 1 - start, 40)));
    }
  }
}
}  // namespace

Json parseSceneText(const std::string& text, const std::string& file) {
  if (text.size() > kMaxSceneBytes) throw SceneError(file + ": larger than the 64 MiB a scene file may be");
  scanSceneText(text, file);
  try {
    return Json::parse(text);
  } catch (const Json::exception& e) {
    throw SceneError(file + ": not valid JSON: " + e.what());
  }
}

std::unique_ptr<Scene> loadSceneFile(const std::string& file) {
  return buildScene(parseSceneFile(file), file);
}

std::unique_ptr<Scene> SceneFiles::load(const std::string& file) {
  std::error_code ec;
  // The time and size are taken before the file is read. If it changes in between, the stored pair
  // is the older one, and the next load sees the difference and reads again.
  const auto written = std::filesystem::last_write_time(file, ec);
  // file_size would overwrite ec, so it is called only if the first call succeeded.
  const auto size = ec ? 0 : std::filesystem::file_size(file, ec);
  if (ec) throw SceneError(file + ": cannot be read");
  // Makes an empty entry for a new file, which is why a failed parse erases it below.
  Parsed& p = files_[file];
  if (!p.doc || p.written != written || p.size != size) {
    p = {};
    try {
      p.doc = parseSceneFile(file);
    } catch (const SceneError&) {
      files_.erase(file);
      throw;
    }
    p.written = written;
    p.size = size;
  }
  return buildScene(p.doc, file);
}

// Builds the copy from the template's definition in the document, not from the template object, so
// changes made to that object since loading do not show. Only the name is taken from it: "Door"
// gives "Door(Clone)".
GameObject& instantiateTemplate(Scene& scene, const GameObject& templ, GameObject* parent) {
  const Scene::TemplateSource* src = scene.templateSource(templ);
  if (!src) throw LookupError("\"" + templ.path() + "\" is not a template");
  const std::string name = templ.name() + "(Clone)";
  const Json& def = src->def->at(Json::json_pointer(src->pointer));
  // A context of its own, so resolveAll handles just the references of this copy, with relative
  // paths starting at the copied objects.
  BuildContext ctx{scene, src->file, {}};
  try {
    GameObject& o = buildObject(Reader(def, src->pointer, src->file), parent, ctx, &name);
    resolveAll(ctx);
    return o;
  } catch (const SceneError& e) {
    throw LookupError(std::string("copy of template: ") + e.what());
  }
}

}  // namespace host
