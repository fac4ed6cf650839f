// The class registry: each behaviour class registers, beside its definition, its public fields and
// the methods reachable by name. Scene files set fields through it; messages, scheduled calls,
// button press lists and animation events all call methods through one dispatcher.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "host/behaviour.h"

namespace host {

using Json = nlohmann::json;

// Turns a path written in a scene file into a reference; throws SceneError when nothing matches.
using RefResolver = std::function<ObjectRef(const std::string& path)>;

// A scene-file value of the wrong kind; the loader adds the file and the JSON path.
struct FieldTypeError {
  std::string expected;
};

struct FieldInfo {
  std::string name;
  std::string type;  // "bool", "int", "float", "string", "vec3", "color", "ref", "refs", "ints", "floats"
  std::function<void(Behaviour&, const Json&, const RefResolver&)> set;
  std::function<Json(const Behaviour&)> get;
};

struct MethodInfo {
  std::string name;
  bool takesInt = false;
  std::function<void(Behaviour&, int)> call;
};

class ClassInfo {
 public:
  std::string name;
  std::function<std::unique_ptr<Behaviour>()> create;
  unsigned steps = kEveryStep;    // the per-frame steps the class overrides
  std::vector<FieldInfo> fields;  // in registration order
  // A short list searched by name: classes have a handful of methods, and a scan comparing lengths
  // first beats hashing the name on every message.
  std::vector<MethodInfo> methods;

  const FieldInfo* field(const std::string& n) const;
  const MethodInfo* method(const std::string& n) const;
  void addMethod(MethodInfo m);
  std::unique_ptr<Behaviour> make() const;
};

class ClassRegistry {
 public:
  static ClassRegistry& instance();
  void add(ClassInfo info);
  const ClassInfo* find(const std::string& name) const;
  std::vector<std::string> names() const;

 private:
  std::map<std::string, ClassInfo> classes_;
};

Json refToJson(const ObjectRef& r);
ObjectRef refFromJson(const Json& j, const RefResolver& resolve);

template <class T>
class ClassBuilder {
 public:
  explicit ClassBuilder(ClassInfo& info) : info_(info) {}

  template <class F>
  ClassBuilder& field(const std::string& name, F T::*member) {
    FieldInfo f;
    f.name = name;
    f.type = typeName<F>();
    f.set = [member](Behaviour& b, const Json& j, const RefResolver& resolve) {
      assign(static_cast<T&>(b).*member, j, resolve);
    };
    f.get = [member](const Behaviour& b) { return toJson(static_cast<const T&>(b).*member); };
    info_.fields.push_back(std::move(f));
    return *this;
  }

  ClassBuilder& method(const std::string& name, void (T::*m)()) {
    info_.addMethod(MethodInfo{name, false, [m](Behaviour& b, int) { (static_cast<T&>(b).*m)(); }});
    return *this;
  }
  ClassBuilder& method(const std::string& name, void (T::*m)(int)) {
    info_.addMethod(MethodInfo{name, true, [m](Behaviour& b, int a) { (static_cast<T&>(b).*m)(a); }});
    return *this;
  }

 private:
  template <class F>
  static std::string typeName() {
    if constexpr (std::is_same_v<F, bool>) return "bool";
    else if constexpr (std::is_same_v<F, int>) return "int";
    else if constexpr (std::is_same_v<F, float>) return "float";
    else if constexpr (std::is_same_v<F, std::string>) return "string";
    else if constexpr (std::is_same_v<F, Vec3>) return "vec3";
    else if constexpr (std::is_same_v<F, Color>) return "color";
    else if constexpr (std::is_base_of_v<ObjectRef, F>) return "ref";
    else if constexpr (std::is_same_v<F, std::vector<int>>) return "ints";
    else if constexpr (std::is_same_v<F, std::vector<float>>) return "floats";
    else return "refs";
  }

  static void assign(bool& v, const Json& j, const RefResolver&) {
    if (!j.is_boolean()) throw FieldTypeError{"a boolean"};
    v = j.get<bool>();
  }
  static void assign(int& v, const Json& j, const RefResolver&) {
    if (!j.is_number_integer()) throw FieldTypeError{"an integer"};
    v = j.get<int>();
  }
  static void assign(float& v, const Json& j, const RefResolver&) {
    if (!j.is_number()) throw FieldTypeError{"a number"};
    v = j.get<float>();
  }
  static void assign(std::string& v, const Json& j, const RefResolver&) {
    if (!j.is_string()) throw FieldTypeError{"a string"};
    v = j.get<std::string>();
  }
  static void assign(Vec3& v, const Json& j, const RefResolver&) {
    if (!j.is_array() || j.size() < 2 || j.size() > 3) throw FieldTypeError{"an array of 2 or 3 numbers"};
    for (const auto& e : j)
      if (!e.is_number()) throw FieldTypeError{"an array of 2 or 3 numbers"};
    v = {j[0].get<float>(), j[1].get<float>(), j.size() > 2 ? j[2].get<float>() : 0.0f};
  }
  static void assign(Color& v, const Json& j, const RefResolver&);
  template <class R>
    requires std::is_base_of_v<ObjectRef, R>
  static void assign(R& v, const Json& j, const RefResolver& resolve) {
    v = R(refFromJson(j, resolve));
  }
  template <class E>
  static void assign(std::vector<E>& v, const Json& j, const RefResolver& resolve) {
    if (!j.is_array()) throw FieldTypeError{"an array"};
    v.clear();
    for (const auto& e : j) {
      E item{};
      assign(item, e, resolve);
      v.push_back(item);
    }
  }

  template <class F>
  static Json toJson(const F& v) {
    if constexpr (std::is_same_v<F, Vec3>) return Json::array({v.x, v.y, v.z});
    else if constexpr (std::is_same_v<F, Color>) return Json::array({v.r, v.g, v.b, v.a});
    else if constexpr (std::is_base_of_v<ObjectRef, F>) return refToJson(v);
    else if constexpr (std::is_same_v<F, std::vector<int>> || std::is_same_v<F, std::vector<float>>) return Json(v);
    else if constexpr (std::is_same_v<F, bool> || std::is_same_v<F, int> || std::is_same_v<F, float> ||
                       std::is_same_v<F, std::string>)
      return Json(v);
    else {
      Json a = Json::array();
      for (const auto& e : v) a.push_back(toJson(e));
      return a;
    }
  }

  ClassInfo& info_;
};

void parseColor(Color& v, const Json& j);

template <class T>
void ClassBuilder<T>::assign(Color& v, const Json& j, const RefResolver&) {
  parseColor(v, j);
}

// Registers a behaviour class at program start. T provides `static void registerClass(ClassBuilder<T>&)`,
// a member so that private methods reached only by animation events can be bound too.
template <class T>
class ClassRegistration {
 public:
  explicit ClassRegistration(const std::string& name) {
    ClassInfo info;
    info.name = name;
    info.create = [] { return std::unique_ptr<Behaviour>(new T()); };
    info.steps = stepsOverriddenBy<T>();
    ClassBuilder<T> builder(info);
    T::registerClass(builder);
    ClassRegistry::instance().add(std::move(info));
  }
};

}  // namespace host
