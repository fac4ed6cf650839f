#include "app/desktop/scene_browser.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "app/desktop/imgui_gui.h"
#include "host/animator.h"
#include "host/audio.h"
#include "host/engine.h"
#include "host/format.h"
#include "host/physics.h"
#include "host/registry.h"
#include "host/widgets.h"

namespace app {
namespace {

using host::formatNumber;

const ImVec4 kGrey{0.55f, 0.55f, 0.6f, 1};

bool editColor(const char* label, host::Color& c) {
  float v[4] = {c.r, c.g, c.b, c.a};
  if (!ImGui::ColorEdit4(label, v, ImGuiColorEditFlags_AlphaBar)) return false;
  c = {v[0], v[1], v[2], v[3]};
  return true;
}

bool editVec3(const char* label, host::Vec3& p, float speed) {
  float v[3] = {p.x, p.y, p.z};
  if (!ImGui::DragFloat3(label, v, speed)) return false;
  p = {v[0], v[1], v[2]};
  return true;
}

}  // namespace

void Inspector::text(const std::string& s) {
  font_.note(s);
  ImGui::TextUnformatted(s.c_str());
}

bool Inspector::matches(const host::GameObject& o) const {
  if (filter_.empty() || o.name().find(filter_) != std::string::npos) return true;
  return std::any_of(o.children().begin(), o.children().end(),
                     [this](const host::GameObject* c) { return matches(*c); });
}

void Inspector::draw(host::Engine& engine) {
  if (!open_) return;
  ImGui::SetNextWindowPos({12, 12}, ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize({440, 640}, ImGuiCond_FirstUseEver);
  if (!ImGui::Begin("Inspector (F1)", &open_)) {
    ImGui::End();
    return;
  }
  if (!engine.hasScene()) {
    text("no scene");
    ImGui::End();
    return;
  }
  host::Scene& scene = engine.scene();
  text("scene \"" + scene.name() + "\"  frame " + std::to_string(engine.frameIndex()) + "  " +
       std::to_string(std::lround(1.0f / std::max(engine.time.unscaledDeltaTime, 1e-4f))) + " fps");
  ImGui::SliderFloat("time scale", &engine.time.timeScale, 0, 4);
  ImGui::InputTextWithHint("##filter", "filter by name", &filter_);
  font_.note(filter_);

  ImGui::BeginChild("tree", {0, ImGui::GetContentRegionAvail().y * 0.42f}, true);
  for (host::GameObject* root : std::vector<host::GameObject*>(scene.roots()))
    if (matches(*root)) drawTree(*root);
  ImGui::EndChild();

  ImGui::BeginChild("object", {0, 0}, true);
  if (host::GameObject* o = selected_.get())
    drawObject(engine, *o);
  else
    text("Pick an object in the tree.");
  ImGui::EndChild();
  ImGui::End();
}

void Inspector::drawTree(host::GameObject& o) {
  ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
  if (o.children().empty()) flags |= ImGuiTreeNodeFlags_Leaf;
  if (selected_.get() == &o) flags |= ImGuiTreeNodeFlags_Selected;
  if (!filter_.empty()) ImGui::SetNextItemOpen(true, ImGuiCond_Always);
  font_.note(o.name());
  const bool inactive = !o.activeInHierarchy();
  if (inactive) ImGui::PushStyleColor(ImGuiCol_Text, kGrey);
  const bool expanded = ImGui::TreeNodeEx(reinterpret_cast<void*>(static_cast<uintptr_t>(o.id())), flags,
                                          "%s", o.name().c_str());
  if (inactive) ImGui::PopStyleColor();
  if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) {
    selected_ = host::ObjectRef(&o);
    status_.clear();
  }
  if (!expanded) return;
  for (host::GameObject* c : std::vector<host::GameObject*>(o.children()))
    if (matches(*c)) drawTree(*c);
  ImGui::TreePop();
}

void Inspector::drawObject(host::Engine& engine, host::GameObject& o) {
  text(o.path());
  text("tag \"" + o.tag() + "\"");
  bool active = o.activeSelf();
  if (ImGui::Checkbox("active", &active)) o.setActive(active);
  host::Vec3 position = o.localPosition();
  if (editVec3("local position", position, 0.02f)) o.setLocalPosition(position);
  float rotation = o.localRotation();
  if (ImGui::DragFloat("local rotation", &rotation, 0.5f)) o.setLocalRotation(rotation);
  host::Vec3 scale = o.localScale();
  if (editVec3("local scale", scale, 0.01f)) o.setLocalScale(scale);
  const host::Vec3 world = o.position();
  text("world " + formatNumber(world.x) + ", " + formatNumber(world.y) + ", " + formatNumber(world.z));
  if (!status_.empty()) ImGui::TextColored({1, 0.45f, 0.35f, 1}, "%s", status_.c_str());

  int index = 0;
  for (const auto& c : o.components()) {
    ImGui::PushID(index++);
    const std::string title = c->kindName();
    if (ImGui::CollapsingHeader(title.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) {
      ImGui::Checkbox("enabled", &c->enabled);
      if (auto* b = dynamic_cast<host::Behaviour*>(c.get()))
        drawBehaviour(engine, *b);
      else
        drawComponent(*c);
    }
    ImGui::PopID();
  }
}

void Inspector::drawBehaviour(host::Engine& engine, host::Behaviour& b) {
  const host::ClassInfo& info = b.classInfo();
  const host::RefResolver resolve = [&engine](const std::string& path) {
    host::GameObject* target = engine.tryFind(path);
    if (!target) throw std::runtime_error("no active object \"" + path + "\"");
    return host::ObjectRef(target);
  };
  for (const host::FieldInfo& f : info.fields) {
    host::Json value = f.get(b);
    host::Json edited;
    bool changed = false;
    const char* name = f.name.c_str();
    if (f.type == "bool") {
      bool v = value.get<bool>();
      if (ImGui::Checkbox(name, &v)) edited = v, changed = true;
    } else if (f.type == "int") {
      int v = value.get<int>();
      if (ImGui::DragInt(name, &v)) edited = v, changed = true;
    } else if (f.type == "float") {
      float v = value.get<float>();
      if (ImGui::DragFloat(name, &v, 0.01f, 0, 0, "%.4g")) edited = v, changed = true;
    } else if (f.type == "string") {
      std::string v = value.get<std::string>();
      font_.note(v);
      if (ImGui::InputText(name, &v)) edited = v, changed = true;
    } else if (f.type == "vec3") {
      host::Vec3 v{value[0].get<float>(), value[1].get<float>(), value[2].get<float>()};
      if (editVec3(name, v, 0.01f)) edited = host::Json::array({v.x, v.y, v.z}), changed = true;
    } else if (f.type == "color") {
      host::Color v{value[0].get<float>(), value[1].get<float>(), value[2].get<float>(),
                    value[3].get<float>()};
      if (editColor(name, v)) edited = host::Json::array({v.r, v.g, v.b, v.a}), changed = true;
    } else if (f.type == "ref") {
      std::string path = value.is_null() ? "" : value.get<std::string>();
      font_.note(path);
      if (ImGui::InputText(name, &path, ImGuiInputTextFlags_EnterReturnsTrue)) {
        edited = path.empty() ? host::Json(nullptr) : host::Json(path);
        changed = true;
      }
    } else {
      const std::string shown = value.dump();
      font_.note(shown);
      ImGui::LabelText(name, "%s", shown.c_str());
    }
    if (!changed) continue;
    try {
      f.set(b, edited, resolve);
      status_.clear();
    } catch (const host::FieldTypeError& e) {
      status_ = f.name + ": expected " + e.expected;
    } catch (const std::exception& e) {
      status_ = f.name + ": " + e.what();
    }
  }
  if (info.methods.empty() || !ImGui::TreeNode("methods")) return;
  for (const host::MethodInfo& m : info.methods) {
    ImGui::PushID(m.name.c_str());
    if (m.takesInt) {
      ImGui::SetNextItemWidth(80);
      ImGui::InputInt("##arg", &methodArgument_);
      ImGui::SameLine();
      if (ImGui::Button(m.name.c_str())) host::Engine::dispatch(b, m.name, methodArgument_, "inspector");
    } else if (ImGui::Button(m.name.c_str())) {
      host::Engine::dispatch(b, m.name, std::nullopt, "inspector");
    }
    ImGui::PopID();
  }
  ImGui::TreePop();
}

void Inspector::drawComponent(host::Component& c) {
  if (auto* t = dynamic_cast<host::Text*>(&c)) {
    font_.note(t->text);
    ImGui::InputTextMultiline("text", &t->text, {0, ImGui::GetTextLineHeight() * 3});
    ImGui::DragFloat("font size", &t->fontSize, 0.2f, 1, 300);
    editColor("color", t->color);
    ImGui::Checkbox("bold", &t->bold);
    ImGui::SameLine();
    ImGui::Checkbox("outline", &t->outline);
  } else if (auto* img = dynamic_cast<host::Image*>(&c)) {
    editColor("color", img->color);
    ImGui::DragFloat("corner", &img->corner, 0.2f, 0, 200);
    ImGui::Checkbox("shadow", &img->shadow);
  } else if (auto* btn = dynamic_cast<host::Button*>(&c)) {
    ImGui::Checkbox("interactable", &btn->interactable);
    for (const host::PressTarget& t : btn->onClick) text("on press: " + t.target.path + " " + t.method);
  } else if (auto* s = dynamic_cast<host::SpriteRenderer*>(&c)) {
    editColor("color", s->color);
    editColor("tint", s->tint);
    ImGui::DragInt("sorting order", &s->sortingOrder);
  } else if (auto* cam = dynamic_cast<host::Camera*>(&c)) {
    ImGui::DragFloat("orthographic size", &cam->orthographicSize, 0.02f, 0.1f, 100);
    editColor("background", cam->background);
  } else if (auto* group = dynamic_cast<host::CanvasGroup*>(&c)) {
    ImGui::Checkbox("interactable", &group->interactable);
    ImGui::SliderFloat("alpha", &group->alpha, 0, 1);
  } else if (auto* field = dynamic_cast<host::InputField*>(&c)) {
    font_.note(field->text);
    ImGui::InputText("text", &field->text);
  } else if (auto* anim = dynamic_cast<host::Animator*>(&c)) {
    for (size_t i = 0; i < anim->layers.size(); ++i)
      text("layer " + anim->layers[i].name + ": " + anim->currentState(static_cast<int>(i)));
    std::vector<std::string> names;
    for (const auto& [name, p] : anim->params) names.push_back(name);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      font_.note(name);
      host::AnimatorParam& p = anim->params[name];
      if (p.kind == host::ParamKind::Trigger) {
        if (ImGui::Button(("set " + name).c_str())) anim->setTrigger(name);
        ImGui::SameLine();
        text(p.value != 0 ? "(set)" : "");
      } else if (p.kind == host::ParamKind::Bool) {
        bool v = p.value != 0;
        if (ImGui::Checkbox(name.c_str(), &v)) anim->setBool(name, v);
      } else {
        float v = p.value;
        if (ImGui::DragFloat(name.c_str(), &v, 0.01f)) anim->setFloat(name, v);
      }
    }
  } else if (auto* player = dynamic_cast<host::ClipPlayer*>(&c)) {
    text(player->isPlaying() ? "playing \"" + player->playing() + "\"" : "idle");
  } else if (auto* body = dynamic_cast<host::Body2D*>(&c)) {
    const char* kinds[] = {"dynamic", "kinematic", "static"};
    text(std::string("type ") + kinds[static_cast<int>(body->bodyType())]);
    bool simulated = body->simulated();
    if (ImGui::Checkbox("simulated", &simulated)) body->setSimulated(simulated);
    float gravity = body->gravityScale();
    if (ImGui::DragFloat("gravity scale", &gravity, 0.01f)) body->setGravityScale(gravity);
    const host::Vec2 v = body->velocity();
    text("velocity " + formatNumber(v.x) + ", " + formatNumber(v.y));
  } else if (auto* col = dynamic_cast<host::Collider2D*>(&c)) {
    text(col->isTrigger ? "trigger" : "solid");
  } else if (auto* audio = dynamic_cast<host::AudioSource*>(&c)) {
    text("clip \"" + audio->clip + "\"" + (audio->isPlaying() ? ", playing" : ""));
    float volume = audio->volume;
    if (ImGui::SliderFloat("volume", &volume, 0, 1)) audio->setVolume(volume);
  } else if (auto* fx = dynamic_cast<host::ParticleEmitter*>(&c)) {
    text(std::to_string(fx->particles.size()) + " particles" + (fx->playing ? ", playing" : ""));
    ImGui::DragFloat("rate", &fx->rate, 0.5f, 0, 500);
  }
}

}  // namespace app
