// The F1 inspector: the scene tree, and for the object picked in it its transform and every
// component's registered fields (widgets, bodies and behaviours alike), read and written live
// through the registry, with the behaviours' methods to call.
// Drawn with Dear ImGui; it costs nothing while closed.
#pragma once

#include <string>

#include "host/object.h"
#include "host/registry.h"

namespace host {
class Engine;
class Behaviour;
}  // namespace host

namespace app {

class GuiFont;

class Inspector {
 public:
  explicit Inspector(GuiFont& font) : font_(font) {}
  void toggle() { open_ = !open_; }
  bool open() const { return open_; }
  // Draws the window for this frame; call between ImGui::NewFrame and ImGui::Render.
  void draw(host::Engine& engine);

 private:
  void drawTree(host::GameObject& o);
  void drawObject(host::Engine& engine, host::GameObject& o);
  void drawComponent(host::Engine& engine, host::Component& c);
  void drawMethods(host::Behaviour& b);
  // An editor for one field's value; true with `edited` set when the user changed it.
  bool editField(const host::FieldInfo& f, const nlohmann::json& value, nlohmann::json& edited);
  bool matches(const host::GameObject& o) const;
  // Text shown through ImGui, its glyphs noted for the font.
  void text(const std::string& s);

  GuiFont& font_;
  bool open_ = false;
  host::ObjectRef selected_;
  std::string filter_;
  std::string status_;      // the last edit that could not be applied
  int methodArgument_ = 0;  // the argument for methods that take an int
};

}  // namespace app
