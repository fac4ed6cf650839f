#include "host/physics.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <tuple>
#include <typeinfo>
#include <unordered_map>
#include <utility>

#include "host/scene.h"
#include "host/widgets.h"

namespace host {

namespace {

// How far below the lowest static collider a falling body must be, top and all, to leave the world.
constexpr float kRetireDepth = 5;
// A body may pass through a still collider (static or kinematic: Box2D's continuous collision acts
// against those only) when it moves across it in a step further than half their thicknesses
// together: the discrete solver would then push it out on the far side, or find no overlap at all.
// Continuous collision comes on at this share of that. Half would do for a flat wall; a car tipping
// over the broken bridge's edges onto the gorge hooks into the road's end at a quarter (it stays
// there for ever), and not at an eighth, which for a collider as thin as the body is a quarter of
// the body's half thickness.
constexpr float kFastShare = 0.125f;
// Polygons thinner than this are dropped: Box2D cannot give them a mass.
constexpr float kMinPolygonArea = 1e-5f;

b2Vec2 toB2(Vec2 v) {
  return {v.x, v.y};
}
Vec2 fromB2(b2Vec2 v) {
  return {v.x, v.y};
}

// How far a convex polygon's farthest corner lies behind one of its sides: its thickness across
// that side, skin included.
float depthBehind(const b2PolygonShape& p, int side) {
  float deepest = 0;
  for (int j = 0; j < p.m_count; ++j)
    deepest = std::max(deepest, b2Dot(p.m_normals[side], p.m_vertices[side] - p.m_vertices[j]));
  return deepest + 2 * p.m_radius;
}

// The least distance between two parallel lines that hold the shape between them: for a convex
// polygon, the least depth behind a side; an edge has only its skin.
float thicknessOf(const b2Shape& s) {
  if (s.GetType() != b2Shape::e_polygon) return 2 * s.m_radius;
  const auto& p = static_cast<const b2PolygonShape&>(s);
  float thinnest = FLT_MAX;
  for (int i = 0; i < p.m_count; ++i) thinnest = std::min(thinnest, depthBehind(p, i));
  return thinnest;
}

b2BodyType toB2(Body2D::Type t) {
  switch (t) {
    case Body2D::Type::Dynamic:
      return b2_dynamicBody;
    case Body2D::Type::Kinematic:
      return b2_kinematicBody;
    case Body2D::Type::Static:
      break;
  }
  return b2_staticBody;
}

// A 2D affine map: x' = a x + c y + tx, y' = b x + d y + ty.
struct Affine {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // This map applied after `in`.
  Affine after(const Affine& in) const {
    return {a * in.a + c * in.b, b * in.a + d * in.b,        a * in.c + c * in.d,
            b * in.c + d * in.d, a * in.tx + c * in.ty + tx, b * in.tx + d * in.ty + ty};
  }
  // How a circle's radius grows under the map: by the longer of the two scaled axes.
  float radiusScale() const { return std::sqrt(std::max(a * a + b * b, c * c + d * d)); }
  bool operator==(const Affine&) const = default;
};

Affine localTransform(const GameObject& o) {
  const float r = degToRad(o.localRotation()), cs = std::cos(r), sn = std::sin(r);
  const Vec3 s = o.localScale(), p = o.localPosition();
  return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, p.x, p.y};
}

// Maps points of `o`'s local space into the frame of `stop`, an ancestor of `o` or `o` itself
// (its local space without its own transform), or into the world when `stop` is null.
Affine chainTo(const GameObject& o, const GameObject* stop) {
  Affine m;
  for (const GameObject* at = &o; at && at != stop; at = at->parent()) m = localTransform(*at).after(m);
  return m;
}

// The frame of a Box2D body carries no scale: the body object's scale goes into the shapes.
Affine bodyFrame(const GameObject& o, const GameObject& bodyObject) {
  const Vec3 s = bodyObject.lossyScale();
  return Affine{s.x, 0, 0, s.y, 0, 0}.after(chainTo(o, &bodyObject));
}

float cross(Vec2 o, Vec2 a, Vec2 b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Convex hull, counter-clockwise, without collinear or near-duplicate points.
std::vector<Vec2> convexHull(std::vector<Vec2> p) {
  std::sort(p.begin(), p.end(), [](Vec2 l, Vec2 r) { return l.x < r.x || (l.x == r.x && l.y < r.y); });
  const float weld = 0.5f * b2_linearSlop;
  std::vector<Vec2> unique;
  for (Vec2 v : p) {
    const bool near = std::any_of(unique.begin(), unique.end(), [&](Vec2 u) {
      const Vec2 e = v - u;
      return e.x * e.x + e.y * e.y < weld * weld;
    });
    if (!near) unique.push_back(v);
  }
  if (unique.size() < 3) return {};
  std::vector<Vec2> hull(2 * unique.size());
  size_t k = 0;
  for (size_t i = 0; i < unique.size(); ++i) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], unique[i]) <= 0) --k;
    hull[k++] = unique[i];
  }
  for (size_t i = unique.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && cross(hull[k - 2], hull[k - 1], unique[i]) <= 0) --k;
    hull[k++] = unique[i];
  }
  hull.resize(k - 1);
  return hull.size() >= 3 ? hull : std::vector<Vec2>{};
}

float polygonArea(const std::vector<Vec2>& v) {
  float twice = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    const Vec2 p = v[i], q = v[(i + 1) % v.size()];
    twice += p.x * q.y - q.x * p.y;
  }
  return twice / 2;
}

bool insideConvex(const std::vector<Vec2>& hull, Vec2 p) {
  if (hull.size() < 3) return false;
  for (size_t i = 0; i < hull.size(); ++i)
    if (cross(hull[i], hull[(i + 1) % hull.size()], p) < 0) return false;
  return true;
}

// What a collider looks like in a frame (its body's, or the world); a change rebuilds its fixtures.
struct ShapeDesc {
  Collider2D::Shape shape = Collider2D::Shape::Box;
  Vec2 size, offset;
  float radius = 0;
  std::vector<Vec2> points;
  bool trigger = false;
  float friction = 0, restitution = 0, density = 0;
  uint16_t category = 0, mask = 0;
  Affine frame;  // from the collider's local space
  bool operator==(const ShapeDesc&) const = default;
};

void describe(const Collider2D& c, const Affine& frame, float density, ShapeDesc& out) {
  out.frame = frame;
  out.shape = c.shape;
  out.size = c.size;
  out.offset = c.offset;
  out.radius = c.radius;
  out.points = c.points;
  out.trigger = c.isTrigger;
  out.friction = c.friction;
  out.restitution = c.bounciness;
  out.density = density;
  out.category = c.categoryBits;
  out.mask = c.maskBits;
}

// Whether the collider's own fields and its body's density still read as in the description.
inline bool sameFields(const Collider2D& c, float density, const ShapeDesc& d) {
  return d.shape == c.shape && d.size == c.size && d.offset == c.offset && d.radius == c.radius &&
         d.points == c.points && d.trigger == c.isTrigger && d.friction == c.friction &&
         d.restitution == c.bounciness && d.density == density && d.category == c.categoryBits &&
         d.mask == c.maskBits;
}

// The outline in the description's frame: the four corners of a box, a polygon's or edge's points, or a
// circle's centre (with its radius scaled).
void outline(const ShapeDesc& s, std::vector<Vec2>& points, float& radius) {
  const Affine& m = s.frame;
  points.clear();
  radius = 0;
  switch (s.shape) {
    case Collider2D::Shape::Box: {
      const float hx = s.size.x / 2, hy = s.size.y / 2;
      for (const Vec2 corner : {Vec2{-hx, -hy}, Vec2{hx, -hy}, Vec2{hx, hy}, Vec2{-hx, hy}})
        points.push_back(m.apply(s.offset + corner));
      break;
    }
    case Collider2D::Shape::Polygon:
    case Collider2D::Shape::Edge:
      for (const Vec2 p : s.points) points.push_back(m.apply(p + s.offset));
      break;
    case Collider2D::Shape::Circle:
      points.push_back(m.apply(s.offset));
      radius = s.radius * m.radiusScale();
      break;
  }
}

void worldOutline(const Collider2D& c, std::vector<Vec2>& points, float& radius) {
  ShapeDesc s;
  describe(c, chainTo(c.gameObject(), nullptr), 0, s);
  outline(s, points, radius);
}

// Box2D keeps polygons to 8 vertices: a larger convex outline becomes a fan of pieces.
std::vector<std::vector<Vec2>> convexPieces(const std::vector<Vec2>& hull) {
  std::vector<std::vector<Vec2>> pieces;
  if (hull.size() <= b2_maxPolygonVertices) {
    pieces.push_back(hull);
    return pieces;
  }
  for (size_t i = 1; i + 1 < hull.size();) {
    const size_t last = std::min(i + b2_maxPolygonVertices - 2, hull.size() - 1);
    std::vector<Vec2> piece{hull[0]};
    piece.insert(piece.end(), hull.begin() + static_cast<long>(i),
                 hull.begin() + static_cast<long>(last) + 1);
    pieces.push_back(std::move(piece));
    i = last;
  }
  return pieces;
}

// Records of one kind, in chunks of many, so that the loops over them read memory in order; a
// record keeps its address until it is freed, and a freed one is taken again.
template <class T>
class Pool {
 public:
  T* make() {
    if (!spare_.empty()) {
      T* t = spare_.back();
      spare_.pop_back();
      return t;
    }
    if (used_ % kChunk == 0) chunks_.push_back(std::make_unique<T[]>(kChunk));
    return &chunks_.back()[used_++ % kChunk];
  }
  void free(T* t) {
    *t = T();
    spare_.push_back(t);
  }

 private:
  static constexpr size_t kChunk = 64;
  std::vector<std::unique_ptr<T[]>> chunks_;
  size_t used_ = 0;
  std::vector<T*> spare_;
};

}  // namespace

struct PhysicsWorld::Impl : b2ContactListener {
  struct ColliderRec;

  // A Box2D body: of a Body2D, or the static body of an object whose colliders have no body.
  struct BodyRec {
    // What every sync and trigger test reads first.
    b2Body* b2 = nullptr;
    Body2D* body = nullptr;  // null for a static body of an object's own
    GameObject* object = nullptr;
    uint64_t writes = 0;  // poses written back to the object
    int depth = 0;        // bodies above it, for the write-back
    // For the static body of an object's own: the object's transform changes when it was last
    // posed, and whether that pose was a number (a NaN never equals itself, so is taken anew).
    uint64_t seenTransform = ~uint64_t{0};
    bool poseIsNumber = true;
    // Box2D's flags as last set.
    bool enabled = true, fixedRotation = false, isStatic = true;
    std::optional<float> appliedMass;
    // For the trigger test: whether its transform or its fixtures' broadphase boxes may have changed
    // since the last test. Box2D moves only the bodies it solves, which are awake after the step or
    // were awake before it (a body asleep before a step wakes with no sleep time, so it cannot fall
    // asleep again in it), and never a static body; the host marks the bodies it moves, enables or
    // retypes. The transform of a body that is not static is compared besides, as it lies beside the
    // awake flag read anyway.
    bool touched = true, wasAwake = false, mayHaveMoved = true;
    b2Transform seenXf{b2Vec2(0, 0), b2Rot(0)};
    std::vector<ColliderRec*> watched;  // its colliders that a trigger test looks at

    Impl* world = nullptr;
    b2Vec2 lastPos{0, 0};  // the pose last written to or read from the object
    float lastAngle = 0;
    int users = 0;         // colliders built on it
    bool retired = false;  // fell below everything: out of the world (Tuning::retireFallen)
    // Its thinnest solid fixture (negative: it has none), and the furthest any fixture reaches from
    // its origin, for the continuous-collision test; taken anew when its fixtures change.
    float thickness = 0, reach = 0;
    bool shapeStale = true;
    b2MassData lastMass{1, b2Vec2(0, 0), 1.0f / 6};  // a unit box until it has a shape
  };

  struct ColliderRec {
    // What every sync and trigger test reads first, together.
    Collider2D* collider = nullptr;
    BodyRec* attached = nullptr;  // the body its fixtures are built on, when built
    // When last described: the object's transform changes, the poses written back to it, the
    // world's body changes.
    uint64_t seenTransform = 0, seenWrites = 0, seenBodies = 0;
    bool frameIsNumber = true;  // no NaN in desc.frame, so that it equals itself
    bool hasFixtures = false;   // !fixtures.empty()
    // What the last trigger test saw of it. Its overlaps follow from its fixtures, its body's
    // transform and their boxes in Box2D's broadphase: while none of them changes, neither do they.
    bool refit = true;  // fixtures built or dropped since the last test
    bool seenLive = false;
    bool changed = false;  // in the test under way (false between tests)
    // Whether the last look found its broadphase boxes, fixtures or liveness changed, beside its
    // transform.
    bool boxesMoved = true;
    // The steady-trigger count (Impl::steadyTriggers) at which its broadphase boxes missed the boxes
    // of every steady trigger its filter meets: while neither moves on, testing it against them
    // again would find nothing.
    uint64_t clearOfTriggers = 0;
    // A trigger: live and unchanged in the last test that tested the steady triggers.
    bool steady = false;
    // desc.trigger, desc.category and desc.mask, and the collider's object.
    bool trigger = false;
    uint16_t category = 0, mask = 0;
    const GameObject* object = nullptr;

    ShapeDesc desc;
    std::vector<b2Fixture*> fixtures;
    b2Transform seenXf{b2Vec2(0, 0), b2Rot(0)};
    // Per fixture: the box of its proxy in Box2D's broadphase, and (triggers) its shape's own box.
    struct FixtureView {
      b2AABB tree, own;
    };
    std::vector<FixtureView> seen;
    Impl* world = nullptr;
    uint64_t serial = 0;
    float thickness = FLT_MAX;  // of its thinnest solid fixture, for the continuous-collision test
  };

  struct JointRec {
    Impl* world = nullptr;
    Joint2D* joint = nullptr;
    b2Joint* b2 = nullptr;
    bool broken = false;  // its other body was removed
  };

  // A trigger overlap between two colliders, the lower serial first.
  struct Overlap {
    uint64_t lo, hi;
    ColliderRec* a;
    ColliderRec* b;
    bool operator<(const Overlap& o) const { return lo < o.lo || (lo == o.lo && hi < o.hi); }
    bool operator==(const Overlap& o) const { return lo == o.lo && hi == o.hi; }
  };

  // Whether a trigger and another collider may overlap at all: not on one object, and each one's
  // mask holding the other's category.
  static bool mayOverlap(const ColliderRec& trigger, const ColliderRec& o) {
    return (trigger.category & o.mask) && (o.category & trigger.mask) && o.object != trigger.object;
  }

  void noteOverlap(ColliderRec* trigger, ColliderRec* o) {
    overlapsNow.push_back(trigger->serial < o->serial ? Overlap{trigger->serial, o->serial, trigger, o}
                                                      : Overlap{o->serial, trigger->serial, o, trigger});
  }

  struct TriggerQuery : b2QueryCallback {
    Impl* world = nullptr;
    ColliderRec* trigger = nullptr;
    b2Fixture* fixture = nullptr;
    bool ReportFixture(b2Fixture* other) override {
      ColliderRec* o = of(other);
      if (!o || o == trigger || !mayOverlap(*trigger, *o)) return true;
      if (!b2TestOverlap(fixture->GetShape(), 0, other->GetShape(), 0, fixture->GetBody()->GetTransform(),
                         other->GetBody()->GetTransform()))
        return true;
      world->noteOverlap(trigger, o);
      return true;
    }
  };

  struct PointQuery : b2QueryCallback {
    b2Vec2 point;
    std::vector<ColliderRec*> found;
    bool ReportFixture(b2Fixture* f) override {
      ColliderRec* r = of(f);
      if (r && !f->IsSensor() && f->TestPoint(point) &&
          std::find(found.begin(), found.end(), r) == found.end())
        found.push_back(r);
      return true;
    }
  };

  b2World world{b2Vec2(0, -9.81f)};
  b2Body* ground = nullptr;
  Pool<BodyRec> bodyRecs;
  Pool<ColliderRec> colliderRecs;
  std::vector<BodyRec*> bodies;  // in creation order
  std::vector<ColliderRec*> colliders;
  const Scene* discoveredScene = nullptr;
  // The change counters of the objects of the scene being synced or stepped.
  const World* objects = nullptr;
  uint64_t discoveredCount = 0;
  std::vector<std::unique_ptr<JointRec>> joints;
  std::unordered_map<uint64_t, BodyRec*> ownBodies;  // object id to the static body of its own
  uint64_t nextSerial = 1;
  bool writingBack = false;
  std::vector<ContactEvent> events;
  std::unordered_map<uint64_t, int> touching;  // solid collider pairs to their Box2D contact count
  std::vector<Overlap> overlaps, overlapsNow;  // trigger overlaps after the last step, sorted
  std::vector<ColliderRec*> changedColliders;  // in a trigger test
  struct TriggerClass {
    TriggerClass(uint16_t c, uint16_t m) : category(c), mask(m) {}
    uint16_t category, mask;
    std::vector<ColliderRec*> triggers;
  };
  // Moves on whenever a trigger joins the steady ones (live and unchanged since the last test): a
  // collider found clear of the steady triggers stays clear of them while it holds.
  uint64_t steadyTriggers = 1;
  std::vector<TriggerClass> triggerClasses;
  std::vector<ColliderRec*> watchedTriggers;                // the triggers among the watched colliders
  std::vector<std::pair<uint16_t, uint16_t>> watchClasses;  // the triggers' filters
  bool watchStale = true;                        // fixtures were built or dropped since the watch was set
  bool wildWorld = false;                        // a NaN or far-off transform or shape was seen
  std::vector<BodyRec*> impulsesHeld;            // bodies made with an impulse of their own
  uint64_t bodyChanges = 0;                      // Box2D bodies of Body2Ds made or removed
  std::vector<std::pair<int, BodyRec*>> nested;  // in a write-back: bodies below bodies, by depth
  uint64_t depthsTree = 0, depthsBodies = 0;     // the tree and bodies BodyRec::depth was taken in
  ShapeDesc scratch;
  std::vector<Vec2> scratchPoints;

  Impl() { world.SetContactListener(this); }

  ~Impl() override {
    // The components may outlive the world (objects kept across a scene load): let go of them.
    for (auto& b : bodies)
      if (b->body) b->body->handle = nullptr;
    for (auto& c : colliders) c->collider->handle = nullptr;
    for (auto& j : joints) j->joint->handle = nullptr;
  }

  static ColliderRec* of(b2Fixture* f) { return reinterpret_cast<ColliderRec*>(f->GetUserData().pointer); }

  static uint64_t pairKey(const ColliderRec& a, const ColliderRec& b) {
    const uint64_t lo = std::min(a.serial, b.serial), hi = std::max(a.serial, b.serial);
    return lo << 32 | hi;
  }

  // Solid contacts, counted per collider pair: an edge chain or a split polygon touches with several
  // fixtures but enters once.
  void BeginContact(b2Contact* contact) override {
    ColliderRec* a = of(contact->GetFixtureA());
    ColliderRec* b = of(contact->GetFixtureB());
    if (!a || !b || a->trigger || b->trigger) return;
    if (touching[pairKey(*a, *b)]++ > 0) return;
    b2WorldManifold m;
    contact->GetWorldManifold(&m);
    const int n = contact->GetManifold()->pointCount;
    Vec2 point;
    for (int i = 0; i < n; ++i) point = point + fromB2(m.points[i]) * (1.0f / static_cast<float>(n));
    events.push_back({ContactEvent::Kind::CollisionEnter, &a->collider->gameObject(),
                      &b->collider->gameObject(), a->collider, b->collider, point});
  }

  void EndContact(b2Contact* contact) override {
    ColliderRec* a = of(contact->GetFixtureA());
    ColliderRec* b = of(contact->GetFixtureB());
    if (!a || !b) return;
    const auto it = touching.find(pairKey(*a, *b));
    if (it != touching.end() && --it->second <= 0) touching.erase(it);
  }

  static BodyRec* recOf(const Body2D& b) { return static_cast<BodyRec*>(b.handle); }

  // Whether an object is in the world: not destroyed, and active with its ancestors. A refresh
  // takes the activation epoch once, so that an object's cached answer needs no call to check.
  uint64_t activation = ~uint64_t{0};  // during a refresh: the world's activation counter
  bool objectLive(const GameObject& o) const {
    return !o.destroyed() && (o.activeEpoch_ == activation ? o.activeCached_ : o.activeInHierarchy());
  }

  bool bodyLive(const BodyRec& r) const {
    return !r.retired && objectLive(*r.object) && (!r.body || (r.body->simulated_ && r.body->enabled));
  }

  BodyRec* ownerOf(const GameObject& o) const {
    for (const GameObject* at = &o; at; at = at->parent())
      if (const Body2D* b = at->body(); b && b->handle && recOf(*b)->world == this) return recOf(*b);
    return nullptr;
  }

  b2Body* groundBody() {
    if (!ground) {
      b2BodyDef def;
      ground = world.CreateBody(&def);
    }
    return ground;
  }

  // Bodies resting on something that goes away would sleep on in the air: wake them.
  static void wakeTouching(b2Body* body, const std::vector<b2Fixture*>* only = nullptr) {
    for (b2ContactEdge* ce = body->GetContactList(); ce; ce = ce->next) {
      if (only) {
        const b2Fixture* fa = ce->contact->GetFixtureA();
        const b2Fixture* fb = ce->contact->GetFixtureB();
        if (std::find(only->begin(), only->end(), fa) == only->end() &&
            std::find(only->begin(), only->end(), fb) == only->end())
          continue;
      }
      if (ce->other->GetType() != b2_staticBody) ce->other->SetAwake(true);
    }
  }

  void setPose(BodyRec& r, b2Vec2 pos, float angle) {
    r.b2->SetTransform(pos, angle);
    if (r.b2->GetType() != b2_dynamicBody) ++solidChanges;
    r.touched = true;
    r.lastPos = pos;
    r.lastAngle = angle;
    if (r.b2->GetType() != b2_staticBody) r.b2->SetAwake(true);
    wakeTouching(r.b2);
  }

  static void objectPose(const GameObject& o, b2Vec2& pos, float& angle) {
    pos = toB2(o.position().xy());
    angle = degToRad(o.rotation());
  }

  void teleport(BodyRec& r) {
    if (writingBack) return;
    b2Vec2 pos;
    float angle;
    objectPose(*r.object, pos, angle);
    setPose(r, pos, angle);
    if (r.retired) {
      r.retired = false;
      refreshEnabled(r);
    }
  }

  // The rotational inertia of a body's fixtures about its origin, as b2Body::ResetMassData sums it.
  static float inertiaAboutOrigin(const b2Body& b) {
    float inertia = 0;
    for (const b2Fixture* f = b.GetFixtureList(); f; f = f->GetNext()) {
      if (f->GetDensity() == 0) continue;
      b2MassData d;
      f->GetMassData(&d);
      inertia += d.I;
    }
    return inertia;
  }

  void applyMass(BodyRec& r) {
    if (!r.body) return;
    r.appliedMass = r.body->massOverride;
    if (r.b2->GetType() != b2_dynamicBody) return;
    r.b2->ResetMassData();
    b2MassData m;
    r.b2->GetMassData(&m);
    // Box2D leaves a body without solid mass (its colliders off, or only edges) frozen in place: it
    // keeps the mass it had instead, and falls.
    if (m.mass > 0) {
      // Box2D gives a body of fixed rotation no rotational inertia; kept for when it may turn again,
      // the mass needs the inertia of its shapes.
      if (r.b2->IsFixedRotation()) m.I = inertiaAboutOrigin(*r.b2);
      r.lastMass = m;
    } else {
      m = r.lastMass;
    }
    if (r.body->massOverride && *r.body->massOverride > 0) {
      const float k = *r.body->massOverride / m.mass;
      m.mass = *r.body->massOverride;
      m.I *= k;
    }
    // Box2D takes no inertia at or below that of the mass at its centre (it asserts).
    const float mass = m.mass > 0 ? m.mass : 1;
    if (m.I > 0 && !r.b2->IsFixedRotation() && !(m.I - mass * b2Dot(m.center, m.center) > 0)) m.I = 0;
    r.b2->SetMassData(&m);
  }

  void refreshEnabled(BodyRec& r) {
    const bool live = bodyLive(r);
    if (r.enabled == live) return;
    if (!live) wakeTouching(r.b2);
    r.b2->SetEnabled(live);
    r.enabled = live;
    r.touched = true;
    ++solidChanges;
  }

  BodyRec& createBody(Body2D& b) {
    BodyRec* rec = bodyRecs.make();
    rec->world = this;
    rec->body = &b;
    rec->object = &b.gameObject();
    b2BodyDef def;
    def.type = toB2(b.type_);
    objectPose(*rec->object, def.position, def.angle);
    // Box2D takes a velocity from the definition whatever the type, and a static body given one
    // would drift in every island it joins: a static body has none, as Box2D gives it when one
    // becomes static.
    if (def.type != b2_staticBody) {
      def.linearVelocity = toB2(b.velocity_);
      def.angularVelocity = degToRad(b.angularVelocity_);
    }
    def.linearDamping = b.drag_;
    def.angularDamping = b.angularDrag_;
    def.gravityScale = b.gravityScale_;
    def.fixedRotation = b.fixedRotation;
    def.enabled = bodyLive(*rec);
    rec->b2 = world.CreateBody(&def);
    rec->enabled = def.enabled;
    rec->fixedRotation = def.fixedRotation;
    rec->isStatic = def.type == b2_staticBody;
    ++bodyChanges;
    rec->lastPos = def.position;
    rec->lastAngle = def.angle;
    b.handle = rec;
    applyMass(*rec);
    if (b.pendingImpulse_.x != 0 || b.pendingImpulse_.y != 0) impulsesHeld.push_back(rec);
    bodies.push_back(rec);
    return *rec;
  }

  BodyRec& ownBodyOf(GameObject& o) {
    if (const auto it = ownBodies.find(o.id()); it != ownBodies.end()) return *it->second;
    BodyRec* rec = bodyRecs.make();
    rec->world = this;
    rec->object = &o;
    b2BodyDef def;
    objectPose(o, def.position, def.angle);
    rec->b2 = world.CreateBody(&def);
    rec->lastPos = def.position;
    rec->lastAngle = def.angle;
    ownBodies[o.id()] = rec;
    bodies.push_back(rec);
    return *rec;
  }

  void eraseBody(BodyRec& r) {
    ++bodyChanges;
    world.DestroyBody(r.b2);
    bodies.erase(std::find(bodies.begin(), bodies.end(), &r));
    bodyRecs.free(&r);
  }

  void build(ColliderRec& r, BodyRec& owner) {
    r.attached = &owner;
    r.refit = true;
    watchStale = true;
    const ShapeDesc& s = r.desc;
    b2FixtureDef fd;
    fd.friction = s.friction;
    fd.restitution = s.restitution;
    fd.density = s.density;
    // Box2D never pairs triggers: the host tests their overlaps itself.
    fd.isSensor = s.trigger;
    fd.filter.categoryBits = s.category;
    fd.filter.maskBits = s.trigger ? 0 : s.mask;
    fd.userData.pointer = reinterpret_cast<uintptr_t>(&r);
    const auto add = [&](const b2Shape& shape) {
      fd.shape = &shape;
      r.fixtures.push_back(owner.b2->CreateFixture(&fd));
    };
    if (owner.b2->GetType() != b2_staticBody) owner.b2->SetAwake(true);
    float radius = 0;
    outline(s, scratchPoints, radius);
    wildWorld = wildWorld || wild(radius) ||
                std::any_of(scratchPoints.begin(), scratchPoints.end(),
                            [](Vec2 p) { return wild(p.x) || wild(p.y); });
    switch (s.shape) {
      case Collider2D::Shape::Box:
      case Collider2D::Shape::Polygon:
        for (const std::vector<Vec2>& piece : convexPieces(convexHull(scratchPoints))) {
          if (polygonArea(piece) <= kMinPolygonArea) continue;
          b2Vec2 v[b2_maxPolygonVertices];
          for (size_t i = 0; i < piece.size(); ++i) v[i] = toB2(piece[i]);
          b2PolygonShape polygon;
          polygon.Set(v, static_cast<int32>(piece.size()));
          add(polygon);
        }
        break;
      case Collider2D::Shape::Circle:
        if (radius > b2_linearSlop) {
          b2CircleShape circle;
          circle.m_p = toB2(scratchPoints[0]);
          circle.m_radius = radius;
          add(circle);
        }
        break;
      case Collider2D::Shape::Edge:
        // Separate two-sided edges: Box2D's chains collide from one side only.
        for (size_t i = 0; i + 1 < scratchPoints.size(); ++i) {
          const Vec2 e = scratchPoints[i + 1] - scratchPoints[i];
          if (e.x * e.x + e.y * e.y <= b2_linearSlop * b2_linearSlop) continue;
          b2EdgeShape edge;
          edge.SetTwoSided(toB2(scratchPoints[i]), toB2(scratchPoints[i + 1]));
          add(edge);
        }
        break;
    }
    r.hasFixtures = !r.fixtures.empty();
    r.thickness = FLT_MAX;
    for (const b2Fixture* f : r.fixtures)
      if (!f->IsSensor()) r.thickness = std::min(r.thickness, thicknessOf(*f->GetShape()));
    applyMass(owner);
    owner.shapeStale = true;
    ++solidChanges;
    if (owner.retired) {
      owner.retired = false;
      refreshEnabled(owner);
    }
  }

  void unbuild(ColliderRec& r) {
    BodyRec& owner = *r.attached;
    wakeTouching(owner.b2, &r.fixtures);
    if (owner.b2->GetType() != b2_staticBody) owner.b2->SetAwake(true);
    for (b2Fixture* f : r.fixtures) owner.b2->DestroyFixture(f);
    r.fixtures.clear();
    r.hasFixtures = false;
    r.attached = nullptr;
    r.refit = true;
    watchStale = true;
    applyMass(owner);
    owner.shapeStale = true;
    ++solidChanges;
    if (--owner.users == 0 && !owner.body) {
      ownBodies.erase(owner.object->id());
      eraseBody(owner);
    }
  }

  // How many poses the world has written back to an object, if it is the body's own.
  static uint64_t writesTo(const BodyRec& body, const GameObject& o) {
    return body.object == &o ? body.writes : 0;
  }

  // Whether refreshCollider would find nothing to do, by its first test: most colliders, in most
  // syncs. Checked in the loops over them, with no call.
  bool current(const ColliderRec& r) const {
    const Collider2D& c = *r.collider;
    const GameObject& o = *r.object;
    return r.attached && c.enabled && objectLive(o) && r.seenBodies == bodyChanges && r.frameIsNumber &&
           o.transformChanges_ - r.seenTransform == writesTo(*r.attached, o) - r.seenWrites &&
           sameFields(c, r.attached->body ? r.attached->body->density : 0, r.desc);
  }

  void refreshCollider(ColliderRec& r) {
    const Collider2D& c = *r.collider;
    GameObject& o = c.gameObject();
    if (!c.enabled || !objectLive(o)) {
      if (r.attached) unbuild(r);
      return;
    }
    // The body a collider belongs to and its frame in it follow from the transforms of the object
    // and its ancestors and from the bodies in the world: while neither changed, only the fields of
    // the collider and its body's density need a look. The poses the world writes back to a body's
    // object change neither, so those changes of its transform are discounted.
    if (r.attached && r.seenBodies == bodyChanges && r.frameIsNumber &&
        o.transformChanges_ - r.seenTransform == writesTo(*r.attached, o) - r.seenWrites) {
      if (sameFields(c, r.attached->body ? r.attached->body->density : 0, r.desc)) return;
    }
    BodyRec* owner = ownerOf(o);
    if (!owner)
      owner = r.attached && !r.attached->body && r.attached->object == &o ? r.attached : &ownBodyOf(o);
    r.seenTransform = o.transformChanges_;
    r.seenWrites = writesTo(*owner, o);
    r.seenBodies = bodyChanges;
    const float density = owner->body ? owner->body->density : 0;
    const Affine frame = bodyFrame(o, *owner->object);
    if (r.attached == owner && frame == r.desc.frame && sameFields(c, density, r.desc)) return;
    describe(c, frame, density, scratch);
    ++owner->users;  // held across the unbuild, which may drop the last user of the old body
    if (r.attached) unbuild(r);
    std::swap(r.desc, scratch);
    r.frameIsNumber = r.desc.frame == r.desc.frame;
    r.trigger = r.desc.trigger;
    r.category = r.desc.category;
    r.mask = r.desc.mask;
    build(r, *owner);
  }

  void refreshJoint(JointRec& j) {
    const Joint2D& jc = *j.joint;
    if (!jc.enabled) {
      if (j.b2) world.DestroyJoint(j.b2);
      j.b2 = nullptr;
      return;
    }
    if (j.b2 || j.broken) return;
    BodyRec* a = ownerOf(jc.gameObject());
    if (!a) return;
    b2Body* other = nullptr;
    Vec3 otherScale{1, 1, 1};
    if (jc.def.other.id() != 0) {
      const GameObject* o = jc.def.other.get();
      if (!o) {
        j.broken = true;
        return;
      }
      BodyRec* b = ownerOf(*o);
      if (!b || b == a) return;
      other = b->b2;
      otherScale = b->object->lossyScale();
    } else {
      other = groundBody();
    }
    const Vec3 s = a->object->lossyScale();
    const b2Vec2 anchorA{jc.def.anchor.x * s.x, jc.def.anchor.y * s.y};
    const b2Vec2 anchorB{jc.def.otherAnchor.x * otherScale.x, jc.def.otherAnchor.y * otherScale.y};
    const auto fill = [&](b2JointDef& def) {
      def.bodyA = a->b2;
      def.bodyB = other;
      def.collideConnected = jc.def.collideConnected;
      def.userData.pointer = reinterpret_cast<uintptr_t>(&j);
    };
    switch (jc.def.kind) {
      case JointDef::Kind::Revolute: {
        b2RevoluteJointDef def;
        fill(def);
        def.localAnchorA = anchorA;
        def.localAnchorB = anchorB;
        def.referenceAngle = other->GetAngle() - a->b2->GetAngle();
        j.b2 = world.CreateJoint(&def);
        break;
      }
      case JointDef::Kind::Weld: {
        b2WeldJointDef def;
        fill(def);
        def.localAnchorA = anchorA;
        def.localAnchorB = anchorB;
        def.referenceAngle = other->GetAngle() - a->b2->GetAngle();
        j.b2 = world.CreateJoint(&def);
        break;
      }
      case JointDef::Kind::Distance: {
        b2DistanceJointDef def;
        fill(def);
        def.localAnchorA = anchorA;
        def.localAnchorB = anchorB;
        const float current = b2Distance(a->b2->GetWorldPoint(anchorA), other->GetWorldPoint(anchorB));
        def.length = std::max(jc.def.length < 0 ? current : jc.def.length, b2_linearSlop);
        def.minLength = def.maxLength = def.length;
        j.b2 = world.CreateJoint(&def);
        break;
      }
    }
  }

  void discover(Scene& scene) {
    objects = &scene.world();
    if (&scene == discoveredScene && scene.world().physicsChanges == discoveredCount) return;
    discoveredScene = &scene;
    discoveredCount = scene.world().physicsChanges;
    for (Component* c : scene.physicsParts()) {
      if (c->isExactly<Body2D>()) {
        auto& b = static_cast<Body2D&>(*c);
        if (!b.handle && b.gameObject().body() == &b) createBody(b);
      } else if (c->isExactly<Collider2D>()) {
        auto& col = static_cast<Collider2D&>(*c);
        if (col.handle) continue;
        ColliderRec* rec = colliderRecs.make();
        rec->world = this;
        rec->collider = &col;
        rec->object = &col.gameObject();
        rec->serial = nextSerial++;
        col.handle = rec;
        colliders.push_back(rec);
      } else {
        auto& jc = static_cast<Joint2D&>(*c);
        if (jc.handle) continue;
        auto rec = std::make_unique<JointRec>();
        rec->world = this;
        rec->joint = &jc;
        jc.handle = rec.get();
        joints.push_back(std::move(rec));
      }
    }
  }

  void refresh() {
    refreshParts([](const GameObject&) { return true; });
  }

  // Brings one tree's bodies, colliders and joints in line, in the order a whole refresh takes them,
  // and leaves the rest of the world to the next sync.
  void refreshTree(GameObject& root) {
    std::vector<GameObject*> objects;
    root.collectInChildren(objects, true);
    // A tree without bodies, colliders or joints (a tap's ripple) has nothing to bring in line: no
    // pass over the whole world's records for it.
    const auto physical = [](const GameObject* o) {
      return std::any_of(o->components().begin(), o->components().end(), [](const auto& c) {
        return c->template isExactly<Body2D>() || c->template isExactly<Collider2D>() ||
               c->template isExactly<Joint2D>();
      });
    };
    if (std::none_of(objects.begin(), objects.end(), physical)) {
      applyHeldImpulses();
      return;
    }
    std::sort(objects.begin(), objects.end());
    refreshParts([&](const GameObject& o) { return std::binary_search(objects.begin(), objects.end(), &o); });
  }

  // The bodies, colliders and joints of the objects `of` takes.
  template <class Of>
  void refreshParts(Of of) {
    // Nothing a refresh does activates or deactivates an object.
    activation = objects->activationChanges;
    for (auto& r : bodies)
      if (of(*r->object) && !current(*r)) refreshBody(*r);
    // Colliders may add static bodies of their own to `bodies`; index, not iterators.
    for (size_t i = 0; i < colliders.size(); ++i)
      if (of(*colliders[i]->object) && !current(*colliders[i])) refreshCollider(*colliders[i]);
    for (auto& j : joints)
      if (of(j->joint->gameObject())) refreshJoint(*j);
    applyHeldImpulses();
    activation = ~uint64_t{0};
  }

  // Only a body not yet in a world holds an impulse: those made by the last discover.
  void applyHeldImpulses() {
    for (BodyRec* r : impulsesHeld) {
      Body2D* b = r->body;
      r->b2->ApplyLinearImpulseToCenter(toB2(b->pendingImpulse_), true);
      b->pendingImpulse_ = {};
    }
    impulsesHeld.clear();
  }

  // Whether refreshBody would find nothing to do.
  bool current(const BodyRec& r) const {
    if (!r.body) return r.object->transformChanges_ == r.seenTransform && r.poseIsNumber;
    return r.enabled == bodyLive(r) && r.body->fixedRotation == r.fixedRotation &&
           r.body->massOverride == r.appliedMass;
  }

  void refreshBody(BodyRec& r) {
    if (!r.body) {
      // The static body of an object's own follows the object; while the object's transform has
      // not changed, its pose is the one last taken (unless that was NaN, which never is).
      const uint64_t changes = r.object->transformChanges_;
      if (changes == r.seenTransform && r.poseIsNumber) return;
      r.seenTransform = changes;
      b2Vec2 pos;
      float angle;
      objectPose(*r.object, pos, angle);
      if (!(pos == r.lastPos) || angle != r.lastAngle) setPose(r, pos, angle);
      r.poseIsNumber = r.lastPos == r.lastPos && r.lastAngle == r.lastAngle;
      return;
    }
    refreshEnabled(r);
    if (r.body->fixedRotation != r.fixedRotation) {
      r.fixedRotation = r.body->fixedRotation;
      r.b2->SetFixedRotation(r.body->fixedRotation);
      applyMass(r);
    }
    if (r.body->massOverride != r.appliedMass) applyMass(r);
  }

  void sync(Scene& scene) {
    discover(scene);
    refresh();
  }

  // Of the fixtures of bodies that are not dynamic: the lowest bottom, solid or trigger (below it a
  // falling body meets nothing any more), and the thinnest solid one (nothing passes through anything
  // thicker than it). Taken anew when such fixtures are built, dropped or moved, or bodies retyped.
  struct Still {
    b2Fixture* fixture;
    float thickness;  // of its collider's thinnest fixture
  };
  uint64_t solidChanges = 0, stillSeen = ~uint64_t{0}, stillBodies = ~uint64_t{0};
  float floorY = 0;
  bool hasFloor = false;
  std::vector<Still> stills;  // the solid ones, thinnest first
  void takeStill() {
    if (stillSeen == solidChanges && stillBodies == bodyChanges) return;
    stillSeen = solidChanges;
    stillBodies = bodyChanges;
    hasFloor = false;
    stills.clear();
    for (b2Body* b = world.GetBodyList(); b; b = b->GetNext()) {
      // An enabled body's fixtures have their boxes.
      if (b->GetType() == b2_dynamicBody || !b->IsEnabled()) continue;
      for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
        const float bottom = f->GetAABB(0).lowerBound.y;
        floorY = hasFloor ? std::min(floorY, bottom) : bottom;
        hasFloor = true;
        if (!f->IsSensor()) stills.push_back({f, of(f)->thickness});
      }
    }
    std::stable_sort(stills.begin(), stills.end(),
                     [](const Still& x, const Still& y) { return x.thickness < y.thickness; });
  }

  // Of an enabled body, whose fixtures all have their boxes.
  static float topOf(const b2Body& b) {
    float top = b.GetPosition().y;
    for (const b2Fixture* f = b.GetFixtureList(); f; f = f->GetNext())
      top = std::max(top, f->GetAABB(0).upperBound.y);
    return top;
  }

  // Falling dynamic bodies wholly below the floor, without joints, leave the world where they are.
  void retireFallen() {
    takeStill();
    if (!hasFloor) return;
    for (BodyRec* r : bodies) {
      if (!r->body || r->retired || !r->enabled || r->b2->GetType() != b2_dynamicBody) continue;
      if (!(r->b2->GetLinearVelocity().y < 0) || r->b2->GetJointList()) continue;
      if (!(topOf(*r->b2) < floorY - kRetireDepth)) continue;
      r->retired = true;
      r->b2->SetEnabled(false);
      r->enabled = false;
      r->touched = true;
    }
  }

  int retiredCount() const {
    return static_cast<int>(
        std::count_if(bodies.begin(), bodies.end(), [](const BodyRec* r) { return r->retired; }));
  }

  void takeShape(BodyRec& r) {
    r.shapeStale = false;
    float thinnest = 0, reach = 0;
    bool any = false;
    const b2Transform identity{b2Vec2(0, 0), b2Rot(0)};
    for (const b2Fixture* f = r.b2->GetFixtureList(); f; f = f->GetNext()) {
      if (f->IsSensor()) continue;
      const float thin = thicknessOf(*f->GetShape());
      thinnest = any ? std::min(thinnest, thin) : thin;
      any = true;
      b2AABB box;
      f->GetShape()->ComputeAABB(&box, identity, 0);
      const float x = std::max(std::fabs(box.lowerBound.x), std::fabs(box.upperBound.x));
      const float y = std::max(std::fabs(box.lowerBound.y), std::fabs(box.upperBound.y));
      reach = std::max(reach, std::sqrt(x * x + y * y));
    }
    r.thickness = any ? thinnest : -1;  // no solid fixture: it cannot hit anything
    r.reach = reach;
  }

  // Whether a body moving `travel` in a step, and `thickness` thick, may pass through a still
  // collider `still` thick.
  static bool mayPass(float travel, float thickness, float still) {
    return travel > kFastShare * (thickness + still) / 2;
  }

  // Whether a body moving by `shift` in a step, and turning so that its points move up to `turn`
  // more, may pass through a still shape: across the shape along one of its sides' normals it moves
  // `shift` along the normal and the turn, and the shape is as thick as its farthest corner lies
  // behind that side. A circle is as thick as wide whichever way it is crossed. A body sliding along
  // a road or rolling over it does not cross it.
  static bool mayCross(b2Vec2 shift, float turn, float thickness, const b2Shape& still, const b2Rot& q) {
    if (still.GetType() == b2Shape::e_circle)
      return mayPass(shift.Length() + turn, thickness, 2 * still.m_radius);
    if (still.GetType() == b2Shape::e_edge) {
      const auto& e = static_cast<const b2EdgeShape&>(still);
      const b2Vec2 along = b2Mul(q, e.m_vertex2 - e.m_vertex1);
      const float length = along.Length();
      if (!(length > 0)) return mayPass(shift.Length() + turn, thickness, 2 * e.m_radius);
      const b2Vec2 normal(-along.y / length, along.x / length);
      return mayPass(std::fabs(b2Dot(shift, normal)) + turn, thickness, 2 * e.m_radius) ||
             mayPass(std::fabs(b2Dot(shift, along)) / length + turn, thickness, length + 2 * e.m_radius);
    }
    if (still.GetType() != b2Shape::e_polygon) return mayPass(shift.Length() + turn, thickness, 0);
    const auto& p = static_cast<const b2PolygonShape&>(still);
    for (int i = 0; i < p.m_count; ++i)
      if (mayPass(std::fabs(b2Dot(shift, b2Mul(q, p.m_normals[i]))) + turn, thickness, depthBehind(p, i)))
        return true;
    return false;
  }

  // Whether some solid fixture of the body meets the still fixture, by their filters.
  static bool collides(const b2Body& body, const b2Fixture& still) {
    const b2Filter& s = still.GetFilterData();
    for (const b2Fixture* f = body.GetFixtureList(); f; f = f->GetNext()) {
      const b2Filter& d = f->GetFilterData();
      if (!f->IsSensor() && (d.categoryBits & s.maskBits) && (s.categoryBits & d.maskBits)) return true;
    }
    return false;
  }

  // Whether some awake body may pass through something in the next step (see kFastShare): of the
  // still colliders thin enough for its travel, thinnest first, those whose boxes its own boxes,
  // grown by its travel, overlap. Box2D switches continuous collision for the whole world only.
  // Kinematic bodies are taken as standing still: the game moves none fast.
  bool someBodyFast() {
    takeStill();
    for (BodyRec* r : bodies) {
      if (!r->enabled || r->b2->GetType() != b2_dynamicBody || !r->b2->IsAwake()) continue;
      if (r->shapeStale) takeShape(*r);
      if (r->thickness < 0) continue;
      const b2Vec2 shift = kStep * r->b2->GetLinearVelocity();
      const float turn = kStep * std::fabs(r->b2->GetAngularVelocity()) * r->reach;
      const float travel = shift.Length() + turn;
      if (stills.empty() || !mayPass(travel, r->thickness, stills.front().thickness)) continue;
      // It has a solid fixture; a trigger's box only widens the search.
      b2AABB reach = r->b2->GetFixtureList()->GetAABB(0);
      for (const b2Fixture* f = r->b2->GetFixtureList(); f; f = f->GetNext()) reach.Combine(f->GetAABB(0));
      reach.lowerBound -= b2Vec2(travel, travel);
      reach.upperBound += b2Vec2(travel, travel);
      for (const Still& s : stills) {
        if (!mayPass(travel, r->thickness, s.thickness)) break;
        const b2Fixture& f = *s.fixture;
        if (b2TestOverlap(reach, f.GetAABB(0)) && collides(*r->b2, f) &&
            mayCross(shift, turn, r->thickness, *f.GetShape(), f.GetBody()->GetTransform().q))
          return true;
      }
    }
    return false;
  }

  // Forces added during the last frame act in the first step of this one, as Box2D clears them
  // after each step.
  void applyPendingForces() {
    for (auto& r : bodies) {
      Body2D* b = r->body;
      if (!b) continue;
      const bool force = b->pendingForce_.x != 0 || b->pendingForce_.y != 0, torque = b->pendingTorque_ != 0;
      if ((force || torque) && r->enabled && r->b2->GetType() == b2_dynamicBody) {
        if (force) r->b2->ApplyForceToCenter(toB2(b->pendingForce_), true);
        if (torque) r->b2->ApplyTorque(b->pendingTorque_, true);
      }
      b->pendingForce_ = {};
      b->pendingTorque_ = 0;
    }
  }

  // The box of a fixture's proxy in the broadphase tree, the one b2World::QueryAABB tests. Every
  // shape here has one child, so one proxy; b2FixtureProxy is standard-layout with its box first, so
  // the box b2Fixture::GetAABB hands out is the proxy itself.
  const b2AABB& treeBox(const b2Fixture& f) const {
    const auto& proxy = reinterpret_cast<const b2FixtureProxy&>(f.GetAABB(0));
    return world.GetContactManager().m_broadPhase.GetFatAABB(proxy.proxyId);
  }

  static bool sameXf(const b2Transform& x, const b2Transform& y) {
    return x.p.x == y.p.x && x.p.y == y.p.y && x.q.s == y.q.s && x.q.c == y.q.c;
  }
  static bool sameBox(const b2AABB& x, const b2AABB& y) {
    return x.lowerBound.x == y.lowerBound.x && x.lowerBound.y == y.lowerBound.y &&
           x.upperBound.x == y.upperBound.x && x.upperBound.y == y.upperBound.y;
  }

  // Compares a collider with what the last test saw of it, and takes the new view; true when its
  // overlaps must be tested again. A thorough look compares also what cannot have changed since the
  // last test, for a collider that may have been left out of tests since its last look.
  bool look(ColliderRec& r, bool thorough) {
    const bool live = r.attached && r.hasFixtures && r.attached->enabled;
    bool changed = r.refit || live != r.seenLive;
    r.refit = false;
    r.seenLive = live;
    r.boxesMoved = changed;
    if (!live || (!changed && !thorough && !r.attached->mayHaveMoved)) return changed;
    const b2Transform& xf = r.attached->b2->GetTransform();
    if (!sameXf(xf, r.seenXf)) {
      r.seenXf = xf;
      changed = true;
    }
    const size_t n = r.fixtures.size();
    if (r.seen.size() != n) {
      r.seen.resize(n);
      r.boxesMoved = true;
    }
    for (size_t i = 0; i < n; ++i) {
      const b2AABB& box = treeBox(*r.fixtures[i]);
      if (!sameBox(box, r.seen[i].tree)) {
        r.seen[i].tree = box;
        r.boxesMoved = true;
      }
    }
    changed = changed || r.boxesMoved;
    if (changed && r.trigger)
      for (size_t i = 0; i < n; ++i) r.fixtures[i]->GetShape()->ComputeAABB(&r.seen[i].own, xf, 0);
    return changed;
  }

  // Whether a trigger's query would find a collider overlapping it; `near` is set when some of their
  // boxes overlap.
  static bool overlapping(const ColliderRec& trigger, const ColliderRec& c, bool& near) {
    const size_t tn = trigger.fixtures.size(), n = c.fixtures.size();
    for (size_t i = 0; i < tn; ++i)
      for (size_t j = 0; j < n; ++j)
        if (b2TestOverlap(c.seen[j].tree, trigger.seen[i].own)) {
          near = true;
          if (b2TestOverlap(trigger.fixtures[i]->GetShape(), 0, c.fixtures[j]->GetShape(), 0, trigger.seenXf,
                            c.seenXf))
            return true;
        }
    return false;
  }

  // Every collider around a trigger, as b2World::QueryAABB finds them.
  void queryAround(ColliderRec& trigger) {
    TriggerQuery query;
    query.world = this;
    query.trigger = &trigger;
    for (b2Fixture* f : trigger.fixtures) {
      query.fixture = f;
      b2AABB box;
      f->GetShape()->ComputeAABB(&box, f->GetBody()->GetTransform(), 0);
      world.QueryAABB(&query, box);
    }
  }

  // Coordinates far enough from the origin that boxes in Box2D's tree might overflow, or NaN.
  static bool wild(float x) { return !(std::fabs(x) < 1e18f); }
  static bool wild(const b2Transform& xf) {
    return wild(xf.p.x) || wild(xf.p.y) || !(std::fabs(xf.q.s) <= 1) || !(std::fabs(xf.q.c) <= 1);
  }

  // The colliders that may overlap a trigger, listed by body: the triggers, and those whose filter
  // lets them meet one. The others have no overlaps, and are left out of trigger tests until a
  // fixture is built or dropped (which may bring a new filter).
  void watchColliders() {
    watchClasses.clear();
    for (auto& r : colliders) {
      const std::pair<uint16_t, uint16_t> k{r->desc.category, r->desc.mask};
      if (r->attached && r->desc.trigger &&
          std::find(watchClasses.begin(), watchClasses.end(), k) == watchClasses.end())
        watchClasses.push_back(k);
    }
    watchedTriggers.clear();
    for (auto& b : bodies) b->watched.clear();
    for (auto& r : colliders) {
      if (!r->attached) continue;
      const auto meets = [&](const std::pair<uint16_t, uint16_t>& k) {
        return (k.first & r->desc.mask) && (r->desc.category & k.second);
      };
      if (!r->desc.trigger && std::none_of(watchClasses.begin(), watchClasses.end(), meets)) continue;
      r->attached->watched.push_back(r);
      if (r->desc.trigger) watchedTriggers.push_back(r);
    }
    watchStale = false;
  }

  // The trigger overlaps after a step: every pair of a trigger and another collider whose shapes
  // overlap, for every trigger as b2World::QueryAABB finds the colliders around it. Pairs of
  // colliders that have not changed since the last test keep their answer; changed triggers query
  // around themselves, and the other triggers test the changed colliders the way the query would:
  // the collider's broadphase box against the trigger's box, then the shapes.
  //
  // Box2D's tree keeps each node's box as the union of its children's, which a NaN breaks: the
  // query may then miss what a test finds. A world that has ever had a wild transform or shape
  // queries around every trigger after every step, as the query alone decides.
  void testTriggers() {
    // Fixtures built or dropped since the last test: every collider has a look, before the watch is
    // set anew. Otherwise only the watched colliders of the bodies that may have moved.
    const bool full = watchStale;
    changedColliders.clear();
    const auto visit = [&](ColliderRec& r, bool thorough) {
      r.changed = look(r, thorough);
      if (r.changed) changedColliders.push_back(&r);
    };
    for (auto& b : bodies) {
      if (b->isStatic) {
        // Only the host moves a static body: Box2D's solver leaves it where it is, unless a wild
        // body pushes NaN into it, and that body is wild itself.
        b->mayHaveMoved = b->touched;
        if (b->touched) wildWorld = wildWorld || wild(b->b2->GetTransform());
      } else {
        const bool awake = b->b2->IsAwake();
        const b2Transform& xf = b->b2->GetTransform();
        const bool moved = !sameXf(xf, b->seenXf);
        b->mayHaveMoved = b->touched || awake || b->wasAwake || moved;
        if (moved) {
          b->seenXf = xf;
          wildWorld = wildWorld || wild(xf);
        }
        b->wasAwake = awake;
      }
      b->touched = false;
      if (b->mayHaveMoved && !full)
        for (ColliderRec* r : b->watched) visit(*r, false);
    }
    if (full) {
      for (auto& r : colliders) visit(*r, true);
      watchColliders();
    }
    overlapsNow.clear();
    if (wildWorld) {
      for (auto& r : colliders)
        if (r->desc.trigger && r->attached && r->attached->enabled) queryAround(*r);
      endTest();
    } else if (!changedColliders.empty()) {
      for (const Overlap& o : overlaps)
        if (!o.a->changed && !o.b->changed) overlapsNow.push_back(o);
      // The live triggers that have not changed (the steady ones), by their filters.
      for (TriggerClass& k : triggerClasses) k.triggers.clear();
      for (ColliderRec* t : watchedTriggers) {
        const bool steady = !t->changed && t->seenLive;
        if (steady && !t->steady) ++steadyTriggers;
        t->steady = steady;
        if (!steady) continue;
        const auto k = std::find_if(triggerClasses.begin(), triggerClasses.end(), [&](const TriggerClass& k) {
          return k.category == t->category && k.mask == t->mask;
        });
        (k != triggerClasses.end() ? *k : triggerClasses.emplace_back(t->category, t->mask))
            .triggers.push_back(t);
      }
      for (ColliderRec* c : changedColliders) {
        if (!c->seenLive) continue;
        if (c->trigger) queryAround(*c);
        // The triggers that have not changed would find it if it came into their boxes. A collider
        // that only turned or moved within its broadphase boxes, clear of theirs, stays clear.
        if (!c->boxesMoved && c->clearOfTriggers == steadyTriggers) continue;
        bool near = false;
        for (const TriggerClass& k : triggerClasses) {
          if (k.triggers.empty() || !(k.category & c->mask) || !(c->category & k.mask)) continue;
          for (ColliderRec* t : k.triggers)
            if (t->object != c->object && overlapping(*t, *c, near)) noteOverlap(t, c);
        }
        c->clearOfTriggers = near ? 0 : steadyTriggers;
      }
      endTest();
    }
    for (ColliderRec* c : changedColliders) c->changed = false;
  }

  // Sorts the overlaps found and reports the difference from the last test.
  void endTest() {
    std::sort(overlapsNow.begin(), overlapsNow.end());
    overlapsNow.erase(std::unique(overlapsNow.begin(), overlapsNow.end()), overlapsNow.end());
    // Exits before enters, so that a trigger moving from one collider to the next ends touching.
    for (const Overlap& o : overlaps)
      if (!std::binary_search(overlapsNow.begin(), overlapsNow.end(), o))
        push(ContactEvent::Kind::TriggerExit, o);
    for (const Overlap& o : overlapsNow)
      if (!std::binary_search(overlaps.begin(), overlaps.end(), o)) push(ContactEvent::Kind::TriggerEnter, o);
    std::swap(overlaps, overlapsNow);
  }

  void push(ContactEvent::Kind kind, const Overlap& o) {
    events.push_back(
        {kind, &o.a->collider->gameObject(), &o.b->collider->gameObject(), o.a->collider, o.b->collider, {}});
  }

  // Moving bodies hand their poses to their objects; a body below another body's object is written
  // after it, so that its local pose is taken against its parent's new one.
  void writeBack() {
    writingBack = true;
    nested.clear();
    // How many bodies' objects are above a body's changes only with the tree or the bodies.
    const uint64_t tree = objects->treeChanges;
    const bool depthsKnown = tree == depthsTree && bodyChanges == depthsBodies;
    depthsTree = tree;
    depthsBodies = bodyChanges;
    for (auto& r : bodies) {
      if (!r->body) continue;
      if (!depthsKnown) {
        r->depth = 0;
        for (const GameObject* p = r->object->parent(); p; p = p->parent())
          if (p->body()) ++r->depth;
      }
      if (!r->enabled || r->b2->GetType() == b2_staticBody) continue;
      if (r->depth > 0) {
        nested.emplace_back(r->depth, r);
        continue;
      }
      writeBack(*r);
    }
    std::stable_sort(nested.begin(), nested.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    for (const auto& [depth, r] : nested) writeBack(*r, true);
    writingBack = false;
  }

  void writeBack(BodyRec& r, bool always = false) {
    const b2Vec2 pos = r.b2->GetPosition();
    const float angle = r.b2->GetAngle();
    if (!always && pos == r.lastPos && angle == r.lastAngle) return;
    r.lastPos = pos;
    r.lastAngle = angle;
    r.object->syncFromBody(fromB2(pos), wrapDegrees(radToDeg(angle)));
    ++r.writes;  // one change of the object's transform
  }

  void forgetBody(BodyRec& r) {
    for (auto& c : colliders)
      if (c->attached == &r) leaveBody(*c);
    lettingGo(r);
    r.body->handle = nullptr;
    eraseBody(r);
  }

  // A collider whose body is about to be destroyed, fixtures and all, as it stands unbuilt.
  void leaveBody(ColliderRec& c) {
    c.fixtures.clear();
    c.hasFixtures = false;
    c.attached = nullptr;
    c.refit = true;
    watchStale = true;
  }

  // A body about to be destroyed wakes what touches it, and its joints break with it.
  static void lettingGo(BodyRec& r) {
    wakeTouching(r.b2);
    for (b2JointEdge* je = r.b2->GetJointList(); je; je = je->next) {
      auto* j = reinterpret_cast<JointRec*>(je->joint->GetUserData().pointer);
      j->b2 = nullptr;
      j->broken = true;
    }
  }

  void forgetCollider(ColliderRec& r) {
    if (r.attached) unbuild(r);
    const auto involves = [&](const Overlap& o) { return o.a == &r || o.b == &r; };
    overlaps.erase(std::remove_if(overlaps.begin(), overlaps.end(), involves), overlaps.end());
    watchStale = true;
    r.collider->handle = nullptr;
    colliders.erase(std::find(colliders.begin(), colliders.end(), &r));
    colliderRecs.free(&r);
  }

  // Takes a whole scene out at once. Each of its bodies goes with all its fixtures in one
  // b2World::DestroyBody, and each list is filtered once: forgetting the colliders one by one would
  // look through the list, the body's fixtures and its contacts for each.
  void forgetScene(const Scene& scene) {
    const auto inScene = [&](const GameObject& o) { return &o.scene() == &scene; };
    std::vector<JointRec*> goneJoints;
    for (const auto& j : joints)
      if (inScene(j->joint->gameObject())) goneJoints.push_back(j.get());
    for (JointRec* j : goneJoints) forgetJoint(*j);
    // A body leaves with its object; the static body of an object's own, with that object.
    const auto leaves = [&](const BodyRec& b) { return inScene(b.body ? b.body->gameObject() : *b.object); };
    std::vector<ColliderRec*> goneColliders;
    for (ColliderRec* r : colliders) {
      if (!inScene(r->collider->gameObject())) continue;
      goneColliders.push_back(r);
      if (r->attached && !leaves(*r->attached)) unbuild(*r);  // its body stays: its fixtures come off it
      r->collider->handle = nullptr;
    }
    std::vector<BodyRec*> goneBodies;
    for (BodyRec* b : bodies)
      if (leaves(*b)) goneBodies.push_back(b);
    std::sort(goneColliders.begin(), goneColliders.end());
    std::sort(goneBodies.begin(), goneBodies.end());
    const auto gone = [](const auto& list, const auto* x) {
      return std::binary_search(list.begin(), list.end(), x);
    };
    std::erase_if(colliders, [&](ColliderRec* r) { return gone(goneColliders, r); });
    std::erase_if(overlaps,
                  [&](const Overlap& o) { return gone(goneColliders, o.a) || gone(goneColliders, o.b); });
    // Colliders of other scenes are never built on these bodies (a body and its colliders share a
    // tree); should one be, it is left unbuilt, as when its body is removed.
    for (ColliderRec* c : colliders)
      if (c->attached && gone(goneBodies, c->attached)) leaveBody(*c);
    for (BodyRec* b : goneBodies) {
      lettingGo(*b);
      if (b->body)
        b->body->handle = nullptr;
      else
        ownBodies.erase(b->object->id());
      world.DestroyBody(b->b2);
    }
    std::erase_if(bodies, [&](BodyRec* b) { return gone(goneBodies, b); });
    for (BodyRec* b : goneBodies) bodyRecs.free(b);
    for (ColliderRec* r : goneColliders) colliderRecs.free(r);
    if (!goneBodies.empty()) ++bodyChanges;
    watchStale = true;
  }

  void forgetJoint(JointRec& j) {
    if (j.b2) world.DestroyJoint(j.b2);
    j.joint->handle = nullptr;
    joints.erase(std::find_if(joints.begin(), joints.end(), [&](const auto& p) { return p.get() == &j; }));
  }

  // Which of two colliders is drawn on top: the higher sorting order of the nearest sprite up the
  // tree, then the later created.
  static bool drawnAbove(const ColliderRec* x, const ColliderRec* y) {
    const auto key = [](const ColliderRec* r) {
      const GameObject& o = r->collider->gameObject();
      for (const GameObject* at = &o; at; at = at->parent())
        if (const auto* s = at->tryGet<SpriteRenderer>())
          return std::make_tuple(s->sortingOrder, at->id(), o.id(), r->serial);
      return std::make_tuple(0, o.id(), o.id(), r->serial);
    };
    return key(x) > key(y);
  }
};

namespace {
using Impl = PhysicsWorld::Impl;
Impl::BodyRec* bodyRec(const Body2D& b) {
  return static_cast<Impl::BodyRec*>(b.handle);
}
Impl::ColliderRec* colliderRec(const Collider2D& c) {
  return static_cast<Impl::ColliderRec*>(c.handle);
}
Impl::JointRec* jointRec(const Joint2D& j) {
  return static_cast<Impl::JointRec*>(j.handle);
}
}  // namespace

Body2D::Body2D() = default;

Body2D::~Body2D() {
  if (auto* r = bodyRec(*this)) r->world->forgetBody(*r);
}

void Body2D::setBodyType(Type t) {
  if (t == type_) return;
  type_ = t;
  auto* r = bodyRec(*this);
  if (!r) return;
  if (t == Type::Static) Impl::wakeTouching(r->b2);
  r->b2->SetType(toB2(t));
  r->isStatic = t == Type::Static;
  r->touched = true;
  ++r->world->solidChanges;  // the still bodies are others now
  r->world->applyMass(*r);
}

void Body2D::setSimulated(bool s) {
  simulated_ = s;
  if (auto* r = bodyRec(*this)) r->world->refreshEnabled(*r);
}

void Body2D::setGravityScale(float g) {
  gravityScale_ = g;
  if (auto* r = bodyRec(*this)) r->b2->SetGravityScale(g);
}

void Body2D::setDrag(float d) {
  drag_ = d;
  if (auto* r = bodyRec(*this)) r->b2->SetLinearDamping(d);
}

void Body2D::setAngularDrag(float d) {
  angularDrag_ = d;
  if (auto* r = bodyRec(*this)) r->b2->SetAngularDamping(d);
}

Vec2 Body2D::velocity() const {
  const auto* r = bodyRec(*this);
  return r ? fromB2(r->b2->GetLinearVelocity()) : velocity_;
}

void Body2D::setVelocity(Vec2 v) {
  if (auto* r = bodyRec(*this))
    r->b2->SetLinearVelocity(toB2(v));
  else
    velocity_ = v;
}

float Body2D::angularVelocity() const {
  const auto* r = bodyRec(*this);
  return r ? radToDeg(r->b2->GetAngularVelocity()) : angularVelocity_;
}

void Body2D::setAngularVelocity(float degreesPerSecond) {
  if (auto* r = bodyRec(*this))
    r->b2->SetAngularVelocity(degToRad(degreesPerSecond));
  else
    angularVelocity_ = degreesPerSecond;
}

void Body2D::addTorque(float torque) {
  pendingTorque_ += torque;
}

void Body2D::addImpulse(Vec2 impulse) {
  if (auto* r = bodyRec(*this))
    r->b2->ApplyLinearImpulseToCenter(toB2(impulse), true);
  else
    pendingImpulse_ = pendingImpulse_ + impulse;
}

float Body2D::mass() const {
  const auto* r = bodyRec(*this);
  if (!r) return massOverride.value_or(0);
  if (r->b2->GetType() == b2_dynamicBody) return r->b2->GetMass();
  // Box2D gives bodies that are not dynamic no mass; report the one they would have.
  if (massOverride) return *massOverride;
  float m = 0;
  for (const b2Fixture* f = r->b2->GetFixtureList(); f; f = f->GetNext()) {
    b2MassData d;
    f->GetMassData(&d);
    m += d.mass;
  }
  return m;
}

bool Body2D::isSleeping() const {
  const auto* r = bodyRec(*this);
  return r && r->b2->GetType() != b2_staticBody && !r->b2->IsAwake();
}

void Body2D::transformChanged() {
  if (auto* r = bodyRec(*this)) r->world->teleport(*r);
}

// ---- Collider2D ----

Collider2D::~Collider2D() {
  if (auto* r = colliderRec(*this)) r->world->forgetCollider(*r);
}

void Collider2D::setEnabled(bool e) {
  enabled = e;
  if (auto* r = colliderRec(*this)) r->world->refreshCollider(*r);
}

void Collider2D::bounds(Vec2& min, Vec2& max) const {
  std::vector<Vec2> points;
  float radius = 0;
  worldOutline(*this, points, radius);
  if (points.empty()) {
    min = max = gameObject().position().xy();
    return;
  }
  min = max = points[0];
  for (const Vec2 p : points) {
    min = {std::min(min.x, p.x - radius), std::min(min.y, p.y - radius)};
    max = {std::max(max.x, p.x + radius), std::max(max.y, p.y + radius)};
  }
}

bool Collider2D::overlapsPoint(Vec2 worldPoint) const {
  std::vector<Vec2> points;
  float radius = 0;
  worldOutline(*this, points, radius);
  switch (shape) {
    case Shape::Box:
    case Shape::Polygon:
      return insideConvex(convexHull(points), worldPoint);
    case Shape::Circle: {
      const Vec2 e = worldPoint - points[0];
      return e.x * e.x + e.y * e.y <= radius * radius;
    }
    case Shape::Edge:
      break;
  }
  return false;
}

// ---- Joint2D ----

Joint2D::~Joint2D() {
  if (auto* r = jointRec(*this)) r->world->forgetJoint(*r);
}

// ---- PhysicsWorld ----

PhysicsWorld::PhysicsWorld() : impl(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::sync(Scene& scene) {
  impl->sync(scene);
  synced_ = true;
}

void PhysicsWorld::syncTree(Scene& scene, GameObject& root) {
  impl->discover(scene);
  impl->refreshTree(root);
}

std::vector<ContactEvent> PhysicsWorld::advance(Scene& scene, float scaledDt) {
  if (!synced_) impl->sync(scene);
  synced_ = false;
  Impl& w = *impl;
  w.world.SetGravity(toB2(gravity));
  stepsTaken_ = 0;
  continuousStepsTaken_ = 0;
  lastStepSeconds_ = 0;
  if (std::isfinite(scaledDt) && scaledDt > 0) accumulator_ += scaledDt;
  while (accumulator_ >= kStep && stepsTaken_ < kMaxStepsPerFrame) {
    if (stepsTaken_ == 0) w.applyPendingForces();
    const bool continuous = !tuning.continuousWhenFast || w.someBodyFast();
    w.world.SetContinuousPhysics(continuous);
    continuousStepsTaken_ += continuous;
    const auto start = std::chrono::steady_clock::now();
    w.world.Step(kStep, tuning.velocityIterations, tuning.positionIterations);
    lastStepSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    accumulator_ -= kStep;
    ++stepsTaken_;
    w.testTriggers();
  }
  // A frame too long for the steps allowed drops the rest, rather than running ever later.
  if (accumulator_ >= kStep) accumulator_ = std::fmod(accumulator_, kStep);
  if (stepsTaken_ > 0) w.writeBack();
  if (stepsTaken_ > 0 && tuning.retireFallen) w.retireFallen();
  return std::exchange(w.events, {});
}

int PhysicsWorld::bodiesRetired() const {
  return impl->retiredCount();
}

std::vector<Collider2D*> PhysicsWorld::hitTest(Scene& scene, Vec2 worldPoint) {
  impl->sync(scene);
  return collidersAt(worldPoint);
}

std::vector<Collider2D*> PhysicsWorld::collidersAt(Vec2 worldPoint) {
  Impl::PointQuery query;
  query.point = toB2(worldPoint);
  b2AABB box;
  box.lowerBound = query.point - b2Vec2(b2_linearSlop, b2_linearSlop);
  box.upperBound = query.point + b2Vec2(b2_linearSlop, b2_linearSlop);
  impl->world.QueryAABB(&query, box);
  std::sort(query.found.begin(), query.found.end(), Impl::drawnAbove);
  std::vector<Collider2D*> out;
  for (const Impl::ColliderRec* r : query.found) out.push_back(r->collider);
  return out;
}

void PhysicsWorld::forgetScene(const Scene& scene) {
  impl->forgetScene(scene);
}

void PhysicsWorld::forget(Component& c) {
  if (auto* b = dynamic_cast<Body2D*>(&c)) {
    if (auto* r = bodyRec(*b); r && r->world == impl.get()) impl->forgetBody(*r);
  } else if (auto* col = dynamic_cast<Collider2D*>(&c)) {
    if (auto* r = colliderRec(*col); r && r->world == impl.get()) impl->forgetCollider(*r);
  } else if (auto* j = dynamic_cast<Joint2D*>(&c)) {
    if (auto* r = jointRec(*j); r && r->world == impl.get()) impl->forgetJoint(*r);
  }
}

}  // namespace host
