#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>

#include "host/format.h"
#include "host/random.h"
#include "host/scene.h"
#include "host/widgets.h"

namespace host {
namespace {

TEST(Lookup, NamesPathsAndAnchors) {
  Scene s("t");
  GameObject& cam = s.create("Main Camera");
  GameObject& canvas = s.create("Canvas-top");
  GameObject& energy = s.create("energy", &canvas);
  GameObject& deep = s.create("X", &energy);
  GameObject& rootX = s.create("X");
  EXPECT_EQ(s.find("Main Camera"), &cam);
  EXPECT_EQ(s.find("/Main Camera"), &cam);
  EXPECT_EQ(s.find("/Canvas-top/energy"), &energy);
  EXPECT_EQ(s.find("Canvas-top/energy"), &energy);
  EXPECT_EQ(s.find("energy/X"), &deep);
  EXPECT_EQ(s.find("/X"), &rootX);  // only the root object of that name
  EXPECT_EQ(s.find("/energy"), nullptr);
  EXPECT_EQ(s.find("Nope"), nullptr);
  EXPECT_EQ(s.find("Canvas-top/Nope/energy"), nullptr);
}

TEST(Lookup, InactiveObjectsAreHiddenFromNameAndTagButNotFromRelativePaths) {
  Scene s("t");
  GameObject& parent = s.create("tasumi");
  GameObject& boat = s.create("Big_Boat", &parent);
  boat.setTag("wave");
  boat.setActive(false);
  EXPECT_EQ(s.find("Big_Boat"), nullptr);
  EXPECT_TRUE(s.findWithTag("wave").empty());
  EXPECT_EQ(parent.findRelative("Big_Boat"), &boat);
  boat.setActive(true);
  EXPECT_EQ(s.find("Big_Boat"), &boat);
  EXPECT_EQ(s.findWithTag("wave").size(), 1u);
  parent.setActive(false);  // an inactive parent hides its children too
  EXPECT_EQ(s.find("Big_Boat"), nullptr);
}

TEST(Lookup, DestroyedObjectsStayFoundUntilTheFrameEnds) {
  Scene s("t");
  GameObject& car = s.create("train-04");
  s.create("wheel", &car);
  const ObjectRef ref(&car);
  s.destroy(car);
  EXPECT_EQ(s.find("train-04"), &car);
  EXPECT_TRUE(ref);
  s.removeDestroyed();
  EXPECT_EQ(s.find("train-04"), nullptr);
  EXPECT_EQ(s.find("wheel"), nullptr);
  EXPECT_FALSE(ref);  // a weak handle reads as missing, never as freed memory
  EXPECT_THROW(ref->name(), LookupError);
}

// Answers are remembered between lookups by the scene: every change that can alter one is seen by
// the next.
TEST(Lookup, ALookupRepeatedAfterAChangeSeesTheChange) {
  Scene s("t");
  GameObject& a = s.create("A");
  GameObject& cam = s.create("Cam", &a);
  cam.add<Text>();
  GameObject& b = s.create("B");
  GameObject* other = nullptr;
  const struct {
    const char* change;
    std::function<void()> apply;
    std::function<GameObject*()> expected;
  } steps[] = {
      {"found", [] {}, [&] { return &cam; }},
      {"parent switched off", [&] { a.setActive(false); }, [] { return nullptr; }},
      {"parent switched on", [&] { a.setActive(true); }, [&] { return &cam; }},
      {"moved to another parent", [&] { cam.setParent(&b); }, [] { return nullptr; }},
      {"moved back", [&] { cam.setParent(&a); }, [&] { return &cam; }},
      {"parent renamed", [&] { a.setName("A2"); }, [] { return nullptr; }},
      {"parent named back", [&] { a.setName("A"); }, [&] { return &cam; }},
      {"renamed", [&] { cam.setName("Cam2"); }, [] { return nullptr; }},
      {"another made there", [&] { other = &s.create("Cam", &a); }, [&] { return other; }},
      {"that one given a text", [&] { other->add<Text>(); }, [&] { return other; }},
      {"that one freed",
       [&] {
         s.destroy(*other);
         s.removeDestroyed();
       },
       [] { return nullptr; }},
  };
  for (const auto& step : steps) {
    step.apply();
    GameObject* expected = step.expected();
    EXPECT_EQ(s.find("/A/Cam"), expected) << step.change;
  }
}

// Handles remember what they found: every change that can alter the answer is seen by the next read.
TEST(Lookup, AHandleReadAgainAfterAChangeSeesTheChange) {
  Scene s("t");
  GameObject& a = s.create("a");
  GameObject& b = s.create("b");
  Text& bText = b.add<Text>();
  CompRef<Text> ref = ObjectRef(&a);
  EXPECT_EQ(ref.get(), nullptr);  // a has no text yet
  EXPECT_THROW(ref->text, LookupError);
  Text& aText = a.add<Text>();
  EXPECT_EQ(ref.get(), &aText);
  const CompRef<Text> toB = ObjectRef(&b);
  ASSERT_EQ(toB.get(), &bText);
  ref = toB;  // another target: nothing of the old one is kept
  EXPECT_EQ(ref.get(), &bText);
  EXPECT_EQ(ref->gameObject().name(), "b");
  s.destroy(b);
  s.removeDestroyed();
  EXPECT_EQ(ref.get(), nullptr);
  EXPECT_EQ(toB.get(), nullptr);
  EXPECT_FALSE(static_cast<const ObjectRef&>(ref));
  EXPECT_THROW(ref->text, LookupError);
}

// Objects made and freed in a random order: every handle reads as its object while it lives, and
// as missing once it is freed, also when copied or moved meanwhile.
TEST(Lookup, EveryHandleReadsAsItsObjectUntilFreed) {
  Scene s("t");
  std::mt19937 random(7);
  std::vector<std::pair<ObjectRef, GameObject*>> made;  // null once freed
  for (int round = 0; round < 40; ++round) {
    for (int i = 0; i < 150; ++i) {
      GameObject& o = s.create("o");
      made.emplace_back(ObjectRef(&o), &o);
    }
    for (auto& [ref, object] : made)
      if (object && random() % 3 == 0) {
        s.destroy(*object);
        object = nullptr;
      }
    if (round % 2) std::reverse(made.begin(), made.end());  // the handles move
    s.removeDestroyed();
    const auto copies = made;
    for (size_t i = 0; i < made.size(); ++i) {
      ASSERT_EQ(made[i].first.get(), made[i].second) << "handle " << i << ", round " << round;
      ASSERT_EQ(copies[i].first, made[i].first);
    }
  }
}

TEST(Lookup, TagsFollowRetagging) {
  Scene s("t");
  GameObject& a = s.create("a");
  a.setTag("buildings");
  s.create("b").setTag("buildings");
  EXPECT_EQ(s.findWithTag("buildings").size(), 2u);
  a.setTag("fix");
  EXPECT_EQ(s.findWithTag("buildings").size(), 1u);
  EXPECT_EQ(s.findWithTag("fix").front(), &a);
}

TEST(Transform, ChildFollowsParentAndRotationWraps) {
  Scene s("t");
  GameObject& p = s.create("p");
  GameObject& c = s.create("c", &p);
  c.setLocalPosition({1, 0, 0});
  p.setPosition({2, 3, 0});
  p.setRotation(90);
  EXPECT_NEAR(c.position().x, 2, 1e-5);
  EXPECT_NEAR(c.position().y, 4, 1e-5);
  c.setRotation(-10.5f);
  EXPECT_FLOAT_EQ(c.rotation(), 349.5f);
  c.setPosition({0, 0, 0});
  EXPECT_NEAR(c.position().x, 0, 1e-5);
  EXPECT_NEAR(c.position().y, 0, 1e-5);
}

// A position is taken from the parent's frame without the object's own: it must be the same float
// as the whole frame's origin whether the object's frame is fresh or stale, whoever moved.
TEST(Transform, APositionIsTheOriginOfTheWholeFrameAfterEveryKindOfMove) {
  Scene s("t");
  GameObject& root = s.create("root");
  GameObject& mid = s.create("mid", &root);
  GameObject& leaf = s.create("leaf", &mid);
  root.setPosition({0.3f, -1.7f, 2});
  root.setRotation(33.3f);
  mid.setLocalPosition({1.1f, 0.7f, 0.5f});
  mid.setLocalScale({1.5f, 0.75f, 1});
  leaf.setLocalPosition({-0.4f, 2.9f, 0.25f});
  const std::vector<std::pair<const char*, std::function<void()>>> moves = {
      {"none", [] {}},
      {"its own rotation", [&] { leaf.setLocalRotation(71.9f); }},
      {"its own scale",
       [&] {
         leaf.setLocalScale({3, 0.2f, 1});
       }},
      {"its own position",
       [&] {
         leaf.setLocalPosition({0.61f, -0.13f, 0});
       }},
      {"the parent's rotation", [&] { mid.setLocalRotation(-12.7f); }},
      {"the parent's scale",
       [&] {
         mid.setLocalScale({0.9f, 1.3f, 1});
       }},
      {"the root's position",
       [&] {
         root.setPosition({-5.1f, 0.37f, 1});
       }},
      {"the root's rotation", [&] { root.setRotation(291.4f); }},
  };
  for (const auto& [what, move] : moves) {
    move();
    const Vec3 first = leaf.position();         // the object's own frame not yet worked out
    const Vec2 origin = leaf.localToWorld({});  // works it out
    const Vec3 again = leaf.position();         // from the frame just worked out
    EXPECT_EQ(first.x, origin.x) << what;
    EXPECT_EQ(first.y, origin.y) << what;
    EXPECT_EQ(again.x, first.x) << what;
    EXPECT_EQ(again.y, first.y) << what;
    EXPECT_EQ(again.z, first.z) << what;
  }
  EXPECT_FLOAT_EQ(leaf.position().z, 1.5f);  // the root 1, the parent 0.5, its own 0
}

TEST(Format, ShortestSinglePrecision) {
  const struct {
    float value;
    const char* text;
  } cases[] = {{0.58f, "0.58"}, {7.0000005f, "7.0000005"}, {7.0f, "7"},
               {42, "42"},      {1e-7f, "1e-07"},          {0.07f * 100, "7"},
               {-0.0f, "0"},    {0.15f, "0.15"},           {2.5f, "2.5"}};
  for (const auto& c : cases) EXPECT_EQ(formatNumber(c.value), c.text) << c.value;
}

TEST(RandomDraws, RangesAndEmptyRanges) {
  Random r(1);
  EXPECT_EQ(r.range(5, 5), 5);
  EXPECT_EQ(r.range(5, 2), 5);
  bool sawLow = false;
  for (int i = 0; i < 2000; ++i) {
    const int v = r.range(0, 3);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 3);
    sawLow |= v == 0;
    const float f = r.range(-1.0f, 1.0f);
    ASSERT_GE(f, -1.0f);
    ASSERT_LE(f, 1.0f);
    ASSERT_LE(r.insideUnitSphere().magnitude(), 1.0001f);
  }
  EXPECT_TRUE(sawLow);
  Random a(9), b(9);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(a.range(0, 1000), b.range(0, 1000));
}

}  // namespace
}  // namespace host
