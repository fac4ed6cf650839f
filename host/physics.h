// 2D bodies and colliders on Box2D. Game code sees only these classes; Box2D stays inside
// physics.cpp. The world creates and destroys the Box2D bodies; components describe them.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/object.h"

namespace host {

class PhysicsWorld;

class Body2D : public Component {
 public:
  enum class Type { Dynamic, Kinematic, Static };
  Body2D();
  ~Body2D() override;
  const char* kindName() const override { return "body"; }

  Type bodyType() const { return type_; }
  void setBodyType(Type t);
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
  float angularVelocity() const;
  void setAngularVelocity(float degreesPerSecond);
  // A force at the centre of mass, acting in the next physics step; a torque likewise.
  void addForce(Vec2 force);
  void addTorque(float torque);
  void addImpulse(Vec2 impulse);
  float mass() const;
  bool fixedRotation = false;
  float density = 1;        // used when mass is not given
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
};

class Collider2D : public Component {
 public:
  enum class Shape { Box, Circle, Polygon, Edge };
  ~Collider2D() override;
  const char* kindName() const override { return "collider"; }
  Shape shape = Shape::Box;
  Vec2 size{1, 1};  // box
  Vec2 offset;
  float radius = 0.5f;        // circle
  std::vector<Vec2> points;   // polygon (convex, up to 8) or edge chain
  bool isTrigger = false;
  float friction = 0.6f;
  float bounciness = 0;
  bool isEnabled() const { return enabled; }
  void setEnabled(bool e);
  // World-space bounds, for hit tests and the runner's click.
  void bounds(Vec2& min, Vec2& max) const;
  bool overlapsPoint(Vec2 worldPoint) const;

  void* handle = nullptr;
};

struct JointDef {
  enum class Kind { Revolute, Distance, Weld } kind = Kind::Revolute;
  ObjectRef other;     // the connected body; none joins to the world
  Vec2 anchor;         // in this body's local space
  Vec2 otherAnchor;    // in the other body's local space
  float length = -1;   // distance joints: negative keeps the current distance
  bool collideConnected = false;
};

class Joint2D : public Component {
 public:
  ~Joint2D() override;
  const char* kindName() const override { return "joint"; }
  JointDef def;
  void* handle = nullptr;
};

// Contacts collected during a step and delivered after it.
struct ContactEvent {
  enum class Kind { TriggerEnter, TriggerExit, CollisionEnter } kind;
  ObjectRef a, b;          // the objects of the two colliders
  Collider2D* colliderA = nullptr;
  Collider2D* colliderB = nullptr;
  Vec2 point;
};

class PhysicsWorld {
 public:
  PhysicsWorld();
  ~PhysicsWorld();
  Vec2 gravity{0, -9.81f};
  static constexpr float kStep = 1.0f / 50.0f;
  static constexpr int kMaxStepsPerFrame = 5;

  // Creates the Box2D bodies, fixtures and joints of the objects not yet in the world.
  void sync(Scene& scene);
  // Runs fixed steps over the scaled frame time; returns the contacts to deliver.
  std::vector<ContactEvent> advance(Scene& scene, float scaledDt);
  // Solid colliders under a world point, the one drawn on top first.
  std::vector<Collider2D*> hitTest(Scene& scene, Vec2 worldPoint);
  void forget(Component& c);  // a body, collider or joint being destroyed
  int stepsTaken() const { return stepsTaken_; }

  struct Impl;
  std::unique_ptr<Impl> impl;

 private:
  float accumulator_ = 0;
  int stepsTaken_ = 0;
};

}  // namespace host
