/*
 * Turns ImGui's draw lists into SDL geometry calls and holds the font atlas as a texture.
 * uploadFonts() has to run before text is drawn and again after each rebuild, because it gives
 * ImGui the texture handle that render() later gets back from the draw commands.
 */
#include "app/desktop/imgui_renderer.h"

#include <imgui.h>

namespace app {

ImGuiRenderer::~ImGuiRenderer() {
  if (fonts_) SDL_DestroyTexture(fonts_);
}

bool ImGuiRenderer::uploadFonts() {
  ImGuiIO& io = ImGui::GetIO();
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  if (fonts_) SDL_DestroyTexture(fonts_);
  fonts_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, w, h);
  if (!fonts_) return false;
  // Four bytes per pixel, so a row of a 512-pixel atlas is 2048 bytes.
  SDL_UpdateTexture(fonts_, nullptr, pixels, w * 4);
  SDL_SetTextureBlendMode(fonts_, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(fonts_, SDL_ScaleModeLinear);
  io.Fonts->SetTexID(static_cast<ImTextureID>(fonts_));
  return true;
}

void ImGuiRenderer::render(const ImDrawData* data) {
  if (!data || data->CmdListsCount == 0) return;
  SDL_Rect oldClip;
  // The caller's clip rectangle is saved here and put back at the end.
  const bool hadClip = SDL_RenderIsClipEnabled(renderer_);
  SDL_RenderGetClipRect(renderer_, &oldClip);
  const ImVec2 origin = data->DisplayPos;
  for (int n = 0; n < data->CmdListsCount; ++n) {
    const ImDrawList* list = data->CmdLists[n];
    const ImDrawVert* vertices = list->VtxBuffer.Data;
    const ImDrawIdx* indices = list->IdxBuffer.Data;
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      if (cmd.UserCallback) {
        cmd.UserCallback(list, &cmd);
        continue;
      }
      // ClipRect holds two corners, while SDL wants a corner and a size: (10, 20, 110, 60) with
      // the origin at zero gives x 10, y 20, width 100, height 40.
      const SDL_Rect clip{static_cast<int>(cmd.ClipRect.x - origin.x),
                          static_cast<int>(cmd.ClipRect.y - origin.y),
                          static_cast<int>(cmd.ClipRect.z - cmd.ClipRect.x),
                          static_cast<int>(cmd.ClipRect.w - cmd.ClipRect.y)};
      // An empty rectangle would show nothing, so the command is skipped.
      if (clip.w <= 0 || clip.h <= 0) continue;
      SDL_RenderSetClipRect(renderer_, &clip);
      // The command's indices count from its own vertex offset, so the vertex pointer is moved
      // there and the vertex count passed below shrinks by the same amount.
      const ImDrawVert* v = vertices + cmd.VtxOffset;
      // ImGui's packed colour holds red in its lowest byte, which is SDL_Color's layout in memory.
      SDL_RenderGeometryRaw(renderer_, static_cast<SDL_Texture*>(cmd.GetTexID()), &v->pos.x,
                            sizeof(ImDrawVert), reinterpret_cast<const SDL_Color*>(&v->col),
                            sizeof(ImDrawVert), &v->uv.x, sizeof(ImDrawVert),
                            list->VtxBuffer.Size - static_cast<int>(cmd.VtxOffset), indices + cmd.IdxOffset,
                            static_cast<int>(cmd.ElemCount), sizeof(ImDrawIdx));
    }
  }
  SDL_RenderSetClipRect(renderer_, hadClip ? &oldClip : nullptr);
}

}  // namespace app
