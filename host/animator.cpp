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

std::vector<float> sample(const ClipTrack& track, float t) {
  const auto& keys = track.keys;
  if (keys.empty()) return {};
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  for (size_t i = 1; i < keys.size(); ++i) {
    if (t < keys[i].time) {
      const Keyframe& a = keys[i - 1];
      const Keyframe& b = keys[i];
      if (track.step) return a.value;
      float u = (t - a.time) / (b.time - a.time);
      if (track.ease) u = u * u * (3 - 2 * u);
      std::vector<float> v(a.value.size());
      for (size_t k = 0; k < v.size(); ++k) v[k] = a.value[k] + (b.value[k] - a.value[k]) * u;
      return v;
    }
  }
  return keys.back().value;
}

float at(const std::vector<float>& v, size_t i, float fallback) { return i < v.size() ? v[i] : fallback; }

void setColour(GameObject& o, const std::vector<float>& v, bool alphaOnly) {
  const auto apply = [&](Color& c) {
    if (alphaOnly) {
      c.a = at(v, 0, c.a);
    } else {
      c = {at(v, 0, c.r), at(v, 1, c.g), at(v, 2, c.b), at(v, 3, c.a)};
    }
  };
  if (auto* i = o.tryGet<Image>()) apply(i->color);
  if (auto* t = o.tryGet<Text>()) apply(t->color);
  if (auto* s = o.tryGet<SpriteRenderer>()) apply(s->color);
  if (auto* g = o.tryGet<CanvasGroup>(); g && alphaOnly) g->alpha = at(v, 0, g->alpha);
}

void applyTrack(const ClipTrack& track, GameObject& target, const std::vector<float>& v) {
  using P = ClipTrack::Property;
  const bool on = at(v, 0, 0) > 0.5f;
  switch (track.kind) {
    case P::LocalPosition: {
      const Vec3 old = target.localPosition();
      const Vec3 now{at(v, 0, old.x), at(v, 1, old.y), at(v, 2, old.z)};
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
      const Vec3 now{at(v, 0, old.x), at(v, 1, at(v, 0, old.y)), old.z};
      if (!(now == old)) target.setLocalScale(now);
      break;
    }
    case P::Rotation:
      if (target.localRotation() != at(v, 0, 0)) target.setLocalRotation(at(v, 0, 0));
      break;
    case P::Color: setColour(target, v, false); break;
    case P::Alpha: setColour(target, v, true); break;
    case P::Active: target.setActive(on); break;
    case P::Interactable:
      if (auto* g = target.tryGet<CanvasGroup>()) g->interactable = on;
      if (auto* b = target.tryGet<Button>()) b->interactable = on;
      break;
    case P::TextSize:
      if (auto* t = target.tryGet<Text>()) t->fontSize = at(v, 0, t->fontSize);
      break;
    case P::Enabled:
      for (const auto& c : target.components())
        if (track.enabledKind == c->kindName() || (track.enabledKind == "renderer" && dynamic_cast<Renderer*>(c.get())))
          c->enabled = on;
      break;
    case P::Unknown: break;
  }
}

}  // namespace

void ClipTrack::resolveProperty() {
  using P = Property;
  static const std::pair<const char*, P> names[] = {
      {"position", P::LocalPosition}, {"localPosition", P::LocalPosition}, {"worldPosition", P::WorldPosition},
      {"scale", P::Scale},           {"rotation", P::Rotation},            {"color", P::Color},
      {"alpha", P::Alpha},           {"active", P::Active},                {"interactable", P::Interactable},
      {"text.size", P::TextSize}};
  kind = P::Unknown;
  for (const auto& [name, k] : names)
    if (property == name) kind = k;
  if (property.rfind("enabled.", 0) == 0) {
    kind = P::Enabled;
    enabledKind = property.substr(8);
  }
}

void applyClip(const AnimationClip& clip, GameObject& root, float time) {
  for (const ClipTrack& track : clip.tracks) {
    GameObject* target = track.path.empty() ? &root : root.findRelative(track.path);
    if (!target) continue;
    applyTrack(track, *target, sample(track, time));
  }
}

void fireClipEvents(const AnimationClip& clip, GameObject& root, float from, float to) {
  for (const ClipEvent& e : clip.events) {
    if (!(e.time > from && e.time <= to)) continue;
    bool received = false;
    for (Behaviour* b : root.getAll<Behaviour>()) {
      if (!b->enabled || !b->classInfo().method(e.method)) continue;
      received = true;
      Engine::dispatch(*b, e.method, e.arg, "animation event");
      if (root.destroyed() || !root.activeInHierarchy()) return;
    }
    if (!received) Log::write("lookup failed: animation event " + e.method + " of clip " + clip.name + " on \"" +
                              root.path() + "\" has no receiver");
  }
}

// Advances a clip from `time` by dt, applying it and firing each event once per pass.
static float advanceClip(const AnimationClip& clip, GameObject& root, float time, float dt, bool fresh) {
  const float from = fresh ? -1.0f : time;
  float to = time + dt;
  if (clip.loop && clip.length > 0) {
    if (to > clip.length) {
      fireClipEvents(clip, root, from, clip.length);
      const float wrapped = std::fmod(to, clip.length);
      applyClip(clip, root, wrapped);
      fireClipEvents(clip, root, -1.0f, wrapped);
      return wrapped;
    }
  } else {
    to = std::min(to, clip.length);
  }
  applyClip(clip, root, to);
  fireClipEvents(clip, root, from, to);
  return to;
}

AnimatorParam& Animator::param(const std::string& name) {
  const auto it = params.find(name);
  if (it == params.end()) {
    static AnimatorParam scratch;
    Log::write("lookup failed: animator parameter \"" + name + "\" on \"" + gameObject().path() + "\"");
    scratch = {};
    return scratch;
  }
  return it->second;
}

const AnimatorParam& Animator::param(const std::string& name) const {
  return const_cast<Animator*>(this)->param(name);
}

void Animator::setBool(const std::string& name, bool value) { param(name).value = value ? 1.0f : 0.0f; }
void Animator::setTrigger(const std::string& name) { param(name).value = 1; }
void Animator::resetTrigger(const std::string& name) { param(name).value = 0; }
void Animator::setFloat(const std::string& name, float value) { param(name).value = value; }
void Animator::setInteger(const std::string& name, int value) { param(name).value = static_cast<float>(value); }
bool Animator::getBool(const std::string& name) const { return param(name).value > 0.5f; }
float Animator::getFloat(const std::string& name) const { return param(name).value; }

const std::string& Animator::currentState(int layer) const {
  static const std::string none;
  if (layer < 0 || layer >= static_cast<int>(layers.size())) return none;
  const AnimatorLayer& l = layers[static_cast<size_t>(layer)];
  return l.states.empty() ? none : l.states[static_cast<size_t>(l.current)].name;
}

bool Animator::conditionsHold(const Transition& t) const {
  for (const Condition& c : t.conditions) {
    const auto it = params.find(c.param);
    const float v = it == params.end() ? 0.0f : it->second.value;
    switch (c.mode) {
      case Condition::Mode::If: if (!(v > 0.5f)) return false; break;
      case Condition::Mode::IfNot: if (v > 0.5f) return false; break;
      case Condition::Mode::Greater: if (!(v > c.threshold)) return false; break;
      case Condition::Mode::Less: if (!(v < c.threshold)) return false; break;
      case Condition::Mode::Equals: if (v != c.threshold) return false; break;
    }
  }
  return true;
}

void Animator::consumeTriggers(const Transition& t) {
  for (const Condition& c : t.conditions) {
    const auto it = params.find(c.param);
    if (it != params.end() && it->second.kind == ParamKind::Trigger) it->second.value = 0;
  }
}

void Animator::enter(AnimatorLayer& layer, int state) {
  layer.current = state;
  layer.time = 0;
  layer.entered = false;
  layer.settled = false;
}

void Animator::tick(float dt) {
  for (AnimatorLayer& layer : layers) {
    if (layer.states.empty()) continue;
    // At most one transition per layer and frame keeps chains of states visible.
    const AnimatorState& cur = layer.states[static_cast<size_t>(layer.current)];
    const float length = cur.clip ? cur.clip->length : 0.0f;
    const float normalized = length > 0 ? layer.time / length : 1.0f;
    const auto tryTransitions = [&](const std::vector<Transition>& list, bool fromAny) {
      for (const Transition& t : list) {
        if (t.exitTime && normalized < *t.exitTime) continue;
        if (!conditionsHold(t)) continue;
        if (t.conditions.empty() && !t.exitTime) continue;
        const auto target = std::find_if(layer.states.begin(), layer.states.end(),
                                         [&](const AnimatorState& s) { return s.name == t.to; });
        if (target == layer.states.end()) continue;
        const int idx = static_cast<int>(target - layer.states.begin());
        if (fromAny && idx == layer.current) continue;
        consumeTriggers(t);
        enter(layer, idx);
        return true;
      }
      return false;
    };
    if (!tryTransitions(layer.anyState, true)) tryTransitions(cur.transitions, false);
    const AnimatorState& state = layer.states[static_cast<size_t>(layer.current)];
    if (state.clip && layer.settled) {
      layer.time += dt * state.speed;
    } else if (state.clip) {
      const bool fresh = !layer.entered;
      layer.entered = true;
      layer.time = advanceClip(*state.clip, gameObject(), layer.time, fresh ? 0.0f : dt * state.speed, fresh);
      if (gameObject().destroyed()) return;
      layer.settled = !state.clip->loop && layer.time >= state.clip->length;
    } else {
      layer.entered = true;
      layer.time += dt;
    }
  }
}

const std::string& ClipPlayer::playing() const {
  static const std::string none;
  return current_ ? current_->name : none;
}

void ClipPlayer::play(const std::string& clip) {
  if (current_ && current_->name == clip) return;
  for (const auto& c : clips) {
    if (c->name == clip) {
      current_ = c;
      time_ = 0;
      applyClip(*c, gameObject(), 0);
      fireClipEvents(*c, gameObject(), -1.0f, 0.0f);
      return;
    }
  }
  Log::write("lookup failed: clip \"" + clip + "\" on \"" + gameObject().path() + "\"");
}

void ClipPlayer::tick(float dt) {
  if (!current_) return;
  const std::shared_ptr<AnimationClip> clip = current_;
  time_ = advanceClip(*clip, gameObject(), time_, dt, false);
  if (!clip->loop && time_ >= clip->length && current_ == clip) current_ = nullptr;
}

}  // namespace host
