// Rendered texts as textures of one renderer, kept between frames. Plain texts are rendered white
// and tinted when drawn, so one texture serves every colour of the same string, size and style;
// outlined texts are composed once with their rim, in their colour, so each draws in one blit.
#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "app/render/font_finder.h"

namespace app {

enum class TextAlign { Left, Center, Right };

struct TextKey {
  std::string text;
  int pixels = 24;
  bool bold = false;
  int outline = 0;    // outline thickness in pixels, 0 for none
  int wrapWidth = 0;  // wrap at this width; 0 breaks lines at newlines only
  TextAlign align = TextAlign::Center;
  SDL_Color fill{255, 255, 255, 255};  // outlined texts only: the colours baked into the texture
  SDL_Color rim{0, 0, 0, 255};
};

// A rendered text. An outlined one is `outlinePixels` larger than its letters on every side;
// width and height are the letters' own.
struct TextImage {
  SDL_Texture* texture = nullptr;
  int width = 0, height = 0;
  int outlinePixels = 0;
};

// Whether a text holds Chinese (CJK ideographs, kana, full-width forms): letters that a synthetic
// bold smears, so they are drawn bold only from a real bold face.
bool hasChinese(std::string_view text);

class TextCache {
 public:
  // `boldFace`: a real bold face, or nothing, and then bold is synthesized for texts without Chinese.
  TextCache(SDL_Renderer* renderer, FontFace face, std::optional<FontFace> boldFace = std::nullopt);
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // The texture of a text, rendered on first use; null for an empty text or a font failure.
  const TextImage* get(const TextKey& key);
  // Ends a frame: texts unused for a while are dropped once the cache grows large.
  void endFrame();
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    TextImage image;
    long lastUsed = 0;
  };
  TTF_Font* font(int pixels, bool bold, int outline);
  SDL_Surface* render(TTF_Font* font, const TextKey& key);
  SDL_Texture* upload(SDL_Surface* surface);
  static std::string keyOf(const TextKey& key);

  SDL_Renderer* renderer_;
  FontFace face_;
  std::optional<FontFace> boldFace_;
  struct OpenFont {
    TTF_Font* font = nullptr;  // null when the face failed to open
    int pixels = 0;            // the size it is set to
  };
  std::map<std::pair<bool, int>, OpenFont> fonts_;  // by bold style and outline
  std::unordered_map<std::string, Entry> entries_;
  long frame_ = 0;
};

}  // namespace app
