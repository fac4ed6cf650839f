/*
 * Gives behaviours immediate debug controls through ImGui and keeps a font atlas that grows with
 * the text they show. Each control notes its label's characters if it has a label, opens a small
 * window of its own through place(), and closes it with done(). Newly noted characters wait in the
 * font until the next rebuild between frames.
 */
#include "app/desktop/imgui_gui.h"

namespace app {
namespace {

// Decodes UTF-8, skipping malformed bytes; ImGui's glyphs stop at the Basic Multilingual Plane.
template <class F>
void forEachCodepoint(std::string_view s, F&& f) {
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte's top bits give the length; 0 marks a byte that can't start a character. E4 B8
    // AD: E4 >> 4 is 14, so three bytes; 4, 38 and 2D joined six bits at a time make U+4E2D.
    const int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + static_cast<size_t>(length) > s.size()) {
      ++i;
      continue;
    }
    unsigned cp = length == 1 ? c : length == 2 ? c & 0x1f : length == 3 ? c & 0x0f : c & 0x07;
    for (int k = 1; k < length; ++k)
      cp = cp << 6 | (static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0x3f);
    i += static_cast<size_t>(length);
    if (cp <= 0xffff) f(static_cast<ImWchar>(cp));
  }
}

}  // namespace

void GuiFont::note(std::string_view utf8) {
  forEachCodepoint(utf8, [this](ImWchar c) {
    // Characters below 0x100 come with the default ranges that each rebuild adds.
    if (c >= 0x100 && !have_.contains(c)) wanted_.insert(c);
  });
}

bool GuiFont::rebuildIfNeeded() {
  if (built_ && wanted_.empty()) return false;
  have_.insert(wanted_.begin(), wanted_.end());
  wanted_.clear();
  ImGuiIO& io = ImGui::GetIO();
  // The atlas is rebuilt whole, from all the characters gathered so far.
  io.Fonts->Clear();
  ImFontGlyphRangesBuilder builder;
  builder.AddRanges(io.Fonts->GetGlyphRangesDefault());
  for (ImWchar c : have_) builder.AddChar(c);
  ranges_.clear();
  builder.BuildRanges(&ranges_);
  ImFontConfig config;
  config.FontNo = face_.index;
  config.OversampleH = 2;
  // A font file that can't be loaded still leaves ImGui with its built-in font.
  if (!io.Fonts->AddFontFromFileTTF(face_.file.c_str(), pixels_, &config, ranges_.Data))
    io.Fonts->AddFontDefault();
  io.Fonts->Build();
  built_ = true;
  return true;
}

void ImGuiGui::place(float x, float y, float w, float h) {
  ImGui::SetNextWindowPos({x, y});
  const bool fit = w <= 0 || h <= 0;
  if (!fit) ImGui::SetNextWindowSize({w, h});
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
  ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, {1, 1});
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                                 ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                 ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoMove |
                                 (fit ? ImGuiWindowFlags_AlwaysAutoResize : 0);
  // The number follows the order of calls within a frame, so a control keeps its ImGui identity,
  // such as a held slider, while that order stays the same.
  ImGui::Begin(("##gui" + std::to_string(next_++)).c_str(), nullptr, flags);
}

void ImGuiGui::done() {
  ImGui::End();
  ImGui::PopStyleVar(2);
}

bool ImGuiGui::button(float x, float y, float w, float h, const std::string& label) {
  font_.note(label);
  place(x, y, w, h);
  const bool pressed = ImGui::Button(label.c_str(), w > 0 && h > 0 ? ImVec2{w, h} : ImVec2{0, 0});
  done();
  return pressed;
}

void ImGuiGui::label(float x, float y, float w, float h, const std::string& text) {
  font_.note(text);
  place(x, y, w, h);
  ImGui::TextUnformatted(text.c_str());
  done();
}

float ImGuiGui::slider(float x, float y, float w, float h, float value, float min, float max) {
  place(x, y, w, h);
  if (w > 0) ImGui::SetNextItemWidth(w);
  ImGui::SliderFloat("##value", &value, min, max);
  done();
  return value;
}

}  // namespace app
