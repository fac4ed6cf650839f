// Animators and clips. A clip keys properties of objects below its animator (position, scale,
// colour, enabled flags, active flags, a panel's hit switch) and fires events (method names) at
// marked times. An animator has layers, each a small state machine driven by named parameters.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/object.h"

namespace host {

struct Keyframe {
  float time = 0;
  std::vector<float> value;  // 1 to 4 numbers depending on the property
};

struct ClipTrack {
  std::string path;      // relative to the animated object; empty for the object itself
  std::string property;  // "position", "localPosition", "scale", "rotation", "color", "alpha",
                         // "enabled.text", "enabled.image", "enabled.renderer", "enabled.collider",
                         // "active", "interactable", "text.size"
  bool step = false;     // hold each key until the next instead of interpolating
  bool ease = false;     // smooth in and out between keys
  std::vector<Keyframe> keys;

  // The property as a number, worked out once from its name by the loader.
  enum class Property {
    Unknown,
    LocalPosition,
    WorldPosition,
    Scale,
    Rotation,
    Color,
    Alpha,
    Active,
    Interactable,
    TextSize,
    Enabled
  };
  Property kind = Property::Unknown;
  std::string enabledKind;  // for Enabled: the component kind after "enabled."
  void resolveProperty();
};

struct ClipEvent {
  float time = 0;
  std::string method;
  std::optional<int> arg;
};

struct AnimationClip {
  std::string name;
  float length = 1;
  bool loop = false;
  std::vector<ClipTrack> tracks;
  std::vector<ClipEvent> events;
};

class CanvasGroup;
class Image;
class SpriteRenderer;
class Text;

// A clip bound to the objects it keys below one root. Each track finds its object by path once,
// and again only after the tree changed shape or another clip was applied, so that a frame
// compares no names; the keys are laid out side by side for sampling.
class ClipTargets {
 public:
  // Samples the clip at a time onto the objects below `root`.
  void apply(const std::shared_ptr<AnimationClip>& clip, GameObject& root, float time);

  // A key with its first four numbers, all that any property reads.
  struct Key {
    float time = 0;
    uint32_t size = 0;
    std::array<float, 4> value{};
  };

 private:
  // What a track writes: its object (null when the path leads nowhere) and, found among the
  // object's first `scanned` components, the ones an enabled flag switches or the first of each
  // coloured kind. The object's id tells it from a later object made at the same address.
  struct Target {
    GameObject* object = nullptr;
    uint64_t id = 0;
    size_t scanned = 0;
    std::vector<Component*> switched;
    Image* image = nullptr;
    Text* text = nullptr;
    SpriteRenderer* sprite = nullptr;
    CanvasGroup* group = nullptr;
  };
  struct Track {
    const ClipTrack* source;
    ClipTrack::Property kind;
    bool step, ease;
    uint32_t firstKey, keyCount;
    Target target;
  };
  void bind(const std::shared_ptr<AnimationClip>& clip);
  void find(GameObject& root, bool missingOnly);
  static void scan(const ClipTrack& source, Target& target);
  static void write(ClipTrack::Property kind, const Target& target, const Key& value);

  std::shared_ptr<AnimationClip> clip_;  // held, so that no other clip can take its address
  GameObject* root_ = nullptr;
  uint64_t treeEpoch_ = 0, treeGrowths_ = 0;
  std::vector<Track> tracks_;  // one per track of the clip
  std::vector<Key> keys_;      // the tracks' keys, track after track
};

// Fires the clip's events that lie in (from, to], to == length included, on the root's behaviours.
void fireClipEvents(const AnimationClip& clip, GameObject& root, float from, float to);

enum class ParamKind { Bool, Trigger, Float, Int };

struct AnimatorParam {
  ParamKind kind = ParamKind::Bool;
  float value = 0;  // bools and triggers as 0 or 1
};

struct Condition {
  std::string param;
  enum class Mode { If, IfNot, Greater, Less, Equals } mode = Mode::If;
  float threshold = 0;
};

struct Transition {
  std::string to;
  std::vector<Condition> conditions;
  std::optional<float> exitTime;  // normalized time of the source state after which it may fire
};

struct AnimatorState {
  std::string name;
  std::shared_ptr<AnimationClip> clip;
  float speed = 1;
  std::vector<Transition> transitions;
};

// A layer starts in its first state.
struct AnimatorLayer {
  std::string name;
  std::vector<AnimatorState> states;
  std::vector<Transition> anyState;
};

class Animator : public Component {
  // What every tick reads first, kept beside the component's own fields so that an animator at
  // rest costs one look at its memory.
  const Animator* resolvedFor_ = nullptr;  // a copy of an animator resolves into its own parameters
  uint64_t paramWrites_ = 1;
  // The count of parameter writes when every layer was found at rest: no transition can fire, no
  // clip plays and no exit time waits, so ticks have nothing to do until a parameter is written.
  uint64_t restingAt_ = 0;

 public:
  const char* kindName() const override { return "animator"; }
  // Both are filled at creation. The first tick resolves the names in them (parameters, target
  // states), so from then on layers and the set of parameters stay as they are. Parameter values
  // change through the setters below: a layer whose transitions all failed on their conditions
  // looks at them again only after a setter ran.
  std::vector<AnimatorLayer> layers;
  std::unordered_map<std::string, AnimatorParam> params;

  void setBool(const std::string& name, bool value);
  void setTrigger(const std::string& name);
  void resetTrigger(const std::string& name);
  void setFloat(const std::string& name, float value);
  void setInteger(const std::string& name, int value);
  bool getBool(const std::string& name) const;  // throws LookupError for a parameter it lacks
  float getFloat(const std::string& name) const;
  const std::string& currentState(int layer = 0) const;

  // Advances every layer by dt: transitions, clip sampling, events.
  void tick(float dt);
  // True while ticks have nothing to do: until a parameter is written, no state can change.
  bool atRest() const { return resolvedFor_ == this && restingAt_ == paramWrites_; }

 private:
  // A transition that can fire, with its names resolved: the parameters as pointers into `params`
  // (null for one the animator lacks, which reads as 0) and the target as a state index.
  struct Check {
    AnimatorParam* param;
    Condition::Mode mode;
    float threshold;
  };
  struct Rule {
    int target;
    std::optional<float> exitTime;
    std::vector<Check> checks;
  };
  struct StateRules {
    std::vector<Rule> rules;
    bool timed = false;  // this state's or the any-state transitions wait for an exit time
  };
  struct ResolvedLayer {
    std::vector<Rule> anyState;
    std::vector<StateRules> fromState;  // by state index
    ClipTargets targets;
    // The count of parameter writes when every transition of the current state last failed on
    // its conditions: until it moves on, none of them can fire. 0 when they must be tried.
    uint64_t restingAt = 0;
  };
  // Where a layer is in its states.
  struct LayerRun {
    int current = 0;
    float time = 0;  // in the current state; read only by exit times, so it stands still at rest
    bool entered = false;
    // A clip that plays once has been applied at its end: it holds its pose without being applied
    // again, until the layer changes state.
    bool settled = false;
  };

  AnimatorParam& param(const std::string& name);
  const AnimatorParam& param(const std::string& name) const;

 private:
  AnimatorParam missing_;

 public:
  void resolve();
  static bool holds(const Rule& rule);
  bool tryRules(LayerRun& run, const std::vector<Rule>& rules, bool fromAny, float normalized, bool& waiting);
  void enter(LayerRun& run, int state);

  std::vector<LayerRun> runs_;           // one per layer, made by the first tick
  std::vector<ResolvedLayer> resolved_;  // likewise
};

// Plays clips by name on its object, one at a time.
class ClipPlayer : public Component {
 public:
  const char* kindName() const override { return "clipPlayer"; }
  std::vector<std::shared_ptr<AnimationClip>> clips;
  std::string playOnStart;  // clip played when the object appears, if any

  // Playing the clip that already plays lets it run on.
  void play(const std::string& clip);
  bool isPlaying() const { return current_ != nullptr; }
  const std::string& playing() const;
  void tick(float dt);

 private:
  std::shared_ptr<AnimationClip> current_;
  float time_ = 0;
  ClipTargets targets_;
};

}  // namespace host
