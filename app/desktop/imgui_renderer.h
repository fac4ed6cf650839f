// Draws Dear ImGui's output with an SDL renderer. The packaged library carries the SDL platform
// backend but not the SDL renderer one, so this small one stands in for it.
#pragma once

#include <SDL2/SDL.h>

struct ImDrawData;

namespace app {

class ImGuiRenderer {
 public:
  explicit ImGuiRenderer(SDL_Renderer* renderer) : renderer_(renderer) {}
  ~ImGuiRenderer();
  ImGuiRenderer(const ImGuiRenderer&) = delete;
  ImGuiRenderer& operator=(const ImGuiRenderer&) = delete;

  // Uploads the current font atlas; call again after the atlas is rebuilt.
  bool uploadFonts();
  void render(const ImDrawData* data);

 private:
  SDL_Renderer* renderer_;
  SDL_Texture* fonts_ = nullptr;
};

}  // namespace app
