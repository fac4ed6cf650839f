/*
 * Drives the host's physics world through small scenes and checks what comes back: poses, contact
 * events, hit tests, masses and the number of steps taken. Most tests build a Rig, place objects
 * in its scene, advance the world frame by frame and then read the gathered events. Objects are
 * written to between frames, through setters or straight into component fields, and several tests
 * need a frame to run before such a write shows in the world. The later tests load scene files or
 * run the whole engine, where contacts and presses arrive as behaviour callbacks. Expected numbers
 * follow from the shapes: a 1 x 1 box on ground with its top at 0 rests with its centre at 0.5.
 */
#include "host/physics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "host/behaviour.h"
#include "host/registry.h"
#include "host/scene.h"
#include "host/scene_loader.h"
#include "host/widgets.h"
#include "tests/support/game_run.h"

namespace host {
namespace {

// One fixed step per frame, so that a frame count is also a step count. The step tests below
// expect about 50 steps from one second, which makes a step about 0.02 s and run(50) about one
// second.
constexpr float kDt = PhysicsWorld::kStep;

// A scene driven by a physics world alone, with the contacts of every frame kept.
struct Rig {
  // The order of the members matters: they are destroyed in reverse, so the events go first, then
  // the world, then the scene it was driving. WorldMayGoBeforeTheObjects tests that same order by
  // hand.
  Scene scene{"physics"};
  PhysicsWorld physics;
  std::vector<ContactEvent> events;

  // The place is a world position even under a parent, since it goes through setPosition. A cart
  // put at (0, 2) under a holder scaled by 2 therefore stands at y = 2, not 4. Use
  // setLocalPosition afterwards for a place in the parent's frame.
  GameObject& object(const std::string& name, Vec2 at, GameObject* parent = nullptr) {
    GameObject& o = scene.create(name, parent);
    o.setPosition({at.x, at.y, 0});
    return o;
  }
  // A box collider, with a body of the given type unless `type` is null.
  GameObject& box(const std::string& name, Vec2 at, Vec2 size, const Body2D::Type* type = nullptr,
                  bool trigger = false) {
    GameObject& o = object(name, at);
    // The type comes as a pointer so that null can mean no body at all, which is a different case
    // from a static body: the object is then a bare collider.
    if (type) o.add<Body2D>().setBodyType(*type);
    auto& c = o.add<Collider2D>();
    c.size = size;
    c.isTrigger = trigger;
    return o;
  }
  GameObject& dynamicBox(const std::string& name, Vec2 at) {
    // box() takes an address, so the type needs a named object to point to.
    static const Body2D::Type dynamic = Body2D::Type::Dynamic;
    return box(name, at, {1, 1}, &dynamic);
  }
  // Ground whose top is at y = 0.
  GameObject& ground() { return box("ground", {0, -0.5f}, {40, 1}); }

  // Appends each frame's events in the order they were returned, so `events` holds the history of
  // the whole test until a test clears it. With the default dt, each frame adds the time of one
  // step; a smaller dt may take no step and a larger one several.
  void run(int frames, float dt = kDt) {
    for (int i = 0; i < frames; ++i) {
      std::vector<ContactEvent> e = physics.advance(scene, dt);
      events.insert(events.end(), e.begin(), e.end());
    }
  }
  // Matches the pair in either order, so callers need not know which object the world reports as a
  // and which as b. Objects are compared by identity, not by name.
  int count(ContactEvent::Kind kind, const GameObject& x, const GameObject& y) const {
    int n = 0;
    for (const ContactEvent& e : events)
      if (e.kind == kind && ((e.a.get() == &x && e.b.get() == &y) || (e.a.get() == &y && e.b.get() == &x)))
        ++n;
    return n;
  }
  // Counts one kind over all pairs. Used next to the pair count, it shows that no other pair had
  // such an event.
  int count(ContactEvent::Kind kind) const {
    int n = 0;
    for (const ContactEvent& e : events) n += e.kind == kind;
    return n;
  }
};

using Kind = ContactEvent::Kind;

// An object's rotation as a signed angle in (-180, 180].
float tilt(const GameObject& o) {
  // Subtracting from 180 before and after the wrap moves the cut from 0 to the half turn. A
  // rotation of 270 gives 180 - 270 = -90, wrapped to 270, and 180 - 270 = -90; a rotation of 180
  // stays 180. Without it a box leaning by -0.1 would read as 359.9 and fail a comparison with 0.
  return 180 - wrapDegrees(180 - o.rotation());
}

// Drops the same box on three kinds of ground for 250 steps, about five seconds, which leaves time
// to land, settle and fall asleep. The pair count and the total must both be 1, so neither a
// bounce nor a crossing from one edge segment to the next may report a second collision.
TEST(Physics, FallingBoxComesToRestOnGroundWithOneCollision) {
  // The ground as a collider alone (a static body of its own), as a static body, and as an edge
  // chain of many segments that the box slides along.
  for (const char* groundKind : {"collider", "static body", "edge chain"}) {
    SCOPED_TRACE(groundKind);
    Rig rig;
    GameObject* g = &rig.ground();
    if (std::string(groundKind) == "static body") g->add<Body2D>().setBodyType(Body2D::Type::Static);
    if (std::string(groundKind) == "edge chain") {
      g = &rig.object("chain", {0, 0});
      auto& edge = g->add<Collider2D>();
      edge.shape = Collider2D::Shape::Edge;
      // 41 points half a unit apart, from x = -10 to 10, make 40 segments. The sideways speed of 3
      // given below takes the box over several of the joints between them.
      for (int x = -20; x <= 20; ++x) edge.points.push_back({static_cast<float>(x) * 0.5f, 0});
      // The flat ground has its top at the same height as the chain. Left on, it would carry the
      // box too and add a collision of its own.
      rig.scene.find("ground")->get<Collider2D>().setEnabled(false);
    }
    GameObject& box = rig.dynamicBox("box", {0, 3});
    if (std::string(groundKind) == "edge chain") box.get<Body2D>().setVelocity({3, 0});
    rig.run(250);
    EXPECT_NEAR(box.position().y, 0.5f, 0.02f);
    EXPECT_NEAR(box.get<Body2D>().velocity().y, 0, 1e-3f);
    EXPECT_TRUE(box.get<Body2D>().isSleeping());
    EXPECT_EQ(rig.count(Kind::CollisionEnter, box, *g), 1);
    EXPECT_EQ(rig.count(Kind::CollisionEnter), 1);
  }
}

// At speed 5 for 100 steps of 0.02 s the car covers 10 units, from x = -5 to 5. Its half width and
// the zone's are both 0.5, so they overlap while the car's centre is between -1 and 1, and it ends
// well clear of the zone. Gravity is off so that it crosses level.
TEST(Physics, BodyPassingThroughTriggerEntersAndExitsOnce) {
  Rig rig;
  GameObject& zone = rig.box("zone", {0, 0}, {1, 4}, nullptr, true);
  GameObject& car = rig.dynamicBox("car", {-5, 0});
  car.get<Body2D>().setGravityScale(0);
  car.get<Body2D>().setVelocity({5, 0});
  rig.run(100);
  ASSERT_GT(car.position().x, 3);
  ASSERT_EQ(rig.events.size(), 2u);
  EXPECT_EQ(rig.events[0].kind, Kind::TriggerEnter);
  EXPECT_EQ(rig.events[1].kind, Kind::TriggerExit);
  for (const ContactEvent& e : rig.events) {
    // Which side of the event the zone is on is left open, but the colliders must be on the same
    // sides as their objects: if a is the zone, colliderA is the zone's collider.
    const bool zoneFirst = e.a.get() == &zone;
    EXPECT_EQ(zoneFirst ? e.colliderA : e.colliderB, &zone.get<Collider2D>());
    EXPECT_EQ(zoneFirst ? e.colliderB : e.colliderA, &car.get<Collider2D>());
  }
}

// A wheel turning in place keeps its broadphase box, so the trigger test passes over the still
// triggers it was found clear of. A trigger set down on it by hand and then still keeps the overlap
// it found until it leaves; a trigger the wheel grows into is entered.
TEST(Physics, ATurningWheelKeepsTheOverlapsOfStillTriggers) {
  // The wheel is a circle at the origin with neither gravity nor angular drag, so it turns without
  // moving. The gate's lower edge is at 0.9 - 0.05 = 0.85, outside the first radius of 0.5, and
  // the zone starts far off at x = 5, hence no events in the first 20 frames.
  Rig rig;
  GameObject& wheel = rig.dynamicBox("wheel", {0, 0});
  auto& rim = wheel.get<Collider2D>();
  rim.shape = Collider2D::Shape::Circle;
  rim.radius = 0.5f;
  wheel.get<Body2D>().setGravityScale(0);
  wheel.get<Body2D>().setAngularDrag(0);
  wheel.get<Body2D>().setAngularVelocity(90);
  GameObject& zone = rig.box("zone", {5, 0}, {0.5f, 0.5f}, nullptr, true);
  GameObject& gate = rig.box("gate", {0, 0.9f}, {0.2f, 0.1f}, nullptr, true);
  rig.run(20);
  ASSERT_TRUE(rig.events.empty());

  zone.setPosition({0.2f, 0, 0});
  rig.run(30);
  EXPECT_EQ(rig.count(Kind::TriggerEnter, zone, wheel), 1);
  // Thirty frames of turning under a still zone must not drop the overlap. If the trigger test
  // forgot pairs it had passed over, an exit would show up here, or a second enter above.
  EXPECT_EQ(rig.count(Kind::TriggerExit, zone, wheel), 0);

  zone.setPosition({5, 0, 0});
  rig.run(30);
  EXPECT_EQ(rig.count(Kind::TriggerExit, zone, wheel), 1);

  // Written straight into the field, with no setter to announce it. The new radius of 0.95 passes
  // the gate's lower edge at 0.85, so the overlap comes from growth alone.
  rim.radius = 0.95f;
  rig.run(30);
  EXPECT_EQ(rig.count(Kind::TriggerEnter, gate, wheel), 1);
  EXPECT_EQ(rig.count(Kind::TriggerExit, gate, wheel), 0);
  EXPECT_EQ(rig.events.size(), 3u);
  // At 90 degrees per second over 110 steps of 0.02 s the wheel turns about 198 degrees, which
  // tilt reads as about -162. A wheel that had gone to sleep or been stopped would make the rest
  // of the test meaningless.
  EXPECT_GT(std::fabs(tilt(wheel)), 10);  // it did turn
}

TEST(Physics, TriggersMeetWhateverTheBodyTypes) {
  // Box2D pairs none of these; the host finds their overlaps itself.
  struct Case {
    // A null type means a bare collider with no body. moveByHand is for the case in which the
    // trigger has no body to give a velocity to.
    const char* name;
    const Body2D::Type* triggerType;
    const Body2D::Type* otherType;
    bool moveByHand;
  };
  // These are static because the cases keep their addresses.
  static const Body2D::Type kinematic = Body2D::Type::Kinematic, fixed = Body2D::Type::Static;
  for (const Case& c : {Case{"kinematic trigger meets collider", &kinematic, nullptr, false},
                        Case{"kinematic trigger meets static body", &kinematic, &fixed, false},
                        Case{"kinematic trigger meets kinematic body", &kinematic, &kinematic, false},
                        Case{"collider trigger moved by hand onto a collider", nullptr, nullptr, true}}) {
    SCOPED_TRACE(c.name);
    Rig rig;
    GameObject& trigger = rig.box("trigger", {-3, 0}, {1, 1}, c.triggerType, true);
    GameObject& other = rig.box("other", {0, 0}, {1, 1}, c.otherType);
    // By hand, the two first spend five frames apart, so the overlap has to be noticed from the
    // move and not from the first look at the scene. By velocity, 6 for 25 steps of 0.02 s takes
    // the trigger from x = -3 to about 0, where it still overlaps the other object and so may not
    // report an exit.
    if (c.moveByHand) {
      rig.run(5);
      trigger.setPosition({0.2f, 0, 0});
    } else {
      trigger.get<Body2D>().setVelocity({6, 0});
    }
    rig.run(25);
    EXPECT_EQ(rig.count(Kind::TriggerEnter, trigger, other), 1);
    EXPECT_EQ(rig.count(Kind::TriggerExit, trigger, other), 0);
  }
}

// The building carries a trigger and a solid collider that cover each other, and they must not
// report one another because they belong to the same object. The piece is a child but an object of
// its own, so the trigger does report it, and that is the single event.
TEST(Physics, TriggerReportsOtherObjectsOnly) {
  Rig rig;
  GameObject& building = rig.box("building", {0, 0}, {2, 2}, nullptr, true);
  building.add<Collider2D>().size = {2, 2};  // its solid press collider
  GameObject& piece = rig.object("piece", {0, 0}, &building);
  piece.add<Collider2D>().size = {0.5f, 0.5f};
  rig.run(3);
  ASSERT_EQ(rig.events.size(), 1u);
  EXPECT_EQ(rig.count(Kind::TriggerEnter, building, piece), 1);
}

// Switching a collider off acts at two moments: the hit test leaves it out at once, while the
// trigger exit comes with the next frame. The zone covers the tested point as well, but as a
// trigger it is not among the hits.
TEST(Physics, DisabledColliderLosesContactsTriggersAndHits) {
  Rig rig;
  GameObject& g = rig.ground();
  GameObject& zone = rig.box("zone", {0, 0.5f}, {3, 1}, nullptr, true);
  GameObject& box = rig.dynamicBox("box", {0, 0.5f});
  rig.run(50);
  ASSERT_EQ(rig.count(Kind::TriggerEnter, zone, box), 1);
  ASSERT_EQ(rig.physics.hitTest(rig.scene, {0, 0.5f}), std::vector<Collider2D*>{&box.get<Collider2D>()});

  box.get<Collider2D>().setEnabled(false);
  EXPECT_TRUE(rig.physics.hitTest(rig.scene, {0, 0.5f}).empty());
  rig.run(1);
  EXPECT_EQ(rig.count(Kind::TriggerExit, zone, box), 1);
  rig.run(40);
  EXPECT_LT(box.position().y, -1) << "a box without its collider falls through the ground";

  // Switched on again it collides and triggers anew.
  box.setPosition({0, 0.5f, 0});
  // The fall left the body with a downward speed. Cleared, it starts from rest at the height where
  // it stands on the ground.
  box.get<Body2D>().setVelocity({});
  box.get<Collider2D>().setEnabled(true);
  rig.run(25);
  EXPECT_NEAR(box.position().y, 0.5f, 0.02f);
  // Both counts are 2 over the whole test: the contacts from before the switch were dropped, so
  // the same pairs begin anew and are not taken as continued.
  EXPECT_EQ(rig.count(Kind::TriggerEnter, zone, box), 2);
  EXPECT_EQ(rig.count(Kind::CollisionEnter, g, box), 2);
}

TEST(Physics, TriggersFollowWhatGameCodeWritesIntoColliders) {
  // Fields written straight into the components, and transforms changed from above, reach the
  // trigger test at the next frame: a resting trigger still sees what changes around it.
  Rig rig;
  // The zone reaches to x = 1 and the crate starts at 2.75, so they are apart. Nothing here has a
  // body or moves by itself; the changes to come are the writes below.
  GameObject& zone = rig.box("zone", {0, 0}, {2, 2}, nullptr, true);
  GameObject& holder = rig.object("holder", {0, 0});
  GameObject& crate = rig.object("crate", {3, 0}, &holder);
  auto& box = crate.add<Collider2D>();
  box.size = {0.5f, 0.5f};
  rig.run(5);
  ASSERT_EQ(rig.count(Kind::TriggerEnter), 0);

  // A width of 5 around x = 3 reaches from 0.5 to 5.5, past the zone's edge at 1.
  box.size = {5, 0.5f};  // now reaches into the zone
  rig.run(2);
  EXPECT_EQ(rig.count(Kind::TriggerEnter, zone, crate), 1);
  box.categoryBits = 0x0002;                 // the zone's mask still holds it
  // Category 0x0002 and mask 0x0001 share no bit, so the pair is filtered out and the overlap ends
  // although no shape has moved.
  zone.get<Collider2D>().maskBits = 0x0001;  // and now not
  rig.run(2);
  EXPECT_EQ(rig.count(Kind::TriggerExit, zone, crate), 1);
  // The mask is opened again and the crate shrunk in the same gap between frames. The trigger test
  // sees just the final state, in which the two are apart, so the count of enters stays at 1.
  zone.get<Collider2D>().maskBits = 0xFFFF;
  box.size = {0.5f, 0.5f};
  rig.run(2);
  EXPECT_EQ(rig.count(Kind::TriggerEnter, zone, crate), 1);

  holder.setLocalScale({0.1f, 1, 1});  // moves the crate to x = 0.3, inside
  rig.run(2);
  EXPECT_EQ(rig.count(Kind::TriggerEnter, zone, crate), 2);
  // The crate follows its holder to x = 10.3. Neither move touched the crate or its collider, so
  // the trigger test has to notice a change in an ancestor's transform.
  holder.setPosition({10, 0, 0});
  rig.run(2);
  EXPECT_EQ(rig.count(Kind::TriggerExit, zone, crate), 2);
  EXPECT_EQ(rig.events.size(), 4u);
}

// Starts with a trigger whose filter, 0x0010, matches nothing of the rock's 0x0004, although the
// two overlap. The second trigger does match, and the rock is asleep by then: the overlap must be
// found without the rock moving or waking by itself.
TEST(Physics, NewTriggerMeetsCollidersNoTriggerCouldMeetBefore) {
  Rig rig;
  GameObject& a = rig.box("a", {0, 0}, {1, 1}, nullptr, true);
  a.get<Collider2D>().categoryBits = 0x0010;
  a.get<Collider2D>().maskBits = 0x0010;
  GameObject& rock = rig.dynamicBox("rock", {0.2f, 0});
  rock.get<Body2D>().setGravityScale(0);
  rock.get<Collider2D>().categoryBits = 0x0004;
  rock.get<Collider2D>().maskBits = 0x0004;
  rig.run(5);
  ASSERT_TRUE(rig.events.empty());
  // A second trigger whose filter lets it meet the rock, where the rock sleeps.
  rig.run(60);
  ASSERT_TRUE(rock.get<Body2D>().isSleeping());
  GameObject& b = rig.box("b", {0, 0}, {1, 1}, nullptr, true);
  b.get<Collider2D>().categoryBits = 0x0004;
  b.get<Collider2D>().maskBits = 0x0004;
  rig.run(2);
  EXPECT_EQ(rig.count(Kind::TriggerEnter, b, rock), 1);
  EXPECT_EQ(rig.count(Kind::TriggerEnter, a, b), 0) << "their filters keep the triggers apart";
  // The rock pushed out by hand leaves the new trigger.
  rock.setPosition({4, 0, 0});
  rig.run(2);
  EXPECT_EQ(rig.count(Kind::TriggerExit, b, rock), 1);
  EXPECT_EQ(rig.events.size(), 2u);
}

// Neither p nor q has a body, so they move when the test moves them. Both begin inside the left
// trigger, and their enters come as p, then q, the order in which they were made.
TEST(Physics, TriggerEventsOfAStepComeExitsFirstInColliderOrder) {
  // Two resting triggers, and a sweeper moved by hand from the first's colliders to the second's.
  Rig rig;
  GameObject& left = rig.box("left", {-2, 0}, {1, 1}, nullptr, true);
  GameObject& right = rig.box("right", {2, 0}, {1, 1}, nullptr, true);
  GameObject& p = rig.box("p", {-2, 0}, {0.5f, 0.5f});
  GameObject& q = rig.box("q", {-2, 0.2f}, {0.5f, 0.5f});
  rig.run(2);
  ASSERT_EQ(rig.events.size(), 2u);
  EXPECT_EQ(rig.events[0].colliderB, &p.get<Collider2D>());
  EXPECT_EQ(rig.events[1].colliderB, &q.get<Collider2D>());
  rig.events.clear();
  // q is moved before p, the reverse of the order they were made in. The expected list still has p
  // first in both halves, so the order of events cannot come from the order of the moves.
  q.setPosition({2, 0, 0});
  p.setPosition({2, 0.2f, 0});
  rig.run(1);
  ASSERT_EQ(rig.events.size(), 4u);
  const std::vector<std::pair<Kind, std::pair<const GameObject*, const GameObject*>>> expected{
      {Kind::TriggerExit, {&left, &p}},
      {Kind::TriggerExit, {&left, &q}},
      {Kind::TriggerEnter, {&right, &p}},
      {Kind::TriggerEnter, {&right, &q}}};
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rig.events[i].kind, expected[i].first);
    EXPECT_EQ(rig.events[i].a.get(), expected[i].second.first);
    EXPECT_EQ(rig.events[i].b.get(), expected[i].second.second);
  }
}

// The car makes the same crossing as in the single trigger test, ten frames of it before the other
// body is sent away and ninety after. It must still enter and leave exactly once, and the lost
// body must add no event of its own.
TEST(Physics, BodyFarOffLeavesTheOtherTriggersWorking) {
  // A body sent very far (or to NaN) makes Box2D's broadphase boxes unreliable; the trigger test
  // then queries around every trigger, and the rest of the world goes on as before.
  Rig rig;
  GameObject& zone = rig.box("zone", {0, 0}, {1, 4}, nullptr, true);
  GameObject& car = rig.dynamicBox("car", {-5, 0});
  car.get<Body2D>().setGravityScale(0);
  car.get<Body2D>().setVelocity({5, 0});
  GameObject& lost = rig.dynamicBox("lost", {20, 0});
  rig.run(10);
  lost.setPosition({1e20f, 0, 0});
  rig.run(90);
  ASSERT_GT(car.position().x, 3);
  EXPECT_EQ(rig.count(Kind::TriggerEnter, zone, car), 1);
  EXPECT_EQ(rig.count(Kind::TriggerExit, zone, car), 1);
  EXPECT_EQ(rig.events.size(), 2u);
}

TEST(Physics, BodyOutOfSimulationOrInactiveIsOutOfTheWorld) {
  for (const bool byActiveFlag : {false, true}) {
    SCOPED_TRACE(byActiveFlag ? "inactive object" : "not simulated");
    Rig rig;
    rig.ground();
    GameObject& zone = rig.box("zone", {0, 2}, {3, 1}, nullptr, true);
    GameObject& box = rig.dynamicBox("box", {0, 2});
    rig.run(1);
    ASSERT_EQ(rig.count(Kind::TriggerEnter, zone, box), 1);
    // Two ways to take the box out of the world, by its object's active flag or by its body's
    // simulated flag. The expectations below are the same for both.
    const auto setIn = [&](bool in) {
      if (byActiveFlag)
        box.setActive(in);
      else
        box.get<Body2D>().setSimulated(in);
    };
    setIn(false);
    rig.run(25);
    EXPECT_NEAR(box.position().y, 2, 0.05f) << "it neither falls";
    EXPECT_EQ(rig.count(Kind::TriggerExit, zone, box), 1) << "nor overlaps";
    EXPECT_TRUE(rig.physics.hitTest(rig.scene, box.position().xy()).empty()) << "nor takes hits";
    // The box takes up its fall from the height where it was held, so after 50 more steps it has
    // to be on the ground at 0.5.
    setIn(true);
    rig.run(50);
    EXPECT_NEAR(box.position().y, 0.5f, 0.02f);
  }
}

// The bridge's top is at 2 + 0.25, so the car rests with its centre at 2.75. It must be asleep
// before the change, since a sleeping body whose support goes away would hang in the air unless
// something wakes it. There is no ground, so both fall freely.
TEST(Physics, StaticBodyMadeDynamicFallsAndWakesWhatRestsOnIt) {
  Rig rig;
  static const Body2D::Type fixed = Body2D::Type::Static;
  GameObject& bridge = rig.box("bridge", {0, 2}, {4, 0.5f}, &fixed);
  GameObject& car = rig.dynamicBox("car", {0, 2.75f});
  rig.run(100);
  ASSERT_NEAR(bridge.position().y, 2, 1e-6f);
  ASSERT_TRUE(car.get<Body2D>().isSleeping());

  for (int i = 0; i < 10; ++i) {  // the game asks for it every frame
    // After the first call the type is already Dynamic. Repeating the call must not reset the
    // body, or the bridge would never gather speed.
    bridge.get<Body2D>().setBodyType(Body2D::Type::Dynamic);
    rig.run(1);
  }
  rig.run(40);
  EXPECT_LT(bridge.position().y, 0);
  EXPECT_LT(car.position().y, 1);
}

TEST(Physics, ForceActsInTheFirstStepOfTheNextFrame) {
  Rig rig;
  GameObject& box = rig.dynamicBox("box", {0, 0});
  Body2D& body = box.get<Body2D>();
  body.setGravityScale(0);
  body.massOverride = 2;
  // The override is a plain field, and a frame has to run before the body's mass shows it.
  rig.run(1);
  ASSERT_FLOAT_EQ(body.mass(), 2);

  body.addForce({10, 0});
  body.addForce({10, 0});
  body.addTorque(1);
  // Half a step's time is kept for later. With the three steps' worth that follows, the world
  // holds 3.5 steps and takes 3.
  rig.run(1, kDt / 2);  // no step: the force waits
  EXPECT_EQ(body.velocity().x, 0);
  rig.run(1, kDt * 3);  // three steps, the force in the first only
  EXPECT_EQ(rig.physics.stepsTaken(), 3);
  // The two forces add up to 20 on a mass of 2, an acceleration of 10, which gives 0.2 over one
  // step of 0.02 s. Acting in all three steps, it would have given 0.6.
  EXPECT_NEAR(body.velocity().x, 20.0f / 2 * kDt, 1e-5f);
  EXPECT_GT(body.angularVelocity(), 0);
  rig.run(5);
  EXPECT_NEAR(body.velocity().x, 20.0f / 2 * kDt, 1e-5f) << "and is gone after it";
}

// Time that is zero, negative or not a number takes no step and must not spoil the time kept for
// later frames. A frame of 1/30 s holds about 1.67 steps, so frames take one or two, and thirty of
// them about 50.
TEST(Physics, FixedStepsFromScaledTime) {
  Rig rig;
  rig.dynamicBox("box", {0, 0});
  for (const float bad : {0.0f, -1.0f, std::nanf("")}) {
    rig.physics.advance(rig.scene, bad);
    EXPECT_EQ(rig.physics.stepsTaken(), 0);
  }
  int steps = 0;
  for (int i = 0; i < 30; ++i) {
    rig.physics.advance(rig.scene, 1.0f / 30);
    EXPECT_GE(rig.physics.stepsTaken(), 1);
    EXPECT_LE(rig.physics.stepsTaken(), 2);
    steps += rig.physics.stepsTaken();
  }
  EXPECT_NEAR(steps, 50, 1);

  // Ten seconds would be some 500 steps; the cap stops it. Were the rest carried over, the quarter
  // step of the next frame would hit the cap again instead of taking at most one step.
  rig.physics.advance(rig.scene, 10);
  EXPECT_EQ(rig.physics.stepsTaken(), PhysicsWorld::kMaxStepsPerFrame);
  rig.physics.advance(rig.scene, kDt / 4);
  EXPECT_LE(rig.physics.stepsTaken(), 1) << "the excess of a long frame is dropped";
}

// Turning at -90 degrees per second for one second gives -90, which reads as 270. The second half
// goes the other way, from the object to the body: the hit test has to find the new place before
// any frame has run.
TEST(Physics, ObjectFollowsBodyAndBodyFollowsHand) {
  Rig rig;
  GameObject& box = rig.dynamicBox("box", {0, 5});
  Body2D& body = box.get<Body2D>();
  body.setGravityScale(0);
  body.setAngularDrag(0);
  body.setAngularVelocity(-90);
  rig.run(50);
  EXPECT_NEAR(box.rotation(), 270, 0.5f) << "Euler angles read in [0, 360)";
  EXPECT_NEAR(box.eulerAngles().z, 270, 0.5f);

  box.setPosition({3, 1, 7});
  EXPECT_EQ(rig.physics.hitTest(rig.scene, {3, 1}).size(), 1u) << "the body moved at once";
  rig.run(1);
  EXPECT_NEAR(box.position().x, 3, 1e-5f);
  EXPECT_NEAR(box.position().y, 1, 1e-5f);
  EXPECT_EQ(box.position().z, 7) << "z is the object's own";
}

// The holder's scale doubles sizes and local distances: boxes of 0.5 become 1 wide, and the
// wheel's local 0.75 becomes 1.5. The cart has the one body here, so its level rest and the fixed
// distance show that both colliders belong to it.
TEST(Physics, ChildCollidersShapeTheirAncestorsBody) {
  // A cart: a body with a wheel box on a child 1.5 to its right, on a parent scaled twice.
  Rig rig;
  rig.ground();
  GameObject& holder = rig.object("holder", {0, 0});
  holder.setLocalScale({2, 2, 1});
  GameObject& cart = rig.object("cart", {0, 2}, &holder);
  cart.add<Body2D>();
  cart.add<Collider2D>().size = {0.5f, 0.5f};
  GameObject& wheel = rig.object("wheel", {0, 0}, &cart);
  wheel.setLocalPosition({0.75f, 0, 0});
  wheel.add<Collider2D>().size = {0.5f, 0.5f};
  rig.run(150);
  // Scaled twice: two boxes of 1 x 1, 1.5 apart, resting side by side on the ground.
  EXPECT_NEAR(cart.position().y, 0.5f, 0.02f);
  EXPECT_NEAR(wheel.position().y, 0.5f, 0.02f);
  EXPECT_NEAR(wheel.position().x - cart.position().x, 1.5f, 1e-3f);
  EXPECT_NEAR(tilt(cart), 0, 0.1f);
  Vec2 min, max;
  // The bounds are in world units, with scale and pose applied: 1 wide, with the bottom on the
  // ground at 0.
  wheel.get<Collider2D>().bounds(min, max);
  EXPECT_NEAR(max.x - min.x, 1, 1e-3f);
  EXPECT_NEAR(min.y, 0, 0.02f);
}

// The building spans y = 0 to 2 and the piece starts inside it at 1.5. With a mask of 0 the
// building's collider collides with nothing, so the piece drops to the ground at 0.5 as if the
// building were not there.
TEST(Physics, MaskBitsKeepAPressColliderOffItsPieces) {
  Rig rig;
  rig.ground();
  GameObject& building = rig.box("building", {0, 1}, {2, 2});
  building.get<Collider2D>().maskBits = 0;
  GameObject& piece = rig.object("piece", {0, 1.5f}, &building);
  piece.add<Body2D>();
  piece.add<Collider2D>();
  rig.run(100);
  EXPECT_NEAR(piece.position().y, 0.5f, 0.02f) << "the piece falls through the press collider";
  EXPECT_NEAR(piece.position().x, 0, 1e-3f);
  EXPECT_EQ(rig.count(Kind::CollisionEnter, building, piece), 0);
  // The mask has no say in hit tests: the building still takes the press. By now the piece spans 0
  // to 1, so at 1.8 the building is alone.
  const std::vector<Collider2D*> hits = rig.physics.hitTest(rig.scene, {0, 1.8f});
  EXPECT_EQ(hits, std::vector<Collider2D*>{&building.get<Collider2D>()});
}

// A higher sorting order comes first, and among equals the object made later. The board has no
// renderer and yet comes before the raised box of order 2, so it ranks by the order 5 of the sign
// above it.
TEST(Physics, HitTestPutsWhatIsDrawnOnTopFirst) {
  Rig rig;
  GameObject& early = rig.box("early", {0, 0}, {2, 2});
  GameObject& late = rig.box("late", {0.5f, 0}, {2, 2});
  GameObject& parent = rig.object("sign", {0, 0});
  parent.add<SpriteRenderer>().sortingOrder = 5;
  GameObject& child = rig.object("board", {0, 0}, &parent);
  child.add<Collider2D>();
  GameObject& raised = rig.box("raised", {0, 0}, {2, 2});
  raised.add<SpriteRenderer>().sortingOrder = 2;
  rig.box("zone", {0, 0}, {3, 3}, nullptr, true);  // triggers take no presses
  rig.box("elsewhere", {5, 0}, {1, 1});
  GameObject& off = rig.box("off", {0, 0}, {2, 2});
  off.get<Collider2D>().setEnabled(false);

  const std::vector<Collider2D*> hits = rig.physics.hitTest(rig.scene, {0.2f, 0});
  EXPECT_EQ(hits, (std::vector<Collider2D*>{&child.get<Collider2D>(), &raised.get<Collider2D>(),
                                            &late.get<Collider2D>(), &early.get<Collider2D>()}));
  // At x = -0.8 just the early and the raised box remain: they start at -1, while the board is too
  // narrow to reach that far.
  EXPECT_EQ(rig.physics.hitTest(rig.scene, {-0.8f, 0}).size(), 2u) << "\"late\" starts at -0.5";
}

// The first joint names no other body, so its otherAnchor is a point in the world: a's local (0,
// 1) is at (0, 6) from the start. The second pins b's left side to a's right side, both at (1, 5)
// when the scene is built, so the gap starts at 0 and has to stay there for all three kinds.
TEST(Physics, JointsHoldTheirBodies) {
  for (const JointDef::Kind kind :
       {JointDef::Kind::Revolute, JointDef::Kind::Distance, JointDef::Kind::Weld}) {
    SCOPED_TRACE(static_cast<int>(kind));
    Rig rig;
    GameObject& a = rig.dynamicBox("a", {0, 5});
    GameObject& b = rig.dynamicBox("b", {2, 5});
    auto& ja = a.add<Joint2D>();  // a hangs from the world at (0, 6)
    ja.def.kind = JointDef::Kind::Revolute;
    ja.def.anchor = {0, 1};
    ja.def.otherAnchor = {0, 6};
    auto& jb = b.add<Joint2D>();
    jb.def.kind = kind;
    jb.def.other = &a;
    jb.def.anchor = {-1, 0};
    jb.def.otherAnchor = {1, 0};
    b.get<Body2D>().setVelocity({0, 3});
    rig.run(100);
    const Vec2 top = a.localToWorld({0, 1});
    EXPECT_NEAR(top.x, 0, 0.02f);
    EXPECT_NEAR(top.y, 6, 0.02f);
    const Vec2 pa = a.localToWorld({1, 0}), pb = b.localToWorld({-1, 0});
    const Vec2 gap = pa - pb;
    EXPECT_NEAR(std::sqrt(gap.x * gap.x + gap.y * gap.y), 0, 0.02f);
    // The weld holds the angle too. The other two kinds leave b free to turn about the shared
    // point, so nothing is expected of their angles.
    if (kind == JointDef::Kind::Weld) {
      EXPECT_NEAR(tilt(b) - tilt(a), 0, 0.5f);
    }
  }
}

// The static box carries the other through the weld for 25 steps, which shows that the joint
// works. After the box is removed, b has to fall even though its joint component is still there.
TEST(Physics, JointToARemovedBodyIsGoneForGood) {
  Rig rig;
  GameObject& a = rig.dynamicBox("a", {0, 5});
  GameObject& b = rig.dynamicBox("b", {2, 5});
  a.get<Body2D>().setBodyType(Body2D::Type::Static);
  auto& j = b.add<Joint2D>();
  j.def.kind = JointDef::Kind::Weld;
  j.def.other = &a;
  j.def.anchor = {-1, 0};
  j.def.otherAnchor = {1, 0};
  rig.run(25);
  EXPECT_NEAR(b.position().y, 5, 0.05f) << "held up by the static box";
  rig.scene.destroy(a);
  rig.scene.removeDestroyed();
  rig.run(25);
  EXPECT_LT(b.position().y, 4);
}

// Without an override the mass is density times area: 3 x (2 x 1) = 6, and 1 x 2 = 2 at the end.
// The override wins while it is set, and a frame has to run before a changed field is seen.
TEST(Physics, MassFromOverrideOrDensity) {
  Rig rig;
  GameObject& box = rig.box("box", {0, 0}, {2, 1});
  Body2D& body = box.add<Body2D>();
  body.density = 3;
  rig.run(1);
  EXPECT_NEAR(body.mass(), 6, 1e-4f);
  body.massOverride = 0.5f;
  rig.run(1);
  EXPECT_NEAR(body.mass(), 0.5f, 1e-6f);
  body.setBodyType(Body2D::Type::Kinematic);
  body.setBodyType(Body2D::Type::Dynamic);
  EXPECT_NEAR(body.mass(), 0.5f, 1e-6f) << "kept across a change of type";
  body.massOverride.reset();
  body.density = 1;
  rig.run(1);
  EXPECT_NEAR(body.mass(), 2, 1e-4f);
}

TEST(Physics, BodyFreedToTurnKeepsTheInertiaOfTheShapesItHad) {
  // A body of fixed rotation whose collider goes off keeps the mass it had; freed to turn, it needs
  // the inertia of that shape too (Box2D gives a body of fixed rotation none, and asserted on it).
  Rig rig;
  // The collider sits one unit off the body's origin, so the inertia depends on the offset as well
  // as on the size. The two bodies differ just in whether they may turn.
  const auto offCentre = [&](const std::string& name, bool fixedRotation) -> Body2D& {
    GameObject& o = rig.object(name, {0, 5});
    Body2D& body = o.add<Body2D>();
    body.fixedRotation = fixedRotation;
    o.add<Collider2D>().offset = {1, 0};
    return body;
  };
  Body2D& wasFixed = offCentre("was fixed", true);
  Body2D& free = offCentre("free", false);
  rig.run(1);
  // Switching the colliders off in one frame and freeing the rotation in the next means that there
  // is no shape left to work out the inertia from at that moment.
  for (Body2D* b : {&wasFixed, &free}) b->gameObject().get<Collider2D>().setEnabled(false);
  rig.run(1);
  wasFixed.fixedRotation = false;
  for (Body2D* b : {&wasFixed, &free}) b->addTorque(10);
  rig.run(2);
  EXPECT_GT(free.angularVelocity(), 1);
  // The same torque for the same time gives the same turning speed only if the inertias agree. The
  // tolerance is a thousandth of the speed itself.
  EXPECT_NEAR(wasFixed.angularVelocity(), free.angularVelocity(), 1e-3f * free.angularVelocity());
  EXPECT_NEAR(wasFixed.mass(), free.mass(), 1e-6f);
}

TEST(Physics, StaticBodyGivenAVelocityStaysPut) {
  // A velocity given before the world takes the body up is not a static body's: it neither drifts
  // nor carries what lands on it.
  Rig rig;
  static const Body2D::Type fixed = Body2D::Type::Static;
  GameObject& slab = rig.box("slab", {0, 0}, {6, 1}, &fixed);
  slab.get<Body2D>().setVelocity({3, 0});
  slab.get<Body2D>().setAngularVelocity(30);
  GameObject& box = rig.dynamicBox("box", {0, 1.5f});
  rig.run(50);
  EXPECT_EQ(slab.get<Body2D>().velocity(), Vec2{});
  EXPECT_EQ(slab.get<Body2D>().angularVelocity(), 0);
  EXPECT_NEAR(box.position().x, 0, 0.01f);
  EXPECT_NEAR(box.position().y, 1, 0.02f);
  // The point lies just inside the slab's top right corner at (3, 0.5). Turned by the 30 degrees
  // its angular velocity would give in this second, the slab would miss it.
  EXPECT_EQ(rig.physics.hitTest(rig.scene, {2.9f, 0.45f}), std::vector<Collider2D*>{&slab.get<Collider2D>()});
}

// Scaled by 1.5 along its length and then turned a quarter, the 2 x 1 plank is 1 wide and 3 tall.
// Around (1, 1) it reaches up to y = 2.5 and right to x = 1.5, so (1, 2.4) is inside and (1.6, 1)
// is outside.
TEST(Physics, ShapesFollowTheObjectsScaleAndRotation) {
  Rig rig;
  GameObject& plank = rig.box("plank", {1, 1}, {2, 1});
  plank.setLocalRotation(90);
  plank.setLocalScale({1.5f, 1, 1});
  Vec2 min, max;
  plank.get<Collider2D>().bounds(min, max);
  EXPECT_NEAR(max.x - min.x, 1, 1e-4f);
  EXPECT_NEAR(max.y - min.y, 3, 1e-4f);
  EXPECT_TRUE(plank.get<Collider2D>().overlapsPoint({1, 2.4f}));
  EXPECT_FALSE(plank.get<Collider2D>().overlapsPoint({1.6f, 1}));
  EXPECT_EQ(rig.physics.hitTest(rig.scene, {1, 2.4f}).size(), 1u);

  // A round polygon of 16 points is split for Box2D but takes hits whole.
  GameObject& wheel = rig.object("wheel", {5, 0});
  auto& c = wheel.add<Collider2D>();
  c.shape = Collider2D::Shape::Polygon;
  for (int i = 0; i < 16; ++i) c.points.push_back(rotate({1, 0}, 22.5f * static_cast<float>(i)));
  for (const Vec2 p : {Vec2{5.9f, 0}, Vec2{4.1f, 0}, Vec2{5, 0.9f}, Vec2{5, -0.9f}}) {
    // Exactly one hit, although Box2D holds the polygon as several pieces: the collider must not
    // be listed once for each piece.
    EXPECT_EQ(rig.physics.hitTest(rig.scene, p).size(), 1u);
    EXPECT_TRUE(c.overlapsPoint(p));
  }
  // The point is sqrt(0.75² + 0.75²) = 1.06 from the centre, beyond the corners at 1 but within
  // the bounding box. A test against the box alone would take it for a hit.
  EXPECT_TRUE(rig.physics.hitTest(rig.scene, {5.75f, 0.75f}).empty());
}

// A box of no height, a polygon whose points lie on one line and a circle of radius 0 have no
// area. They must be passed over instead of being handed to Box2D, also where a body, as on the
// flat box, is left with no shape at all.
TEST(Physics, DegenerateShapesTakeNoPart) {
  Rig rig;
  GameObject& flat = rig.box("flat", {0, 0}, {2, 0});
  GameObject& line = rig.object("line", {0, 0});
  auto& c = line.add<Collider2D>();
  c.shape = Collider2D::Shape::Polygon;
  c.points = {{0, 0}, {1, 0}, {2, 0}};
  GameObject& dot = rig.object("dot", {0, 0});
  auto& d = dot.add<Collider2D>();
  d.shape = Collider2D::Shape::Circle;
  d.radius = 0;
  flat.add<Body2D>();
  rig.run(5);
  EXPECT_TRUE(rig.physics.hitTest(rig.scene, {0, 0}).empty());
  EXPECT_TRUE(rig.events.empty());
}

// Each run builds its own world and seeds its own generator with the same number, so the pushes
// are the same. Frames of 1/30 s take one step or two, which brings the time carried between
// frames into the comparison as well.
TEST(Physics, IdenticalRunsGiveIdenticalPoses) {
  const auto runOnce = [] {
    Rig rig;
    rig.ground();
    std::vector<GameObject*> boxes;
    for (int row = 0; row < 8; ++row)
      for (int col = 0; col < 4; ++col)
        boxes.push_back(
            &rig.dynamicBox("b", {static_cast<float>(col) * 1.02f, 0.5f + static_cast<float>(row)}));
    rig.box("zone", {1.5f, 3}, {1, 1}, nullptr, true);  // trigger tests take part too
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> push(-30, 30);
    for (int frame = 0; frame < 120; ++frame) {
      for (GameObject* b : boxes) b->get<Body2D>().addForce({push(rng), push(rng)});
      rig.run(1, 1.0f / 30);
    }
    std::vector<float> poses;
    for (GameObject* b : boxes) {
      poses.push_back(b->position().x);
      poses.push_back(b->position().y);
      poses.push_back(b->rotation());
    }
    return std::make_pair(poses, rig.events.size());
  };
  const auto first = runOnce();
  const auto second = runOnce();
  ASSERT_EQ(first.first.size(), second.first.size());
  // Compares the bytes and not the values, so even a difference in the last bit or in the sign of
  // a zero fails.
  EXPECT_EQ(std::memcmp(first.first.data(), second.first.data(), first.first.size() * sizeof(float)), 0);
  EXPECT_EQ(first.second, second.second);
  // Guards the comparison above: two runs without any event would agree on nothing.
  EXPECT_GT(first.second, 0u);
}

TEST(Physics, ObjectsRemovedWhileTouchingLeaveNoTrace) {
  // Removed while touching the ground and overlapping a trigger, the body before the child collider
  // it carries.
  Rig rig;
  rig.ground();
  GameObject& zone = rig.box("zone", {0, 0.5f}, {3, 1}, nullptr, true);
  GameObject& cart = rig.dynamicBox("cart", {0, 0.5f});
  rig.object("wheel", {0.5f, 0.2f}, &cart).add<Collider2D>().size = {0.3f, 0.3f};
  GameObject& other = rig.dynamicBox("other", {0, 2});
  rig.run(60);
  // The other box has to be asleep on the cart, or its fall at the end would not show that the
  // removal woke it.
  ASSERT_TRUE(other.get<Body2D>().isSleeping());
  ASSERT_EQ(rig.count(Kind::TriggerEnter, zone, cart), 1);
  rig.scene.destroy(cart);
  rig.scene.removeDestroyed();
  // The earlier events name the cart, which is gone by now. They are dropped so that the loop
  // below judges just what is reported after the removal.
  rig.events.clear();
  rig.run(50);
  for (const ContactEvent& e : rig.events) {
    EXPECT_NE(e.a.get(), nullptr) << "no event names a removed object";
    EXPECT_NE(e.b.get(), nullptr);
  }
  EXPECT_NEAR(other.position().y, 0.5f, 0.02f) << "what rested on it woke and fell";
}

// The scene owns the components, so the references to them outlive the world. The world has to
// clear their handles as it goes, because a later write such as setVelocity would otherwise reach
// into freed Box2D memory.
TEST(Physics, WorldMayGoBeforeTheObjects) {
  auto scene = std::make_unique<Scene>("kept");
  auto world = std::make_unique<PhysicsWorld>();
  GameObject& box = scene->create("box");
  box.setPosition({0, 5, 0});
  Body2D& body = box.add<Body2D>();
  box.add<Collider2D>();
  auto& joint = box.add<Joint2D>();
  joint.def.kind = JointDef::Kind::Distance;
  world->advance(*scene, kDt);
  ASSERT_NE(body.handle, nullptr);
  world.reset();
  EXPECT_EQ(body.handle, nullptr);
  EXPECT_EQ(box.get<Collider2D>().handle, nullptr);
  EXPECT_EQ(joint.handle, nullptr);
  // With no world around, position and velocity are kept in the components. The next world starts
  // from them, which is why the speed still reads about 1 after its first step.
  box.setPosition({1, 5, 0});
  body.setVelocity({1, 0});

  PhysicsWorld next;  // the objects are taken up by the next world
  next.advance(*scene, kDt);
  EXPECT_NE(body.handle, nullptr);
  EXPECT_NEAR(body.velocity().x, 1, 0.01f);
  // Now the other way round: the objects go while the world still holds their bodies, and it must
  // be able to step on with another scene.
  scene.reset();
  Scene empty("empty");
  next.advance(empty, kDt);
  EXPECT_EQ(next.stepsTaken(), 1);
}

TEST(Physics, SceneFileBodiesCollidersAndJoints) {
  std::unique_ptr<Scene> scene = loadSceneFile(TREMOR_TEST_DIR "/scenes/physics-test.json");
  PhysicsWorld physics;
  // The world takes up the scene before the barrel is made and is synced again after it is moved,
  // so a template object joins a world that is already filled.
  physics.sync(*scene);
  GameObject& barrel = instantiateTemplate(*scene, *scene->templateNamed("Barrel"), nullptr);
  barrel.setPosition({13.5f, 2, 0});
  physics.sync(*scene);
  std::vector<ContactEvent> events;
  // 150 frames of 1/30 s are five seconds, time enough for the crate, the cart and the barrel to
  // come to rest.
  for (int i = 0; i < 150; ++i) {
    const std::vector<ContactEvent> e = physics.advance(*scene, 1.0f / 30);
    events.insert(events.end(), e.begin(), e.end());
  }
  const auto at = [&](const char* path) -> GameObject& { return *scene->find(path); };
  const auto near = [](Vec2 p, Vec2 q, float tolerance) {
    const Vec2 d = p - q;
    return std::sqrt(d.x * d.x + d.y * d.y) < tolerance;
  };

  GameObject& crate = at("crate");
  EXPECT_NEAR(crate.position().y, 0.5f, 0.02f);
  EXPECT_FLOAT_EQ(crate.get<Body2D>().mass(), 2);
  EXPECT_FLOAT_EQ(crate.get<Body2D>().drag(), 0.1f);
  // The crate may be on either side of the event. Just one enter may name it in the whole run.
  const auto entered = std::count_if(events.begin(), events.end(), [&](const ContactEvent& e) {
    return e.kind == ContactEvent::Kind::TriggerEnter && (e.a.get() == &crate || e.b.get() == &crate);
  });
  EXPECT_EQ(entered, 1);

  GameObject& lamp = at("lamp");
  EXPECT_TRUE(near(lamp.localToWorld({0, 0.3f}), {-5, 4.3f}, 0.05f)) << "hangs on its rod";

  GameObject& cart = at("cart");
  GameObject& trailer = at("cart/trailer");
  EXPECT_NEAR(cart.position().y, 0.25f, 0.02f);
  EXPECT_NEAR(trailer.position().y, 0.25f, 0.02f);
  EXPECT_TRUE(near(cart.localToWorld({0.75f, 0}), trailer.localToWorld({-0.75f, 0}), 0.02f));

  EXPECT_EQ(at("house").get<Collider2D>().maskBits, 0);
  EXPECT_NEAR(at("house/roof").position().y, 0, 0.03f) << "fell through its house's press collider";
  EXPECT_NEAR(barrel.position().y, 0.9f, 0.02f) << "rests on the hill's top edge";
  EXPECT_NEAR(barrel.get<Body2D>().mass(), 3, 1e-5f);

  GameObject& bridge = at("bridge");
  EXPECT_EQ(bridge.position().y, 2);
  bridge.get<Body2D>().setBodyType(Body2D::Type::Dynamic);
  // Half a second of free fall is about 1.2 units, which takes the bridge from 2 to below 1.
  for (int i = 0; i < 15; ++i) physics.advance(*scene, 1.0f / 30);
  EXPECT_LT(bridge.position().y, 1);
}

// Notes the contact and press steps the engine gives its object.
class ContactProbe : public Behaviour {
 public:
  // One list for all kinds of callback, so that a test can check their order as well as their
  // number.
  std::vector<std::string> seen;
  void onTriggerEnter2D(Collider2D& other) override { seen.push_back("enter " + other.gameObject().name()); }
  void onTriggerExit2D(Collider2D& other) override { seen.push_back("exit " + other.gameObject().name()); }
  void onCollisionEnter2D(const Collision2D& c) override { seen.push_back("hit " + c.gameObject->name()); }
  void onMouseDown() override { seen.push_back("press"); }
  static void registerClass(ClassBuilder<ContactProbe>&) {}
};
// Registers the class under the name the scene JSON below uses. It is at namespace scope, so that
// this happens before the tests run.
const ClassRegistration<ContactProbe> contactProbeRegistration("ContactProbe");

// The ground's top is at -2.5 + 0.5 = -2, so the crate comes to rest at -1.5, inside the zone that
// spans -2 to -1. On its way down it meets the zone before the ground, which fixes the order of
// its notes.
TEST(Physics, EngineDeliversContactsToBothObjectsAndPressesToTheTopCollider) {
  testing_support::GameRun run;
  run.loadJson(R"({"name": "t", "objects": [
    {"name": "Main Camera", "position": [0, 0, -15.48], "components": [{"type": "camera", "size": 5.5}]},
    {"name": "ground", "position": [0, -2.5],
     "components": [{"type": "collider", "size": [20, 1]}, {"behaviour": "ContactProbe"}]},
    {"name": "zone", "position": [0, -1.5],
     "components": [{"type": "collider", "size": [3, 1], "trigger": true}, {"behaviour": "ContactProbe"}]},
    {"name": "crate", "position": [0, 2],
     "components": [{"type": "body"}, {"type": "collider"}, {"behaviour": "ContactProbe"}]}]})");
  run.frames(60);
  const auto seen = [&](const char* path) { return run.get<ContactProbe>(path).seen; };
  EXPECT_NEAR(run.find("crate").position().y, -1.5f, 0.02f);
  EXPECT_EQ(seen("crate"), (std::vector<std::string>{"enter zone", "hit ground"}));
  // The zone rests on the ground: a trigger meets colliders whatever their bodies.
  EXPECT_EQ(seen("zone"), (std::vector<std::string>{"enter ground", "enter crate"}));
  EXPECT_EQ(seen("ground"), (std::vector<std::string>{"enter zone", "hit crate"}));

  run.click("crate");
  run.frames(1);
  EXPECT_EQ(seen("crate").back(), "press");
  EXPECT_EQ(seen("zone").size(), 2u) << "a trigger takes no press";
  // The lists of the zone and the ground keep their two entries: the press went to the crate
  // alone.
  EXPECT_EQ(seen("ground").size(), 2u);
}

// A body with nothing left to land on leaves the world below the floor, stays where it left, and
// comes back when it is moved by hand or gains a collider again.
TEST(Physics, ABodyFallenBelowEverythingLeavesTheWorldUntilMovedOrGivenACollider) {
  struct Case {
    const char* what;
    Vec2 at;
    bool colliderOn;
  };
  // The second piece keeps its collider but starts at x = 25, past the ground's end at 20. Both
  // fall for good, one for want of a collider and the other for want of anything below it.
  for (const Case& c : {Case{"its collider switched off", {0, 2}, false},
                        Case{"slid off the end of the ground", {25, 2}, true}}) {
    SCOPED_TRACE(c.what);
    Rig rig;
    rig.ground();
    GameObject& piece = rig.dynamicBox("piece", c.at);
    piece.get<Collider2D>().setEnabled(c.colliderOn);
    rig.run(30);
    EXPECT_EQ(rig.physics.bodiesRetired(), 0) << "still in reach of the ground";
    rig.run(120);
    ASSERT_EQ(rig.physics.bodiesRetired(), 1);
    const float left = piece.position().y;
    // Well under the ground's lower face at -1: the body is not taken out the moment it has passed
    // the floor.
    EXPECT_LT(left, -6);
    rig.run(30);
    EXPECT_EQ(piece.position().y, left) << "out of the world, it stays where it left";

    piece.get<Collider2D>().setEnabled(true);
    piece.setPosition({0, 3, 0});
    rig.run(150);
    // Back to 0 from 1, so the number is that of the bodies out of the world now, not a running
    // total.
    EXPECT_EQ(rig.physics.bodiesRetired(), 0);
    EXPECT_NEAR(piece.position().y, 0.5f, 0.02f) << "back, it lands on the ground";
  }
}

// The same fall as in the first case above, with a tuning that never retires the body. After three
// seconds it is far deeper than where the default tuning had let it go.
TEST(Physics, TheFullTuningKeepsFallenBodies) {
  Rig rig;
  rig.physics.tuning = PhysicsWorld::Tuning::full();
  rig.ground();
  GameObject& piece = rig.dynamicBox("piece", {0, 2});
  piece.get<Collider2D>().setEnabled(false);
  rig.run(150);
  EXPECT_EQ(rig.physics.bodiesRetired(), 0);
  EXPECT_LT(piece.position().y, -20) << "it keeps falling";
}

// Continuous collision runs only in steps where a body moves across a still collider far enough to
// pass through it: fast small bodies must still stop on a thin deck, whichever way it lies, static or
// kinematic, a box or a bare edge; a body crossing the thick ground slower than it could pass
// through it, and a car driving fast along a deck, do without.
TEST(Physics, FastBodiesDoNotPassThroughWhatTheyLandOn) {
  struct Case {
    const char* what;
    Vec2 size;
    Vec2 velocity;
    float deckThickness = 0.2f;
    float deckTilt = 0;  // degrees
    Body2D::Type deckType = Body2D::Type::Static;
    bool edge = false;
    // Height of the body's centre above the deck's top face, measured along the deck's normal. The
    // last case uses 0.21 for a car 0.4 high, which leaves a gap of 0.01.
    float startHeight = 3;
  };
  for (const Case& c :
       {Case{"a car driving down at full speed", {0.9f, 0.4f}, {6, -25}},
        Case{"a train car dropped fast", {1.6f, 0.5f}, {2, -40}}, Case{"a rock", {0.15f, 0.15f}, {3, -60}},
        Case{"a train car on a kinematic deck", {1.6f, 0.5f}, {2, -40}, 0.2f, 0, Body2D::Type::Kinematic},
        Case{"a rock at a tilted deck", {0.15f, 0.15f}, {25, -45}, 0.2f, 30},
        Case{"a rock at a bare edge", {0.15f, 0.15f}, {3, -60}, 0, 0, Body2D::Type::Static, true},
        Case{"a rock into the thick ground", {0.15f, 0.15f}, {0, -24}, 8},
        Case{"a car driving along the deck",
             {0.9f, 0.4f},
             {25, -1},
             0.2f,
             0,
             Body2D::Type::Static,
             false,
             0.21f}}) {
    SCOPED_TRACE(c.what);
    Rig rig;
    // The deck's top face passes through the origin.
    const float tilt = degToRad(c.deckTilt);
    // The unit normal of the deck. For a tilt of 30 degrees it is (-0.5, 0.87); for a level deck
    // it is (0, 1). Placing the deck's centre half a thickness back along it keeps the top face on
    // the origin for any tilt.
    const Vec2 up{-std::sin(tilt), std::cos(tilt)};
    GameObject& deck = rig.object("deck", up * (-c.deckThickness / 2));
    deck.setRotation(c.deckTilt);
    auto& collider = deck.add<Collider2D>();
    if (c.edge) {
      collider.shape = Collider2D::Shape::Edge;
      collider.points = {{-100, 0}, {100, 0}};
    } else {
      collider.size = {200, c.deckThickness};
    }
    if (c.deckType != Body2D::Type::Static) deck.add<Body2D>().setBodyType(c.deckType);
    static const Body2D::Type dynamic = Body2D::Type::Dynamic;
    GameObject& body = rig.box("body", up * c.startHeight, c.size, &dynamic);
    body.get<Body2D>().setVelocity(c.velocity);
    for (int i = 0; i < 100; ++i) {
      rig.run(1);
      const Vec3 at = body.position();
      // The dot product with the normal is the height of the body's centre above the top face. A
      // rock at speed 60 moves 1.2 units a step, more than the deck's 0.2 and its own 0.15
      // together, so it could be above in one step and below in the next. Looking after each step
      // names the one that failed.
      ASSERT_GT(at.x * up.x + at.y * up.y, 0) << "through the deck after " << i + 1 << " steps";
    }
  }
}

// A calm city holds still: stacked floors do not creep over ten minutes.
TEST(Physics, ACalmCityStandsStillForTenMinutes) {
  testing_support::GameRun run;
  run.load("scene-main");
  // Lets the city settle before its places are noted; otherwise the first landing would count as
  // creep.
  run.frames(90);
  std::vector<std::pair<GameObject*, Vec3>> pieces;
  for (GameObject* o : run.engine->scene().findWithTag("buildings"))
    if (o->body()) pieces.emplace_back(o, o->position());
  // Guards against passing on an empty list, for example if the tag no longer matched anything.
  ASSERT_GT(pieces.size(), 20u);
  // Five physics steps a frame, the most a frame takes: ten minutes in 6,000 frames.
  run.frames(6000, 0.1f);
  for (const auto& [o, at] : pieces) {
    const Vec3 now = o->position();
    EXPECT_NEAR(now.x, at.x, 0.01f) << o->path();
    EXPECT_NEAR(now.y, at.y, 0.01f) << o->path();
  }
}

// A piece of the city that fell out of the world is back, whole and in place, after the reload.
TEST(Physics, AFallenPieceLeavesTheSimulationAndTheReloadBringsItBack) {
  testing_support::GameRun run;
  run.load("scene-main");
  run.frames(30);
  GameObject* piece = nullptr;
  // Takes a piece that has a body and its own collider, and whose path leads back to it. Several
  // objects may share a path, and after the reload the path is what the test has to find the piece
  // by. The last match is kept.
  for (GameObject* o : run.engine->scene().findWithTag("buildings"))
    if (o->body() && o->tryGet<Collider2D>() && run.engine->tryFind(o->path()) == o) piece = o;
  ASSERT_NE(piece, nullptr);
  // Path and start are kept as values, and the piece is looked up again by path from here on once
  // its collider is off, so that nothing after the reload depends on the old pointer.
  const std::string path = piece->path();
  const Vec3 start = piece->position();
  piece->get<Collider2D>().setEnabled(false);
  run.frames(300);  // at the calm city's gravity scale of 0.15 it falls slowly
  EXPECT_GE(run.engine->physics.bodiesRetired(), 1) << run.find(path).position().y;
  EXPECT_LT(run.find(path).position().y, start.y - 5);

  run.engine->reloadScene();
  run.frames(2);
  EXPECT_EQ(run.engine->physics.bodiesRetired(), 0);
  EXPECT_NEAR(run.find(path).position().y, start.y, 0.05f);
  EXPECT_TRUE(run.find(path).get<Collider2D>().isEnabled());
}

}  // namespace
}  // namespace host
