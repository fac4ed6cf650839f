/*
 * Stores class descriptions by name in two tables, behaviours and built-in kinds, and joins each
 * to its base. Each add() runs link(), so a base may arrive before or after the classes that
 * inherit from it; lookups by name abort if the base is still absent. The entries stay in the
 * maps, since base links and the behaviours built by make() hold pointers to them. The functions
 * at the end convert references and colours from JSON and report bad values by throwing
 * FieldError.
 */
#include "host/registry.h"

#include <algorithm>
#include <cstdio>

#include "host/log.h"

namespace host {

void failField(const std::string& expected, const std::string& at) {
  throw FieldError{"expected " + expected, at};
}

const FieldInfo* ClassInfo::field(const std::string& n) const {
  for (const FieldInfo& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

const MethodInfo* ClassInfo::method(const std::string& n) const {
  // Method names are short: an inline byte comparison beats a call to memcmp.
  for (const MethodInfo& m : methods)
    if (m.name.size() == n.size() && std::equal(n.begin(), n.end(), m.name.begin())) return &m;
  return nullptr;
}

// A method registered again under the same name replaces the earlier one in its slot, so names
// stay unique in the list.
void ClassInfo::addMethod(MethodInfo m) {
  for (MethodInfo& existing : methods)
    if (existing.name == m.name) {
      existing = std::move(m);
      return;
    }
  methods.push_back(std::move(m));
}

// Needs a class with a create function: calling an empty std::function throws
// std::bad_function_call. The behaviour keeps a pointer to this entry, so the entry must outlive
// it.
std::unique_ptr<Component> ClassInfo::make() const {
  std::unique_ptr<Component> c = create();
  if (Behaviour* b = c->asBehaviour()) b->classInfo_ = this;
  return c;
}

bool ClassInfo::isA(const std::string& n) const {
  for (const ClassInfo* c = this; c; c = c->base)
    if (c->name == n) return true;
  return false;
}

ClassRegistry::ClassRegistry() {
  // Runs while instance() is still building its static, so the registration must work through the
  // reference passed here; calling instance() again would re-enter that initialization.
  registerBuiltInKinds(*this);
}

ClassRegistry& ClassRegistry::instance() {
  // Built on first use, so registrations made by static objects in other source files find it
  // ready in whatever order they run.
  static ClassRegistry registry;
  return registry;
}

void ClassRegistry::add(ClassInfo info, bool builtIn) {
  std::map<std::string, ClassInfo>& table = builtIn ? kinds_ : classes_;
  // Copied because info is moved from below while the name is still needed as the key.
  const std::string name = info.name;
  if (table.count(name)) {
    std::fprintf(stderr, "class registry: %s registered twice\n", name.c_str());
    std::abort();
  }
  table.emplace(name, std::move(info));
  link();
}

// Gives each class whose base has registered (and is linked itself) the base's fields and methods:
// the base's fields come first, and a class's own method of the same name stands.
void ClassRegistry::link() {
  bool linked = true;
  // Linking one class can make it a usable base for another, so passes repeat until one links
  // nothing. If C inherits B and B inherits A, C has to wait until B has A's members.
  while (linked) {
    linked = false;
    for (auto* table : {&classes_, &kinds_})
      for (auto& [name, info] : *table) {
        if (!info.baseType) continue;
        for (const auto& [baseName, base] : *table) {
          // A null baseType marks a class as linked or without a base; a base still waiting is
          // skipped, as its lists are incomplete.
          if (base.type != info.baseType || base.baseType) continue;
          std::vector<FieldInfo> fields = base.fields;
          for (FieldInfo& f : info.fields) {
            const auto same = std::find_if(fields.begin(), fields.end(),
                                           [&](const FieldInfo& b) { return b.name == f.name; });
            // An own field takes the place of the base's field of that name: base fields a, b with
            // own fields b, c give a, b, c, where b is the class's own.
            if (same != fields.end())
              *same = std::move(f);
            else
              fields.push_back(std::move(f));
          }
          info.fields = std::move(fields);
          for (const MethodInfo& m : base.methods)
            if (!info.method(m.name)) info.methods.push_back(m);
          if (!info.check) info.check = base.check;
          // Map nodes do not move when others are inserted, so this address stays valid.
          info.base = &base;
          info.baseType = nullptr;
          linked = true;
          break;
        }
      }
  }
}

void ClassRegistry::requireLinked(const ClassInfo& info) {
  // Tested at lookup, not in add(), because a base may still register later.
  if (!info.baseType) return;
  std::fprintf(stderr, "class registry: the base class of %s is not registered\n", info.name.c_str());
  std::abort();
}

const ClassInfo* ClassRegistry::find(const std::string& name) const {
  const auto it = classes_.find(name);
  if (it == classes_.end()) return nullptr;
  requireLinked(it->second);
  return &it->second;
}

const ClassInfo* ClassRegistry::kind(const std::string& name) const {
  const auto it = kinds_.find(name);
  if (it == kinds_.end()) return nullptr;
  requireLinked(it->second);
  return &it->second;
}

const ClassInfo* ClassRegistry::of(const Component& c) const {
  if (const_cast<Component&>(c).asBehaviour()) return find(c.kindName());
  return kind(c.kindName());
}

std::vector<std::string> ClassRegistry::names() const {
  std::vector<std::string> out;
  for (const auto& [name, info] : classes_) out.push_back(name);
  return out;
}

std::vector<std::string> ClassRegistry::kindNames() const {
  std::vector<std::string> out;
  for (const auto& [name, info] : kinds_) out.push_back(name);
  return out;
}

Json refToJson(const ObjectRef& r) {
  GameObject* o = r.get();
  return o ? Json(o->path()) : Json(nullptr);
}

ObjectRef refFromJson(const Json& j, const RefResolver& resolve) {
  if (j.is_null()) return ObjectRef();
  if (!j.is_string()) failField("an object path or null");
  ObjectRef r;
  // The resolver's runtime_error becomes a FieldError, so that callers reading a list can add the
  // element's index to it.
  try {
    r = resolve(j.get<std::string>());
  } catch (const std::runtime_error& e) {
    throw FieldError{e.what(), {}};
  }
  r.path = j.get<std::string>();
  return r;
}

void parseColor(Color& v, const Json& j) {
  if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    const auto digit = [](char c) {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return -1;
    };
    int channels[4] = {0, 0, 0, 255};
    bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#';
    // Lengths 7 and 9 leave whole pairs after the '#', so i + 1 stays inside the string. "#ff8000"
    // gives 255, 128, 0 and keeps the default alpha of 255.
    for (size_t i = 1; ok && i < s.size(); i += 2) {
      const int hi = digit(s[i]), lo = digit(s[i + 1]);
      ok = hi >= 0 && lo >= 0;
      channels[(i - 1) / 2] = hi * 16 + lo;
    }
    if (!ok) failField("a colour \"#rrggbb\" or \"#rrggbbaa\"");
    v = {channels[0] / 255.0f, channels[1] / 255.0f, channels[2] / 255.0f, channels[3] / 255.0f};
    return;
  }
  if (!j.is_array() || j.size() < 3 || j.size() > 4) failField("a colour");
  for (const auto& e : j)
    if (!e.is_number()) failField("a colour");
  // Array channels are taken as they are, without division by 255; a missing fourth means opaque.
  v = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() > 3 ? j[3].get<float>() : 1.0f};
}

}  // namespace host
