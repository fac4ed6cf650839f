/*
 * Checks the class registry through scenes built from JSON: fields given to a component read back,
 * bad values raise exact messages, and derived classes take over the fields and methods of their
 * base. Scenes come from host::loadSceneJson; a component's ClassInfo then supplies the getters
 * and setters that the tests call directly. kKinds drives the round trip, with sceneWith and
 * componentOf building and finding the component, while errorOf turns a failed load into text to
 * compare. The three behaviour classes near the end register during static initialisation, before
 * any test runs, so every test sees them in the one shared registry.
 */
#include "host/registry.h"

#include <gtest/gtest.h>

#include <set>

#include "host/engine.h"
#include "host/scene.h"
#include "host/scene_loader.h"

namespace {

using host::Json;

// ---- built-in components: every kind's fields, set from a scene file and read back ----

struct KindCase {
  const char* kind;
  const char* fields;  // every field a scene sets, none at its default
  const char* reads;   // what reads back differently, and the values that only read
};

// Fractions here are sums of powers of two, such as 0.125 or 10.5, so they survive storage as a
// float and can be compared exactly. A value like 0.1 would come back slightly different.
// References may name "/a" or "/b" and clips "c1" or "c2", since sceneWith supplies just those.
const KindCase kKinds[] = {
    {"sprite",
     R"({"shape": "roundrect", "size": [2, 1], "offset": [0.5, -0.5], "corner": 0.25, "points": [[0, 0], [1, 0], [1, 1]],
         "color": [1, 0.5, 0.25, 1], "tint": [0.5, 0.5, 0.5, 1], "outline": [0, 0, 0, 0.5], "outlineWidth": 0.125,
         "gradient": [0, 0, 1, 1], "order": 7})",
     "{}"},
    {"camera",
     R"({"size": 4.5, "background": [0.25, 0.5, 0.75, 1], "minHalfWidth": 8, "maxHalfWidth": 10.5,
         "bars": [0, 0, 0.25, 1]})",
     "{}"},
    {"rect", R"({"anchor": [0, 1], "pos": [10, -20], "size": [300, 40], "pivot": [0, 0.5]})", "{}"},
    {"canvas", R"({"order": 3, "world": true, "pixelsPerUnit": 50})", "{}"},
    {"scaler", R"({"reference": [800, 600], "match": 0.5, "expand": true})", "{}"},
    {"group", R"({"interactable": false, "alpha": 0.5})", "{}"},
    {"image",
     R"({"color": [0.5, 0.25, 1, 0.75], "corner": 4, "shadow": true, "gradient": [1, 1, 1, 0.5], "icon": "?", "raycast": false})",
     "{}"},
    {"text",
     R"({"text": "hi", "key": "quake.fix", "size": 30, "color": [0, 0, 0, 1], "align": "left",)"
     R"( "bold": true, "outline": true})",
     "{}"},
    {"button",
     R"({"interactable": false, "onClick": [{"target": "/b", "method": "m", "arg": 3}, {"method": "n"}]})",
     R"({"onClick": [{"target": "/b", "method": "m", "arg": 3}, {"target": "/a", "method": "n"}]})"},
    {"input", R"({"text": "name", "limit": 12, "textComponent": "/b"})", "{}"},
    {"animator",
     R"({"params": {"on": true, "speed": 0.5, "go": "trigger"},
         "layers": [{"name": "base", "any": [],
                     "states": [{"name": "idle", "clip": "c1", "speed": 2,
                                 "transitions": [{"to": "run", "when": [["on", "if", 0], ["go", "if", 0]]}]},
                                {"name": "run", "speed": 1,
                                 "transitions": [{"to": "idle", "exitTime": 0.5, "when": [["speed", ">", 0.25]]}]}]}]})",
     R"({"params": {"on": true, "speed": 0.5, "go": false}, "states": {"base": "idle"}})"},
    {"clipPlayer", R"({"clips": ["c1", "c2"], "playOnStart": "c2"})", R"({"playing": null})"},
    {"audio", R"({"clip": "rumble", "volume": 0.5, "loop": true, "playOnAwake": true})",
     R"({"playing": false})"},
    {"particles",
     R"({"style": "smoke", "playOnAwake": false, "loop": false, "rate": 5, "lifetime": 2, "speed": 1.5, "spread": 30,
         "direction": 45, "gravity": 0.5, "size": 0.25, "duration": 3, "color": [1, 1, 1, 1], "colorEnd": [0, 0, 0, 0]})",
     R"({"particles": 0})"},
    {"body",
     R"({"bodyType": "kinematic", "simulated": false, "gravityScale": 0.5, "drag": 0.25, "angularDrag": 1.5,
         "fixedRotation": true, "density": 2, "mass": 3, "velocity": [1, -2]})",
     "{}"},
    {"collider",
     R"({"shape": "polygon", "size": [2, 3], "offset": [0.5, 0.5], "radius": 0.75, "points": [[0, 0], [1, 0], [0, 1]],
         "trigger": true, "friction": 0.25, "bounciness": 0.5, "categoryBits": 2, "maskBits": 5})",
     "{}"},
    {"joint",
     R"({"kind": "distance", "anchor": [1, 0], "otherAnchor": [0, 1], "length": 2.5, "collideConnected": true, "other": "/b"})",
     "{}"},
};

// A scene whose object "a" carries one component of the kind with the given fields, beside an
// object "b" to refer to and two clips.
std::unique_ptr<host::Scene> sceneWith(const std::string& kind, const Json& fields) {
  Json a = {{"name", "a"}};
  // A rect sits under its own key of the object, not in the components list, and carries no
  // "type". It is still found among the object's components afterwards, which is how componentOf
  // reaches it.
  if (kind == "rect") {
    a["rect"] = fields;
  } else {
    // Works on a copy because the caller's fields are used again as the expected values, where an
    // added "type" would not belong.
    Json component = fields;
    component["type"] = kind;
    a["components"] = Json::array({component});
  }
  // The order of the objects matters: "a" becomes root 0, where componentOf looks, and "b" root 1,
  // where the resolver in the round-trip test expects it. Json::array fixes the type, where a bare
  // brace list lets the library choose between array and object from its contents.
  const Json doc = {{"name", "s"},
                    {"clips", Json::array({{{"name", "c1"}}, {{"name", "c2"}}})},
                    {"objects", Json::array({a, {{"name", "b"}}})}};
  return host::loadSceneJson(doc, "test.json");
}

// Matches by the address of the ClassInfo, so a component of a derived class does not count as its
// base. The reference points into the scene, which must outlive it.
host::Component& componentOf(const host::Scene& scene, const host::ClassInfo& info) {
  for (const auto& c : scene.roots().front()->components())
    if (host::ClassRegistry::instance().of(*c) == &info) return *c;
  // Throwing ends the running test as a failure with the kind's name, instead of handing back a
  // reference to nothing.
  throw std::runtime_error("no " + info.name + " on a");
}

// Runs three checks: all fields loaded together read back, each field set alone leaves its
// neighbours untouched, and no kind that can be made lacks a row in kKinds.
TEST(Registry, EveryBuiltInKindReadsBackEachFieldItWasGiven) {
  const host::ClassRegistry& registry = host::ClassRegistry::instance();
  std::set<std::string> covered;
  for (const KindCase& k : kKinds) {
    SCOPED_TRACE(k.kind);
    covered.insert(k.kind);
    const Json given = Json::parse(k.fields);
    Json expected = given;
    // A merge patch replaces arrays whole, adds new keys and removes a key whose patch value is
    // null. For the animator, "go" turns from "trigger" to false and "states" is added, while "on"
    // and "speed" stay. For clipPlayer, the null for "playing" leaves no key, and the lookup below
    // then expects null anyway.
    expected.merge_patch(Json::parse(k.reads));
    const auto scene = sceneWith(k.kind, given);
    const host::ClassInfo* info = registry.kind(k.kind);
    ASSERT_NE(info, nullptr);
    const host::Component* c = &componentOf(*scene, *info);
    for (const host::FieldInfo& f : info->fields) {
      // An empty setter marks a field that only reads. A new settable field therefore fails here
      // until its kind's row gives it a value.
      if (f.set) {
        EXPECT_TRUE(given.contains(f.name)) << "no case sets " << f.name;
      }
      // A field that neither column mentions is expected to read null, so a read-only field with
      // any other value needs an entry in the reads column.
      const Json want = expected.contains(f.name) ? expected[f.name] : Json(nullptr);
      EXPECT_EQ(f.get(*c), want) << f.name;
    }
    // Each field set alone through the registry changes only itself: the others read as on a
    // component made bare.
    const auto bare = sceneWith(k.kind, Json::object());
    for (const auto& [name, value] : given.items()) {
      if (name == "layers") continue;  // its conditions name the parameters
      // A fresh scene for each field keeps an earlier set from hiding or causing a change seen
      // now.
      const auto alone = sceneWith(k.kind, Json::object());
      host::Component& one = componentOf(*alone, *info);
      // Stands in for the loader's path lookup, with "/b" as root 1 and anything else as root 0,
      // so references land in this scene and not in the one built from the full row.
      const host::RefResolver resolve = [&](const std::string& path) {
        return host::ObjectRef(alone->roots()[path == "/b" ? 1 : 0]);
      };
      info->field(name)->set(one, value, resolve);
      for (const host::FieldInfo& f : info->fields) {
        if (f.name == name) continue;
        // For a body, setting "mass" must leave "density" reading as it does on the bare one. The
        // field just set is skipped, as its value was checked in the full load above.
        EXPECT_EQ(f.get(one), f.get(componentOf(*bare, *info))) << name << " changed " << f.name;
      }
    }
  }
  for (const std::string& kind : registry.kindNames()) {
    // Kinds without a create function, such as "renderer", are only bases and need no row. Runner
    // and Stroller below can be made too but have none, so this holds only while kindNames leaves
    // them out.
    if (registry.kind(kind)->create) {
      EXPECT_TRUE(covered.count(kind)) << "no case for the kind " << kind;
    }
  }
}

// A field set again while the game runs, as the inspector does, goes through the component's own
// setters: an animator's parameter through its setter, a body's flag through the body.
TEST(Registry, FieldsSetWhileRunningGoThroughTheComponentsSetters) {
  // "go" is declared by the word "trigger" in the scene, but a running animator takes a boolean
  // for it, as the next set shows.
  const auto scene =
      sceneWith("animator", Json::parse(R"({"params": {"on": false, "go": "trigger", "speed": 1}})"));
  host::Component& animator = *scene->roots().front()->components().front();
  const host::FieldInfo& params = *host::ClassRegistry::instance().kind("animator")->field("params");
  // The object given is partial: "speed" is left out and must keep its 1, so setting params
  // updates the named parameters and does not replace the set. The resolver is empty because
  // parameters hold no references.
  params.set(animator, Json::parse(R"({"on": true, "go": true})"), {});
  EXPECT_EQ(params.get(animator), Json::parse(R"({"on": true, "go": true, "speed": 1})"));
  try {
    params.set(animator, Json::parse(R"({"speed": true})"), {});
    // Reached only if the set did not throw; without it, an accepted boolean would pass unnoticed.
    ADD_FAILURE() << "a float parameter took a boolean";
  } catch (const host::FieldError& e) {
    EXPECT_EQ(e.message, "expected a number");
    // The path is relative to the field being set. The loader's messages carry the whole path, as
    // in "/objects/0/components/0/params/p" below.
    EXPECT_EQ(e.at, "/speed");
  }
}

// ---- the loader's complaints about built-in fields ----

std::string errorOf(const std::string& objects) {
  // Takes the text of the objects array and pastes it into a minimal scene. Malformed JSON throws
  // the parser's own exception, which is not caught here and so fails the test instead of passing
  // for a loader message.
  try {
    host::loadSceneJson(Json::parse(R"({"name": "s", "objects": )" + objects + "}"), "scenes/bad.json");
  } catch (const host::SceneError& e) {
    return e.what();
  }
  // An empty result means the scene loaded, which matches none of the expected messages.
  return "";
}

TEST(Registry, TheLoaderNamesTheBuiltInFieldAndWhatItExpected) {
  // Each message is a path to the innermost faulty value, then what was expected there. A bad
  // second point is blamed on "/points/1", but a polygon with two good points is a fault of the
  // component as a whole, so that path stops at "/components/0".
  const struct {
    const char* objects;
    const char* message;
  } cases[] = {
      {R"([{"name": "a", "components": [{"type": "sprite", "size": [1]}]}])",
       "/objects/0/components/0/size: expected an array of 2 numbers"},
      {R"([{"name": "a", "components": [{"type": "sprite", "shape": "hexagon"}]}])",
       "/objects/0/components/0/shape: expected one of \"rect\", \"roundrect\", \"circle\", \"polygon\", "
       "\"triangle\""},
      {R"([{"name": "a", "components": [{"type": "sprite", "shape": "polygon", "points": [[0, 0], [1, 1]]}]}])",
       "/objects/0/components/0: expected at least 3 \"points\""},
      {R"([{"name": "a", "components": [{"type": "sprite", "points": [[0, 0], [1]]}]}])",
       "/objects/0/components/0/points/1: expected a point [x, y]"},
      {R"([{"name": "a", "components": [{"type": "text", "color": "red"}]}])",
       "/objects/0/components/0/color: expected a colour \"#rrggbb\" or \"#rrggbbaa\""},
      {R"([{"name": "a", "components": [{"type": "collider", "maskBits": 70000}]}])",
       "/objects/0/components/0/maskBits: expected an integer from 0 to 65535"},
      {R"([{"name": "a", "components": [{"type": "body", "simulated": 1}]}])",
       "/objects/0/components/0/simulated: expected a boolean"},
      {R"([{"name": "a", "components": [{"type": "body", "gravityScale": "low"}]}])",
       "/objects/0/components/0/gravityScale: expected a number"},
      {R"([{"name": "a", "components": [{"type": "button", "onClick": [{"method": 5}]}]}])",
       "/objects/0/components/0/onClick/0/method: expected a string"},
      {R"([{"name": "a", "components": [{"type": "animator", "params": {"p": []}}]}])",
       "/objects/0/components/0/params/p: expected a boolean, a number or \"trigger\""},
      {R"([{"name": "a", "components": [{"type": "animator", "layers": [{"states": [{"name": "x", "transitions": [{"to": "x", "when": [["nope"]]}]}]}]}]}])",
       "/objects/0/components/0/layers/0/states/0/transitions/0/when/0: expected a parameter of this "
       "animator (no \"nope\")"},
      {R"([{"name": "a", "components": [{"type": "input", "limit": -1}]}])",
       "/objects/0/components/0/limit: expected an integer from 0 to 1048576"},
      {R"([{"name": "a", "components": [{"type": "sprite", "colour": [1, 1, 1]}]}])",
       "/objects/0/components/0/colour: expected a field of sprite (no field \"colour\")"},
      {R"([{"name": "a", "components": [{"type": "animator", "states": {}}]}])",
       "/objects/0/components/0/states: expected a field that a scene sets (\"states\" only reads)"},
      {R"([{"name": "a", "rect": {"pos": "middle"}}])", "/objects/0/rect/pos: expected an array of numbers"},
      {R"([{"name": "a", "components": [{"type": "renderer"}]}])",
       "/objects/0/components/0/type: expected a class that scenes make (\"renderer\" is only a base of "
       "others)"},
      {R"([{"name": "a", "components": [{"type": "joint", "other": "/nobody"}]}])",
       "/objects/0/components/0/other: no object at \"/nobody\""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(errorOf(c.objects), std::string("scenes/bad.json: ") + c.message) << c.objects;
}

// ---- inheritance and methods bound as short functions ----

class Walker : public host::Behaviour {
 public:
  int steps = 0;
  float pace = 1;
  std::string said;
  void step() { ++steps; }
  // The order of the field calls is the order in which the registry lists them, and the
  // inheritance test compares it.
  static void registerClass(host::ClassBuilder<Walker>& c) {
    c.field("steps", &Walker::steps)
        .field("pace", &Walker::pace)
        .field("said", &Walker::said)
        .method("step", &Walker::step)
        .method("greet", [](Walker& w) { w.said = "walker"; });
  }

 protected:
  // Derived classes can still construct a Walker part, but the registration cannot make one alone.
  // That leaves its create function empty, and the loader refuses the class in a scene.
  Walker() = default;
};

class Runner : public Walker {
 public:
  bool sprinting = false;
  // Binds only what Runner adds or replaces; steps, pace, said and step arrive through the link to
  // Walker. "greet" reuses the base's name to replace it, and the int parameter of "stride" is
  // what makes takesInt true.
  static void registerClass(host::ClassBuilder<Runner>& c) {
    c.field("sprinting", &Runner::sprinting)
        .method("greet", [](Runner& r) { r.said = "runner"; })
        .method("stride", [](Runner& r, int n) { r.steps += n; });
  }
};

// Adds nothing, so whatever the registry reports for it comes from Walker. Its implicit
// constructor is public, which lets scenes make it although Walker's is protected.
class Stroller : public Walker {};

// The classes that inherit register before their base: the registry links them whatever the order.
const host::ClassRegistration<Runner, Walker> runnerRegistration("RegistryTestRunner");
const host::ClassRegistration<Stroller, Walker> strollerRegistration("RegistryTestStroller");
// Objects in one source file initialise from top to bottom, so Walker has no entry yet when the
// two classes above register. The base can only be looked up later, and moving this line up would
// stop the tests from covering that.
const host::ClassRegistration<Walker> walkerRegistration("RegistryTestWalker");

std::vector<std::string> fieldNames(const host::ClassInfo& info) {
  std::vector<std::string> names;
  for (const host::FieldInfo& f : info.fields) names.push_back(f.name);
  return names;
}

TEST(Registry, AClassInheritsItsBasesFieldsAndMethodsAndMayReplaceAMethod) {
  const host::ClassRegistry& registry = host::ClassRegistry::instance();
  const host::ClassInfo& runner = *registry.find("RegistryTestRunner");
  const host::ClassInfo& stroller = *registry.find("RegistryTestStroller");
  // Base fields come first, in the base's own order, followed by those of the class. Stroller must
  // list the three just once.
  EXPECT_EQ(fieldNames(runner), (std::vector<std::string>{"steps", "pace", "said", "sprinting"}));
  EXPECT_EQ(fieldNames(stroller), (std::vector<std::string>{"steps", "pace", "said"}));
  EXPECT_TRUE(runner.isA("RegistryTestWalker"));
  EXPECT_FALSE(runner.isA("RegistryTestStroller"));
  EXPECT_FALSE(registry.find("RegistryTestWalker")->create)
      << "a base with a protected constructor is not made";
  EXPECT_TRUE(registry.kind("sprite")->isA("renderer"));
  // The same rule for a built-in: "order" leads because the fields of the renderer base precede
  // the sprite's own.
  EXPECT_EQ(fieldNames(*registry.kind("sprite")).front(), "order");

  // Fields and methods by name, the base's and the class's own, on objects built from a file.
  const auto scene = host::loadSceneJson(Json::parse(R"({"name": "s", "objects": [
      {"name": "r", "components": [{"behaviour": "RegistryTestRunner", "fields": {"steps": 2, "sprinting": true}}]},
      {"name": "w", "components": [{"behaviour": "RegistryTestStroller", "fields": {"pace": 0.5}}]}]})"),
                                         "test.json");
  host::GameObject& r = *scene->roots()[0];
  host::GameObject& w = *scene->roots()[1];
  // The cast is unchecked and relies on the scene text above putting a Runner on "r" and a
  // Stroller on "w". Being references, both show the changes made by the messages sent below.
  const auto& run = static_cast<const Runner&>(*r.behaviours().front());
  const auto& stroll = static_cast<const Stroller&>(*w.behaviours().front());
  EXPECT_EQ(run.steps, 2);
  EXPECT_TRUE(run.sprinting);
  EXPECT_EQ(stroll.pace, 0.5f);
  // Both objects get the same two messages without an argument, so any difference in "said" comes
  // from which greet the registry picked.
  for (host::GameObject* o : {&r, &w}) {
    host::sendMessageTo(*o, "step", std::nullopt);
    host::sendMessageTo(*o, "greet", std::nullopt);
  }
  host::sendMessageTo(r, "stride", 4);
  // 2 from the file, 1 from the inherited step and 4 from stride make 7. The Stroller starts at 0
  // and gets one step.
  EXPECT_EQ(run.steps, 7);
  EXPECT_EQ(stroll.steps, 1);
  EXPECT_EQ(run.said, "runner") << "the class's own method of a name stands";
  EXPECT_EQ(stroll.said, "walker");
  EXPECT_TRUE(runner.method("stride")->takesInt);
  EXPECT_FALSE(runner.method("greet")->takesInt);
  // The loader's side of the empty create function checked above: naming the base in a scene gives
  // an error, with the same wording as for the built-in "renderer".
  EXPECT_EQ(errorOf(R"([{"name": "a", "components": [{"behaviour": "RegistryTestWalker"}]}])"),
            "scenes/bad.json: /objects/0/components/0/behaviour: expected a class that scenes make "
            "(\"RegistryTestWalker\" is only a base of others)");
}

}  // namespace
