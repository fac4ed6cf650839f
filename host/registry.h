// The class registry: each behaviour class registers, beside its definition, its public fields and
// the methods reachable by name, and the built-in components (widgets, sprites, bodies, colliders,
// joints, animators, sounds, emitters, canvases) are described the same way by their kind names
// (components.cpp). Scene files set fields through it, the runner and the inspector read them
// through it; messages, scheduled calls, button press lists and animation events all call methods
// through one dispatcher. A class may name a base class, whose fields and methods it inherits.
#pragma once

#include <climits>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/behaviour.h"

namespace host {

using Json = nlohmann::json;

// Turns a path written in a scene file into a reference; throws when nothing matches.
using RefResolver = std::function<ObjectRef(const std::string& path)>;

// A value a field cannot take; the loader adds the file and the JSON path of the field.
struct FieldError {
  std::string message;  // "expected an integer", or what went wrong: "no object at \"/x\""
  std::string at;       // where below the field, as a JSON path ("/0/target"); empty for the field
};
[[noreturn]] void failField(const std::string& expected, const std::string& at = {});

struct FieldInfo {
  std::string name;
  // "bool", "int", "float", "string", "vec2", "vec3", "color", "ref", "refs", "ints", "floats",
  // "points", "choice" (one of `options`), or a kind of the field's own ("layers", "presses").
  std::string type;
  std::vector<std::string> options;
  bool refers = false;  // names objects by path: set once the whole tree exists
  std::function<void(Component&, const Json&, const RefResolver&)> set;  // empty: the field only reads
  std::function<Json(const Component&)> get;
};

struct MethodInfo {
  std::string name;
  bool takesInt = false;
  std::function<void(Behaviour&, int)> call;
};

class ClassInfo {
 public:
  std::string name;
  // Empty for a class registered only as a base of others.
  std::function<std::unique_ptr<Component>()> create;
  unsigned steps = kEveryStep;    // the per-frame steps the class overrides
  std::vector<FieldInfo> fields;  // the base class's first, then the class's own, in registration order
  // A short list searched by name: classes have a handful of methods, and a scan comparing lengths
  // first beats hashing the name on every message.
  std::vector<MethodInfo> methods;
  const ClassInfo* base = nullptr;
  // Tests what the fields say together once all are set (a polygon's points); throws FieldError.
  std::function<void(const Component&)> check;
  // The C++ class, and its base's until the registry links `base`.
  const std::type_info* type = nullptr;
  const std::type_info* baseType = nullptr;

  const FieldInfo* field(const std::string& n) const;
  const MethodInfo* method(const std::string& n) const;
  void addMethod(MethodInfo m);
  std::unique_ptr<Component> make() const;
  // Whether the class is `n` or inherits from a class named `n`.
  bool isA(const std::string& n) const;
};

class ClassRegistry {
 public:
  static ClassRegistry& instance();
  // A behaviour class, or with `builtIn` a component kind of the host.
  void add(ClassInfo info, bool builtIn = false);
  const ClassInfo* find(const std::string& name) const;  // a behaviour class
  const ClassInfo* kind(const std::string& name) const;  // a built-in component kind
  // The class of a component: its behaviour class, or its kind.
  const ClassInfo* of(const Component& c) const;
  std::vector<std::string> names() const;
  std::vector<std::string> kindNames() const;

 private:
  ClassRegistry();
  void link();
  static void requireLinked(const ClassInfo& info);
  std::map<std::string, ClassInfo> classes_;
  std::map<std::string, ClassInfo> kinds_;
};

// Describes the host's own components in `registry` (components.cpp).
void registerBuiltInKinds(ClassRegistry& registry);

Json refToJson(const ObjectRef& r);
ObjectRef refFromJson(const Json& j, const RefResolver& resolve);
void parseColor(Color& v, const Json& j);

template <class T>
class ClassBuilder {
 public:
  explicit ClassBuilder(ClassInfo& info) : info_(info) {}

  // A field by its member, a member of a member (`&Joint2D::def, &JointDef::anchor`), a getter and
  // a setter, or a member and a setter.
  template <class... A>
  ClassBuilder& field(const std::string& name, A... how) {
    return add(name, access(how...), {});
  }
  // A field whose value is one of named options.
  template <class E>
  ClassBuilder& choice(const std::string& name, E T::*member,
                       std::initializer_list<std::pair<const char*, std::type_identity_t<E>>> options) {
    return add(name, access(member), named(options));
  }
  template <class S, class E>
  ClassBuilder& choice(const std::string& name, S T::*outer, E S::*inner,
                       std::initializer_list<std::pair<const char*, std::type_identity_t<E>>> options) {
    return add(name, access(outer, inner), named(options));
  }
  template <class E>
  ClassBuilder& choice(const std::string& name, E (T::*get)() const, void (T::*set)(E),
                       std::initializer_list<std::pair<const char*, std::type_identity_t<E>>> options) {
    return add(name, access(get, set), named(options));
  }
  // A field of a kind the registry does not know, read and written by the class's own functions.
  template <class Set, class Get>
  ClassBuilder& custom(const std::string& name, const std::string& type, Set set, Get get,
                       bool refers = false) {
    FieldInfo f;
    f.name = name;
    f.type = type;
    f.refers = refers;
    f.set = [set](Component& c, const Json& j, const RefResolver& resolve) {
      set(static_cast<T&>(c), j, resolve);
    };
    f.get = [get](const Component& c) { return Json(get(static_cast<const T&>(c))); };
    info_.fields.push_back(std::move(f));
    return *this;
  }
  // A value shown to the runner and the inspector that scene files cannot set.
  template <class Get>
  ClassBuilder& reads(const std::string& name, Get get) {
    FieldInfo f;
    f.name = name;
    f.type = "shown";
    f.get = [get](const Component& c) { return Json(get(static_cast<const T&>(c))); };
    info_.fields.push_back(std::move(f));
    return *this;
  }
  // The field registered last takes no number below 0 (a physical amount no body, collider or
  // effect can take).
  ClassBuilder& nonNegative() {
    FieldInfo& f = info_.fields.back();
    f.set = [set = std::move(f.set)](Component& c, const Json& j, const RefResolver& resolve) {
      if (j.is_number() && j.get<double>() < 0) failField("a number of 0 or more");
      set(c, j, resolve);
    };
    return *this;
  }
  template <class Fn>
  ClassBuilder& check(Fn fn) {
    info_.check = [fn](const Component& c) { fn(static_cast<const T&>(c)); };
    return *this;
  }

  ClassBuilder& method(const std::string& name, void (T::*m)()) {
    return method(name, [m](T& t) { (t.*m)(); });
  }
  ClassBuilder& method(const std::string& name, void (T::*m)(int)) {
    return method(name, [m](T& t, int a) { (t.*m)(a); });
  }
  // A method as a short function of the behaviour, with or without an int.
  template <class Fn>
  requires(!std::is_member_function_pointer_v<Fn>) ClassBuilder& method(const std::string& name, Fn fn) {
    static_assert(std::is_base_of_v<Behaviour, T>, "only behaviours have methods reached by name");
    if constexpr (std::is_invocable_v<Fn, T&, int>)
      info_.addMethod(MethodInfo{name, true, [fn](Behaviour& b, int a) { fn(static_cast<T&>(b), a); }});
    else
      info_.addMethod(MethodInfo{name, false, [fn](Behaviour& b, int) { fn(static_cast<T&>(b)); }});
    return *this;
  }

 private:
  template <class E>
  static std::vector<std::pair<std::string, E>> named(
      std::initializer_list<std::pair<const char*, E>> options) {
    return {options.begin(), options.end()};
  }
  template <class F>
  struct Access {
    std::function<F(const T&)> get;
    std::function<void(T&, F&&)> set;
  };
  template <class F>
  static Access<F> access(F T::*m) {
    return {[m](const T& t) { return t.*m; }, [m](T& t, F&& v) { t.*m = std::move(v); }};
  }
  template <class S, class F>
  static Access<F> access(S T::*outer, F S::*inner) {
    return {[outer, inner](const T& t) { return t.*outer.*inner; },
            [outer, inner](T& t, F&& v) { t.*outer.*inner = std::move(v); }};
  }
  template <class F>
  static Access<F> access(F (T::*get)() const, void (T::*set)(F)) {
    return {[get](const T& t) { return (t.*get)(); }, [set](T& t, F&& v) { (t.*set)(std::move(v)); }};
  }
  template <class F>
  static Access<F> access(F T::*m, void (T::*set)(F)) {
    return {[m](const T& t) { return t.*m; }, [set](T& t, F&& v) { (t.*set)(std::move(v)); }};
  }

  template <class F>
  ClassBuilder& add(const std::string& name, Access<F> a, std::vector<std::pair<std::string, F>> options) {
    FieldInfo f;
    f.name = name;
    if constexpr (std::is_enum_v<F>) {
      f.type = "choice";
      for (const auto& o : options) f.options.push_back(o.first);
      f.set = [set = a.set, options](Component& c, const Json& j, const RefResolver&) {
        if (!j.is_string()) failField("a string");
        for (const auto& [n, value] : options)
          if (j.get_ref<const std::string&>() == n) {
            F v = value;
            set(static_cast<T&>(c), std::move(v));
            return;
          }
        std::string names;
        for (const auto& o : options) names += (names.empty() ? "\"" : ", \"") + o.first + "\"";
        failField("one of " + names);
      };
      f.get = [get = a.get, options](const Component& c) {
        const F v = get(static_cast<const T&>(c));
        for (const auto& [n, value] : options)
          if (value == v) return Json(n);
        return Json(nullptr);
      };
    } else {
      f.type = typeName<F>();
      f.refers = f.type == "ref" || f.type == "refs";
      f.set = [set = a.set](Component& c, const Json& j, const RefResolver& resolve) {
        F v{};
        assign(v, j, resolve);
        set(static_cast<T&>(c), std::move(v));
      };
      f.get = [get = a.get](const Component& c) { return toJson(get(static_cast<const T&>(c))); };
    }
    info_.fields.push_back(std::move(f));
    return *this;
  }

  template <class F>
  static std::string typeName() {
    if constexpr (std::is_same_v<F, bool>)
      return "bool";
    else if constexpr (std::is_same_v<F, int>)
      return "int";
    else if constexpr (std::is_same_v<F, float>)
      return "float";
    else if constexpr (std::is_same_v<F, std::string>)
      return "string";
    else if constexpr (std::is_same_v<F, Vec2>)
      return "vec2";
    else if constexpr (std::is_same_v<F, Vec3>)
      return "vec3";
    else if constexpr (std::is_same_v<F, Color>)
      return "color";
    else if constexpr (std::is_base_of_v<ObjectRef, F>)
      return "ref";
    else if constexpr (std::is_same_v<F, std::vector<int>>)
      return "ints";
    else if constexpr (std::is_same_v<F, std::vector<float>>)
      return "floats";
    else if constexpr (std::is_same_v<F, std::vector<Vec2>>)
      return "points";
    else
      return "refs";
  }

  static void assign(bool& v, const Json& j, const RefResolver&) {
    if (!j.is_boolean()) failField("a boolean");
    v = j.get<bool>();
  }
  static void assign(int& v, const Json& j, const RefResolver&) {
    if (!j.is_number_integer()) failField("an integer");
    if (j.is_number_unsigned() ? j.get<uint64_t>() > uint64_t{INT_MAX}
                               : j.get<int64_t>() < INT_MIN || j.get<int64_t>() > INT_MAX)
      failField("an integer from -2147483648 to 2147483647");
    v = j.get<int>();
  }
  static float finite(const Json& j) {
    const float f = j.get<float>();
    if (!std::isfinite(f)) failField("a finite number (at most about 3.4e38)");
    return f;
  }
  static void assign(float& v, const Json& j, const RefResolver&) {
    if (!j.is_number()) failField("a number");
    const float f = j.get<float>();
    if (!std::isfinite(f)) failField("a finite number (at most about 3.4e38)");
    v = f;
  }
  static void assign(std::string& v, const Json& j, const RefResolver&) {
    if (!j.is_string()) failField("a string");
    v = j.get<std::string>();
  }
  static void assign(Vec2& v, const Json& j, const RefResolver&) {
    if (!j.is_array()) failField("an array of numbers");
    for (const auto& e : j)
      if (!e.is_number()) failField("an array of numbers");
    if (j.size() != 2) failField("an array of 2 numbers");
    v = {finite(j[0]), finite(j[1])};
  }
  static void assign(Vec3& v, const Json& j, const RefResolver&) {
    if (!j.is_array() || j.size() < 2 || j.size() > 3) failField("an array of 2 or 3 numbers");
    for (const auto& e : j)
      if (!e.is_number()) failField("an array of 2 or 3 numbers");
    v = {finite(j[0]), finite(j[1]), j.size() > 2 ? finite(j[2]) : 0.0f};
  }
  static void assign(Color& v, const Json& j, const RefResolver&) { parseColor(v, j); }
  template <class R>
  requires std::is_base_of_v<ObjectRef, R>
  static void assign(R& v, const Json& j, const RefResolver& resolve) { v = R(refFromJson(j, resolve)); }
  static void assign(std::vector<Vec2>& v, const Json& j, const RefResolver& resolve) {
    assignEach(v, j, resolve, "a point [x, y]");
  }
  template <class E>
  static void assign(std::vector<E>& v, const Json& j, const RefResolver& resolve) {
    assignEach(v, j, resolve, "");
  }
  // Each element in turn; a complaint names the element's index, and `shape` replaces the
  // element's own wording where the element is of the wrong size.
  template <class E>
  static void assignEach(std::vector<E>& v, const Json& j, const RefResolver& resolve,
                         const std::string& shape) {
    if (!j.is_array()) failField("an array");
    v.clear();
    v.reserve(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      E item{};
      try {
        assign(item, j[i], resolve);
      } catch (FieldError& e) {
        if (!shape.empty() && e.message == "expected an array of 2 numbers") e.message = "expected " + shape;
        e.at = "/" + std::to_string(i) + e.at;
        throw;
      }
      v.push_back(std::move(item));
    }
  }

  template <class F>
  static Json toJson(const F& v) {
    if constexpr (std::is_same_v<F, Vec2>)
      return Json::array({v.x, v.y});
    else if constexpr (std::is_same_v<F, Vec3>)
      return Json::array({v.x, v.y, v.z});
    else if constexpr (std::is_same_v<F, Color>)
      return Json::array({v.r, v.g, v.b, v.a});
    else if constexpr (std::is_base_of_v<ObjectRef, F>)
      return refToJson(v);
    else if constexpr (std::is_same_v<F, std::vector<int>> || std::is_same_v<F, std::vector<float>>)
      return Json(v);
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

// A class's entry: how to make one, its steps, and what `describe` registers. A class with a base
// names it by type; the registry links the two whatever order they register in.
template <class T, class Base = void>
ClassInfo describeClass(const std::string& name, void (*describe)(ClassBuilder<T>&)) {
  ClassInfo info;
  info.name = name;
  info.type = &typeid(T);
  if constexpr (!std::is_void_v<Base>) {
    static_assert(std::is_base_of_v<Base, T>, "a class inherits from its base");
    info.baseType = &typeid(Base);
  }
  if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
    info.create = [] { return std::unique_ptr<Component>(new T()); };
  if constexpr (std::is_base_of_v<Behaviour, T>) info.steps = stepsOverriddenBy<T>();
  ClassBuilder<T> builder(info);
  describe(builder);
  return info;
}

// Registers a behaviour class at program start. T provides `static void registerClass(ClassBuilder<T>&)`,
// a member so that private methods reached only by animation events can be bound too. A class that
// inherits the fields and methods of a registered base names it, ClassRegistration<T, Base>, and
// needs no registerClass of its own when it adds nothing. A base registered only to be inherited
// from keeps its constructor protected, so that scenes cannot make one.
template <class T, class Base = void>
class ClassRegistration {
 public:
  explicit ClassRegistration(const std::string& name) {
    using Describe = void (*)(ClassBuilder<T>&);
    if constexpr (requires { static_cast<Describe>(&T::registerClass); })
      ClassRegistry::instance().add(describeClass<T, Base>(name, static_cast<Describe>(&T::registerClass)));
    else
      ClassRegistry::instance().add(describeClass<T, Base>(name, [](ClassBuilder<T>&) {}));
  }
};

}  // namespace host
