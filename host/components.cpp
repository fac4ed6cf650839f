// The host's own components in the class registry: the fields scene files set, by the names they
// use there, and the values the runner and the inspector read.
#include <algorithm>
#include <cmath>

#include "host/animator.h"
#include "host/audio.h"
#include "host/physics.h"
#include "host/registry.h"
#include "host/scene.h"
#include "host/widgets.h"

namespace host {

namespace {

// A JSON value inside a field, with its path below the field, for the fields whose values are
// made of several parts.
class Part {
 public:
  // Keeps a reference to the JSON, not a copy, so a Part must not outlive the document it was made
  // from. The path is its own string and is used only in error messages.
  Part(const Json& j, std::string at) : j_(j), at_(std::move(at)) {}
  const Json& json() const { return j_; }
  // Never returns, so callers can use the value right after the test that guards this call.
  [[noreturn]] void fail(const std::string& expected) const { failField(expected, at_); }
  void requireObject() const {
    if (!j_.is_object()) fail("an object");
  }
  // False for a value that is not an object, without failing. That is why the list readers call
  // requireObject first: an entry such as 5 would otherwise pass as an object with no members. A
  // member holding null counts as present, so it gets type-checked instead of taking the default.
  bool has(const char* key) const { return j_.is_object() && j_.contains(key); }
  Part at(const char* key) const {
    if (!has(key)) fail(std::string("a member \"") + key + "\"");
    return Part(j_[key], at_ + "/" + key);
  }
  // An optional list: a missing member gives no items, while one of another type fails. Each
  // item's path carries its index, such as "/0/states/2". The items refer to the JSON itself, so
  // they stay good after the local list is gone.
  std::vector<Part> items(const char* key) const {
    std::vector<Part> out;
    if (!has(key)) return out;
    const Part list = at(key);
    if (!list.j_.is_array()) list.fail("an array");
    for (size_t i = 0; i < list.j_.size(); ++i)
      out.emplace_back(list.j_[i], list.at_ + "/" + std::to_string(i));
    return out;
  }
  // The strict counterpart of items, for a field whose whole value is the list: anything but an
  // array fails.
  std::vector<Part> elements() const {
    if (!j_.is_array()) fail("an array");
    std::vector<Part> out;
    for (size_t i = 0; i < j_.size(); ++i) out.emplace_back(j_[i], at_ + "/" + std::to_string(i));
    return out;
  }
  std::string string() const {
    if (!j_.is_string()) fail("a string");
    return j_.get<std::string>();
  }
  std::string string(const char* key, const std::string& def) const {
    return has(key) ? at(key).string() : def;
  }
  std::string requiredString(const char* key) const { return at(key).string(); }
  // Whole numbers pass too, so 2 and 2.0 read the same.
  float number(const char* key, float def) const {
    if (!has(key)) return def;
    const Part p = at(key);
    if (!p.j_.is_number()) p.fail("a number");
    return p.j_.get<float>();
  }
  // Tests the JSON type, not the value: 2 passes, 2.0 fails.
  int integer(const char* key, int def) const {
    if (!has(key)) return def;
    const Part p = at(key);
    if (!p.j_.is_number_integer()) p.fail("an integer");
    return p.j_.get<int>();
  }

 private:
  // Being a reference, this also makes copying a Part cheap: the path is copied, the JSON is not.
  const Json& j_;
  std::string at_;
};

// Both ends are allowed. The range is tested on the wider type before narrowing, so a number too
// large for the field is refused instead of wrapping to another one.
int integerIn(const Json& j, int from, int to) {
  if (!j.is_number_integer()) failField("an integer");
  const long v = j.get<long>();
  if (v < from || v > to) failField("an integer from " + std::to_string(from) + " to " + std::to_string(to));
  return static_cast<int>(v);
}

void describe(ClassBuilder<Renderer>& c) {
  c.field("order", &Renderer::sortingOrder);
}

void describe(ClassBuilder<SpriteRenderer>& c) {
  using S = SpriteRenderer::Shape;
  // The names are the scene format and need not match the members: "gradient" sets gradientBottom.
  // Renaming a member is free, while renaming a string breaks the scenes that use it.
  c.choice("shape", &SpriteRenderer::shape,
           {{"rect", S::Rect},
            {"roundrect", S::RoundRect},
            {"circle", S::Circle},
            {"polygon", S::Polygon},
            {"triangle", S::Triangle}})
      .field("size", &SpriteRenderer::size)
      .field("offset", &SpriteRenderer::offset)
      .field("corner", &SpriteRenderer::corner)
      .field("points", &SpriteRenderer::points)
      .field("color", &SpriteRenderer::color)
      .field("tint", &SpriteRenderer::tint)
      .field("outline", &SpriteRenderer::outline)
      .field("outlineWidth", &SpriteRenderer::outlineWidth)
      .field("gradient", &SpriteRenderer::gradientBottom)
      .check([](const SpriteRenderer& s) {
        // The rule ties two fields together, so it can't sit on either of them alone. Only
        // "polygon" needs points; "triangle" passes without them.
        if (s.shape == S::Polygon && s.points.size() < 3) failField("at least 3 \"points\"");
      });
}

void describe(ClassBuilder<Camera>& c) {
  c.field("size", &Camera::orthographicSize)
      .field("background", &Camera::background)
      .field("minHalfWidth", &Camera::minHalfWidth)
      .field("maxHalfWidth", &Camera::maxHalfWidth)
      .field("bars", &Camera::bars);
}

void describe(ClassBuilder<RectTransform>& c) {
  // The engine puts the pivot at the anchor's fraction of the parent's rect plus "pos", then lays
  // the size around it. With a parent from -100 to 100, anchor 1, pos -10, size 40, pivot 0.5 and
  // scale 1, the pivot is at 90 and the widget spans 70 to 110.
  c.field("anchor", &RectTransform::anchor)
      .field("pos", &RectTransform::anchoredPosition)
      .field("size", &RectTransform::size)
      .field("pivot", &RectTransform::pivot);
}

void describe(ClassBuilder<Canvas>& c) {
  // Hit tests try the canvas with the highest "order" first. "pixelsPerUnit" counts only for a
  // world canvas: on a screen 720 high with a camera half height of 5, a value of 100 gives 720 /
  // 10 / 100 = 0.72 screen pixels for each local unit at scale 1.
  c.field("order", &Canvas::sortingOrder)
      .field("world", &Canvas::worldSpace)
      .field("pixelsPerUnit", &Canvas::pixelsPerUnit);
}

void describe(ClassBuilder<CanvasScaler>& c) {
  // Takes effect on the object that holds the canvas. A canvas without a scaler uses the screen
  // height divided by 720, and a world canvas ignores its scaler.
  c.field("reference", &CanvasScaler::referenceResolution)
      .field("match", &CanvasScaler::matchWidthOrHeight)
      .field("expand", &CanvasScaler::expand);
}

void describe(ClassBuilder<CanvasGroup>& c) {
  // "interactable" false shuts out hits on the widgets at and below the object. "alpha" plays no
  // part in hit tests, so a fully faded panel still takes presses unless it is closed as well.
  c.field("interactable", &CanvasGroup::interactable).field("alpha", &CanvasGroup::alpha);
}

void describe(ClassBuilder<Image>& c) {
  // On an object with both an image and a text, the image alone decides whether it takes hits, so
  // "raycast" false there turns off hits on the text too.
  c.field("color", &Image::color)
      .field("corner", &Image::corner)
      .field("shadow", &Image::shadow)
      .field("gradient", &Image::gradientBottom)
      .field("icon", &Image::icon)
      .field("raycast", &Image::raycastTarget);
}

void describe(ClassBuilder<Text>& c) {
  using A = Text::Align;
  // When the object first wakes, a "key" found in the string table replaces "text". What the scene
  // gives as "text" therefore shows only without a key or when the table lacks it.
  c.field("text", &Text::text)
      .field("key", &Text::key)
      .field("size", &Text::fontSize)
      .field("color", &Text::color)
      .choice("align", &Text::align, {{"left", A::Left}, {"center", A::Center}, {"right", A::Right}})
      .field("bold", &Text::bold)
      .field("outline", &Text::outline);
}

// A press list: [{"target": PATH, "method": NAME, "arg": INT}], the target "." (the button's own
// object) unless given.
void setPresses(Button& b, const Json& j, const RefResolver& resolve) {
  // Built aside and moved in at the end, so a bad entry throws with the button's old list still
  // whole.
  std::vector<PressTarget> presses;
  for (const Part& p : Part(j, "").elements()) {
    p.requireObject();
    PressTarget t;
    // Only its presence is checked here. Whether the target has such a method is looked up at each
    // press, and a miss is logged then.
    t.method = p.requiredString("method");
    // hasArg tells a given 0 from no argument, which getPresses needs to write back just what was
    // set. A press without an argument still calls the method with 0.
    if (p.has("arg")) {
      t.hasArg = true;
      t.arg = p.integer("arg", 0);
    }
    const std::string path = p.string("target", ".");
    try {
      t.target = refFromJson(path, resolve);
    } catch (FieldError& e) {
      // refFromJson knows nothing of the list around the path, so the place is put in front of its
      // error. The entry is not pushed yet, so the size is its index: with two entries read, the
      // third reports "/2/target". Catching by reference lets the bare throw pass on the changed
      // error.
      e.at = "/" + std::to_string(presses.size()) + "/target" + e.at;
      throw;
    }
    presses.push_back(std::move(t));
  }
  b.onClick = std::move(presses);
}

// Writes the form setPresses reads, with the target spelled out even where the scene left it to
// the default.
Json getPresses(const Button& b) {
  Json out = Json::array();
  for (const PressTarget& t : b.onClick) {
    Json p = {{"target", refToJson(t.target)}, {"method", t.method}};
    if (t.hasArg) p["arg"] = t.arg;
    out.push_back(std::move(p));
  }
  return out;
}

void describe(ClassBuilder<Button>& c) {
  // The engine tests "interactable" again on release, so a button switched off while held down
  // does not run its presses.
  c.field("interactable", &Button::interactable).custom("onClick", "presses", &setPresses, &getPresses, true);
}

void describe(ClassBuilder<InputField>& c) {
  c.field("text", &InputField::text)
      .custom(
          "limit", "int",
          [](InputField& f, const Json& j, const RefResolver&) {
            // The lower bound keeps a negative number from becoming a huge size_t, and the upper
            // one, 1048576, lets the getter's cast to int give back the same value.
            f.characterLimit = static_cast<size_t>(integerIn(j, 0, 1 << 20));
          },
          [](const InputField& f) { return static_cast<int>(f.characterLimit); })
      .field("textComponent", &InputField::textComponent);
}

// Looks in the scene that owns the component, so the component must already be on an object there
// and the scene must already have its clips. The shared pointer keeps the clip alive for as long
// as the component holds it.
std::shared_ptr<AnimationClip> clipNamed(const Component& c, const Part& p) {
  if (!p.json().is_string()) p.fail("a clip name");
  const std::string name = p.json().get<std::string>();
  auto clip = c.gameObject().scene().clip(name);
  if (!clip) p.fail("the name of a clip of this scene (no clip \"" + name + "\")");
  return clip;
}

// Parameters: {NAME: true|false|NUMBER|"trigger"}. A name the animator lacks is declared with that
// kind and value; one it has takes the value through the setters (a trigger: true sets it).
void setParams(Animator& a, const Json& j, const RefResolver&) {
  if (!j.is_object()) failField("an object of parameters");
  // Each parameter takes effect as it is read, so those handled before a refused one stay set.
  for (const auto& [name, value] : j.items()) {
    const std::string at = "/" + name;
    const auto it = a.params.find(name);
    if (it == a.params.end()) {
      // The JSON type picks the kind, and a number makes a Float even when it is whole. Bools are
      // stored as 1 or 0 in the same float value, and a new trigger starts unset.
      if (value.is_boolean())
        a.params[name] = {ParamKind::Bool, value.get<bool>() ? 1.0f : 0.0f};
      else if (value.is_string() && value.get<std::string>() == "trigger")
        a.params[name] = {ParamKind::Trigger, 0};
      else if (value.is_number())
        a.params[name] = {ParamKind::Float, value.get<float>()};
      else
        failField("a boolean, a number or \"trigger\"", at);
      continue;
    }
    // The kind is fixed once declared: from here on the value must suit the parameter, so a number
    // for a Bool fails instead of redeclaring it.
    switch (it->second.kind) {
      case ParamKind::Float:
      case ParamKind::Int:
        if (!value.is_number()) failField("a number", at);
        a.setFloat(name, value.get<float>());
        break;
      case ParamKind::Bool:
        if (!value.is_boolean()) failField("a boolean", at);
        a.setBool(name, value.get<bool>());
        break;
      // Here "trigger" means the same as false: the first {"go": "trigger"} declares go unset, and
      // a later one resets it.
      case ParamKind::Trigger:
        if (value.is_boolean() && value.get<bool>())
          a.setTrigger(name);
        else if (value.is_boolean() || value == "trigger")
          a.resetTrigger(name);
        else
          failField("a boolean or \"trigger\"", at);
        break;
    }
  }
}

// Each parameter's value: a bool for bools and triggers (whether it is set), a number for floats.
Json getParams(const Animator& a) {
  Json out = Json::object();
  // Bools are declared as exactly 0 or 1, so 0.5 splits them with no exact float comparison.
  for (const auto& [name, p] : a.params)
    out[name] = p.kind == ParamKind::Float || p.kind == ParamKind::Int ? Json(p.value) : Json(p.value > 0.5f);
  return out;
}

// Read both ways: by name in readTransitions, by mode in transitionsJson. The latter uses the row
// it finds without testing for the end, so a mode added to Condition needs a row here.
const std::pair<const char*, Condition::Mode> kModes[] = {{"if", Condition::Mode::If},
                                                          {"ifnot", Condition::Mode::IfNot},
                                                          {">", Condition::Mode::Greater},
                                                          {"<", Condition::Mode::Less},
                                                          {"==", Condition::Mode::Equals}};

// Serves a state's "transitions" and a layer's "any" alike. Target names are not checked here,
// because the layer's states may not all be read yet; setLayers does that afterwards.
std::vector<Transition> readTransitions(const Animator& a, const Part& owner, const char* key) {
  std::vector<Transition> out;
  for (const Part& t : owner.items(key)) {
    t.requireObject();
    Transition tr;
    tr.to = t.requiredString("to");
    // Stays empty when not given, which differs from any number, and transitionsJson then leaves
    // it out again. The default of 1 is never used, since the member is known to be there.
    if (t.has("exitTime")) tr.exitTime = t.number("exitTime", 1);
    for (const Part& c : t.items("when")) {
      const Json& j = c.json();
      // Only the parameter name is required. ["speed", ">", 0.5] becomes Greater with threshold
      // 0.5, while ["open"] becomes If and keeps the threshold a Condition starts with.
      if (!j.is_array() || j.empty() || !j[0].is_string()) c.fail("a condition [parameter, mode, threshold]");
      Condition cond;
      cond.param = j[0].get<std::string>();
      // Catches a misspelt name while loading, when the path to it can still be reported.
      if (!a.params.count(cond.param)) c.fail("a parameter of this animator (no \"" + cond.param + "\")");
      const std::string mode = j.size() > 1 && j[1].is_string() ? j[1].get<std::string>() : "if";
      const auto m =
          std::find_if(std::begin(kModes), std::end(kModes), [&](const auto& k) { return mode == k.first; });
      if (m == std::end(kModes)) c.fail("a mode \"if\", \"ifnot\", \">\", \"<\" or \"==\"");
      cond.mode = m->second;
      if (j.size() > 2) {
        if (!j[2].is_number()) c.fail("a numeric threshold");
        cond.threshold = j[2].get<float>();
      }
      tr.conditions.push_back(cond);
    }
    out.push_back(std::move(tr));
  }
  return out;
}

// Layers: [{"name", "states": [{"name", "clip", "speed", "transitions"}], "any": [transitions]}],
// each transition {"to", "exitTime", "when": [[parameter, mode, threshold]]}. Set at creation:
// conditions name parameters set before them.
void setLayers(Animator& a, const Json& j, const RefResolver&) {
  // Collected apart from the animator, so a mistake in any layer leaves the layers it had
  // untouched.
  std::vector<AnimatorLayer> layers;
  for (const Part& l : Part(j, "").elements()) {
    l.requireObject();
    AnimatorLayer layer;
    layer.name = l.string("name", "layer");
    for (const Part& s : l.items("states")) {
      s.requireObject();
      AnimatorState st;
      st.name = s.requiredString("name");
      // A state may have no clip. One that names a clip must name one the scene has.
      if (s.has("clip")) st.clip = clipNamed(a, s.at("clip"));
      st.speed = s.number("speed", 1);
      st.transitions = readTransitions(a, s, "transitions");
      layer.states.push_back(std::move(st));
    }
    if (layer.states.empty()) l.fail("at least one state");
    layer.anyState = readTransitions(a, l, "any");
    // Runs once all the layer's states are read, so a transition may lead to a state listed
    // further down. Names are looked up in this layer only, and a failure reports the layer's
    // path, not the transition's.
    const auto checkTargets = [&](const std::vector<Transition>& ts) {
      for (const Transition& t : ts)
        if (std::none_of(layer.states.begin(), layer.states.end(),
                         [&](const AnimatorState& s) { return s.name == t.to; }))
          l.fail("transitions to states of this layer (no state \"" + t.to + "\")");
    };
    checkTargets(layer.anyState);
    for (const AnimatorState& s : layer.states) checkTargets(s.transitions);
    layers.push_back(std::move(layer));
  }
  a.layers = std::move(layers);
}

// Conditions come out in full, with mode and threshold, even where the scene gave only the
// parameter: ["open"] is written as "open", "if" and the threshold held.
Json transitionsJson(const std::vector<Transition>& ts) {
  Json out = Json::array();
  for (const Transition& t : ts) {
    Json when = Json::array();
    for (const Condition& c : t.conditions) {
      const auto m = std::find_if(std::begin(kModes), std::end(kModes),
                                  [&](const auto& k) { return c.mode == k.second; });
      when.push_back({c.param, m->first, c.threshold});
    }
    Json tr = {{"to", t.to}, {"when", std::move(when)}};
    if (t.exitTime) tr["exitTime"] = *t.exitTime;
    out.push_back(std::move(tr));
  }
  return out;
}

Json getLayers(const Animator& a) {
  Json out = Json::array();
  for (const AnimatorLayer& l : a.layers) {
    Json states = Json::array();
    for (const AnimatorState& s : l.states) {
      Json st = {{"name", s.name}, {"speed", s.speed}, {"transitions", transitionsJson(s.transitions)}};
      // Left out when there is none, not written as null: setLayers takes a "clip" member that is
      // present as a name and would refuse null.
      if (s.clip) st["clip"] = s.clip->name;
      states.push_back(std::move(st));
    }
    out.push_back({{"name", l.name}, {"states", std::move(states)}, {"any", transitionsJson(l.anyState)}});
  }
  return out;
}

void describe(ClassBuilder<Animator>& c) {
  c.custom("params", "values", &setParams, &getParams)
      .custom("layers", "layers", &setLayers, &getLayers)
      .reads("states", [](const Animator& a) {
        // Keyed by layer name, so of several layers with the same name, such as unnamed ones that
        // all became "layer", the last one shows.
        Json out = Json::object();
        for (size_t i = 0; i < a.layers.size(); ++i)
          out[a.layers[i].name] = a.currentState(static_cast<int>(i));
        return out;
      });
}

void describe(ClassBuilder<ClipPlayer>& c) {
  // Scenes name the clips, the player holds the clips themselves, and the getter turns them back
  // into names in the same order. The list is replaced only once each name has been found.
  // "playing" is null while nothing plays.
  c.custom(
       "clips", "clips",
       [](ClipPlayer& p, const Json& j, const RefResolver&) {
         std::vector<std::shared_ptr<AnimationClip>> clips;
         for (const Part& e : Part(j, "").elements()) clips.push_back(clipNamed(p, e));
         p.clips = std::move(clips);
       },
       [](const ClipPlayer& p) {
         Json out = Json::array();
         for (const auto& clip : p.clips) out.push_back(clip->name);
         return out;
       })
      .field("playOnStart", &ClipPlayer::playOnStart)
      .reads("playing",
             [](const ClipPlayer& p) { return p.isPlaying() ? Json(p.playing()) : Json(nullptr); });
}

void describe(ClassBuilder<AudioSource>& c) {
  // "volume" is changed through its setter, the other fields directly. The engine looks at
  // "playOnAwake" when the object first wakes, after the creation steps, and skips a source that
  // is off or already playing.
  c.field("clip", &AudioSource::clip)
      .field("volume", &AudioSource::volume, &AudioSource::setVolume)
      .field("loop", &AudioSource::loop)
      .field("playOnAwake", &AudioSource::playOnAwake)
      .reads("playing", [](const AudioSource& a) { return a.isPlaying(); });
}

void describe(ClassBuilder<ParticleEmitter>& c) {
  using S = ParticleEmitter::Style;
  // With "playOnAwake", the engine starts an emitter only if it is not playing and no time has
  // elapsed on it, so one that a creation step already ran is not started over. "particles" reads
  // how many there are at the moment.
  c.choice("style", &ParticleEmitter::style,
           {{"sparks", S::Sparks},
            {"smoke", S::Smoke},
            {"rocks", S::Rocks},
            {"dust", S::Dust},
            {"lava", S::Lava},
            {"ripple", S::Ripple}})
      .field("playOnAwake", &ParticleEmitter::playOnAwake)
      .field("loop", &ParticleEmitter::loop)
      .field("rate", &ParticleEmitter::rate)
      .field("lifetime", &ParticleEmitter::lifetime)
      .field("speed", &ParticleEmitter::speed)
      .field("spread", &ParticleEmitter::spread)
      .field("direction", &ParticleEmitter::direction)
      .field("gravity", &ParticleEmitter::gravity)
      .field("size", &ParticleEmitter::size)
      .field("duration", &ParticleEmitter::duration)
      .field("color", &ParticleEmitter::color)
      .field("colorEnd", &ParticleEmitter::colorEnd)
      .reads("particles", [](const ParticleEmitter& p) { return p.particles.size(); });
}

void describe(ClassBuilder<Body2D>& c) {
  using T = Body2D::Type;
  // Each nonNegative belongs to the field just before it: "drag", "angularDrag" and "density".
  // "gravityScale" and "velocity" may be negative. Fields given a setter must change through it,
  // not through the bare member.
  c.choice("bodyType", &Body2D::bodyType, &Body2D::setBodyType,
           {{"dynamic", T::Dynamic}, {"kinematic", T::Kinematic}, {"static", T::Static}})
      .field("simulated", &Body2D::simulated, &Body2D::setSimulated)
      .field("gravityScale", &Body2D::gravityScale, &Body2D::setGravityScale)
      .field("drag", &Body2D::drag, &Body2D::setDrag)
      .nonNegative()
      .field("angularDrag", &Body2D::angularDrag, &Body2D::setAngularDrag)
      .nonNegative()
      .field("fixedRotation", &Body2D::fixedRotation)
      .field("density", &Body2D::density)
      .nonNegative()
      .custom(
          "mass", "float",
          [](Body2D& b, const Json& j, const RefResolver&) {
            // Null is a value here: it clears the override, and the getter gives null when there
            // is none, so what was read can be set again.
            if (!j.is_null() && !j.is_number()) failField("a number");
            // Tested after conversion to float: 1e39 is a fine double in JSON but becomes infinite
            // as a float.
            if (j.is_number() && !std::isfinite(j.get<float>()))
              failField("a finite number (at most about 3.4e38)");
            // Tested as a double, since a tiny negative number such as -1e-60 rounds to minus zero
            // as a float and would pass.
            if (j.is_number() && j.get<double>() < 0) failField("a number of 0 or more");
            b.massOverride = j.is_null() ? std::nullopt : std::optional<float>(j.get<float>());
          },
          [](const Body2D& b) { return b.massOverride ? Json(*b.massOverride) : Json(nullptr); })
      .field("velocity", &Body2D::velocity, &Body2D::setVelocity);
}

// Adds one 16-bit mask field. The lambdas copy the member pointer because they run after this call
// has returned.
void bits(ClassBuilder<Collider2D>& c, const char* name, uint16_t Collider2D::*member) {
  c.custom(
      name, "int",
      [member](Collider2D& col, const Json& j, const RefResolver&) {
        // The range makes the cast exact: 65535 is kept, and 65536 is refused instead of wrapping
        // to 0.
        col.*member = static_cast<uint16_t>(integerIn(j, 0, 0xFFFF));
      },
      [member](const Collider2D& col) { return static_cast<int>(col.*member); });
}

void describe(ClassBuilder<Collider2D>& c) {
  using S = Collider2D::Shape;
  c.choice("shape", &Collider2D::shape,
           {{"box", S::Box}, {"circle", S::Circle}, {"polygon", S::Polygon}, {"edge", S::Edge}})
      .field("size", &Collider2D::size)
      .field("offset", &Collider2D::offset)
      .field("radius", &Collider2D::radius)
      .nonNegative()
      .field("points", &Collider2D::points)
      .field("trigger", &Collider2D::isTrigger)
      .field("friction", &Collider2D::friction)
      .nonNegative()
      .field("bounciness", &Collider2D::bounciness)
      .nonNegative()
      .check([](const Collider2D& col) {
        // The shape decides how many points are needed: 3 to 8 for a polygon, 2 or more for an
        // edge. For a box or a circle they are not looked at.
        if (col.shape == S::Polygon && (col.points.size() < 3 || col.points.size() > 8))
          failField("3 to 8 \"points\" for a polygon");
        if (col.shape == S::Edge && col.points.size() < 2) failField("at least 2 \"points\" for an edge");
      });
  bits(c, "categoryBits", &Collider2D::categoryBits);
  bits(c, "maskBits", &Collider2D::maskBits);
}

void describe(ClassBuilder<Joint2D>& c) {
  using K = JointDef::Kind;
  // The values live in the joint's def, not in the joint, so each field names two members: def,
  // then the one inside it.
  c.choice("kind", &Joint2D::def, &JointDef::kind,
           {{"revolute", K::Revolute}, {"distance", K::Distance}, {"weld", K::Weld}})
      .field("anchor", &Joint2D::def, &JointDef::anchor)
      .field("otherAnchor", &Joint2D::def, &JointDef::otherAnchor)
      .field("length", &Joint2D::def, &JointDef::length)
      .field("collideConnected", &Joint2D::def, &JointDef::collideConnected)
      .field("other", &Joint2D::def, &JointDef::other);
}

template <class T, class Base = void>
void add(ClassRegistry& registry, const char* kind) {
  // The overload of describe is picked by T. It has to be declared above this template to be
  // found, so a new component's describe belongs before it.
  registry.add(describeClass<T, Base>(kind, [](ClassBuilder<T>& c) { describe(c); }), true);
}

}  // namespace

// The strings are the kind names, part of the scene format like the field names. A new component
// needs a describe overload and a line here; one that builds on another names it as the second
// type, as sprite does with Renderer.
void registerBuiltInKinds(ClassRegistry& registry) {
  add<Renderer>(registry, "renderer");
  add<SpriteRenderer, Renderer>(registry, "sprite");
  add<Camera>(registry, "camera");
  add<RectTransform>(registry, "rect");
  add<Canvas>(registry, "canvas");
  add<CanvasScaler>(registry, "scaler");
  add<CanvasGroup>(registry, "group");
  add<Image>(registry, "image");
  add<Text>(registry, "text");
  add<Button>(registry, "button");
  add<InputField>(registry, "input");
  add<Animator>(registry, "animator");
  add<ClipPlayer>(registry, "clipPlayer");
  add<AudioSource>(registry, "audio");
  add<ParticleEmitter>(registry, "particles");
  add<Body2D>(registry, "body");
  add<Collider2D>(registry, "collider");
  add<Joint2D>(registry, "joint");
}

}  // namespace host
