/*
 * Draws a live editor window over the engine's scene: a filtered object tree above, and the picked
 * object's fields below. Each frame, draw reads the current values, shows them in ImGui widgets
 * and writes a value back only in the frame its widget reports a change. Edits to registered
 * fields travel as JSON from editField to drawComponent, which hands them to the field's setter
 * and turns a thrown error into status_, shown by drawObject. ImGui's begin, push and end calls
 * must stay paired on every return path.
 */
#include "app/desktop/scene_browser.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "app/desktop/imgui_gui.h"
#include "host/engine.h"
#include "host/format.h"
#include "host/registry.h"

namespace app {
namespace {

using host::formatNumber;

const ImVec4 kGrey{0.55f, 0.55f, 0.6f, 1};

// Edits a copy and stores it only on a change, so the caller can run its setter on true alone.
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

// An object also matches through any descendant, so the path down to a hit stays visible. The
// search is case-sensitive, and an empty filter matches everything.
bool Inspector::matches(const host::GameObject& o) const {
  if (filter_.empty() || o.name().find(filter_) != std::string::npos) return true;
  return std::any_of(o.children().begin(), o.children().end(),
                     [this](const host::GameObject* c) { return matches(*c); });
}

void Inspector::draw(host::Engine& engine) {
  if (!open_) return;
  ImGui::SetNextWindowPos({12, 12}, ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize({440, 640}, ImGuiCond_FirstUseEver);
  // ImGui wants End even when Begin returns false for a collapsed window, hence the End before
  // each early return below.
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
  // The floor on the frame time avoids a division by zero and caps the readout at 10000; 0.0167 s
  // shows as 60 fps.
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
  // With a filter set, each node is forced open every frame, so matches deep in the tree show
  // without clicking.
  if (!filter_.empty()) ImGui::SetNextItemOpen(true, ImGuiCond_Always);
  font_.note(o.name());
  const bool inactive = !o.activeInHierarchy();
  if (inactive) ImGui::PushStyleColor(ImGuiCol_Text, kGrey);
  // The node's identity is the object's id, so siblings with equal names open and close
  // separately. The name goes through %s because a percent sign in it would otherwise be read as a
  // format.
  const bool expanded = ImGui::TreeNodeEx(reinterpret_cast<void*>(static_cast<uintptr_t>(o.id())), flags,
                                          "%s", o.name().c_str());
  if (inactive) ImGui::PopStyleColor();
  // A click on the arrow only folds the node. Selecting drops the status, which told of an earlier
  // edit.
  if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) {
    selected_ = host::ObjectRef(&o);
    status_.clear();
  }
  // TreeNodeEx pushed a level only if it returned true, so TreePop must be skipped here.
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
    // Two components of one kind have equal titles and field names; the index keeps their widget
    // IDs apart.
    ImGui::PushID(index++);
    const std::string title = c->kindName();
    if (ImGui::CollapsingHeader(title.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) {
      ImGui::Checkbox("enabled", &c->enabled);
      drawComponent(engine, *c);
    }
    ImGui::PopID();
  }
}

// The caller must pass edited as null: the choice and values branches report a change by testing
// whether it still is.
bool Inspector::editField(const host::FieldInfo& f, const host::Json& value, host::Json& edited) {
  const char* name = f.name.c_str();
  const auto numbers = [&](size_t n, float* v) {
    for (size_t i = 0; i < n; ++i) v[i] = value[i].get<float>();
  };
  // A field without a setter, or whose value is null, is shown as read-only text; strings appear
  // without JSON quotes.
  if (!f.set || value.is_null()) {
    const std::string shown = value.is_string() ? value.get<std::string>() : value.dump();
    font_.note(shown);
    ImGui::LabelText(name, "%s", shown.c_str());
    return false;
  }
  if (f.type == "bool") {
    bool v = value.get<bool>();
    if (!ImGui::Checkbox(name, &v)) return false;
    edited = v;
  } else if (f.type == "int") {
    int v = value.get<int>();
    if (!ImGui::DragInt(name, &v)) return false;
    edited = v;
  } else if (f.type == "float") {
    float v = value.get<float>();
    if (!ImGui::DragFloat(name, &v, 0.01f, 0, 0, "%.4g")) return false;
    edited = v;
  } else if (f.type == "string" || f.type == "ref") {
    std::string v = value.is_null() ? "" : value.get<std::string>();
    font_.note(v);
    // A reference is committed on Enter alone, since a half-typed path seldom names an object.
    const ImGuiInputTextFlags flags = f.type == "ref" ? ImGuiInputTextFlags_EnterReturnsTrue : 0;
    if (!ImGui::InputText(name, &v, flags)) return false;
    // Clearing a reference yields null, while a cleared string stays an empty string.
    edited = f.type == "ref" && v.empty() ? host::Json(nullptr) : host::Json(v);
  } else if (f.type == "vec2" || f.type == "vec3" || f.type == "color") {
    float v[4];
    const size_t n = value.size();
    numbers(n, v);
    const bool changed = f.type == "color"  ? ImGui::ColorEdit4(name, v, ImGuiColorEditFlags_AlphaBar)
                         : f.type == "vec2" ? ImGui::DragFloat2(name, v, 0.01f)
                                            : ImGui::DragFloat3(name, v, 0.01f);
    if (!changed) return false;
    edited = std::vector<float>(v, v + n);
  } else if (f.type == "choice") {
    const std::string current = value.get<std::string>();
    if (!ImGui::BeginCombo(name, current.c_str())) return false;
    // Merely opening the list leaves edited null, so no change is reported until an option is
    // clicked.
    for (const std::string& option : f.options)
      if (ImGui::Selectable(option.c_str(), option == current)) edited = option;
    ImGui::EndCombo();
    return !edited.is_null();
  } else if (f.type == "values") {
    // One editor a member, by the kind of its value; the field takes the changed member alone.
    if (!ImGui::TreeNodeEx(name, ImGuiTreeNodeFlags_DefaultOpen)) return false;
    for (const auto& [key, member] : value.items()) {
      font_.note(key);
      if (member.is_boolean()) {
        bool v = member.get<bool>();
        if (ImGui::Checkbox(key.c_str(), &v)) edited[key] = v;
      } else if (member.is_number()) {
        float v = member.get<float>();
        if (ImGui::DragFloat(key.c_str(), &v, 0.01f)) edited[key] = v;
      }
    }
    ImGui::TreePop();
    return !edited.is_null();
  } else {
    const std::string shown = value.dump();
    font_.note(shown);
    ImGui::LabelText(name, "%s", shown.c_str());
    return false;
  }
  return true;
}

void Inspector::drawComponent(host::Engine& engine, host::Component& c) {
  const host::ClassInfo* info = host::ClassRegistry::instance().of(c);
  if (!info) return;
  // An exception thrown from here during f.set ends in the handlers below, so a path with no match
  // becomes a status message.
  const host::RefResolver resolve = [&engine](const std::string& path) {
    host::GameObject* target = engine.tryFind(path);
    if (!target) throw std::runtime_error("no active object \"" + path + "\"");
    return host::ObjectRef(target);
  };
  for (const host::FieldInfo& f : info->fields) {
    ImGui::PushID(f.name.c_str());
    host::Json edited;
    const bool changed = editField(f, f.get(c), edited);
    ImGui::PopID();
    if (!changed) continue;
    try {
      f.set(c, edited, resolve);
      // Any edit that succeeds clears the message, whichever field it came from.
      status_.clear();
    } catch (const host::FieldError& e) {
      status_ = f.name + e.at + ": " + e.message;
    } catch (const std::exception& e) {
      status_ = f.name + ": " + e.what();
    }
  }
  if (host::Behaviour* b = c.asBehaviour()) drawMethods(*b);
}

void Inspector::drawMethods(host::Behaviour& b) {
  const host::ClassInfo& info = b.classInfo();
  if (info.methods.empty() || !ImGui::TreeNode("methods")) return;
  for (const host::MethodInfo& m : info.methods) {
    ImGui::PushID(m.name.c_str());
    // One argument value serves every method that takes an int, so a number typed beside one shows
    // beside the others too.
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

}  // namespace app
