#include "app/render/text_cache.h"

namespace app {
namespace {

constexpr size_t kKeepAtMost = 384;   // entries before unused ones are dropped
constexpr long kUnusedFrames = 90;    // frames a text may go unused and still be kept

}  // namespace

TextCache::TextCache(SDL_Renderer* renderer, FontFace face) : renderer_(renderer), face_(std::move(face)) {}

TextCache::~TextCache() {
  for (auto& [key, entry] : entries_) {
    if (entry.image.fill) SDL_DestroyTexture(entry.image.fill);
    if (entry.image.outline) SDL_DestroyTexture(entry.image.outline);
  }
  for (auto& [key, f] : fonts_) TTF_CloseFont(f);
}

TTF_Font* TextCache::font(int pixels, bool bold, int outline) {
  const auto key = std::make_tuple(pixels, bold, outline);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  TTF_Font* f = TTF_OpenFontIndex(face_.file.c_str(), pixels, face_.index);
  if (f) {
    TTF_SetFontStyle(f, bold ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL);
    TTF_SetFontOutline(f, outline);
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  }
  fonts_[key] = f;
  return f;
}

std::string TextCache::keyOf(const TextKey& k) {
  std::string s = k.text;
  s += '\x1f';
  s += std::to_string(k.pixels) + ',' + (k.bold ? 'b' : 'r') + ',' + std::to_string(k.outline) + ',' +
       std::to_string(k.wrapWidth) + ',' + std::to_string(static_cast<int>(k.align));
  return s;
}

SDL_Texture* TextCache::render(TTF_Font* f, const TextKey& key, int& w, int& h) {
  const SDL_Color white{255, 255, 255, 255};
  SDL_Surface* surface = nullptr;
  const bool multiline = key.wrapWidth > 0 || key.text.find('\n') != std::string::npos;
  if (multiline) {
    TTF_SetFontWrappedAlign(f, key.align == TextAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                               : key.align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                               : TTF_WRAPPED_ALIGN_CENTER);
    surface = TTF_RenderUTF8_Blended_Wrapped(f, key.text.c_str(), white, static_cast<Uint32>(key.wrapWidth));
  } else {
    surface = TTF_RenderUTF8_Blended(f, key.text.c_str(), white);
  }
  if (!surface) return nullptr;
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
  w = surface->w;
  h = surface->h;
  SDL_FreeSurface(surface);
  if (texture) {
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  }
  return texture;
}

const TextImage* TextCache::get(const TextKey& key) {
  if (key.text.empty() || key.pixels <= 0) return nullptr;
  const std::string k = keyOf(key);
  if (auto it = entries_.find(k); it != entries_.end()) {
    it->second.lastUsed = frame_;
    return it->second.image.fill ? &it->second.image : nullptr;
  }
  Entry entry;
  entry.lastUsed = frame_;
  if (TTF_Font* f = font(key.pixels, key.bold, 0)) {
    entry.image.fill = render(f, key, entry.image.width, entry.image.height);
    if (entry.image.fill && key.outline > 0) {
      if (TTF_Font* o = font(key.pixels, key.bold, key.outline)) {
        int ow = 0, oh = 0;
        entry.image.outline = render(o, key, ow, oh);
        entry.image.outlinePixels = key.outline;
      }
    }
  }
  const auto it = entries_.emplace(k, entry).first;
  return it->second.image.fill ? &it->second.image : nullptr;
}

bool TextCache::measure(const std::string& text, int pixels, bool bold, int& width, int& height) {
  TTF_Font* f = font(pixels, bold, 0);
  return f && TTF_SizeUTF8(f, text.c_str(), &width, &height) == 0;
}

void TextCache::endFrame() {
  ++frame_;
  if (entries_.size() <= kKeepAtMost) return;
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (frame_ - it->second.lastUsed > kUnusedFrames) {
      if (it->second.image.fill) SDL_DestroyTexture(it->second.image.fill);
      if (it->second.image.outline) SDL_DestroyTexture(it->second.image.outline);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace app
