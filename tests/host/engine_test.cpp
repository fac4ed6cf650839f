// The host contract end to end: steps and their order, messages, scheduled calls, animators,
// copies, deferred destruction, reloads, the failure rule and hits on widgets.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>

#include "host/animator.h"
#include "host/audio.h"
#include "host/kept_lookup.h"
#include "host/physics.h"
#include "host/widgets.h"
#include "tests/support/game_run.h"

namespace {

using testing_support::GameRun;

std::vector<std::string>& journal() {
  static std::vector<std::string> j;
  return j;
}

// A behaviour that writes what happens to it into the journal.
class Probe : public host::Behaviour {
 public:
  std::string label = "probe";
  int value = 0;
  float number = 0;
  host::ObjectRef other;
  host::ObjectRef templ;
  static int classWide;

  void awake() override { journal().push_back(label + ":awake"); }
  void start() override { journal().push_back(label + ":start"); }
  void update() override {
    if (label == "frame-logger") journal().push_back(label + ":frame");
  }
  void onDestroy() override { journal().push_back(label + ":destroy"); }
  void setValue(int v) {
    value = v;
    journal().push_back(label + ":setValue " + std::to_string(v));
  }
  void ping() { journal().push_back(label + ":ping"); }
  void sendThenNote() {
    sendMessage("receiver", "setValue", 5);
    journal().push_back(label + ":after send");
  }
  void sendToFailing() {
    sendMessage("failing", "failHere");
    journal().push_back(label + ":went on");
  }
  void failHere() {
    journal().push_back(label + ":before lookup");
    find("nowhere");
    journal().push_back(label + ":after lookup");
  }
  void scheduleOnce() { invoke("ping", 0.5f); }
  void scheduleRepeat() { invokeRepeating("ping", 0.2f, 0.3f); }
  void copyTemplate() { instantiate(templ, {1, 2, 0}); }
  void copyAndWeigh() { number = instantiate(templ, {1, 2, 0}).get<host::Body2D>().mass(); }
  void destroyOther() {
    destroy(*other);
    journal().push_back(std::string("still found: ") + (engine().tryFind(other.path) ? "yes" : "no"));
  }
  void bumpClassWide() { ++classWide; }
  void reload() { engine().reloadScene(); }

  static void registerClass(host::ClassBuilder<Probe>& c) {
    c.field("label", &Probe::label)
        .field("value", &Probe::value)
        .field("number", &Probe::number)
        .field("other", &Probe::other)
        .field("templ", &Probe::templ);
    c.method("setValue", &Probe::setValue)
        .method("ping", &Probe::ping)
        .method("sendThenNote", &Probe::sendThenNote)
        .method("sendToFailing", &Probe::sendToFailing)
        .method("failHere", &Probe::failHere)
        .method("scheduleOnce", &Probe::scheduleOnce)
        .method("scheduleRepeat", &Probe::scheduleRepeat)
        .method("copyAndWeigh", &Probe::copyAndWeigh)
        .method("copyTemplate", &Probe::copyTemplate)
        .method("destroyOther", &Probe::destroyOther)
        .method("bumpClassWide", &Probe::bumpClassWide)
        .method("reload", &Probe::reload);
  }
};
int Probe::classWide = 0;
const host::ClassRegistration<Probe> probeRegistration("Probe");

// Classes that declare only some of the per-frame steps, directly or through a base class.
class FrameStepper : public host::Behaviour {
 public:
  void update() override { journal().push_back("stepper:frame"); }
  static void registerClass(host::ClassBuilder<FrameStepper>&) {}
};
class InheritedStepper : public FrameStepper {
 public:
  void onGUI() override { journal().push_back("inherited:gui"); }
  static void registerClass(host::ClassBuilder<InheritedStepper>&) {}
};
class GuiOnly : public host::Behaviour {
 public:
  void onGUI() override { journal().push_back("gui-only:gui"); }
  static void registerClass(host::ClassBuilder<GuiOnly>&) {}
};
const host::ClassRegistration<FrameStepper> frameStepperRegistration("FrameStepper");
const host::ClassRegistration<InheritedStepper> inheritedStepperRegistration("InheritedStepper");
const host::ClassRegistration<GuiOnly> guiOnlyRegistration("GuiOnly");

int count(const std::string& entry) {
  return static_cast<int>(std::count(journal().begin(), journal().end(), entry));
}

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override { journal().clear(); }
  // A new engine whose scenes folder holds "scene-probe" as given, with it loaded, and its
  // GameManager kept across loads.
  void startWithKeptManager(const char* scene) {
    const std::string dir = testing_support::freshDataDir("scenes");
    run.engine = nullptr;
    std::ofstream(dir + "/scene-probe.json") << scene;
    host::EngineConfig c;
    c.scenesDir = dir;
    run.engine = std::make_unique<host::Engine>(c);
    run.engine->useAudio(&run.audio);
    run.load("scene-probe");
    run.engine->dontDestroyOnLoad(run.find("GameManager"));
  }
  GameRun run;
};

TEST_F(EngineTest, CreationStepsAllRunBeforeAnyStartAndStartBeforeTheFirstFrame) {
  run.loadJson(R"({"name": "t", "objects": [
    {"name": "a", "components": [{"behaviour": "Probe", "fields": {"label": "a"}}]},
    {"name": "b", "components": [{"behaviour": "Probe", "fields": {"label": "frame-logger"}}]}]})");
  EXPECT_EQ(journal(), (std::vector<std::string>{"a:awake", "frame-logger:awake"}));
  run.frames(1);
  EXPECT_EQ(journal(), (std::vector<std::string>{"a:awake", "frame-logger:awake", "a:start",
                                                 "frame-logger:start", "frame-logger:frame"}));
}

// Each pass visits the behaviours whose class, or a base of it, has that step, in creation order;
// a behaviour made outside the registry is listed for every pass.
TEST_F(EngineTest, EachStepRunsOnTheClassesThatHaveIt) {
  run.loadJson(R"({"name": "t", "objects": [
    {"name": "a", "components": [{"behaviour": "GuiOnly"}]},
    {"name": "b", "components": [{"behaviour": "InheritedStepper"}]},
    {"name": "c", "components": [{"behaviour": "FrameStepper"}, {"behaviour": "Probe", "fields": {"label": "frame-logger"}}]}]})");
  run.frames(1);
  journal().clear();
  run.frames(1);
  EXPECT_EQ(journal(), (std::vector<std::string>{"stepper:frame", "stepper:frame", "frame-logger:frame",
                                                 "gui-only:gui", "inherited:gui"}));
  const host::Scene& scene = run.engine->scene();
  EXPECT_EQ(scene.updating().size(), 3u);
  EXPECT_EQ(scene.drawingGui().size(), 2u);
  run.engine->destroy(run.find("c"));
  run.frames(1);
  EXPECT_EQ(scene.updating().size(), 1u);

  host::Scene bare("bare");
  bare.create("x").add<FrameStepper>();  // not made through the registry
  EXPECT_EQ(bare.updating().size(), 1u);
  EXPECT_EQ(bare.drawingGui().size(), 1u);
}

// A behaviour steps while its object is active with its ancestors and not destroyed, whatever it
// did the frame before.
TEST_F(EngineTest, ABehaviourStopsSteppingWhenItsParentIsSwitchedOffOrItsObjectDestroyed) {
  run.loadJson(R"({"name": "t", "objects": [{"name": "p", "children": [
    {"name": "c", "components": [{"behaviour": "Probe", "fields": {"label": "frame-logger"}}]}]}]})");
  run.frames(2);
  const struct {
    const char* change;
    std::function<void()> apply;
    int frames;
  } steps[] = {
      {"stepping", [] {}, 1},
      {"parent off", [&] { run.find("p").setActive(false); }, 0},
      {"parent on", [&] { run.engine->scene().named("p").front()->setActive(true); }, 1},
      {"destroyed", [&] { run.engine->destroy(run.find("c")); }, 0},
  };
  for (const auto& step : steps) {
    step.apply();
    journal().clear();
    run.frames(1);
    EXPECT_EQ(count("frame-logger:frame"), step.frames) << step.change;
  }
}

// A kept lookup gives what find gives after every change that could move the answer, by the
// routes most likely to be missed: the found object renamed away while another takes its name, an
// earlier object of the name switched on, the found one switched off, freed and made anew, and a
// path whose parent is replaced under it.
TEST_F(EngineTest, AKeptLookupGivesWhatFindGivesAfterEveryChange) {
  run.loadJson(R"({"name": "t", "objects": [
    {"name": "asker", "components": [{"behaviour": "Probe"}]},
    {"name": "target", "active": false},
    {"name": "target"},
    {"name": "A", "children": [{"name": "B"}]},
    {"name": "other"}]})");
  run.frames(1);
  const auto& asker = run.get<Probe>("asker");
  host::Scene& scene = run.engine->scene();
  host::KeptLookup byName("target"), byPath("A/B");
  const auto same = [&](host::KeptLookup& kept, const char* path, const std::string& after) {
    host::GameObject* plain = run.engine->tryFind(path);
    if (!plain) {
      EXPECT_THROW(asker.find(kept), host::LookupError) << after;
      return;
    }
    EXPECT_EQ(&asker.find(kept), plain) << after;
  };
  const std::vector<std::pair<std::string, std::function<void()>>> changes = {
      {"nothing", [] {}},
      {"the found one renamed, another named so",
       [&] {
         run.find("target").setName("renamed");
         run.find("other").setName("target");
       }},
      {"an earlier one switched on", [&] { scene.named("target").front()->setActive(true); }},
      {"the found one switched off", [&] { scene.named("target").front()->setActive(false); }},
      {"all of them switched off",
       [&] {
         for (host::GameObject* o : scene.named("target")) o->setActive(false);
       }},
      {"one made anew", [&] { scene.create("target"); }},
      {"the path's parent renamed, a new one made with a child",
       [&] {
         run.find("A").setName("gone");
         scene.create("B", &scene.create("A"));
       }},
      {"the path's object given another parent", [&] { run.find("A/B").setParent(&scene.create("C")); }},
  };
  for (const auto& [after, change] : changes) {
    same(byName, "target", "before: " + after);  // the answer kept from before the change
    change();
    same(byName, "target", after);
    same(byPath, "A/B", after);
  }
  run.engine->destroy(run.find("target"));
  same(byName, "target", "destroyed, still there until the frame ends");
  run.frames(1);
  same(byName, "target", "freed");
  EXPECT_THROW(asker.find(byName), host::LookupError);
}

TEST_F(EngineTest, AMessageWithAnIntRunsBeforeTheSendersNextStatement) {
  run.loadJson(R"({"name": "t", "objects": [
    {"name": "sender", "components": [{"behaviour": "Probe", "fields": {"label": "s"}}]},
    {"name": "receiver", "components": [{"behaviour": "Probe", "fields": {"label": "r"}}]}]})");
  run.frames(1);
  journal().clear();
  run.send("sender", "sendThenNote");
  run.frames(1);
  EXPECT_EQ(journal(), (std::vector<std::string>{"r:setValue 5", "s:after send"}));
  EXPECT_EQ(run.get<Probe>("receiver").value, 5);
}

TEST_F(EngineTest, AReceiverWhoseLookupFailsEndsItsOwnMethodAndTheSenderGoesOn) {
  run.loadJson(R"({"name": "t", "objects": [
    {"name": "sender", "components": [{"behaviour": "Probe", "fields": {"label": "s"}}]},
    {"name": "failing", "components": [{"behaviour": "Probe", "fields": {"label": "f"}}]}]})");
  run.frames(1);
  journal().clear();
  run.send("sender", "sendToFailing");
  run.frames(1);
  EXPECT_EQ(journal(), (std::vector<std::string>{"f:before lookup", "s:went on"}));
  ASSERT_EQ(run.failedLookups(), 1);
  const auto& line = run.engine->log.lines().back();
  EXPECT_NE(line.find("\"nowhere\""), std::string::npos) << line;
  EXPECT_NE(line.find("Probe on \"/failing\""), std::string::npos) << line;
}

TEST_F(EngineTest, ScheduledCallsRunInScaledTimeAndRepeat) {
  run.loadJson(R"({"name": "t", "objects": [
    {"name": "a", "components": [{"behaviour": "Probe", "fields": {"label": "a"}}]}]})");
  run.frames(1);
  run.send("a", "scheduleOnce");
  run.frames(14);  // 0.47 s after the call
  EXPECT_EQ(count("a:ping"), 0);
  run.frames(3);
  EXPECT_EQ(count("a:ping"), 1);
  run.frames(60);
  EXPECT_EQ(count("a:ping"), 1);

  journal().clear();
  run.send("a", "scheduleRepeat");
  run.frames(30 * 2 + 4);  // first after 0.2 s, then every 0.3 s: 0.2, 0.5, 0.8, 1.1, 1.4, 1.7, 2.0
  EXPECT_EQ(count("a:ping"), 7);
  run.engine->time.timeScale = 0;
  run.frames(60);
  EXPECT_EQ(count("a:ping"), 7);  // frozen time runs no scheduled call
}

TEST_F(EngineTest, ACopyOfATemplateIsFoundByItsCloneName) {
  run.loadJson(R"({"name": "t",
    "templates": [{"name": "TrainGroup", "children": [{"name": "train-01"}],
                   "components": [{"behaviour": "Probe", "fields": {"label": "copy"}}]}],
    "objects": [{"name": "maker", "components": [{"behaviour": "Probe", "fields": {"templ": "template:TrainGroup"}}]}]})");
  run.frames(1);
  EXPECT_EQ(run.engine->tryFind("TrainGroup"), nullptr);  // templates are not in the scene
  run.send("maker", "copyTemplate");
  run.frames(1);
  host::GameObject& copy = run.find("TrainGroup(Clone)");
  EXPECT_EQ(copy.position(), (host::Vec3{1, 2, 0}));
  EXPECT_EQ(&run.find("TrainGroup(Clone)/train-01"), copy.child("train-01"));
  EXPECT_EQ(count("copy:awake"), 1);  // at once, inside the instantiating call
  EXPECT_EQ(count("copy:start"), 0);
  run.frames(1);
  EXPECT_EQ(count("copy:start"), 1);  // before its first frame step
  run.frames(3);
  EXPECT_EQ(count("copy:awake"), 1);
  EXPECT_EQ(count("copy:start"), 1);
}

// The copy's bodies, colliders and joints are in the world when the instantiating call returns,
// children's included, before any frame syncs the rest.
TEST_F(EngineTest, ACopyOfATemplateHasItsBodiesAtOnce) {
  run.loadJson(R"({"name": "t",
    "templates": [{"name": "Crate", "components": [{"type": "body"},
                     {"type": "collider", "shape": "box", "size": [1, 2]}],
                   "children": [{"name": "lid", "position": [0, 1.5, 0],
                     "components": [{"type": "collider", "shape": "box", "size": [1, 1]}]}]}],
    "objects": [{"name": "maker", "components": [{"behaviour": "Probe", "fields": {"templ": "template:Crate"}}]}]})");
  run.frames(1);
  run.send("maker", "copyAndWeigh");
  run.frames(1);
  EXPECT_FLOAT_EQ(run.get<Probe>("maker").number, 3);  // weighed inside the call
}

TEST_F(EngineTest, ADestroyedObjectIsFoundUntilTheEndOfItsFrame) {
  run.loadJson(R"({"name": "t", "objects": [
    {"name": "killer", "components": [{"behaviour": "Probe", "fields": {"label": "k", "other": "/victim"}}]},
    {"name": "victim", "components": [{"behaviour": "Probe", "fields": {"label": "frame-logger"}}]}]})");
  run.frames(1);
  journal().clear();
  run.send("killer", "destroyOther");
  run.frames(1);
  EXPECT_EQ(count("still found: yes"), 1);
  EXPECT_EQ(count("frame-logger:frame"), 0);  // destroyed during input: no further steps
  EXPECT_EQ(count("frame-logger:destroy"), 1);
  EXPECT_EQ(run.engine->tryFind("victim"), nullptr);
  EXPECT_FALSE(run.get<Probe>("killer").other);
}

TEST_F(EngineTest, AClipEventAtTheVeryEndFiresOncePerPass) {
  run.loadJson(R"({"name": "t",
    "clips": [{"name": "blink", "length": 0.5, "events": [{"time": 0.5, "method": "ping"}]},
              {"name": "loop", "length": 0.2, "loop": true, "events": [{"time": 0.1, "method": "bumpClassWide"}]}],
    "objects": [{"name": "a", "components": [
      {"behaviour": "Probe", "fields": {"label": "a"}},
      {"type": "animator", "params": {"go": false},
       "layers": [{"name": "one", "states": [{"name": "idle", "transitions": [{"to": "blink", "when": [["go"]]}]},
                                             {"name": "blink", "clip": "blink"}]},
                  {"name": "two", "states": [{"name": "spin", "clip": "loop"}]}]}]}]})");
  Probe::classWide = 0;
  run.get<host::Animator>("a").setBool("go", true);
  run.frames(60);
  EXPECT_EQ(count("a:ping"), 1);
  EXPECT_EQ(run.get<host::Animator>("a").currentState(0), "blink");
  EXPECT_EQ(Probe::classWide, 10);  // the looping layer runs on beside it: one event per 0.2 s pass
}

TEST_F(EngineTest, TwoPanelsOfOneAnimatorOpenIndependently) {
  run.loadJson(R"({"name": "t",
    "clips": [{"name": "openA", "length": 0.2, "tracks": [{"path": "A", "property": "scale", "keys": [[0, 0], [0.2, 1]]}]},
              {"name": "openB", "length": 0.2, "tracks": [{"path": "B", "property": "scale", "keys": [[0, 0], [0.2, 1]]}]}],
    "objects": [{"name": "Menu03", "components": [{"type": "animator", "params": {"a_open": false, "b_open": false},
      "layers": [{"name": "A", "states": [{"name": "closed"}, {"name": "open", "clip": "openA"}],
                  "any": [{"to": "open", "when": [["a_open"]]}]},
                 {"name": "B", "states": [{"name": "closed"}, {"name": "open", "clip": "openB"}],
                  "any": [{"to": "open", "when": [["b_open"]]}]}]}],
      "children": [{"name": "A", "scale": 0}, {"name": "B", "scale": 0}]}]})");
  auto& anim = run.get<host::Animator>("Menu03");
  anim.setBool("a_open", true);
  run.frames(3);
  anim.setBool("b_open", true);
  run.frames(10);
  EXPECT_FLOAT_EQ(run.find("A").localScale().x, 1);
  EXPECT_FLOAT_EQ(run.find("B").localScale().x, 1);
  EXPECT_EQ(anim.currentState(0), "open");
  EXPECT_EQ(anim.currentState(1), "open");
}

TEST_F(EngineTest, AReloadKeepsTheKeptObjectAndClassWideStateAndResetsTheRest) {
  const char* scene = R"({"name": "scene-probe", "objects": [
    {"name": "GameManager", "components": [{"behaviour": "Probe", "fields": {"label": "gm"}}]},
    {"name": "other", "components": [{"behaviour": "Probe", "fields": {"label": "o"}}]}]})";
  startWithKeptManager(scene);
  run.frames(1);
  run.get<Probe>("GameManager").value = 7;
  run.get<Probe>("GameManager").label = "kept";
  run.get<Probe>("other").value = 7;
  Probe::classWide = 41;
  run.send("other", "bumpClassWide");
  run.send("other", "scheduleOnce");
  run.send("other", "reload");
  run.frames(1);                   // the load asked for in this frame takes effect at its end
  EXPECT_EQ(count("o:awake"), 2);  // the new scene's creation steps ran at the load
  int kept = 0;
  for (host::GameObject* o : run.engine->scene().allObjects())
    if (auto* p = o->tryGet<Probe>(); p && p->label == "kept") kept += p->value == 7;
  EXPECT_EQ(kept, 1);  // the kept object came along with its fields
  EXPECT_EQ(run.get<Probe>("other").value, 0);
  EXPECT_EQ(Probe::classWide, 42);
  journal().clear();
  run.frames(30);
  EXPECT_EQ(count("o:ping"), 0);  // the scheduled call died with its scene
  EXPECT_EQ(count("kept:start"), 0);
  EXPECT_EQ(count("o:start"), 1);  // the new scene starts in the frame after the load
}

// An object carried across a load asks its kept lookup in the new scene: it finds the new scene's
// object of the name, not the one it kept from the scene left behind.
TEST_F(EngineTest, AKeptLookupOfAnObjectCarriedAcrossALoadLooksInTheNewScene) {
  startWithKeptManager(R"({"name": "scene-probe", "objects": [
    {"name": "GameManager", "components": [{"behaviour": "Probe", "fields": {"label": "gm"}}]},
    {"name": "other", "components": [{"behaviour": "Probe", "fields": {"label": "o"}}]}]})");
  run.frames(1);
  host::KeptLookup other("other");
  const Probe& manager = run.get<Probe>("GameManager");
  const uint64_t before = manager.find(other).id();
  run.send("other", "reload");
  run.frames(1);
  ASSERT_EQ(&manager.gameObject().scene(), &run.engine->scene()) << "the manager came along";
  EXPECT_NE(manager.find(other).id(), before);
  EXPECT_EQ(&manager.find(other), &run.find("other"));
}

// Loads after the first take a copy made ahead on another thread, and the scene left behind is freed
// there: at the load itself it must already be out of the handles, the physics world and the audio.
TEST_F(EngineTest, EachReloadLetsGoOfTheSceneLeftBehindAtOnce) {
  const char* scene = R"({"name": "scene-probe", "objects": [
    {"name": "GameManager", "components": [{"behaviour": "Probe", "fields": {"label": "gm"}}]},
    {"name": "crate", "position": [0, 0.5, 0], "components": [{"type": "body", "bodyType": "static"},
      {"type": "collider", "shape": "box", "size": [1, 1]},
      {"type": "audio", "clip": "rumble_deep", "loop": true, "playOnAwake": true}]},
    {"name": "other", "components": [{"behaviour": "Probe", "fields": {"label": "o", "other": "crate"}}]}]})";
  startWithKeptManager(scene);
  // The manager kept across loads (each load brings a copy of its own, which goes with the load).
  Probe& kept = run.get<Probe>("GameManager");
  std::vector<uint64_t> ids;
  for (int load = 0; load < 4; ++load) {
    SCOPED_TRACE("load " + std::to_string(load));
    run.frames(2);
    host::GameObject& crate = run.find("crate");
    ids.push_back(crate.id());
    kept.other = &crate;
    const std::vector<host::Collider2D*> hit = run.engine->physics.hitTest(run.engine->scene(), {0, 0.5f});
    ASSERT_EQ(hit, std::vector<host::Collider2D*>{&crate.get<host::Collider2D>()});
    ASSERT_TRUE(crate.get<host::AudioSource>().isPlaying());
    run.audio.clearCalls();

    run.load("scene-probe");
    EXPECT_EQ(kept.other.get(), nullptr);  // the old crate reads as gone
    int stops = 0;
    for (const auto& call : run.audio.calls()) stops += call.kind == app::RecordingAudio::Kind::Stop;
    EXPECT_EQ(stops, 1);  // its looping sound stopped with it
    host::GameObject& next = run.find("crate");
    EXPECT_NE(next.id(), ids.back());
    EXPECT_EQ(host::ObjectRef(&next).get(), &next);         // handles to the new objects read them
    EXPECT_EQ(run.get<Probe>("other").other.get(), &next);  // and references lead within the new scene
    EXPECT_EQ(run.engine->physics.hitTest(run.engine->scene(), {0, 0.5f}),
              std::vector<host::Collider2D*>{&next.get<host::Collider2D>()});
  }
  // Ids are taken in order, load after load.
  EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
}

TEST_F(EngineTest, HiddenButtonsAndClosedPanelsTakeNoClick) {
  run.loadJson(R"({"name": "t", "objects": [
    {"name": "target", "components": [{"behaviour": "Probe", "fields": {"label": "t"}}]},
    {"name": "Canvas", "components": [{"type": "canvas"}, {"type": "scaler"}], "children": [
      {"name": "shown", "rect": {"pos": [-300, 0], "size": [100, 50]},
       "components": [{"type": "image"}, {"type": "button", "onClick": [{"target": "/target", "method": "setValue", "arg": 1}]}],
       "children": [{"name": "Text", "rect": {"size": [90, 40]}, "components": [{"type": "text", "text": "OK"}]}]},
      {"name": "hidden", "rect": {"pos": [0, 0], "size": [100, 50]},
       "components": [{"type": "image", "enabled": false}, {"type": "button", "onClick": [{"target": "/target", "method": "setValue", "arg": 2}]}]},
      {"name": "panel", "rect": {"pos": [300, 0], "size": [200, 200]}, "components": [{"type": "group", "interactable": false}],
       "children": [{"name": "closing", "rect": {"size": [100, 50]},
          "components": [{"type": "image"}, {"type": "button", "onClick": [{"target": "/target", "method": "setValue", "arg": 3}]}]}]}]}]})");
  run.frames(1);
  run.click("hidden");
  run.frames(1);
  run.click("closing");
  run.frames(1);
  EXPECT_EQ(run.get<Probe>("target").value, 0);
  EXPECT_TRUE(run.engine->input.releasedThisFrame);  // the release still counts as the frame's release
  run.click("shown/Text");                           // a press on the label is the button's
  run.frames(1);
  EXPECT_EQ(run.get<Probe>("target").value, 1);
}

// Switches its own collider off when pressed, and notes when the pointer is over it.
class Shy : public host::Behaviour {
 public:
  void onMouseDown() override {
    journal().push_back("shy:press");
    gameObject().get<host::Collider2D>().setEnabled(false);
  }
  void onMouseOver() override { journal().push_back("shy:over"); }
  static void registerClass(host::ClassBuilder<Shy>&) {}
};
const host::ClassRegistration<Shy> shyRegistration("Shy");

// A tap's press, release and hover test the same point within one frame; what a press handler
// changes there is what the tests after it see.
TEST_F(EngineTest, WhatAPressChangesUnderThePointerIsSeenByTheHoverTestOfTheSameFrame) {
  run.loadJson(R"({"name": "t", "objects": [
    {"name": "Main Camera", "position": [0, 0, -15.48], "components": [{"type": "camera", "size": 5.5}]},
    {"name": "shy", "components": [{"type": "body", "bodyType": "static"},
      {"type": "collider", "shape": "box", "size": [2, 2]}, {"behaviour": "Shy"}]},
    {"name": "still", "position": [5, 0, 0], "components": [{"type": "body", "bodyType": "static"},
      {"type": "collider", "shape": "box", "size": [2, 2]}, {"behaviour": "Shy"}]}]})");
  run.frames(1);
  run.click("shy");
  run.frames(1);
  EXPECT_EQ(count("shy:press"), 1);
  EXPECT_EQ(count("shy:over"), 0);  // its collider went off in the press: nothing is under the pointer
  const host::Vec2 p = run.engine->clickPoint(run.find("still"));
  run.engine->queue({host::InputEvent::Kind::PointerMove, p});
  run.frames(1);
  EXPECT_EQ(count("shy:over"), 1);  // a pointer merely moved onto a collider is over it
}

// Grows four times as dense when the pointer is over it, a change only a sync of the physics world
// takes up, made in the input's last step: the hover test's, after its own test of the colliders.
class Densifier : public host::Behaviour {
 public:
  void onMouseOver() override { gameObject().get<host::Body2D>().density = 4; }
  static void registerClass(host::ClassBuilder<Densifier>&) {}
};
const host::ClassRegistration<Densifier> densifierRegistration("Densifier");

// A tap's tests of the colliders bring the physics world in line, and the frame's physics steps
// take them as current only while no step has run since: what the pointer's steps change reaches
// the physics steps of the same frame.
TEST_F(EngineTest, WhatThePointersStepsChangeReachesThePhysicsStepsOfTheSameFrame) {
  run.loadJson(R"({"name": "t", "objects": [
    {"name": "Main Camera", "position": [0, 0, -15.48], "components": [{"type": "camera", "size": 5.5}]},
    {"name": "box", "components": [{"type": "body", "gravityScale": 0},
      {"type": "collider", "shape": "box", "size": [1, 1]}, {"behaviour": "Densifier"}]}]})");
  run.frames(1);
  ASSERT_NEAR(run.get<host::Body2D>("box").mass(), 1, 1e-4f);
  run.click("box");
  run.frames(1);
  EXPECT_NEAR(run.get<host::Body2D>("box").mass(), 4, 1e-4f);
}

}  // namespace

namespace {

// Makes an object with a probe during its own creation step, as a service does for its overlay.
class Maker : public host::Behaviour {
 public:
  void awake() override {
    host::GameObject& o = engine().scene().create("made");
    o.addComponent(host::ClassRegistry::instance().find("Probe")->make());
  }
  static void registerClass(host::ClassBuilder<Maker>&) {}
};
const host::ClassRegistration<Maker> makerRegistration("Maker");

TEST_F(EngineTest, AnObjectMadeDuringACreationStepWakesInTheNextFrame) {
  run.loadJson(R"({"name": "t", "objects": [{"name": "maker", "components": [{"behaviour": "Maker"}]}]})");
  EXPECT_EQ(count("probe:awake"), 0);
  run.frames(1);
  EXPECT_EQ(count("probe:awake"), 1);
  EXPECT_EQ(count("probe:start"), 1);
}

// However an object comes into the running scene, what it holds wakes and starts once, in the next
// frame, and not while it stays switched off.
TEST_F(EngineTest, AnObjectSwitchedOnMadeOrMovedAfterTheLoadWakesAndStartsOnce) {
  const auto probeOn = [](host::GameObject& o) -> host::GameObject& {
    o.addComponent(host::ClassRegistry::instance().find("Probe")->make());
    return o;
  };
  const struct {
    const char* change;
    std::function<host::GameObject*(host::Scene&)> apply;  // returns what to switch on after, if any
  } cases[] = {
      {"switched on", [](host::Scene& s) { return s.named("off").front(); }},
      {"made under a running object",
       [&](host::Scene& s) -> host::GameObject* {
         probeOn(s.create("x", s.named("on").front()));
         return nullptr;
       }},
      {"made under a switched-off object, then it on",
       [&](host::Scene& s) {
         probeOn(s.create("x", s.named("empty").front()));
         return s.named("empty").front();
       }},
      {"switched on under a switched-off object, then it on",
       [](host::Scene& s) {
         s.named("inner").front()->setActive(true);
         return s.named("outer").front();
       }},
      {"made under a switched-off object, then moved under a running one",
       [&](host::Scene& s) -> host::GameObject* {
         probeOn(s.create("x", s.named("empty").front())).setParent(s.named("on").front());
         return nullptr;
       }},
  };
  for (const auto& c : cases) {
    run.loadJson(R"({"name": "t", "objects": [
      {"name": "on"},
      {"name": "off", "active": false, "components": [{"behaviour": "Probe"}]},
      {"name": "empty", "active": false},
      {"name": "outer", "active": false, "children": [
        {"name": "inner", "active": false, "components": [{"behaviour": "Probe"}]}]}]})");
    run.frames(1);
    journal().clear();
    host::GameObject* later = c.apply(run.engine->scene());
    run.frames(2);
    EXPECT_EQ(count("probe:awake"), later ? 0 : 1) << c.change;
    if (later) {
      later->setActive(true);
      run.frames(1);
    }
    run.frames(2);
    EXPECT_EQ(journal(), (std::vector<std::string>{"probe:awake", "probe:start"})) << c.change;
  }
}

}  // namespace
