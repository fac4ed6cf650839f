#include "host/registry.h"

#include <algorithm>
#include <cstdio>

#include "host/log.h"

namespace host {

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

void ClassInfo::addMethod(MethodInfo m) {
  for (MethodInfo& existing : methods)
    if (existing.name == m.name) {
      existing = std::move(m);
      return;
    }
  methods.push_back(std::move(m));
}

std::unique_ptr<Behaviour> ClassInfo::make() const {
  std::unique_ptr<Behaviour> b = create();
  b->classInfo_ = this;
  return b;
}

ClassRegistry& ClassRegistry::instance() {
  static ClassRegistry registry;
  return registry;
}

void ClassRegistry::add(ClassInfo info) {
  const std::string name = info.name;
  if (classes_.count(name)) {
    std::fprintf(stderr, "class registry: %s registered twice\n", name.c_str());
    std::abort();
  }
  classes_.emplace(name, std::move(info));
}

const ClassInfo* ClassRegistry::find(const std::string& name) const {
  const auto it = classes_.find(name);
  return it == classes_.end() ? nullptr : &it->second;
}

std::vector<std::string> ClassRegistry::names() const {
  std::vector<std::string> out;
  for (const auto& [name, info] : classes_) out.push_back(name);
  return out;
}

Json refToJson(const ObjectRef& r) {
  GameObject* o = r.get();
  return o ? Json(o->path()) : Json(nullptr);
}

ObjectRef refFromJson(const Json& j, const RefResolver& resolve) {
  if (j.is_null()) return ObjectRef();
  if (!j.is_string()) throw FieldTypeError{"an object path or null"};
  ObjectRef r = resolve(j.get<std::string>());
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
    for (size_t i = 1; ok && i < s.size(); i += 2) {
      const int hi = digit(s[i]), lo = digit(s[i + 1]);
      ok = hi >= 0 && lo >= 0;
      channels[(i - 1) / 2] = hi * 16 + lo;
    }
    if (!ok) throw FieldTypeError{"a colour \"#rrggbb\" or \"#rrggbbaa\""};
    v = {channels[0] / 255.0f, channels[1] / 255.0f, channels[2] / 255.0f, channels[3] / 255.0f};
    return;
  }
  if (!j.is_array() || j.size() < 3 || j.size() > 4) throw FieldTypeError{"a colour"};
  for (const auto& e : j)
    if (!e.is_number()) throw FieldTypeError{"a colour"};
  v = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() > 3 ? j[3].get<float>() : 1.0f};
}

}  // namespace host
