// Animators and clip players keep what they found from one frame to the next: the objects a clip
// keys, the components an enabled flag switches, the parameters and target states of transitions.
// These tests change what those answers depend on between ticks.
#include "host/animator.h"

#include <gtest/gtest.h>

#include "host/registry.h"
#include "host/scene.h"
#include "host/widgets.h"
#include "tests/support/game_run.h"

namespace host {
namespace {

std::shared_ptr<AnimationClip> clipOf(const std::string& path, const std::string& property,
                                      std::vector<Keyframe> keys, bool loop = true) {
  auto clip = std::make_shared<AnimationClip>();
  clip->name = property + " of " + path;
  clip->loop = loop;
  ClipTrack track;
  track.path = path;
  track.property = property;
  track.resolveProperty();
  track.keys = std::move(keys);
  clip->tracks.push_back(std::move(track));
  return clip;
}

// An animator whose one layer plays `clip` in its only state.
Animator& playing(GameObject& o, std::shared_ptr<AnimationClip> clip) {
  auto& a = o.add<Animator>();
  AnimatorLayer layer;
  layer.states.push_back({"play", std::move(clip), 1, {}});
  a.layers.push_back(std::move(layer));
  return a;
}

TEST(Animator, ATrackKeysWhateverItsPathLeadsToAfterRenamesRemovalsAndNewParents) {
  Scene s("t");
  GameObject& panel = s.create("panel");
  GameObject& lid = s.create("lid", &panel);
  Animator& a = playing(panel, clipOf("lid", "scale", {{0, {2}}}));
  a.tick(0.1f);
  EXPECT_FLOAT_EQ(lid.localScale().x, 2);

  // Renamed away, and a new object takes the name: the new one is keyed.
  lid.setName("old");
  lid.setLocalScale({1, 1, 1});
  GameObject& fresh = s.create("lid", &panel);
  a.tick(0.1f);
  EXPECT_FLOAT_EQ(fresh.localScale().x, 2);
  EXPECT_FLOAT_EQ(lid.localScale().x, 1);

  // The new one removed: the path leads nowhere, and nothing freed is touched.
  s.destroy(fresh);
  s.removeDestroyed();
  a.tick(0.1f);
  EXPECT_FLOAT_EQ(lid.localScale().x, 1);

  // Renamed back, it is keyed again; moved to another parent, it no longer is.
  lid.setName("lid");
  a.tick(0.1f);
  EXPECT_FLOAT_EQ(lid.localScale().x, 2);
  lid.setParent(nullptr);
  lid.setLocalScale({1, 1, 1});
  a.tick(0.1f);
  EXPECT_FLOAT_EQ(lid.localScale().x, 1);

  // A clip player follows the tree the same way.
  GameObject& other = s.create("other");
  auto& player = other.add<ClipPlayer>();
  player.clips.push_back(clipOf("lid", "scale", {{0, {3}}}));
  player.play(player.clips.back()->name);
  lid.setParent(&other, false);
  player.tick(0.1f);
  EXPECT_FLOAT_EQ(lid.localScale().x, 3);
}

TEST(Animator, AColourTrackLooksAgainAtTheComponentsOfANewObjectAtItsPathOnly) {
  Scene s("t");
  GameObject& panel = s.create("panel");
  GameObject& lid = s.create("lid", &panel);
  auto& image = lid.add<Image>();
  Animator& a = playing(panel, clipOf("lid", "alpha", {{0, {0.25f}}}));
  a.tick(0.1f);
  EXPECT_FLOAT_EQ(image.color.a, 0.25f);

  // Objects made since, one of them another "lid" below the panel: the first lid keeps the track
  // and its image, and a text added to it since is coloured too.
  s.create("elsewhere");
  GameObject& secondLid = s.create("lid", &panel);
  auto& second = secondLid.add<Image>();
  auto& label = lid.add<Text>();
  image.color.a = 1;
  a.tick(0.1f);
  EXPECT_FLOAT_EQ(image.color.a, 0.25f);
  EXPECT_FLOAT_EQ(label.color.a, 0.25f);
  EXPECT_FLOAT_EQ(second.color.a, 1);

  // A track whose path led nowhere finds the object made there later.
  GameObject& box = s.create("box");
  Animator& b = playing(box, clipOf("later", "alpha", {{0, {0.5f}}}));
  b.tick(0.1f);
  auto& later = s.create("later", &box).add<Image>();
  b.tick(0.1f);
  EXPECT_FLOAT_EQ(later.color.a, 0.5f);

  // Both lids removed and a new one made at the path (often at a freed address): the new one's
  // own image is coloured, and nothing of the old ones is touched.
  s.destroy(lid);
  s.destroy(secondLid);
  s.removeDestroyed();
  GameObject& fresh = s.create("lid", &panel);
  auto& freshImage = fresh.add<Image>();
  a.tick(0.1f);
  EXPECT_FLOAT_EQ(freshImage.color.a, 0.25f);
}

TEST(Animator, AnEnabledFlagSwitchesComponentsAddedWhileItPlays) {
  Scene s("t");
  GameObject& lamp = s.create("lamp");
  auto& first = lamp.add<SpriteRenderer>();
  Animator& a = playing(lamp, clipOf("", "enabled.renderer", {{0, {0}}}));
  a.tick(0.1f);
  EXPECT_FALSE(first.enabled);
  auto& second = lamp.add<SpriteRenderer>();  // a renderer by kind
  auto& label = lamp.add<Text>();             // not one
  a.tick(0.1f);
  EXPECT_FALSE(second.enabled);
  EXPECT_TRUE(label.enabled);
}

TEST(Animator, KeysOfDifferentLengthsBlendWhatBothHaveAndHoldTheRest) {
  Scene s("t");
  GameObject& o = s.create("o");
  Animator& a = playing(o, clipOf("", "scale", {{0, {2, 4}}, {1, {6}}}, false));
  a.tick(0);  // enters the state at time 0
  a.tick(0.5f);
  EXPECT_FLOAT_EQ(o.localScale().x, 4);
  EXPECT_FLOAT_EQ(o.localScale().y, 4);
}

// States idle, a and b; idle's transitions are tried in order.
Animator& chooser(GameObject& o) {
  auto& a = o.add<Animator>();
  a.params["go"] = {ParamKind::Trigger, 0};
  AnimatorLayer layer;
  const auto when = [](std::vector<Condition> c, std::string to) {
    Transition t;
    t.to = std::move(to);
    t.conditions = std::move(c);
    return t;
  };
  const std::vector<Transition> fromIdle = {
      when({{"go"}}, "nowhere"),                                 // no such state
      when({}, "a"),                                             // neither condition nor exit time
      when({{"go"}, {"missing", Condition::Mode::IfNot}}, "b"),  // a missing parameter reads 0
  };
  layer.states.push_back({"idle", nullptr, 1, fromIdle});
  layer.states.push_back({"a", nullptr, 1, {}});
  layer.states.push_back({"b", nullptr, 1, {when({{"go"}}, "idle")}});
  a.layers.push_back(std::move(layer));
  return a;
}

TEST(Animator, TransitionsSkipUnknownStatesAndUnconditionalRulesAndConsumeTheirTriggers) {
  Scene s("t");
  GameObject& o = s.create("o");
  Animator& a = chooser(o);
  a.tick(0.1f);
  EXPECT_EQ(a.currentState(), "idle");
  a.setTrigger("go");
  a.tick(0.1f);
  EXPECT_EQ(a.currentState(), "b");
  EXPECT_FALSE(a.getBool("go"));  // consumed by the transition that fired
  a.tick(0.1f);
  EXPECT_EQ(a.currentState(), "b");
}

TEST(Animator, ALayerWhoseTransitionsFailedLooksAgainAtItsExitTimeAndAfterAnyParameterWrite) {
  Scene s("t");
  GameObject& o = s.create("o");
  auto& a = o.add<Animator>();
  a.params["go"] = {ParamKind::Trigger, 0};
  a.params["level"] = {ParamKind::Float, 0};
  auto second = std::make_shared<AnimationClip>();
  second->length = 1;
  Transition atEnd;  // waits for the end of its one-second clip with its condition met all along
  atEnd.to = "done";
  atEnd.exitTime = 1;
  atEnd.conditions = {{"go"}};
  Transition notGo;
  notGo.to = "free";
  notGo.conditions = {{"go", Condition::Mode::IfNot}};
  Transition high;
  high.to = "high";
  high.conditions = {{"level", Condition::Mode::Greater, 2}};
  AnimatorLayer timed, freed, levels;
  timed.states = {{"wait", second, 1, {atEnd}}, {"done", nullptr, 1, {}}};
  freed.states = {{"held", nullptr, 1, {notGo}}, {"free", nullptr, 1, {}}};
  levels.states = {{"low", nullptr, 1, {high}}, {"high", nullptr, 1, {}}};
  a.layers = {timed, freed, levels};

  a.setTrigger("go");
  a.tick(0);
  a.tick(0.5f);
  EXPECT_EQ(a.currentState(0), "wait");
  EXPECT_EQ(a.currentState(1), "held");
  a.tick(0.6f);  // the clip reaches its end here; transitions see that time in the next tick
  EXPECT_EQ(a.currentState(0), "wait");
  a.tick(0.1f);  // past the exit time: the trigger is consumed, which frees the second layer
  EXPECT_EQ(a.currentState(0), "done");
  EXPECT_EQ(a.currentState(1), "free");

  a.setFloat("level", 1);
  a.tick(0.1f);
  EXPECT_EQ(a.currentState(2), "low");
  a.setFloat("level", 3);
  a.tick(0.1f);
  EXPECT_EQ(a.currentState(2), "high");
}

TEST(Animator, AnExitTimeBeyondTheClipCountsFromTheStateEntryWhileItsConditionFails) {
  Scene s("t");
  GameObject& o = s.create("o");
  auto& a = o.add<Animator>();
  a.params["go"] = {ParamKind::Bool, 0};
  auto once = std::make_shared<AnimationClip>();
  once->length = 1;
  Transition later;
  later.to = "b";
  later.exitTime = 2;
  later.conditions = {{"go"}};
  AnimatorLayer layer;
  layer.states = {{"a", once, 1, {later}}, {"b", nullptr, 1, {}}};
  a.layers = {layer};
  a.tick(0);
  for (int i = 0; i < 3; ++i) a.tick(0.5f);  // the clip ends at 1 s and holds its pose; 1.5 s in the state
  a.setBool("go", true);
  a.tick(0.25f);
  a.tick(0.25f);
  EXPECT_EQ(a.currentState(), "a");
  a.tick(0.25f);  // 2 s in the state
  EXPECT_EQ(a.currentState(), "b");
}

// Raises its animator's parameter from a clip event.
class Raiser : public Behaviour {
 public:
  void raise() { gameObject().get<Animator>().setBool("raised", true); }
  static void registerClass(ClassBuilder<Raiser>& c) { c.method("raise", &Raiser::raise); }
};
const ClassRegistration<Raiser> raiserRegistration("AnimatorTestRaiser");

TEST(Animator, AParameterWrittenByAClipEventReachesTheLayersThatTickedBeforeIt) {
  testing_support::GameRun run;
  run.loadJson(R"({"name": "t",
    "clips": [{"name": "ring", "length": 0.1, "events": [{"time": 0.1, "method": "raise"}]}],
    "objects": [{"name": "bell", "components": [
      {"behaviour": "AnimatorTestRaiser"},
      {"type": "animator", "params": {"raised": false},
       "layers": [{"name": "watch",
                   "states": [{"name": "low", "transitions": [{"to": "high", "when": [["raised"]]}]},
                              {"name": "high"}]},
                  {"name": "ring", "states": [{"name": "ring", "clip": "ring"}]}]}]}]})");
  run.frames(10);
  EXPECT_EQ(run.get<Animator>("bell").currentState(0), "high");
}

TEST(Animator, ACopyReadsItsOwnParametersAndKeysItsOwnObjects) {
  Scene s("t");
  GameObject& original = s.create("original");
  GameObject& originalLid = s.create("lid", &original);
  Animator& a = chooser(original);
  a.layers[0].states[2].clip = clipOf("lid", "scale", {{0, {2}}});
  a.setTrigger("go");
  a.tick(0.1f);
  EXPECT_FLOAT_EQ(originalLid.localScale().x, 2);
  originalLid.setLocalScale({1, 1, 1});

  GameObject& copy = s.create("copy");
  GameObject& copyLid = s.create("lid", &copy);
  auto& b = static_cast<Animator&>(copy.addComponent(std::make_unique<Animator>(a)));
  b.tick(0.1f);
  EXPECT_FLOAT_EQ(copyLid.localScale().x, 2);
  EXPECT_FLOAT_EQ(originalLid.localScale().x, 1);
  b.setTrigger("go");
  b.tick(0.1f);
  a.tick(0.1f);
  EXPECT_EQ(b.currentState(), "idle");
  EXPECT_EQ(a.currentState(), "b");

  auto& player = original.add<ClipPlayer>();
  player.clips.push_back(clipOf("lid", "scale", {{0, {3}}}));
  player.play(player.clips.back()->name);
  auto& playerCopy = static_cast<ClipPlayer&>(copy.addComponent(std::make_unique<ClipPlayer>(player)));
  copyLid.setLocalScale({1, 1, 1});
  originalLid.setLocalScale({1, 1, 1});
  playerCopy.tick(0.1f);
  EXPECT_FLOAT_EQ(copyLid.localScale().x, 3);
  EXPECT_FLOAT_EQ(originalLid.localScale().x, 1);
}

}  // namespace
}  // namespace host
