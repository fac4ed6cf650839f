/*
 * Feeds scene JSON to the loader and checks two things: the exact refusal given for bad input, and
 * that scenes built from good input match one another. The refusal tests catch host::SceneError
 * and compare its text with the expected file name, JSON path and reason. The others flatten a
 * scene into text lines with describe, so that two scenes compare as two vectors of strings. Such
 * lines show a reference as a path, which reads the same in two loads of one file, so pointer and
 * renaming checks establish which scene a reference leads into.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>

#include "host/behaviour.h"
#include "host/physics.h"
#include "host/registry.h"
#include "host/scene.h"
#include "host/scene_loader.h"
#include "host/widgets.h"
#include "tests/support/game_run.h"

namespace {

// The file name is only a label for the message here, as the JSON comes from the string. An empty
// result means the scene loaded, so it can't match an expected message. An exception of another
// type, such as a parse error, isn't caught and fails the calling test.
std::string errorOf(const std::string& json) {
  try {
    host::loadSceneJson(nlohmann::json::parse(json), "scenes/bad.json");
  } catch (const host::SceneError& e) {
    return e.what();
  }
  return "";
}

// Messages are compared whole, so a change of wording in the loader has to be made here too.
// Indices in the paths count from 0: /objects/1/components/0/order is the first component of the
// second object.
TEST(SceneLoader, ErrorsNameTheFileTheJsonPathAndWhatWasExpected) {
  const struct {
    const char* json;
    const char* message;
  } cases[] = {
      {R"({"name": "s"})", "scenes/bad.json: /: expected a member \"objects\""},
      {R"({"name": "s", "objects": [{"name": "a", "position": [1]}]})",
       "scenes/bad.json: /objects/0/position: expected an array of 2 or 3 numbers"},
      {R"({"name": "s", "objects": [{"name": "a"}, {"name": "b", "components": [{"type": "sprite", "order": 1.5}]}]})",
       "scenes/bad.json: /objects/1/components/0/order: expected an integer"},
      {R"({"name": "s", "objects": [{"name": "a", "components": [{"behaviour": "NoSuchClass"}]}]})",
       "scenes/bad.json: /objects/0/components/0/behaviour: expected a behaviour class (no class "
       "\"NoSuchClass\")"},
      {R"({"name": "s", "objects": [{"name": "a", "components": [{"type": "button", "onClick": [{"target": "/missing", "method": "m"}]}]}]})",
       "scenes/bad.json: /objects/0/components/0/onClick/0/target: no object at \"/missing\""},
      {R"({"name": "s", "objects": [{"name": "a", "components": [{"type": "animator", "layers": [{"states": [{"name": "x", "clip": "none"}]}]}]}]})",
       "scenes/bad.json: /objects/0/components/0/layers/0/states/0/clip: expected the name of a clip of this "
       "scene (no clip \"none\")"},
      {R"({"name": "s", "objects": [{"name": "a", "components": [{"type": "wobble"}]}]})",
       "scenes/bad.json: /objects/0/components/0/type: expected a component type (\"wobble\" is not one)"},
  };
  for (const auto& c : cases) EXPECT_EQ(errorOf(c.json), c.message);
}

// Numbers no float holds, amounts below 0 that no body takes, and nesting past the limit are each
// a SceneError naming the file, the JSON path and the limit, never an exception of the parser, an
// assertion of the physics or a stack overflow.
TEST(SceneLoader, FilesBeyondTheLimitsAreRefusedWithFileAndPath) {
  std::string deepObjects = R"({"name": "s", "objects": [)",
              deepArray = R"({"name": "s", "objects": [{"name": "a", "position": )";
  // Each turn opens two levels, an object and its children array, on top of the two already open.
  // With 128 levels allowed, 63 turns reach the limit (2 + 2 * 63) and the 64th passes it, so
  // 50000 is far beyond.
  for (int i = 0; i < 50000; ++i) deepObjects += R"({"name": "a", "children": [)";
  for (int i = 0; i < 50000; ++i) deepObjects += "]}";
  deepObjects += "]}";
  deepArray += std::string(200000, '[') + std::string(200000, ']') + "}]}";
  const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {R"({"name": "s", "objects": [{"name": "a", "position": [1e400, 0]}]})",
       "/objects/0/position/0: expected a finite number (at most about 3.4e38), got 1e400"},
      {R"({"name": "s", "objects": [{"name": "a", "rotation": -1e39}]})",
       "/objects/0/rotation: expected a finite number (at most about 3.4e38), got -1e39"},
      {R"({"name": "s", "objects": [{"name": "a", "components": [{"type": "body", "drag": -1}]}]})",
       "/objects/0/components/0/drag: expected a number of 0 or more"},
      {R"({"name": "s", "objects": [{"name": "a", "components": [{"type": "sprite", "order": 4294967296}]}]})",
       "/objects/0/components/0/order: expected an integer from -2147483648 to 2147483647"},
      {deepObjects, "nested deeper than the 128 levels of arrays and objects a scene file may have"},
      {deepArray, "/objects/0/position/0/0/0"},
      {deepArray, "nested deeper than the 128 levels"},
  };
  const std::string dir = testing_support::freshDataDir("limits");
  int n = 0;
  for (const auto& c : cases) {
    const std::string file = dir + "/scene" + std::to_string(++n) + ".json";
    // The stream is a temporary, destroyed at the end of the statement, so the text is flushed and
    // the file closed before the loader opens it.
    std::ofstream(file) << c.text;
    try {
      host::loadSceneFile(file);
      ADD_FAILURE() << "loaded: " << c.message;
    } catch (const host::SceneError& e) {
      const std::string what = e.what();
      // rfind with position 0 matches only at the start, so the message must open with the file's
      // name and a JSON path. Output on failure is cut to 200 characters because the path of a
      // deeply nested case is itself long.
      EXPECT_EQ(what.rfind(file + ": /", 0), 0u) << what.substr(0, 200);
      EXPECT_NE(what.find(c.message), std::string::npos) << what.substr(0, 200);
    }
  }
  // The same checks hold for a document built in memory, where any double can stand.
  for (const char* member : {"rotation", "scale"}) {
    nlohmann::json doc = nlohmann::json::parse(R"({"name": "s", "objects": [{"name": "a"}]})");
    // JSON text has no way to write infinity, so it is put into the parsed document directly. The
    // expected message then ends after the limit, without the "got 1e400" that a number read from
    // a file adds.
    doc["objects"][0][member] = std::numeric_limits<double>::infinity();
    try {
      host::loadSceneJson(doc, "scenes/bad.json");
      ADD_FAILURE() << member;
    } catch (const host::SceneError& e) {
      EXPECT_EQ(std::string(e.what()), std::string("scenes/bad.json: /objects/0/") + member +
                                           ": expected a finite number (at most about 3.4e38)");
    }
  }
}

TEST(SceneLoader, AFileThatIsNotJsonIsRefusedWithItsName) {
  try {
    // No file exists at this path, so the case covers one that can't be opened: the message has
    // the file's name and a reason, but no JSON path.
    host::loadSceneFile("/nonexistent/scene.json");
    FAIL();
  } catch (const host::SceneError& e) {
    EXPECT_EQ(std::string(e.what()), "/nonexistent/scene.json: cannot be read");
  }
}

// Every object of a scene, templates included, with everything a scene file sets on it: one line each.
std::vector<host::GameObject*> everyObject(const host::Scene& scene) {
  // Templates come first, then the scene's own objects. The order matters, since descriptions are
  // compared line by line.
  std::vector<host::GameObject*> objects;
  scene.templateRoot()->collectInChildren(objects, true);
  objects.insert(objects.end(), scene.allObjects().begin(), scene.allObjects().end());
  return objects;
}

// Numbers go through the stream's default six significant digits, so smaller differences between
// two scenes don't show. A behaviour adds every registered field as JSON, while other components
// add only their kind and whether they are off.
std::vector<std::string> describe(const host::Scene& scene) {
  std::vector<std::string> lines;
  for (const host::GameObject* o : everyObject(scene)) {
    std::ostringstream line;
    const host::Vec3 p = o->localPosition(), s = o->localScale();
    line << o->path() << " #" << o->tag() << (o->activeSelf() ? " on " : " off ") << p.x << "," << p.y << ","
         << p.z << " r" << o->localRotation() << " s" << s.x << "," << s.y;
    for (const auto& c : o->components()) {
      line << " | " << c->kindName() << (c->enabled ? "" : " (off)");
      if (const auto* b = dynamic_cast<const host::Behaviour*>(c.get()))
        for (const host::FieldInfo& f : b->classInfo().fields)
          line << " " << f.name << "=" << f.get(*b).dump();
    }
    lines.push_back(line.str());
  }
  return lines;
}

// A reference that finds no object gives false, and is tested first so that null is never
// dereferenced.
bool within(const host::ObjectRef& r, const host::Scene& scene) {
  return r.get() && &r.get()->scene() == &scene;
}

// An engine parses a file once: each later load builds a scene of its own from what was parsed.
TEST(SceneLoader, AFileLoadedAgainBuildsTheSameSceneWithReferencesWithinIt) {
  const std::string file = testing_support::scenesDir() + "/scene-main.json";
  std::ifstream in(file);
  const auto built = host::loadSceneJson(nlohmann::json::parse(in), file);
  host::SceneFiles files;
  const auto first = files.load(file);
  const auto copy = files.load(file);
  const std::vector<std::string> expected = describe(*built);
  // Guards against a comparison that passes because both lists are empty or nearly so.
  ASSERT_GT(expected.size(), 1000u);
  EXPECT_EQ(describe(*first), expected);
  EXPECT_EQ(describe(*copy), expected);

  // Press targets, joints and behaviours' references lead to the copy's own objects: renaming the
  // object a reference names shows in what the reference reads.
  int buttons = 0, joints = 0, refs = 0;
  // Several objects may share a path, so each path keeps a list, and the reference check below
  // uses only paths with exactly one object.
  std::map<std::string, std::vector<host::GameObject*>> byPath;
  for (host::GameObject* o : everyObject(*copy)) byPath[o->path()].push_back(o);
  for (host::GameObject* o : everyObject(*copy)) {
    if (const auto* b = o->tryGet<host::Button>()) {
      for (const auto& press : b->onClick) {
        EXPECT_TRUE(within(press.target, *copy)) << o->path();
        ++buttons;
      }
    }
    // A joint with no id set names no other object and is skipped. One with an id must resolve,
    // and within the copy.
    if (const auto* j = o->tryGet<host::Joint2D>(); j && j->def.other.id()) {
      EXPECT_TRUE(within(j->def.other, *copy)) << o->path();
      ++joints;
    }
    for (const host::Behaviour* b : o->behaviours())
      for (const host::FieldInfo& f : b->classInfo().fields) {
        if (f.type != "ref") continue;
        const nlohmann::json path = f.get(*b);
        // A reference that doesn't read as a path is skipped, and so is a path that fits no object
        // or several, because the object meant couldn't be told from it.
        if (!path.is_string() || byPath[path.get<std::string>()].size() != 1) continue;
        host::GameObject& target = *byPath[path.get<std::string>()].front();
        const std::string name = target.name();
        // The path ends in the target's name, so "/pad" would now read "/pad-renamed". A reference
        // into another scene would still read the old path. The name is put back afterwards,
        // because later turns look objects up by their original paths.
        target.setName(name + "-renamed");
        EXPECT_EQ(f.get(*b), path.get<std::string>() + "-renamed") << o->path() << " " << f.name;
        target.setName(name);
        ++refs;
      }
  }
  // The checks above sit inside conditions, so these counts make sure that enough references of
  // each sort were really reached.
  EXPECT_GT(buttons, 20);
  EXPECT_GT(joints, 2);
  EXPECT_GT(refs, 40);

  // A load is a scene of its own: changing it leaves the next load as the file has it.
  copy->allObjects().front()->setLocalPosition({99, 99, 0});
  copy->allObjects().back()->setTag("Player");
  EXPECT_EQ(describe(*files.load(file)), expected);
}

// Describes the whole scene and keeps the lines that begin with the path of an object in the tree.
// The space after the path stops "/a" from matching "/ab". Two objects of the tree with the same
// path yield four lines, each line once per object, on both sides of a comparison alike.
std::vector<std::string> describeTree(const host::GameObject& root) {
  std::vector<host::GameObject*> tree;
  root.collectInChildren(tree, true);
  std::vector<std::string> lines;
  for (const std::string& line : describe(root.scene()))
    for (const host::GameObject* o : tree)
      if (line.rfind(o->path() + " ", 0) == 0) lines.push_back(line);
  return lines;
}

// Copies of templates are built from their definitions, the same in every load of the file, with
// their joints leading within the copy.
TEST(SceneLoader, TemplatesOfALoadedAgainSceneCopyAsTheirDefinitionsBuild) {
  const std::string file = testing_support::scenesDir() + "/scene-main.json";
  std::ifstream in(file);
  const auto built = host::loadSceneJson(nlohmann::json::parse(in), file);
  host::SceneFiles files;
  // The result is dropped: this load only makes the next one a repeated load, which is the kind
  // under test.
  files.load(file);
  const auto copy = files.load(file);
  for (const host::GameObject* t : built->templateRoot()->children()) {
    host::GameObject* other = copy->templateNamed(t->name());
    ASSERT_NE(other, nullptr) << t->name();
    const host::GameObject& a = host::instantiateTemplate(*built, *t, nullptr);
    const host::GameObject& b = host::instantiateTemplate(*copy, *other, nullptr);
    EXPECT_EQ(b.name(), t->name() + "(Clone)");
    EXPECT_EQ(describeTree(b), describeTree(a)) << t->name();
    std::vector<host::GameObject*> tree;
    b.collectInChildren(tree, true);
    for (const host::GameObject* o : tree)
      if (const auto* j = o->tryGet<host::Joint2D>(); j && j->def.other.id()) {
        // A joint still leading to the template's own object, or to another copy, would resolve
        // but not be found in this tree.
        const host::GameObject* joined = j->def.other.get();
        ASSERT_NE(joined, nullptr);
        EXPECT_TRUE(std::find(tree.begin(), tree.end(), joined) != tree.end()) << o->path();
      }
  }
}

TEST(SceneLoader, AFileChangedOnDiskIsReadAgain) {
  const std::string file = testing_support::freshDataDir("changed") + "/s.json";
  host::SceneFiles files;
  std::ofstream(file) << R"({"name": "s", "objects": [{"name": "a"}]})";
  EXPECT_EQ(files.load(file)->roots().front()->name(), "a");
  // The new text is one byte longer, so the file's size changes even where both writes get the
  // same file time.
  std::ofstream(file) << R"({"name": "s", "objects": [{"name": "bb"}]})";
  EXPECT_EQ(files.load(file)->roots().front()->name(), "bb");
}

}  // namespace
