// Dear ImGui in the desktop game: its font (given the glyphs of whatever text it is asked to show,
// Chinese included) and the host's GUI backend, which places behaviours' debug controls at the
// screen rectangles they ask for.
#pragma once

#include <imgui.h>

#include <set>
#include <string>
#include <string_view>

#include "app/render/font_finder.h"
#include "host/backend.h"

namespace app {

class GuiFont {
 public:
  GuiFont(FontFace face, float pixels) : face_(std::move(face)), pixels_(pixels) {}
  // Asks for the glyphs of a text; they arrive with the next rebuild.
  void note(std::string_view utf8);
  // Rebuilds ImGui's atlas when noted texts need glyphs it lacks; true when the atlas changed and
  // its texture must be uploaded again. Call between frames only.
  bool rebuildIfNeeded();

 private:
  FontFace face_;
  float pixels_;
  std::set<ImWchar> have_, wanted_;
  bool built_ = false;
  ImVector<ImWchar> ranges_;  // must outlive the atlas built from it
};

class ImGuiGui : public host::GuiBackend {
 public:
  explicit ImGuiGui(GuiFont& font) : font_(font) {}
  // Starts a frame's controls; call after ImGui::NewFrame.
  void beginFrame() { next_ = 0; }
  bool button(float x, float y, float w, float h, const std::string& label) override;
  void label(float x, float y, float w, float h, const std::string& text) override;
  float slider(float x, float y, float w, float h, float value, float min, float max) override;

 private:
  // Opens a borderless window over the rectangle; a size of 0 fits the control.
  void place(float x, float y, float w, float h);
  void done();
  GuiFont& font_;
  int next_ = 0;
};

}  // namespace app
