// 2D bodies and colliders on Box2D. Game code sees only these classes; Box2D stays inside
// physics.cpp. The world creates and destroys the Box2D bodies; components describe them.
//
// The world's order, once per frame (PhysicsWorld::advance):
//   1. sync: adopt new bodies, colliders and joints of the scene; bring the world in line with the
//      components (simulated and enabled flags, active objects, shapes, moved body-less objects);
//   2. fixed steps of kStep from the accumulator, at most kMaxStepsPerFrame; forces added during the
//      last frame act in the first of them; after each step the trigger overlaps are tested;
//   3. the poses of moving bodies are written back to their objects;
//   4. the contacts collected during the steps are returned, for the engine to deliver.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "host/object.h"

namespace host {

class PhysicsWorld;

// A rigid body. It simulates in world space: the object follows its body, and moving the object by
// hand moves the body. Colliders on the object and on descendants without a body of their own make
// up its shape.
class Body2D final : public Component {
 public:
  enum class Type { Dynamic, Kinematic, Static };
  Body2D();
  ~Body2D() override;
  const char* kindName() const override { return "body"; }

  Type bodyType() const { return type_; }
  void setBodyType(Type t);
  // A body that is not simulated, or whose object is inactive, is out of the world: no contacts,
  // no triggers, no hits. It keeps its velocity for when it comes back.
  bool simulated() const { return simulated_; }
  void setSimulated(bool s);
  float gravityScale() const { return gravityScale_; }
  void setGravityScale(float g);
  float drag() const { return drag_; }
  void setDrag(float d);
  float angularDrag() const { return angularDrag_; }
  void setAngularDrag(float d);
  Vec2 velocity() const;
  void setVelocity(Vec2 v);
  float angularVelocity() const;  // degrees per second
  void setAngularVelocity(float degreesPerSecond);
  // A force at the centre of mass, acting in the next physics step; a torque likewise. Forces added
  // during one frame add up.
  void addForce(Vec2 force) { pendingForce_ = pendingForce_ + force; }
  void addTorque(float torque);
  // A change of momentum, at once.
  void addImpulse(Vec2 impulse);
  float mass() const;
  // Box2D lets a body that has come to rest sleep until something touches or moves it.
  bool isSleeping() const;
  bool fixedRotation = false;
  // Mass from the colliders' areas times density, unless given; a body whose colliders are all off
  // keeps the mass it had, and falls.
  float density = 1;
  std::optional<float> massOverride;

  // The object was moved by hand: the body follows it.
  void transformChanged();

  // The physics world's own handle; opaque to everyone else.
  void* handle = nullptr;

 private:
  friend class PhysicsWorld;
  Type type_ = Type::Dynamic;
  bool simulated_ = true;
  float gravityScale_ = 1;
  float drag_ = 0;
  float angularDrag_ = 0.05f;
  Vec2 pendingForce_;
  float pendingTorque_ = 0;
  // Held until the body is in a world.
  Vec2 velocity_;
  float angularVelocity_ = 0;
  Vec2 pendingImpulse_;
};

// A shape in the object's local space (scaled by the object's scale), attached to the body of the
// object, or else of its nearest ancestor with one, or else to a static body of its own.
class Collider2D final : public Component {
 public:
  enum class Shape { Box, Circle, Polygon, Edge };
  ~Collider2D() override;
  const char* kindName() const override { return "collider"; }
  Shape shape = Shape::Box;
  Vec2 size{1, 1};  // box
  Vec2 offset;
  float radius = 0.5f;       // circle
  std::vector<Vec2> points;  // polygon (convex; more than 8 points are split) or edge chain
  bool isTrigger = false;
  float friction = 0.6f;
  float bounciness = 0;
  // Which solid colliders touch, as in Box2D: two collide when each one's mask holds the other's
  // category. Trigger overlaps obey the same test; pointer hits ignore it.
  uint16_t categoryBits = 0x0001;
  uint16_t maskBits = 0xFFFF;
  bool isEnabled() const { return enabled; }
  // A disabled collider has no contacts, no trigger overlaps and takes no pointer hits.
  void setEnabled(bool e);
  // World-space bounds, for hit tests and the runner's click.
  void bounds(Vec2& min, Vec2& max) const;
  bool overlapsPoint(Vec2 worldPoint) const;

  void* handle = nullptr;
};

struct JointDef {
  enum class Kind { Revolute, Distance, Weld } kind = Kind::Revolute;
  ObjectRef other;    // the connected body; none joins to the world
  Vec2 anchor;        // in this body's local space
  Vec2 otherAnchor;   // in the other body's local space, or in world space when joined to the world
  float length = -1;  // distance joints: negative keeps the current distance
  bool collideConnected = false;
};

// A joint from the body of its object (or nearest ancestor with one) to another body or the world.
// A joint whose other body is removed is gone for good.
class Joint2D final : public Component {
 public:
  ~Joint2D() override;
  const char* kindName() const override { return "joint"; }
  JointDef def;
  void* handle = nullptr;
};

// Contacts collected during a step and delivered after it.
struct ContactEvent {
  enum class Kind { TriggerEnter, TriggerExit, CollisionEnter } kind;
  ObjectRef a, b;  // the objects of the two colliders
  Collider2D* colliderA = nullptr;
  Collider2D* colliderB = nullptr;
  Vec2 point;  // where a collision began; triggers leave it at the origin
};

// Counts bodies, colliders and joints made anywhere, so that the world looks for new ones only
// when there are some.
uint64_t physicsComponentsAdded();

class PhysicsWorld {
 public:
  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;
  Vec2 gravity{0, -9.81f};
  static constexpr float kStep = 1.0f / 50.0f;
  static constexpr int kMaxStepsPerFrame = 5;

  // How much work Box2D is given. The defaults are what the game needs; full() is Box2D's usual
  // settings for every body, kept so that benchmarks can measure against it.
  struct Tuning {
    // The fewest that keep a calm city's stacked floors from creeping (fewer position iterations
    // let them sink, fewer velocity iterations let them slide).
    int velocityIterations = 3;
    int positionIterations = 3;
    // Continuous collision only in a step where some body moves across a still collider near it
    // far enough that it might pass through (see kFastShare in physics.cpp); false: in every step.
    bool continuousWhenFast = true;
    // A dynamic body that has fallen below every solid static collider has nothing left to land
    // on: it leaves the world (it stays where it is) until it is moved by hand or gains a collider.
    bool retireFallen = true;
    static Tuning full() { return {8, 3, false, false}; }
  };
  Tuning tuning;
  // Bodies out of the world because they fell below everything (see Tuning::retireFallen).
  int bodiesRetired() const;

  // Creates the Box2D bodies, fixtures and joints of the objects not yet in the world, and brings
  // the world in line with the components. hitTest does the same first, and so does advance unless
  // sync ran since the last advance.
  void sync(Scene& scene);
  // The same for one new tree only, such as a copy of a template made in the middle of a frame,
  // which needs its bodies at once: the rest of the world waits for the next sync.
  void syncTree(Scene& scene, GameObject& root);
  // Runs fixed steps over the scaled frame time; returns the contacts to deliver.
  std::vector<ContactEvent> advance(Scene& scene, float scaledDt);
  // Solid colliders under a world point, the one drawn on top first.
  std::vector<Collider2D*> hitTest(Scene& scene, Vec2 worldPoint);
  // The same as the last sync left the world, for a caller that has just synced.
  std::vector<Collider2D*> collidersAt(Vec2 worldPoint);
  void forget(Component& c);  // a body, collider or joint being destroyed
  // Takes every body, collider and joint of the scene's objects out of the world, as freeing the
  // scene would, without freeing it.
  void forgetScene(const Scene& scene);
  int stepsTaken() const { return stepsTaken_; }  // by the last advance
  // Of those, the steps that ran continuous collision (see Tuning::continuousWhenFast).
  int continuousStepsTaken() const { return continuousStepsTaken_; }
  // Seconds spent inside Box2D's own step during the last advance, for profiling.
  double lastStepSeconds() const { return lastStepSeconds_; }

  struct Impl;
  std::unique_ptr<Impl> impl;

 private:
  float accumulator_ = 0;
  bool synced_ = false;  // since the last advance
  int stepsTaken_ = 0, continuousStepsTaken_ = 0;
  double lastStepSeconds_ = 0;
};

}  // namespace host
