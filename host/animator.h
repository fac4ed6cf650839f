// Animators and clips. A clip keys properties of objects below its animator (position, scale,
// colour, enabled flags, active flags, a panel's hit switch) and fires events (method names) at
// marked times. An animator has layers, each a small state machine driven by named parameters.
#pragma once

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
  enum class Property { Unknown, LocalPosition, WorldPosition, Scale, Rotation, Color, Alpha, Active,
                        Interactable, TextSize, Enabled };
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

// Samples a clip at a time onto the objects below `root`.
void applyClip(const AnimationClip& clip, GameObject& root, float time);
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

struct AnimatorLayer {
  std::string name;
  std::vector<AnimatorState> states;
  std::vector<Transition> anyState;
  int current = 0;
  float time = 0;
  bool entered = false;
  // A clip that plays once has been applied at its end: it holds its pose without being applied
  // again, until the layer changes state.
  bool settled = false;
};

class Animator : public Component {
 public:
  const char* kindName() const override { return "animator"; }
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

 private:
  AnimatorParam& param(const std::string& name);
  const AnimatorParam& param(const std::string& name) const;
  bool conditionsHold(const Transition& t) const;
  void consumeTriggers(const Transition& t);
  void enter(AnimatorLayer& layer, int state);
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
};

}  // namespace host
