// The failure rule for every way the host calls into a behaviour, with both kinds of failure, and
// engines that live side by side without seeing each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "host/animator.h"
#include "host/registry.h"
#include "tests/support/game_run.h"

namespace {

using testing_support::GameRun;

// Throws in the step named by `step`, each time it comes: a failed lookup, or another exception when `mode`
// is "error". Every step it takes is noted first, so a test can see that the failing one was reached.
class Failer : public host::Behaviour {
 public:
  std::string step;
  std::string mode = "lookup";
  std::vector<std::string> seen;

  void awake() override { take("creation"); }
  void start() override { take("start"); }
  void update() override { take("frame"); }
  void onGUI() override { take("GUI pass"); }
  void onMouseDown() override { take("press"); }
  void onMouseUp() override { take("release"); }
  void onMouseOver() override { take("pointer over"); }
  void onMouseExit() override { take("pointer exit"); }
  void onMouseDrag() override { take("drag"); }
  void onTriggerEnter2D(host::Collider2D&) override { take("trigger enter"); }
  void onTriggerExit2D(host::Collider2D&) override { take("trigger exit"); }
  void onCollisionEnter2D(const host::Collision2D&) override { take("collision enter"); }
  void onApplicationPause(bool) override { take("pause notice"); }
  void onApplicationFocus(bool) override { take("focus notice"); }
  void onDestroy() override { take("destruction"); }
  void boom() { take("boom"); }
  void later() { invoke("boom", 0); }

  static void registerClass(host::ClassBuilder<Failer>& c) {
    c.field("step", &Failer::step).field("mode", &Failer::mode);
    c.method("boom", &Failer::boom).method("later", &Failer::later);
  }

 private:
  void take(const std::string& s) {
    seen.push_back(s);
    if (s != step) return;
    if (mode == "error") throw std::runtime_error("broke in " + s);
    find("nowhere at all");
  }
};
const host::ClassRegistration<Failer> failerRegistration("Failer");

// Sits beside a Failer on the same object and counts the frames and calls it gets.
class Witness : public host::Behaviour {
 public:
  int frames = 0;
  int booms = 0;
  void update() override { ++frames; }
  void boom() { ++booms; }
  static void registerClass(host::ClassBuilder<Witness>& c) { c.method("boom", &Witness::boom); }
};
const host::ClassRegistration<Witness> witnessRegistration("Witness");

// A camera; "pad", a static box the pointer presses, with a trigger "zone" around a crate's fall
// and a clip that calls boom; a button that calls boom; a crate that falls onto the pad.
std::string sceneFor(const std::string& step, const std::string& mode) {
  const std::string failer =
      R"({"behaviour": "Failer", "fields": {"step": ")" + step + R"(", "mode": ")" + mode + R"("}})";
  return R"({"name": "t",
    "clips": [{"name": "ring", "length": 0.2, "events": [{"time": 0.1, "method": "boom"}]}],
    "objects": [
    {"name": "Main Camera", "position": [0, 0, -15.48], "components": [{"type": "camera", "size": 5.5}]},
    {"name": "pad", "position": [0, -2],
     "components": [{"type": "collider", "size": [4, 1]}, )" +
         failer + R"(, {"behaviour": "Witness"}]},
    {"name": "zone", "position": [0, 1],
     "components": [{"type": "collider", "size": [1, 1], "trigger": true}, )" +
         failer + R"(, {"behaviour": "Witness"}]},
    {"name": "ringer", "components": [{"type": "clipPlayer", "clips": ["ring"]}, )" +
         failer + R"(]},
    {"name": "crate", "position": [0, 3], "components": [{"type": "body"}, {"type": "collider", "size": [0.5, 0.5]}]},
    {"name": "Canvas", "components": [{"type": "canvas"}, {"type": "scaler"}], "children": [
      {"name": "go", "rect": {"pos": [-500, 300], "size": [100, 50]},
       "components": [{"type": "image"}, {"type": "button", "onClick": [{"target": "/pad", "method": "boom"}]}]}]}]})";
}

// Screen pixels, top left, of the pad's centre and of a point off it.
constexpr float kPadX = 640, kPadY = 360 + 2 * 720 / 11.0f, kOffY = 40;

struct Case {
  const char* step;    // as the Failer names it
  const char* logged;  // as the log line names it
  const char* object;  // whose Failer fails
  std::function<void(GameRun&)> drive;
};

void pointer(GameRun& run, host::InputEvent::Kind kind, float x, float y) {
  run.engine->queue({kind, {x, y}});
}

TEST(FailureRule, EveryStepKindEndsOnlyThatBehavioursStepAndLogsOneLine) {
  using K = host::InputEvent::Kind;
  const Case cases[] = {
      {"creation", "creation", "/pad", [](GameRun&) {}},
      {"start", "start", "/pad", [](GameRun& r) { r.frames(1); }},
      {"frame", "frame", "/pad", [](GameRun& r) { r.frames(1); }},
      {"GUI pass", "GUI pass", "/pad", [](GameRun& r) { r.frames(1); }},
      {"press", "press", "/pad",
       [](GameRun& r) {
         pointer(r, K::PointerDown, kPadX, kPadY);
         r.frames(1);
       }},
      {"release", "release", "/pad",
       [](GameRun& r) {
         r.tap(kPadX, kPadY);
         r.frames(1);
       }},
      {"drag", "drag", "/pad",
       [](GameRun& r) {
         pointer(r, K::PointerDown, kPadX, kPadY);
         r.frames(1);
         pointer(r, K::PointerMove, kPadX + 10, kPadY);
         r.frames(1);
       }},
      {"pointer over", "pointer over", "/pad",
       [](GameRun& r) {
         pointer(r, K::PointerMove, kPadX, kPadY);
         r.frames(1);
       }},
      {"pointer exit", "pointer exit", "/pad",
       [](GameRun& r) {
         pointer(r, K::PointerMove, kPadX, kPadY);
         r.frames(1);
         pointer(r, K::PointerMove, kPadX, kOffY);
         r.frames(1);
       }},
      {"trigger enter", "trigger enter", "/zone", [](GameRun& r) { r.frames(30); }},
      {"trigger exit", "trigger exit", "/zone", [](GameRun& r) { r.frames(45); }},
      {"collision enter", "collision enter", "/pad", [](GameRun& r) { r.frames(60); }},
      {"pause notice", "pause notice", "/pad",
       [](GameRun& r) {
         host::InputEvent e{K::Pause};
         e.flag = true;
         r.engine->queue(e);
         r.frames(1);
       }},
      {"focus notice", "focus notice", "/pad",
       [](GameRun& r) {
         host::InputEvent e{K::Focus};
         r.engine->queue(e);
         r.frames(1);
       }},
      {"destruction", "destruction", "/pad",
       [](GameRun& r) {
         r.engine->destroy(r.find("pad"));
         r.frames(1);
       }},
      {"boom", "message boom", "/pad",
       [](GameRun& r) {
         r.send("pad", "boom");
         r.frames(1);
       }},
      {"boom", "press boom", "/pad",
       [](GameRun& r) {
         r.click("go");
         r.frames(1);
       }},
      {"boom", "scheduled call boom", "/pad",
       [](GameRun& r) {
         r.send("pad", "later");
         r.frames(2);
       }},
      {"boom", "animation event boom", "/ringer",
       [](GameRun& r) {
         r.get<host::ClipPlayer>("ringer").play("ring");
         r.frames(6);
       }},
  };
  for (const Case& c : cases) {
    for (const std::string mode : {"lookup", "error"}) {
      SCOPED_TRACE(std::string(c.logged) + ", " + mode);
      GameRun run;
      run.loadJson(sceneFor(c.step, mode));
      run.frames(1);
      c.drive(run);
      run.frames(1);  // frames go on after the failure

      const std::string where = std::string("(Failer on \"") + c.object + "\", " + c.logged + ")";
      const auto& lines = run.engine->log.lines();
      const auto failures = std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.find(where) != std::string::npos;
      });
      // One line for each time the step failed: a step of every frame fails in every frame.
      long failed = 1;
      if (host::GameObject* o = run.engine->tryFind(c.object)) {
        const auto& seen = o->get<Failer>().seen;
        failed = std::count(seen.begin(), seen.end(), c.step);
      }
      EXPECT_GE(failed, 1);
      EXPECT_EQ(failures, failed) << ::testing::PrintToString(lines);
      const std::string prefix = mode == "lookup" ? "lookup failed: \"nowhere at all\" " : "error: broke in ";
      EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.rfind(prefix, 0) == 0 && l.find(where) != std::string::npos;
      })) << ::testing::PrintToString(lines);
      // The rest of the object's behaviours, and the frames after, carry on.
      if (host::GameObject* o = run.engine->tryFind(c.object))
        if (auto* w = o->tryGet<Witness>()) {
          EXPECT_GT(w->frames, 0);
          if (std::string(c.step) == "boom" && std::string(c.logged) != "scheduled call boom") {
            EXPECT_EQ(w->booms, 1);
          }
        }
    }
  }
}

// Two engines with the same scene, stepped alternately: each reads and writes only its own
// objects, store and log, and a handle of one never finds an object of the other.
TEST(Engines, TwoEnginesSideBySideKeepToThemselves) {
  GameRun a, b;
  const std::string scene = R"({"name": "t", "objects": [
    {"name": "Main Camera", "position": [0, 0, -15.48], "components": [{"type": "camera", "size": 5.5}]},
    {"name": "pad", "components": [{"behaviour": "Failer", "fields": {"step": "boom"}}, {"behaviour": "Witness"}]}]})";
  a.loadJson(scene);
  b.loadJson(scene);
  host::GameObject& padA = a.find("pad");
  const host::ObjectRef toA(&padA);
  for (int i = 0; i < 5; ++i) {
    a.frames(1);
    if (i % 2) b.frames(1);
  }
  a.engine->store->setInt("goldSave", 111);
  b.engine->store->setInt("goldSave", 222);
  a.send("pad", "boom");
  a.frames(1);
  b.frames(1);

  EXPECT_NE(&a.find("pad"), &b.find("pad"));
  EXPECT_EQ(&a.find("pad").scene(), &a.engine->scene());
  EXPECT_EQ(a.get<Witness>("pad").frames, 6);
  EXPECT_EQ(b.get<Witness>("pad").frames, 3);
  EXPECT_EQ(a.get<Witness>("pad").booms, 1);
  EXPECT_EQ(b.get<Witness>("pad").booms, 0);
  EXPECT_EQ(&a.get<Failer>("pad").engine(), a.engine.get());
  EXPECT_EQ(&b.get<Failer>("pad").engine(), b.engine.get());
  EXPECT_EQ(a.engine->store->getInt("goldSave"), 111);
  EXPECT_EQ(b.engine->store->getInt("goldSave"), 222);
  EXPECT_EQ(a.failedLookups(), 1);
  EXPECT_EQ(b.failedLookups(), 0);

  // Reloading one engine's scene leaves the other's objects and handles alone.
  b.loadJson(scene);
  b.frames(1);
  EXPECT_EQ(toA.get(), &padA);
  a.loadJson(scene);
  EXPECT_EQ(toA.get(), nullptr);
  EXPECT_EQ(b.get<Witness>("pad").frames, 1);
}

}  // namespace
