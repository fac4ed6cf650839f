#include "host/scene_loader.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <set>
#include <sstream>

#include "host/animator.h"
#include "host/audio.h"
#include "host/log.h"
#include "host/physics.h"
#include "host/registry.h"
#include "host/scene_copy.h"
#include "host/scene_worker.h"
#include "host/widgets.h"

namespace host {

namespace {

// A JSON value with its place in the file, so that every complaint names file and JSON path. The
// path is put together only when it is asked for: a reader knows its parent and its step from it,
// and a parent outlives the readers made from it.
class Reader {
 public:
  Reader(const Json& j, std::string base, const std::string& file) : j_(j), file_(file), base_(std::move(base)) {}

  [[noreturn]] void fail(const std::string& expected) const {
    const std::string p = pointer();
    throw SceneError(file_ + ": " + (p.empty() ? "/" : p) + ": expected " + expected);
  }
  const Json& json() const { return j_; }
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
    static const std::set<std::string> nonNegative = {"drag", "angularDrag", "density", "mass",
                                                      "friction", "bounciness", "radius"};
    if (v < 0 && nonNegative.count(key)) r.fail("a number of 0 or more");
    return v;
  }
  int integer(const std::string& key, int def) const {
    if (!has(key)) return def;
    Reader r = at(key);
    if (!r.j_.is_number_integer()) r.fail("an integer");
    if (r.j_.is_number_unsigned() ? r.j_.get<uint64_t>() > INT_MAX
                                  : r.j_.get<int64_t>() < INT_MIN || r.j_.get<int64_t>() > INT_MAX)
      r.fail("an integer from -2147483648 to 2147483647");
    return r.j_.get<int>();
  }
  // This value as a float: a number that a float holds, never infinite or NaN.
  float finite() const {
    if (!j_.is_number()) fail("a number");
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
    return {v[0], v[1], v.size() > 2 ? v[2] : 0.0f};
  }
  Color color(const std::string& key, Color def) const {
    if (!has(key)) return def;
    Reader r = at(key);
    Color c;
    try {
      parseColor(c, r.j_);
    } catch (const FieldTypeError& e) {
      r.fail(e.expected);
    }
    return c;
  }
  std::vector<Vec2> points(const std::string& key) const {
    std::vector<Vec2> out;
    for (const Reader& p : items(key)) {
      const std::vector<float> v = p.numbers();
      if (v.size() != 2) p.fail("a point [x, y]");
      out.push_back({v[0], v[1]});
    }
    return out;
  }
  template <class E>
  E choice(const std::string& key, E def, std::initializer_list<std::pair<const char*, E>> options) const {
    if (!has(key)) return def;
    const std::string s = string(key, "");
    std::string names;
    for (const auto& [name, value] : options) {
      if (s == name) return value;
      names += names.empty() ? std::string("\"") + name + "\"" : std::string(", \"") + name + "\"";
    }
    at(key).fail("one of " + names);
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
  std::string pointer;
};

struct BuildContext {
  Scene& scene;
  const std::string& file;
  std::vector<PendingRef> refs;
};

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

std::shared_ptr<AnimationClip> clipNamed(BuildContext& ctx, const Reader& r) {
  if (!r.json().is_string()) r.fail("a clip name");
  auto clip = ctx.scene.clip(r.json().get<std::string>());
  if (!clip) r.fail("the name of a clip of this scene (no clip \"" + r.json().get<std::string>() + "\")");
  return clip;
}

void buildAnimator(GameObject& o, const Reader& r, BuildContext& ctx) {
  Animator& a = o.add<Animator>();
  if (r.has("params")) {
    Reader params = r.at("params");
    if (!params.json().is_object()) params.fail("an object of parameters");
    for (const auto& [name, value] : params.json().items()) {
      AnimatorParam p;
      if (value.is_boolean()) {
        p = {ParamKind::Bool, value.get<bool>() ? 1.0f : 0.0f};
      } else if (value.is_string() && value.get<std::string>() == "trigger") {
        p = {ParamKind::Trigger, 0};
      } else if (value.is_number()) {
        p = {ParamKind::Float, value.get<float>()};
      } else {
        params.at(name).fail("a boolean, a number or \"trigger\"");
      }
      a.params[name] = p;
    }
  }
  const auto readTransitions = [&](const Reader& owner, const std::string& key) {
    std::vector<Transition> out;
    for (const Reader& t : owner.items(key)) {
      t.requireObject();
      Transition tr;
      tr.to = t.requiredString("to");
      if (t.has("exitTime")) tr.exitTime = t.number("exitTime", 1);
      for (const Reader& c : t.items("when")) {
        if (!c.json().is_array() || c.json().empty() || !c.json()[0].is_string())
          c.fail("a condition [parameter, mode, threshold]");
        Condition cond;
        cond.param = c.json()[0].get<std::string>();
        if (!a.params.count(cond.param)) c.fail("a parameter of this animator (no \"" + cond.param + "\")");
        const std::string mode = c.json().size() > 1 && c.json()[1].is_string() ? c.json()[1].get<std::string>() : "if";
        if (mode == "if") cond.mode = Condition::Mode::If;
        else if (mode == "ifnot") cond.mode = Condition::Mode::IfNot;
        else if (mode == ">") cond.mode = Condition::Mode::Greater;
        else if (mode == "<") cond.mode = Condition::Mode::Less;
        else if (mode == "==") cond.mode = Condition::Mode::Equals;
        else c.fail("a mode \"if\", \"ifnot\", \">\", \"<\" or \"==\"");
        if (c.json().size() > 2) {
          if (!c.json()[2].is_number()) c.fail("a numeric threshold");
          cond.threshold = c.json()[2].get<float>();
        }
        tr.conditions.push_back(cond);
      }
      out.push_back(std::move(tr));
    }
    return out;
  };
  for (const Reader& l : r.items("layers")) {
    l.requireObject();
    AnimatorLayer layer;
    layer.name = l.string("name", "layer");
    for (const Reader& s : l.items("states")) {
      s.requireObject();
      AnimatorState st;
      st.name = s.requiredString("name");
      if (s.has("clip")) st.clip = clipNamed(ctx, s.at("clip"));
      st.speed = s.number("speed", 1);
      st.transitions = readTransitions(s, "transitions");
      layer.states.push_back(std::move(st));
    }
    if (layer.states.empty()) l.fail("at least one state");
    layer.anyState = readTransitions(l, "any");
    for (const auto* list : {&layer.anyState}) (void)list;
    const auto checkTargets = [&](const std::vector<Transition>& ts) {
      for (const Transition& t : ts) {
        bool ok = false;
        for (const AnimatorState& s : layer.states) ok = ok || s.name == t.to;
        if (!ok) l.fail("transitions to states of this layer (no state \"" + t.to + "\")");
      }
    };
    checkTargets(layer.anyState);
    for (const AnimatorState& s : layer.states) checkTargets(s.transitions);
    a.layers.push_back(std::move(layer));
  }
}

void buildBehaviour(GameObject& o, const Reader& r, BuildContext& ctx) {
  const std::string cls = r.requiredString("behaviour");
  const ClassInfo* info = ClassRegistry::instance().find(cls);
  if (!info) r.at("behaviour").fail("a behaviour class (no class \"" + cls + "\")");
  Behaviour& b = static_cast<Behaviour&>(o.addComponent(info->make()));
  b.enabled = r.boolean("enabled", true);
  if (!r.has("fields")) return;
  Reader fields = r.at("fields");
  if (!fields.json().is_object()) fields.fail("an object of field values");
  for (const auto& [name, value] : fields.json().items()) {
    const FieldInfo* f = info->field(name);
    if (!f) fields.at(name).fail("a field of " + cls + " (no field \"" + name + "\")");
    if (f->type == "ref" || f->type == "refs") {
      const Json v = value;
      ctx.refs.push_back({[&b, f, v](const RefResolver& resolve) { f->set(b, v, resolve); }, &o,
                          fields.pointer() + "/" + name});
      continue;
    }
    try {
      f->set(b, value, [](const std::string&) -> ObjectRef { return {}; });
    } catch (const FieldTypeError& e) {
      throw SceneError(ctx.file + ": " + fields.pointer() + "/" + name + ": expected " + e.expected);
    } catch (const Json::exception& e) {
      throw SceneError(ctx.file + ": " + fields.pointer() + "/" + name + ": " + e.what());
    }
  }
}

void buildComponent(GameObject& o, const Reader& r, BuildContext& ctx) {
  r.requireObject();
  if (r.has("behaviour")) {
    buildBehaviour(o, r, ctx);
    return;
  }
  const std::string type = r.requiredString("type");
  Component* made = nullptr;
  if (type == "sprite") {
    auto& s = o.add<SpriteRenderer>();
    s.shape = r.choice<SpriteRenderer::Shape>("shape", SpriteRenderer::Shape::Rect,
                                              {{"rect", SpriteRenderer::Shape::Rect},
                                               {"roundrect", SpriteRenderer::Shape::RoundRect},
                                               {"circle", SpriteRenderer::Shape::Circle},
                                               {"polygon", SpriteRenderer::Shape::Polygon},
                                               {"triangle", SpriteRenderer::Shape::Triangle}});
    s.size = r.vec2("size", s.size);
    s.offset = r.vec2("offset", s.offset);
    s.corner = r.number("corner", s.corner);
    s.points = r.points("points");
    if (s.shape == SpriteRenderer::Shape::Polygon && s.points.size() < 3) r.fail("at least 3 \"points\"");
    s.color = r.color("color", s.color);
    s.tint = r.color("tint", s.tint);
    s.outline = r.color("outline", s.outline);
    s.outlineWidth = r.number("outlineWidth", s.outlineWidth);
    s.gradientBottom = r.color("gradient", s.gradientBottom);
    s.sortingOrder = r.integer("order", 0);
    made = &s;
  } else if (type == "camera") {
    auto& c = o.add<Camera>();
    c.orthographicSize = r.number("size", c.orthographicSize);
    c.background = r.color("background", c.background);
    made = &c;
  } else if (type == "canvas") {
    auto& c = o.add<Canvas>();
    c.sortingOrder = r.integer("order", 0);
    c.worldSpace = r.boolean("world", false);
    c.pixelsPerUnit = r.number("pixelsPerUnit", c.pixelsPerUnit);
    made = &c;
  } else if (type == "scaler") {
    auto& c = o.add<CanvasScaler>();
    c.referenceResolution = r.vec2("reference", c.referenceResolution);
    c.matchWidthOrHeight = r.number("match", c.matchWidthOrHeight);
    made = &c;
  } else if (type == "group") {
    auto& g = o.add<CanvasGroup>();
    g.interactable = r.boolean("interactable", true);
    g.alpha = r.number("alpha", 1);
    made = &g;
  } else if (type == "image") {
    auto& i = o.add<Image>();
    i.color = r.color("color", i.color);
    i.corner = r.number("corner", i.corner);
    i.shadow = r.boolean("shadow", false);
    i.gradientBottom = r.color("gradient", i.gradientBottom);
    i.icon = r.string("icon", "");
    i.raycastTarget = r.boolean("raycast", true);
    made = &i;
  } else if (type == "text") {
    auto& t = o.add<Text>();
    t.text = r.string("text", "");
    t.fontSize = r.number("size", t.fontSize);
    t.color = r.color("color", t.color);
    t.align = r.choice<Text::Align>("align", Text::Align::Center,
                                    {{"left", Text::Align::Left}, {"center", Text::Align::Center}, {"right", Text::Align::Right}});
    t.bold = r.boolean("bold", false);
    t.outline = r.boolean("outline", false);
    made = &t;
  } else if (type == "button") {
    auto& b = o.add<Button>();
    b.interactable = r.boolean("interactable", true);
    for (const Reader& c : r.items("onClick")) {
      c.requireObject();
      PressTarget t;
      t.method = c.requiredString("method");
      if (c.has("arg")) {
        t.hasArg = true;
        t.arg = c.integer("arg", 0);
      }
      b.onClick.push_back(t);
      const std::string path = c.string("target", ".");
      const size_t index = b.onClick.size() - 1;
      ctx.refs.push_back({[&b, index, path, &o, &ctx](const RefResolver&) {
                            b.onClick[index].target = resolvePath(ctx.scene, &o, path);
                            b.onClick[index].target.path = path;
                          },
                          &o, c.pointer() + "/target"});
    }
    made = &b;
  } else if (type == "input") {
    auto& f = o.add<InputField>();
    f.text = r.string("text", "");
    f.characterLimit = static_cast<size_t>(r.integer("limit", 24));
    if (r.has("textComponent")) {
      const std::string path = r.string("textComponent", "");
      ctx.refs.push_back({[&f, path, &o, &ctx](const RefResolver&) { f.textComponent = resolvePath(ctx.scene, &o, path); },
                          &o, r.pointer() + "/textComponent"});
    }
    made = &f;
  } else if (type == "animator") {
    buildAnimator(o, r, ctx);
    made = o.getAll<Animator>().back();
  } else if (type == "clipPlayer") {
    auto& p = o.add<ClipPlayer>();
    for (const Reader& c : r.items("clips")) p.clips.push_back(clipNamed(ctx, c));
    p.playOnStart = r.string("playOnStart", "");
    made = &p;
  } else if (type == "audio") {
    auto& a = o.add<AudioSource>();
    a.clip = r.string("clip", "");
    a.volume = r.number("volume", 1);
    a.loop = r.boolean("loop", false);
    a.playOnAwake = r.boolean("playOnAwake", false);
    made = &a;
  } else if (type == "particles") {
    auto& p = o.add<ParticleEmitter>();
    using S = ParticleEmitter::Style;
    p.style = r.choice<S>("style", S::Sparks,
                          {{"sparks", S::Sparks}, {"smoke", S::Smoke}, {"rocks", S::Rocks}, {"dust", S::Dust},
                           {"lava", S::Lava}, {"ripple", S::Ripple}});
    p.playOnAwake = r.boolean("playOnAwake", true);
    p.loop = r.boolean("loop", true);
    p.rate = r.number("rate", p.rate);
    p.lifetime = r.number("lifetime", p.lifetime);
    p.speed = r.number("speed", p.speed);
    p.spread = r.number("spread", p.spread);
    p.direction = r.number("direction", p.direction);
    p.gravity = r.number("gravity", p.gravity);
    p.size = r.number("size", p.size);
    p.duration = r.number("duration", p.duration);
    p.color = r.color("color", p.color);
    p.colorEnd = r.color("colorEnd", p.colorEnd);
    made = &p;
  } else if (type == "body") {
    auto& b = o.add<Body2D>();
    b.setBodyType(r.choice<Body2D::Type>("bodyType", Body2D::Type::Dynamic,
                                         {{"dynamic", Body2D::Type::Dynamic},
                                          {"kinematic", Body2D::Type::Kinematic},
                                          {"static", Body2D::Type::Static}}));
    b.setSimulated(r.boolean("simulated", true));
    b.setGravityScale(r.number("gravityScale", 1));
    b.setDrag(r.number("drag", 0));
    b.setAngularDrag(r.number("angularDrag", 0.05f));
    b.fixedRotation = r.boolean("fixedRotation", false);
    b.density = r.number("density", 1);
    if (r.has("mass")) b.massOverride = r.number("mass", 1);
    made = &b;
  } else if (type == "collider") {
    auto& c = o.add<Collider2D>();
    c.shape = r.choice<Collider2D::Shape>("shape", Collider2D::Shape::Box,
                                          {{"box", Collider2D::Shape::Box},
                                           {"circle", Collider2D::Shape::Circle},
                                           {"polygon", Collider2D::Shape::Polygon},
                                           {"edge", Collider2D::Shape::Edge}});
    c.size = r.vec2("size", c.size);
    c.offset = r.vec2("offset", c.offset);
    c.radius = r.number("radius", c.radius);
    c.points = r.points("points");
    if (c.shape == Collider2D::Shape::Polygon && (c.points.size() < 3 || c.points.size() > 8))
      r.fail("3 to 8 \"points\" for a polygon");
    if (c.shape == Collider2D::Shape::Edge && c.points.size() < 2) r.fail("at least 2 \"points\" for an edge");
    c.isTrigger = r.boolean("trigger", false);
    c.friction = r.number("friction", c.friction);
    c.bounciness = r.number("bounciness", c.bounciness);
    for (const auto& [key, bits] : {std::pair{"categoryBits", &c.categoryBits}, std::pair{"maskBits", &c.maskBits}}) {
      const int v = r.integer(key, *bits);
      if (v < 0 || v > 0xFFFF) r.at(key).fail("an integer from 0 to 65535");
      *bits = static_cast<uint16_t>(v);
    }
    made = &c;
  } else if (type == "joint") {
    auto& j = o.add<Joint2D>();
    j.def.kind = r.choice<JointDef::Kind>("kind", JointDef::Kind::Revolute,
                                          {{"revolute", JointDef::Kind::Revolute},
                                           {"distance", JointDef::Kind::Distance},
                                           {"weld", JointDef::Kind::Weld}});
    j.def.anchor = r.vec2("anchor", {});
    j.def.otherAnchor = r.vec2("otherAnchor", {});
    j.def.length = r.number("length", -1);
    j.def.collideConnected = r.boolean("collideConnected", false);
    if (r.has("other")) {
      const std::string path = r.string("other", "");
      ctx.refs.push_back({[&j, path, &o, &ctx](const RefResolver&) { j.def.other = resolvePath(ctx.scene, &o, path); },
                          &o, r.pointer() + "/other"});
    }
    made = &j;
  } else {
    r.at("type").fail("a component type (\"" + type + "\" is not one)");
  }
  made->enabled = r.boolean("enabled", true);
}

GameObject& buildObject(const Reader& r, GameObject* parent, BuildContext& ctx, const std::string* nameOverride) {
  r.requireObject();
  const std::string name = nameOverride ? *nameOverride : r.requiredString("name");
  GameObject& o = ctx.scene.create(name, parent);
  o.setTag(r.string("tag", "Untagged"));
  o.setActive(r.boolean("active", true));
  o.setLocalPosition(r.vec3("position", {}));
  o.setLocalRotation(r.number("rotation", 0));
  if (r.has("scale") && r.at("scale").json().is_number()) {
    const float s = r.number("scale", 1);
    o.setLocalScale({s, s, 1});
  } else {
    const Vec2 s = r.vec2("scale", {1, 1});
    o.setLocalScale({s.x, s.y, 1});
  }
  if (r.has("rect")) {
    Reader rr = r.at("rect");
    rr.requireObject();
    auto& rect = o.add<RectTransform>();
    rect.anchor = rr.vec2("anchor", rect.anchor);
    rect.anchoredPosition = rr.vec2("pos", rect.anchoredPosition);
    rect.size = rr.vec2("size", rect.size);
    rect.pivot = rr.vec2("pivot", rect.pivot);
  }
  for (const Reader& c : r.items("components")) buildComponent(o, c, ctx);
  for (const Reader& c : r.items("children")) buildObject(c, &o, ctx, nullptr);
  return o;
}

void resolveAll(BuildContext& ctx) {
  for (PendingRef& p : ctx.refs) {
    const RefResolver resolve = [&](const std::string& path) { return resolvePath(ctx.scene, p.owner, path); };
    try {
      p.apply(resolve);
    } catch (const SceneError& e) {
      throw SceneError(ctx.file + ": " + p.pointer + ": " + e.what());
    } catch (const FieldTypeError& e) {
      throw SceneError(ctx.file + ": " + p.pointer + ": expected " + e.expected);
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
    if (!(clip->length >= 0)) c.at("length").fail("a length of 0 or more");
    clip->loop = c.boolean("loop", false);
    for (const Reader& t : c.items("tracks")) {
      t.requireObject();
      ClipTrack track;
      track.path = t.string("path", "");
      track.property = t.requiredString("property");
      track.resolveProperty();
      if (track.kind == ClipTrack::Property::Unknown)
        t.at("property").fail("a property: position, worldPosition, scale, rotation, color, alpha, active, "
                              "interactable, text.size or enabled.KIND");
      track.step = t.boolean("step", false);
      track.ease = t.boolean("ease", false);
      for (const Reader& k : t.items("keys")) {
        const std::vector<float> v = k.numbers();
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
  return loadSceneJson(std::make_shared<const Json>(doc), file);
}

std::unique_ptr<Scene> loadSceneJson(std::shared_ptr<const Json> shared, const std::string& file) {
  const Json& doc = *shared;
  Reader root(doc, "", file);
  root.requireObject();
  auto scene = std::make_unique<Scene>(root.requiredString("name"));
  BuildContext ctx{*scene, file, {}};
  readClips(root, *scene);
  const auto templates = root.items("templates");
  for (size_t i = 0; i < templates.size(); ++i) {
    GameObject& t = buildObject(templates[i], scene->templateRoot(), ctx, nullptr);
    scene->setTemplateSource(t, {shared, file, templates[i].pointer(), nullptr, 0});
  }
  if (!root.has("objects")) root.fail("a member \"objects\"");
  for (const Reader& o : root.items("objects")) buildObject(o, nullptr, ctx, nullptr);
  resolveAll(ctx);
  return scene;
}

namespace {
struct Cached {
  std::filesystem::file_time_type written;
  std::uintmax_t size = 0;
  std::shared_ptr<const Json> doc;
  std::shared_ptr<ScenePrototype> prototype;
  bool copyable = true;
  // The copy for the next load, under way on the scene worker.
  std::future<std::unique_ptr<Scene>> next;
};

// Every quake reloads the main scene: while the file is unchanged on disk, keep what was read from
// it, and the scene first built from it, which later loads copy.
// Never freed: the kept scenes' objects must not outlive the object table at exit.
std::map<std::string, Cached>& cache() {
  static auto& files = *new std::map<std::string, Cached>;
  return files;
}

// The next copy if one was made ahead (taken into the weak-handle table), else one made now.
std::unique_ptr<Scene> takeCopy(Cached& c) {
  std::unique_ptr<Scene> scene;
  if (c.next.valid()) {
    try {
      scene = c.next.get();
      scene->enlist();
    } catch (const std::exception& e) {
      Log::write(std::string("scene copied ahead failed, copying it again: ") + e.what());
    }
  }
  if (!scene) scene = c.prototype->copy();
  return scene;
}

// Drops the copy made ahead, before its prototype goes.
void discardNext(Cached& c) {
  if (!c.next.valid()) return;
  try {
    std::unique_ptr<Scene> scene = c.next.get();
    scene->delist();  // its templates let go of the prototype here, not on the worker
    SceneWorker::instance().free(std::move(scene));
  } catch (const std::exception&) {
    // The copy failed: nothing to free.
  }
}
}  // namespace

namespace {
// Where the scanner is in the text: one step per array or object it is inside.
struct Level {
  bool array;
  long index;
  std::string key;
};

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
  std::vector<Level> levels;
  std::string lastString;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      const size_t start = ++i;
      while (i < text.size() && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
      lastString.assign(text, start, std::min(i, text.size()) - start);
    } else if (c == ':') {
      if (!levels.empty() && !levels.back().array) levels.back().key = lastString;
    } else if (c == ',') {
      if (!levels.empty() && levels.back().array) ++levels.back().index;
    } else if (c == '{' || c == '[') {
      if (levels.size() == kMaxSceneDepth)
        throw SceneError(file + ": " + pathOf(levels) + ": nested deeper than the " + std::to_string(kMaxSceneDepth) +
                         " levels of arrays and objects a scene file may have");
      levels.push_back({c == '[', 0, ""});
    } else if (c == '}' || c == ']') {
      if (!levels.empty()) levels.pop_back();
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      const size_t start = i;
      while (i + 1 < text.size() && std::strchr("0123456789+-.eE", text[i + 1])) ++i;
      const double v = std::strtod(text.substr(start, i + 1 - start).c_str(), nullptr);
      if (!std::isfinite(static_cast<float>(v)))
        throw SceneError(file + ": " + pathOf(levels) + ": expected a finite number (at most about 3.4e38), got " +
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
  std::map<std::string, Cached>& files = cache();
  std::error_code ec;
  const auto written = std::filesystem::last_write_time(file, ec);
  const auto size = ec ? 0 : std::filesystem::file_size(file, ec);
  if (ec) throw SceneError(file + ": cannot be read");
  Cached& c = files[file];
  if (!c.doc || c.written != written || c.size != size) {
    discardNext(c);
    c.prototype.reset();
    c.copyable = true;
    std::ifstream in(file);
    if (!in) throw SceneError(file + ": cannot be read");
    if (size > kMaxSceneBytes) throw SceneError(file + ": larger than the 64 MiB a scene file may be");
    std::string text(static_cast<size_t>(size), '\0');
    if (!in.read(text.data(), static_cast<std::streamsize>(text.size()))) throw SceneError(file + ": cannot be read");
    try {
      c.doc = std::make_shared<const Json>(parseSceneText(text, file));
    } catch (const SceneError&) {
      files.erase(file);
      throw;
    }
    c.written = written;
    c.size = size;
  }
  if (c.prototype) return takeCopy(c);
  std::unique_ptr<Scene> scene = loadSceneJson(c.doc, file);
  if (!c.copyable) return scene;
  c.prototype = ScenePrototype::of(scene);
  c.copyable = c.prototype != nullptr;
  return c.prototype ? takeCopy(c) : std::move(scene);
}

void copyAhead(const std::string& file) {
  const auto it = cache().find(file);
  if (it == cache().end() || !it->second.prototype || it->second.next.valid()) return;
  it->second.next = SceneWorker::instance().copy(it->second.prototype);
}

GameObject& instantiateTemplate(Scene& scene, const GameObject& templ, GameObject* parent) {
  const Scene::TemplateSource* src = scene.templateSource(templ);
  if (!src) throw LookupError("\"" + templ.path() + "\" is not a template");
  const std::string name = templ.name() + "(Clone)";
  if (src->prototype)
    if (GameObject* copy = src->prototype->copyTemplate(scene, src->entry, parent, name)) return *copy;
  const Json& def = src->def->at(Json::json_pointer(src->pointer));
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
