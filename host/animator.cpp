/*
 * Plays keyframed clips on an object tree, either through the layered state machine of Animator or
 * through ClipPlayer, which runs one named clip. Both advance time in advanceClip, where
 * ClipTargets writes the sampled values and the events passed on the way are fired. ClipTargets
 * keeps the keys and the objects it found, and searches again when the clip, root or tree changes.
 * Animator resolves names to indexes and pointers once, and its resting checks depend on
 * paramWrites_ rising with each parameter write.
 */
#include "host/animator.h"

#include <algorithm>
#include <cmath>

#include "host/audio.h"
#include "host/behaviour.h"
#include "host/engine.h"
#include "host/log.h"
#include "host/physics.h"
#include "host/registry.h"
#include "host/widgets.h"

namespace host {

namespace {

using Key = ClipTargets::Key;

// Copies a keyframe into fixed-size storage; numbers beyond its capacity are dropped, and size
// tells how many are valid.
Key keyOf(const Keyframe& k) {
  Key key;
  key.time = k.time;
  key.size = static_cast<uint32_t>(std::min(k.value.size(), key.value.size()));
  std::copy_n(k.value.begin(), key.size, key.value.begin());
  return key;
}

// The value of keys [keys, keys + count) at time t.
Key sample(const Key* keys, size_t count, bool step, bool ease, float t) {
  if (count == 0) return {};
  // Times outside the keys hold the nearest end. This also leaves the loop a pair with a.time <= t
  // < b.time, so the division below has a positive divisor.
  if (t <= keys[0].time) return keys[0];
  if (t >= keys[count - 1].time) return keys[count - 1];
  for (size_t i = 1; i < count; ++i) {
    if (t < keys[i].time) {
      const Key& a = keys[i - 1];
      const Key& b = keys[i];
      Key v = a;
      if (step) return v;
      float u = (t - a.time) / (b.time - a.time);
      // Smoothstep, slow at both ends: u = 0.25 becomes 0.0625 * 2.5 = 0.15625, while 0.5 stays
      // 0.5.
      if (ease) u = u * u * (3 - 2 * u);
      // A number the next key lacks holds its value.
      for (size_t k = 0; k < std::min(a.size, b.size); ++k)
        v.value[k] = a.value[k] + (b.value[k] - a.value[k]) * u;
      return v;
    }
  }
  return keys[count - 1];
}

// Lets a key carry fewer numbers than the property has; callers mostly pass the current value as
// fallback, so the missing parts stay unchanged.
float at(const Key& v, size_t i, float fallback) {
  return i < v.size ? v.value[i] : fallback;
}

void setColour(Color& c, const Key& v, bool alphaOnly) {
  if (alphaOnly) {
    c.a = at(v, 0, c.a);
  } else {
    c = {at(v, 0, c.r), at(v, 1, c.g), at(v, 2, c.b), at(v, 3, c.a)};
  }
}

// "renderer" matches every class derived from Renderer; other names must equal the component's own
// kind name.
bool switchedBy(const ClipTrack& track, const Component& c) {
  return track.enabledKind == c.kindName() ||
         (track.enabledKind == "renderer" && dynamic_cast<const Renderer*>(&c));
}

}  // namespace

void ClipTrack::resolveProperty() {
  using P = Property;
  static const std::pair<const char*, P> names[] = {{"position", P::LocalPosition},
                                                    {"localPosition", P::LocalPosition},
                                                    {"worldPosition", P::WorldPosition},
                                                    {"scale", P::Scale},
                                                    {"rotation", P::Rotation},
                                                    {"color", P::Color},
                                                    {"alpha", P::Alpha},
                                                    {"active", P::Active},
                                                    {"interactable", P::Interactable},
                                                    {"text.size", P::TextSize}};
  // A name that matches nothing stays Unknown, which write ignores.
  kind = P::Unknown;
  for (const auto& [name, k] : names)
    if (property == name) kind = k;
  // Searching back from position 0 makes this a prefix test: "enabled.renderer" leaves "renderer"
  // as the kind to switch.
  if (property.rfind("enabled.", 0) == 0) {
    kind = P::Enabled;
    enabledKind = property.substr(8);
  }
}

// Flattens the keys of all tracks into one array. The tracks keep pointers into clip->tracks:
// clip_ keeps the clip alive, but its track list must not be reallocated while bound. Changes to
// the clip's keys are not seen until it is bound again.
void ClipTargets::bind(const std::shared_ptr<AnimationClip>& clip) {
  clip_ = clip;
  tracks_.clear();
  keys_.clear();
  for (const ClipTrack& t : clip->tracks) {
    // The size of keys_ before this track's keys are added is its first index: tracks of 2 and 3
    // keys start at 0 and 2.
    tracks_.push_back({&t,
                       t.kind,
                       t.step,
                       t.ease,
                       static_cast<uint32_t>(keys_.size()),
                       static_cast<uint32_t>(t.keys.size()),
                       {}});
    for (const Keyframe& k : t.keys) keys_.push_back(keyOf(k));
  }
}

// Looks up the object for each track path and records the tree state it was looked up in. With
// missingOnly, tracks that already have an object are left alone.
void ClipTargets::find(GameObject& root, bool missingOnly) {
  root_ = &root;
  treeEpoch_ = root.treeEpoch();
  treeGrowths_ = root.world().treeGrowths;
  for (Track& track : tracks_) {
    if (missingOnly && track.target.object) continue;
    const std::string& path = track.source->path;
    GameObject* object = path.empty() ? &root : root.findRelative(path);
    // The tree changes whenever any object is made or removed: a path that still leads to the same
    // object keeps what was found among its components, which are only ever added to.
    if (object && object == track.target.object && object->id() == track.target.id) continue;
    // Clears the component pointers and the scanned count too, since they belonged to the previous
    // object.
    track.target = {};
    track.target.object = object;
    if (object) track.target.id = object->id();
  }
}

// Components are only ever added to an object: looks at the ones added since the last look.
void ClipTargets::scan(const ClipTrack& source, Target& target) {
  using P = ClipTrack::Property;
  const auto& components = target.object->components();
  // Resumes at the stored index, so repeated calls see each component once and switched gets no
  // duplicates.
  for (; target.scanned < components.size(); ++target.scanned) {
    Component* c = components[target.scanned].get();
    if (source.kind == P::Enabled && switchedBy(source, *c)) target.switched.push_back(c);
    if (source.kind != P::Color && source.kind != P::Alpha) continue;
    // No class derives from these four: a look at the exact class is the cast.
    if (!target.image && c->isExactly<Image>()) target.image = static_cast<Image*>(c);
    if (!target.text && c->isExactly<Text>()) target.text = static_cast<Text*>(c);
    if (!target.sprite && c->isExactly<SpriteRenderer>()) target.sprite = static_cast<SpriteRenderer*>(c);
    if (!target.group && c->isExactly<CanvasGroup>()) target.group = static_cast<CanvasGroup*>(c);
  }
}

void ClipTargets::write(ClipTrack::Property kind, const Target& found, const Key& v) {
  using P = ClipTrack::Property;
  GameObject& target = *found.object;
  // Switch-like properties read the first number as on above 0.5; a key without numbers means off.
  const bool on = at(v, 0, 0) > 0.5f;
  switch (kind) {
    case P::LocalPosition: {
      const Vec3 old = target.localPosition();
      const Vec3 now{at(v, 0, old.x), at(v, 1, old.y), at(v, 2, old.z)};
      // Skips the setter when nothing moved, so a held pose does not write the same position each
      // frame.
      if (!(now == old)) target.setLocalPosition(now);
      break;
    }
    case P::WorldPosition: {
      const Vec3 old = target.position();
      target.setPosition({at(v, 0, old.x), at(v, 1, old.y), at(v, 2, old.z)});
      break;
    }
    case P::Scale: {
      const Vec3 old = target.localScale();
      // One number scales both axes: {2} gives x = 2 and y = 2, {2, 3} gives 2 and 3. z is never
      // animated.
      const Vec3 now{at(v, 0, old.x), at(v, 1, at(v, 0, old.y)), old.z};
      if (!(now == old)) target.setLocalScale(now);
      break;
    }
    case P::Rotation:
      if (target.localRotation() != at(v, 0, 0)) target.setLocalRotation(at(v, 0, 0));
      break;
    case P::Color:
    case P::Alpha: {
      const bool alphaOnly = kind == P::Alpha;
      if (found.image) setColour(found.image->color, v, alphaOnly);
      if (found.text) setColour(found.text->color, v, alphaOnly);
      if (found.sprite) setColour(found.sprite->color, v, alphaOnly);
      // A group has no colour to set, so only alpha tracks reach it.
      if (found.group && alphaOnly) found.group->alpha = at(v, 0, found.group->alpha);
      break;
    }
    case P::Active:
      target.setActive(on);
      break;
    case P::Interactable:
      if (auto* g = target.tryGet<CanvasGroup>()) g->interactable = on;
      if (auto* b = target.tryGet<Button>()) b->interactable = on;
      break;
    case P::TextSize:
      if (auto* t = target.tryGet<Text>()) t->fontSize = at(v, 0, t->fontSize);
      break;
    case P::Enabled:
      for (Component* c : found.switched) c->enabled = on;
      break;
    case P::Unknown:
      break;
  }
}

// Poses the tree at `time`. The cached targets are brought up to date first, because write follows
// their pointers without checking them.
void ClipTargets::apply(const std::shared_ptr<AnimationClip>& clip, GameObject& root, float time) {
  using P = ClipTrack::Property;
  if (clip != clip_) {
    bind(clip);
    find(root, false);
  } else if (&root != root_ || treeEpoch_ != root.treeEpoch()) {
    // Objects made since the last look (a tap's ripple, anywhere) change only paths that led nowhere.
    const World& w = root.world();
    // Changes minus growths counts the tree changes that were not additions. If that is 6 then (10
    // - 4) and 6 now (13 - 7), objects were only added, and the targets already found can stay.
    find(root, &root == root_ && w.treeChanges - w.treeGrowths == treeEpoch_ - treeGrowths_);
  }
  for (Track& track : tracks_) {
    if (!track.target.object) continue;
    if (track.kind == P::Enabled || track.kind == P::Color || track.kind == P::Alpha) {
      // Components are only added, so a differing count is enough to show that there are new ones
      // to scan.
      if (track.target.scanned != track.target.object->components().size()) scan(*track.source, track.target);
    }
    const Key value = sample(&keys_[track.firstKey], track.keyCount, track.step, track.ease, time);
    write(track.kind, track.target, value);
  }
}

// Fires the events in (from, to]. The open start keeps an event on a frame boundary from firing
// twice; callers pass -1 as `from` to include events at time 0.
void fireClipEvents(const AnimationClip& clip, GameObject& root, float from, float to) {
  for (const ClipEvent& e : clip.events) {
    if (!(e.time > from && e.time <= to)) continue;
    bool received = false;
    for (Behaviour* b : root.getAll<Behaviour>()) {
      if (!b->enabled || !b->classInfo().method(e.method)) continue;
      received = true;
      Engine::dispatch(*b, e.method, e.arg, "animation event");
      // A handler may destroy or deactivate the root; the remaining receivers and events are then
      // dropped.
      if (root.destroyed() || !root.activeInHierarchy()) return;
    }
    if (Engine* engine = root.scene().engine(); !received && engine)
      engine->log.write("lookup failed: animation event " + e.method + " of clip " + clip.name + " on \"" +
                        root.path() + "\" has no receiver");
  }
}

// Advances a clip from `time` by dt, applying it and firing each event once per pass.
static float advanceClip(const std::shared_ptr<AnimationClip>& clip, ClipTargets& targets, GameObject& root,
                         float time, float dt, bool fresh) {
  // A fresh state has not fired its events at time 0 yet, so the interval starts before them.
  const float from = fresh ? -1.0f : time;
  float to = time + dt;
  if (clip->loop && clip->length > 0) {
    // With length 2, time 1.9 and dt 0.3, events in (1.9, 2] fire first, then the pose at 0.2 is
    // applied, then events up to 0.2 fire.
    if (to > clip->length) {
      fireClipEvents(*clip, root, from, clip->length);
      const float wrapped = std::fmod(to, clip->length);
      targets.apply(clip, root, wrapped);
      fireClipEvents(*clip, root, -1.0f, wrapped);
      return wrapped;
    }
  } else {
    // A clip that does not loop stops at its end. A looping clip of length 0 comes here too, which
    // keeps fmod from a zero divisor.
    to = std::min(to, clip->length);
  }
  // The pose comes before the events, so handlers see the tree as it is at `to`.
  targets.apply(clip, root, to);
  fireClipEvents(*clip, root, from, to);
  return to;
}

// Finds a parameter without ever adding one. A miss is logged if an engine is running and yields a
// shared spare that each miss resets, so reads get the default value.
AnimatorParam& Animator::param(const std::string& name) {
  const auto it = params.find(name);
  if (it == params.end()) {
    if (Engine* e = runningEngine())
      e->log.write("lookup failed: animator parameter \"" + name + "\" on \"" + gameObject().path() + "\"");
    missing_ = {};  // a write to a missing parameter lands here and is forgotten
    return missing_;
  }
  return it->second;
}

const AnimatorParam& Animator::param(const std::string& name) const {
  return const_cast<Animator*>(this)->param(name);
}

void Animator::setBool(const std::string& name, bool value) {
  param(name).value = value ? 1.0f : 0.0f;
  // Counted even when the value is the same; tick compares this count to decide whether the rules
  // need another look.
  ++paramWrites_;
}
void Animator::setTrigger(const std::string& name) {
  // Stays set until a transition that checks it fires, or until resetTrigger.
  param(name).value = 1;
  ++paramWrites_;
}
void Animator::resetTrigger(const std::string& name) {
  param(name).value = 0;
  ++paramWrites_;
}
void Animator::setFloat(const std::string& name, float value) {
  param(name).value = value;
  ++paramWrites_;
}
void Animator::setInteger(const std::string& name, int value) {
  param(name).value = static_cast<float>(value);
  ++paramWrites_;
}
bool Animator::getBool(const std::string& name) const {
  return param(name).value > 0.5f;
}
float Animator::getFloat(const std::string& name) const {
  return param(name).value;
}

const std::string& Animator::currentState(int layer) const {
  static const std::string none;
  if (layer < 0 || layer >= static_cast<int>(layers.size())) return none;
  const size_t i = static_cast<size_t>(layer);
  const std::vector<AnimatorState>& states = layers[i].states;
  // Before the first resolve a layer may have no run yet; its first state is then reported.
  const int current = i < runs_.size() ? runs_[i].current : 0;
  return states.empty() ? none : states[static_cast<size_t>(current)].name;
}

// Turns state and parameter names into indexes and pointers so that tick does no string lookups.
// It runs again when the layer count changes, but not when states or transitions are edited in
// place.
void Animator::resolve() {
  // The checks point into this object's params; tick compares this owner with itself and resolves
  // again if they differ.
  resolvedFor_ = this;
  restingAt_ = 0;
  // Resizing keeps the existing runs, so a layer stays in its current state, while resolved_ below
  // is rebuilt from nothing.
  runs_.resize(layers.size());
  resolved_.clear();
  resolved_.resize(layers.size());
  for (size_t i = 0; i < layers.size(); ++i) {
    const AnimatorLayer& layer = layers[i];
    const auto rules = [&](const std::vector<Transition>& list) {
      std::vector<Rule> out;
      for (const Transition& t : list) {
        if (t.conditions.empty() && !t.exitTime) continue;  // nothing would ever fire it
        const auto target = std::find_if(layer.states.begin(), layer.states.end(),
                                         [&](const AnimatorState& s) { return s.name == t.to; });
        // A transition to a state the layer lacks is left out without a log entry.
        if (target == layer.states.end()) continue;
        Rule rule{static_cast<int>(target - layer.states.begin()), t.exitTime, {}};
        for (const Condition& c : t.conditions) {
          const auto it = params.find(c.param);
          // A missing parameter becomes null, which holds reads as 0: IfNot then passes and If
          // fails. Entries of params must not be erased afterwards, as the pointers would dangle.
          rule.checks.push_back({it == params.end() ? nullptr : &it->second, c.mode, c.threshold});
        }
        out.push_back(std::move(rule));
      }
      return out;
    };
    const auto timed = [](const std::vector<Rule>& list) {
      return std::any_of(list.begin(), list.end(), [](const Rule& r) { return r.exitTime.has_value(); });
    };
    ResolvedLayer& resolved = resolved_[i];
    resolved.anyState = rules(layer.anyState);
    for (const AnimatorState& s : layer.states) {
      StateRules state{rules(s.transitions), false};
      // An exit time can be reached without any parameter write, so a state with such a rule keeps
      // the animator from resting.
      state.timed = timed(resolved.anyState) || timed(state.rules);
      resolved.fromState.push_back(std::move(state));
    }
  }
}

// All checks must pass; a rule without checks, which has only an exit time, holds at once.
bool Animator::holds(const Rule& rule) {
  for (const Check& c : rule.checks) {
    const float v = c.param ? c.param->value : 0.0f;
    switch (c.mode) {
      case Condition::Mode::If:
        if (!(v > 0.5f)) return false;
        break;
      case Condition::Mode::IfNot:
        if (v > 0.5f) return false;
        break;
      case Condition::Mode::Greater:
        if (!(v > c.threshold)) return false;
        break;
      case Condition::Mode::Less:
        if (!(v < c.threshold)) return false;
        break;
      case Condition::Mode::Equals:
        if (v != c.threshold) return false;
        break;
    }
  }
  return true;
}

void Animator::enter(LayerRun& run, int state) {
  run.current = state;
  run.time = 0;
  // Makes the next clip step a fresh one, starting at time 0 with its first events.
  run.entered = false;
  run.settled = false;
}

// Fires the first rule that can; `waiting` tells whether one holds and waits only for its exit time.
bool Animator::tryRules(LayerRun& run, const std::vector<Rule>& rules, bool fromAny, float normalized,
                        bool& waiting) {
  for (const Rule& r : rules) {
    const bool early = r.exitTime && normalized < *r.exitTime;
    // One waiting rule is enough to keep the layer awake, so further early ones need no check.
    if (early && waiting) continue;
    if (!holds(r)) continue;
    // Without this, an any-state rule that keeps holding would restart its own target every frame.
    if (fromAny && r.target == run.current) continue;
    if (early) {
      waiting = true;
      continue;
    }
    for (const Check& c : r.checks) {
      if (c.param && c.param->kind == ParamKind::Trigger) {
        // Only triggers the fired rule checks are used up. The write is counted because it can
        // change what other rules see.
        c.param->value = 0;
        ++paramWrites_;
      }
    }
    enter(run, r.target);
    return true;
  }
  return false;
}

// Advances each layer by one frame: first at most one transition, then the clip of the state it is
// in. When no layer can change without a parameter write, the count is stored in restingAt_ as the
// mark of rest.
void Animator::tick(float dt) {
  if (atRest()) return;
  if (resolvedFor_ != this || resolved_.size() != layers.size()) resolve();
  const uint64_t writes = paramWrites_;
  bool resting = true;
  for (size_t i = 0; i < layers.size(); ++i) {
    const AnimatorLayer& layer = layers[i];
    ResolvedLayer& resolved = resolved_[i];
    LayerRun& run = runs_[i];
    if (layer.states.empty()) continue;
    // An equal count means the rules were tried with these same values and none held, so trying
    // again is pointless.
    if (resolved.restingAt != paramWrites_) {
      // At most one transition per layer and frame keeps chains of states visible.
      const AnimatorState& cur = layer.states[static_cast<size_t>(run.current)];
      const float length = cur.clip ? cur.clip->length : 0.0f;
      // A state without a clip, or with one of length 0, counts as fully played, so exit times up
      // to 1 pass at once.
      const float normalized = length > 0 ? run.time / length : 1.0f;
      bool waiting = false;
      // Any-state rules go first, and the short circuit stops after the first that fires.
      const bool fired = tryRules(run, resolved.anyState, true, normalized, waiting) ||
                         tryRules(run, resolved.fromState[static_cast<size_t>(run.current)].rules, false,
                                  normalized, waiting);
      // 0 forces another look next frame: a new state has its own rules, and a waiting rule
      // depends on time.
      resolved.restingAt = fired || waiting ? 0 : paramWrites_;
    }
    const AnimatorState& state = layer.states[static_cast<size_t>(run.current)];
    if (state.clip && run.settled) {
      // The last pose is already written, so only time runs on. It may pass the length, letting
      // exit times above 1 come due: 3 s into a 2 s clip is 1.5.
      run.time += dt * state.speed;
    } else if (state.clip) {
      const bool fresh = !run.entered;
      run.entered = true;
      // The first frame of a state shows its clip at time 0, whatever dt is.
      const float step = fresh ? 0.0f : dt * state.speed;
      run.time = advanceClip(state.clip, resolved.targets, gameObject(), run.time, step, fresh);
      // An event handler may have destroyed this object, so no further layer is touched.
      if (gameObject().destroyed()) return;
      run.settled = !state.clip->loop && run.time >= state.clip->length;
    } else {
      run.entered = true;
      run.time += dt;
    }
    resting = resting && resolved.restingAt == writes && (!state.clip || run.settled) &&
              !resolved.fromState[static_cast<size_t>(run.current)].timed;
  }
  // A write during the tick (a clip event's) moves the count past `writes`: the next tick looks again.
  if (resting) restingAt_ = writes;
}

const std::string& ClipPlayer::playing() const {
  static const std::string none;
  return current_ ? current_->name : none;
}

// Starts a clip by name. Asking for the one already playing does not restart it, but a finished
// clip can be played again because tick clears current_.
void ClipPlayer::play(const std::string& clip) {
  if (current_ && current_->name == clip) return;
  for (const auto& c : clips) {
    if (c->name == clip) {
      current_ = c;
      time_ = 0;
      targets_.apply(c, gameObject(), 0);
      // Events at time 0 fire here, which is why tick never passes `fresh`.
      fireClipEvents(*c, gameObject(), -1.0f, 0.0f);
      return;
    }
  }
  if (Engine* e = runningEngine())
    e->log.write("lookup failed: clip \"" + clip + "\" on \"" + gameObject().path() + "\"");
}

void ClipPlayer::tick(float dt) {
  if (!current_) return;
  // This copy keeps the clip alive if an event handler starts another one during the advance.
  const std::shared_ptr<AnimationClip> clip = current_;
  time_ = advanceClip(clip, targets_, gameObject(), time_, dt, false);
  // The last test spares a clip that a handler has just started; only the finished one is cleared.
  if (!clip->loop && time_ >= clip->length && current_ == clip) current_ = nullptr;
}

}  // namespace host
