/*
 * Checks how scene documents that reuse named definitions are turned into plain trees, and which
 * errors come out when they cannot be. Inline JSON documents go through host::expandInstances and
 * are compared with hand-written trees or expected messages. One bad document goes through the
 * full loader, to show that the same error reaches its caller. At the end, the repository's own
 * scenes are held against the output of their Python generator, first as JSON and then as loaded
 * object lists.
 */
#include "host/scene_expand.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/scene.h"
#include "host/scene_loader.h"
#include "tests/support/game_run.h"

namespace {

using nlohmann::json;

// Each case adds one rule to the ones before. In the third, "/children/1/components/0/color"
// points into w1, itself an instance of window, so the sprite it names exists only once the
// house's own children are expanded. Only template H gets "#000"; the object h, made from the same
// house, keeps "#ff0", which shows that an override changes one copy and not the shared
// definition.
TEST(SceneExpand, InstancesBecomeTheirDefinitionsWithTheirOwnMembersAndOverrides) {
  const struct {
    const char* what;
    const char* doc;
    // None of the expected trees has "definitions", "instance" or "overrides": expansion has to
    // drop these keys as well as act on them.
    const char* expanded;
  } cases[] = {
      {"own members are set over the definition, in place and in order",
       R"({"definitions": {"lamp": {"tag": "street", "components": [{"type": "sprite", "color": "#fff"}]}},
           "objects": [{"name": "a"}, {"name": "l1", "instance": "lamp", "position": [1, 2]},
                       {"name": "l2", "instance": "lamp", "tag": "park", "active": false}, {"name": "b"}]})",
       R"({"objects": [{"name": "a"},
                       {"name": "l1", "tag": "street", "position": [1, 2], "components": [{"type": "sprite", "color": "#fff"}]},
                       {"name": "l2", "tag": "park", "active": false, "components": [{"type": "sprite", "color": "#fff"}]},
                       {"name": "b"}]})"},
      {"overrides replace a value deep inside, or a whole component, and leave the definition alone",
       R"({"definitions": {"btn": {"components": [{"type": "image", "color": "#f00"}, {"type": "button"}],
                                   "children": [{"name": "Text", "components": [{"type": "text", "text": "OK"}]}]}},
           "objects": [{"name": "ok", "instance": "btn"},
                       {"name": "no", "instance": "btn", "overrides": {"/children/0/components/0/text": "No",
                                                                      "/components/1": {"type": "button", "interactable": false}}}]})",
       R"({"objects": [{"name": "ok", "components": [{"type": "image", "color": "#f00"}, {"type": "button"}],
                        "children": [{"name": "Text", "components": [{"type": "text", "text": "OK"}]}]},
                       {"name": "no", "components": [{"type": "image", "color": "#f00"}, {"type": "button", "interactable": false}],
                        "children": [{"name": "Text", "components": [{"type": "text", "text": "No"}]}]}]})"},
      {"definitions use definitions, and overrides reach into what they bring; templates expand too",
       R"({"definitions": {"window": {"components": [{"type": "sprite", "color": "#ff0"}]},
                           "house": {"components": [{"type": "body"}],
                                     "children": [{"name": "w0", "instance": "window"},
                                                  {"name": "w1", "instance": "window", "position": [1, 0]}]}},
           "templates": [{"name": "H", "instance": "house", "overrides": {"/children/1/components/0/color": "#000"}}],
           "objects": [{"name": "street", "children": [{"name": "h", "instance": "house"}]}]})",
       R"({"templates": [{"name": "H", "components": [{"type": "body"}],
                          "children": [{"name": "w0", "components": [{"type": "sprite", "color": "#ff0"}]},
                                       {"name": "w1", "position": [1, 0], "components": [{"type": "sprite", "color": "#000"}]}]}],
           "objects": [{"name": "street", "children": [{"name": "h", "components": [{"type": "body"}],
                          "children": [{"name": "w0", "components": [{"type": "sprite", "color": "#ff0"}]},
                                       {"name": "w1", "position": [1, 0], "components": [{"type": "sprite", "color": "#ff0"}]}]}]}]})"},
      {"a definition may itself be an instance of another, with overrides of its own",
       R"({"definitions": {"car": {"components": [{"type": "sprite", "color": "#f00"}, {"type": "body"}]},
                           "taxi": {"instance": "car", "overrides": {"/components/0/color": "#ff0"}}},
           "objects": [{"name": "t", "instance": "taxi", "overrides": {"/components/1": {"type": "body", "drag": 0.5}}},
                       {"name": "c", "instance": "car"}]})",
       R"({"objects": [{"name": "t", "components": [{"type": "sprite", "color": "#ff0"}, {"type": "body", "drag": 0.5}]},
                       {"name": "c", "components": [{"type": "sprite", "color": "#f00"}, {"type": "body"}]}]})"},
      {"a file without definitions is its own plain tree",
       R"({"name": "s", "clips": [{"name": "c"}], "objects": [{"name": "a", "children": [{"name": "b"}]}]})",
       R"({"name": "s", "clips": [{"name": "c"}], "objects": [{"name": "a", "children": [{"name": "b"}]}]})"},
  };
  // Both sides are parsed JSON, so spacing and the order of an object's members do not count,
  // while the order within arrays such as objects, children and components does.
  for (const auto& c : cases)
    EXPECT_EQ(host::expandInstances(json::parse(c.doc), "s.json"), json::parse(c.expanded)) << c.what;
}

// Definitions d0 .. d(n-1), each using the next; d0 used by the one object.
std::string chainOf(int n) {
  // The innermost pairs form an object and the brace around them an array, so "objects" becomes a
  // list holding one object. Dropping a brace level would give a bare object instead.
  json doc = {{"objects", {{{"name", "a"}, {"instance", "d0"}}}}, {"definitions", json::object()}};
  for (int i = 0; i < n; ++i) {
    json def = {{"components", {{{"type", "body"}}}}};
    // The last definition gets no child, which ends the chain: with n = 3, d0 uses d1, d1 uses d2,
    // and d2 has only its body.
    if (i + 1 < n) def["children"] = {{{"name", "c"}, {"instance", "d" + std::to_string(i + 1)}}};
    doc["definitions"]["d" + std::to_string(i)] = def;
  }
  return doc.dump();
}

// Several cases have an empty "objects" list and must fail all the same, so definitions are
// checked whether or not anything uses them. For a cycle, the path is that of the instance that
// closes it: "a" uses "b", and the fault is reported at b's child, which names "a" again.
TEST(SceneExpand, FaultsInInstancesNameTheFileTheJsonPathAndWhatWasExpected) {
  const std::string deep = "definitions nested at most " + std::to_string(host::kMaxInstanceDepth) + " deep";
  const struct {
    std::string doc;
    // Compared as a prefix of the real message. Paths are JSON pointers, in which a "/" inside a
    // key is written "~1": the override key "/components/1/drag" appears as
    // "~1components~11~1drag", where "~11" is an escaped slash followed by the index 1.
    std::string message;
  } cases[] = {
      {R"({"objects": [{"name": "a"}, {"name": "b", "instance": "nope"}]})",
       "s.json: /objects/1/instance: expected the name of a definition (no definition \"nope\")"},
      {R"({"definitions": {"d": {}}, "objects": [{"name": "a", "children": [{"name": "b", "instance": 3}]}]})",
       "s.json: /objects/0/children/0/instance: expected the name of a definition"},
      {R"({"definitions": {"d": {"components": [{"type": "body"}]}},
           "objects": [{"name": "a", "instance": "d", "overrides": {"/components/1/drag": 1}}]})",
       "s.json: /objects/0/overrides/~1components~11~1drag: expected a path that exists in definition \"d\" "
       "(it has no "
       "\"/components/1/drag\")"},
      {R"({"definitions": {"d": {"components": [{"type": "body"}]}},
           "objects": [{"name": "a", "instance": "d", "overrides": {"/components/0/drag": 1}}]})",
       "s.json: /objects/0/overrides/~1components~10~1drag: expected a path that exists in definition \"d\" "
       "(it has no "
       "\"/components/0/drag\")"},
      {R"({"definitions": {"d": {}}, "objects": [{"name": "a", "instance": "d", "overrides": {"components": 1}}]})",
       "s.json: /objects/0/overrides/components: expected a JSON pointer such as \"/components/0/color\""},
      {R"({"definitions": {"d": {}}, "objects": [{"name": "a", "instance": "d", "overrides": [1]}]})",
       "s.json: /objects/0/overrides: expected an object of JSON pointers and their values"},
      {R"({"definitions": {"d": {}}, "objects": [{"name": "a", "instance": "d", "components": []}]})",
       "s.json: /objects/0/components: expected only name, tag, active, position, rotation, scale, rect and "
       "overrides "
       "beside \"instance\""},
      {R"({"definitions": {"a": {"children": [{"name": "x", "instance": "b"}]}, "b": {"children": [{"name": "y", "instance": "a"}]}},
           "objects": []})",
       "s.json: /definitions/b/children/0/instance: expected definitions that do not use themselves (\"a\" "
       "-> \"b\" -> \"a\")"},
      {R"({"definitions": {"a": {"children": [{"name": "x", "instance": "a"}]}}, "objects": []})",
       "s.json: /definitions/a/children/0/instance: expected definitions that do not use themselves (\"a\" "
       "-> \"a\")"},
      {R"({"definitions": {"unused": {"children": [{"name": "x", "instance": "gone"}]}}, "objects": []})",
       "s.json: /definitions/unused/children/0/instance: expected the name of a definition (no definition "
       "\"gone\")"},
      {R"({"definitions": [], "objects": []})", "s.json: /definitions: expected an object of definitions"},
      {R"({"definitions": {"d": 5}, "objects": []})", "s.json: /definitions/d: expected an object"},
      {chainOf(host::kMaxInstanceDepth + 1),
       "s.json: /definitions/d" + std::to_string(host::kMaxInstanceDepth) + ": expected " + deep},
  };
  for (const auto& c : cases) {
    // Fresh for each case, so a document that raises no SceneError leaves it empty and fails the
    // comparison below.
    std::string message;
    try {
      host::expandInstances(json::parse(c.doc), "s.json");
    } catch (const host::SceneError& e) {
      message = e.what();
    }
    // Only as much of the message as the case spells out is compared, so any text after it may
    // change freely.
    EXPECT_EQ(message.substr(0, c.message.size()), c.message) << c.doc;
  }
  // As deep as allowed expands.
  EXPECT_NO_THROW(host::expandInstances(json::parse(chainOf(host::kMaxInstanceDepth)), "s.json"));
}

TEST(SceneExpand, ALoaderErrorInAnInstanceNamesTheFile) {
  try {
    // The second argument is only the name to report; the document itself is already parsed.
    host::loadSceneJson(json::parse(R"({"name": "s", "objects": [{"name": "a", "instance": "nope"}]})"),
                        "scenes/bad.json");
    // Reached only if the load succeeds. FAIL records the failure and returns from the test.
    FAIL();
  } catch (const host::SceneError& e) {
    // The whole message is compared here, not just its start.
    EXPECT_EQ(
        std::string(e.what()),
        "scenes/bad.json: /objects/0/instance: expected the name of a definition (no definition \"nope\")");
  }
}

json read(const std::filesystem::path& file) {
  std::ifstream in(file);
  // A file that could not be opened reads as empty input, which makes parse throw instead of
  // giving an empty document.
  return json::parse(in);
}

// Flattens a scene into lines that two loads can be compared by. Templates come first, marked with
// a prefix so that a template and an object with the same path stay distinct; objects also carry
// their tag.
std::vector<std::string> pathsInCreationOrder(const host::Scene& scene) {
  std::vector<std::string> out;
  std::vector<host::GameObject*> templates;
  scene.templateRoot()->collectInChildren(templates, true);
  for (const host::GameObject* o : templates) out.push_back("template " + o->path());
  for (const host::GameObject* o : scene.allObjects()) out.push_back(o->path() + " #" + o->tag());
  return out;
}

// The committed files, expanded, are the very trees the generator builds (every instance written
// out), and the loader builds the same objects, in the same order, from either.
TEST(SceneExpand, CommittedScenesExpandToTheGeneratorsTrees) {
  // The process id in the name keeps test runs going on at the same time out of each other's
  // folder.
  const std::filesystem::path plain =
      std::filesystem::temp_directory_path() / ("tremor-expanded-" + std::to_string(::getpid()));
  // The single quotes keep paths with spaces whole when the shell splits the command.
  const std::string command = "python3 '" + std::string(TREMOR_SOURCE_DIR) +
                              "/scenes/gen/build.py' --expanded '" + plain.string() + "'";
  // Nothing below can be compared without the generated files, so a generator that fails ends the
  // test here and its command is shown.
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  for (const char* name : {"scene-main.json", "scene-title.json"}) {
    const std::string file = testing_support::scenesDir() + "/" + name;
    const json committed = read(file);
    const json generated = read(plain / name);
    // Without definitions, expansion would have nothing to replace, and the comparison below would
    // say nothing about instances.
    ASSERT_TRUE(committed.contains("definitions")) << name;
    // Comparing inside EXPECT_TRUE keeps a failure short: EXPECT_EQ would print both complete
    // scenes.
    EXPECT_TRUE(host::expandInstances(committed, file) == generated) << name;
    const auto fromFile = host::loadSceneJson(committed, file);
    // Loaded under the same file name as the committed scene, so the tree is the only input that
    // can differ between the two loads.
    const auto fromTree = host::loadSceneJson(generated, file);
    EXPECT_EQ(pathsInCreationOrder(*fromFile), pathsInCreationOrder(*fromTree)) << name;
  }
  std::filesystem::remove_all(plain);
}

}  // namespace
