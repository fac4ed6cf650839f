/*
 * Turns strings into SDL textures and keeps them from frame to frame. get() looks a text up by a
 * string key; on a miss it takes a font, renders white letters, blends them over a coloured rim
 * when an outline is asked for, uploads the picture and stores the outcome. Open fonts are kept
 * apart from the textures, and both are freed by the destructor. endFrame() advances the counter
 * that get() stamps on entries, so it has to run once a frame for ageing to work.
 */
#include "app/render/text_cache.h"

#include <cmath>

namespace app {
namespace {

// A threshold, not a cap: above it only stale entries go, so texts still in use can keep the cache
// larger.
constexpr size_t kKeepAtMost = 384;  // entries before unused ones are dropped
constexpr long kUnusedFrames = 90;   // frames a text may go unused and still be kept

}  // namespace

// Decodes three-byte UTF-8 by hand: E4 B8 AD gives 0x4000 + 0xE00 + 0x2D = U+4E2D, inside the
// first range. The ranges also take in kana and full-width forms. A sequence cut off at the end
// leaves c at 0 and matches nothing.
bool hasChinese(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0xE0) continue;  // ASCII, continuation bytes and two-byte letters stay below U+0800
    char32_t c = 0;
    if (lead < 0xF0 && i + 2 < text.size())
      c = (lead & 0x0Fu) << 12 | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6 |
          (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
    else if (lead >= 0xF0)
      return true;  // beyond the first plane: the rarer ideographs
    if ((c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF))
      return true;
  }
  return false;
}

TextCache::TextCache(SDL_Renderer* renderer, FontFace face, std::optional<FontFace> boldFace)
    : renderer_(renderer), face_(std::move(face)), boldFace_(std::move(boldFace)) {}

// Must run while the renderer and SDL_ttf are still up, since destroying the renderer frees its
// textures too and TTF_Quit ends font use.
TextCache::~TextCache() {
  for (auto& [key, entry] : entries_)
    if (entry.image.texture) SDL_DestroyTexture(entry.image.texture);
  for (auto& [key, open] : fonts_)
    if (open.font) TTF_CloseFont(open.font);
}

// One open font for each style and outline, set to the size asked for: opening the face again for
// every size a text is drawn at (a scaled label passes through dozens) parses the whole font file
// each time, which for the Chinese face costs more than drawing a frame.
TTF_Font* TextCache::font(int pixels, bool bold, int outline) {
  const auto key = std::make_pair(bold, outline);
  if (auto it = fonts_.find(key); it != fonts_.end()) {
    OpenFont& open = it->second;
    if (open.font && open.pixels != pixels) {
      // On failure the recorded size stays as it was, so the next call tries again.
      if (TTF_SetFontSize(open.font, pixels) != 0) return nullptr;
      open.pixels = pixels;
    }
    return open.font;
  }
  const FontFace& face = bold && boldFace_ ? *boldFace_ : face_;
  TTF_Font* f = TTF_OpenFontIndex(face.file.c_str(), pixels, face.index);
  if (f) {
    TTF_SetFontStyle(f, bold && !boldFace_ ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL);
    TTF_SetFontOutline(f, outline);
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  }
  // A failed open is stored as null too, so that style and outline is not opened again at any
  // size.
  fonts_[key] = {f, pixels};
  return f;
}

std::string TextCache::keyOf(const TextKey& k) {
  std::string s = k.text;
  s += '\x1f';
  s += std::to_string(k.pixels) + ',' + (k.bold ? 'b' : 'r') + ',' + std::to_string(k.outline) + ',' +
       std::to_string(k.wrapWidth) + ',' + std::to_string(static_cast<int>(k.align));
  // Colours count only with an outline, where they are baked into the texture; plain text is
  // uploaded white, so one entry serves every fill.
  if (k.outline > 0)
    for (const SDL_Color& c : {k.fill, k.rim})
      s += ',' + std::to_string(c.r << 24 | c.g << 16 | c.b << 8 | c.a);
  return s;
}

SDL_Surface* TextCache::render(TTF_Font* f, const TextKey& key) {
  const SDL_Color white{255, 255, 255, 255};
  SDL_Surface* rendered = nullptr;
  if (key.wrapWidth > 0 || key.text.find('\n') != std::string::npos) {
    // Fonts are shared between texts, so the alignment left by the previous one has to be replaced
    // each time.
    TTF_SetFontWrappedAlign(f, key.align == TextAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                               : key.align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                               : TTF_WRAPPED_ALIGN_CENTER);
    rendered = TTF_RenderUTF8_Blended_Wrapped(f, key.text.c_str(), white, static_cast<Uint32>(key.wrapWidth));
  } else {
    rendered = TTF_RenderUTF8_Blended(f, key.text.c_str(), white);
  }
  if (!rendered) return nullptr;
  // compose() reads pixels as 32-bit words with alpha in the top byte, which this format
  // guarantees. The caller frees the result.
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(rendered);
  return argb;
}

SDL_Texture* TextCache::upload(SDL_Surface* surface) {
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
  if (texture) {
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  }
  return texture;
}

namespace {

// Lays the letters (white, alpha only) in their colour over the rim (likewise) in its colour, in
// straight alpha, into the rim's surface.
void compose(SDL_Surface* rim, const SDL_Surface* letters, SDL_Color fill, SDL_Color rimColor) {
  // Centres the letters on the larger rim: widths 104 and 100 give ox = 2.
  const int ox = (rim->w - letters->w) / 2, oy = (rim->h - letters->h) / 2;
  for (int y = 0; y < rim->h; ++y) {
    Uint32* out =
        reinterpret_cast<Uint32*>(static_cast<Uint8*>(rim->pixels) + static_cast<ptrdiff_t>(y) * rim->pitch);
    const int ly = y - oy;
    const Uint32* in = ly >= 0 && ly < letters->h
                           ? reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(letters->pixels) +
                                                             static_cast<ptrdiff_t>(ly) * letters->pitch)
                           : nullptr;
    for (int x = 0; x < rim->w; ++x) {
      const int lx = x - ox;
      const float af = in && lx >= 0 && lx < letters->w ? static_cast<float>(in[lx] >> 24) / 255.0f : 0.0f;
      const float ar = static_cast<float>(out[x] >> 24) / 255.0f * static_cast<float>(rimColor.a) / 255.0f;
      // Letters over rim: with af = 128/255 and ar = 1, a is 1 and a fill of 255 over a rim of 0
      // mixes to 128. Dividing by a keeps faint edges in full colour rather than darkened.
      const float a = af + ar * (1 - af);
      // Also keeps mix() from dividing by zero.
      if (a <= 0) {
        out[x] = 0;
        continue;
      }
      auto mix = [&](Uint8 f, Uint8 r) {
        return static_cast<Uint32>(
            std::lround((static_cast<float>(f) * af + static_cast<float>(r) * ar * (1 - af)) / a));
      };
      out[x] = static_cast<Uint32>(std::lround(a * 255)) << 24 | mix(fill.r, rimColor.r) << 16 |
               mix(fill.g, rimColor.g) << 8 | mix(fill.b, rimColor.b);
    }
  }
}

}  // namespace

// Returns null for empty text, a size of zero or less, or a failed render. The pointer refers to
// the cache's own entry, which endFrame() may erase, so ask again each frame.
const TextImage* TextCache::get(const TextKey& key) {
  if (key.text.empty() || key.pixels <= 0) return nullptr;
  const std::string k = keyOf(key);
  if (auto it = entries_.find(k); it != entries_.end()) {
    it->second.lastUsed = frame_;
    return it->second.image.texture ? &it->second.image : nullptr;
  }
  Entry entry;
  entry.lastUsed = frame_;
  // Without a real bold face, Chinese is drawn regular: a synthesized bold fills in dense strokes.
  const bool bold = key.bold && (boldFace_ || !hasChinese(key.text));
  TTF_Font* f = font(key.pixels, bold, 0);
  SDL_Surface* letters = f ? render(f, key) : nullptr;
  if (letters) {
    entry.image.width = letters->w;
    entry.image.height = letters->h;
    // The outline is part of the font's key, so this is a second open font and f keeps its own
    // settings.
    TTF_Font* o = key.outline > 0 ? font(key.pixels, bold, key.outline) : nullptr;
    SDL_Surface* rim = o ? render(o, key) : nullptr;
    if (rim) {
      compose(rim, letters, key.fill, key.rim);
      entry.image.texture = upload(rim);
      // Width and height stay those of the bare letters; the texture extends this far beyond them
      // on each side, 2 for widths 104 and 100.
      entry.image.outlinePixels = (rim->w - letters->w) / 2;
      SDL_FreeSurface(rim);
    } else {
      entry.image.texture = upload(letters);
    }
    SDL_FreeSurface(letters);
  }
  // Stored even without a texture, so a text that fails is not rendered again every frame.
  const auto it = entries_.emplace(k, entry).first;
  return it->second.image.texture ? &it->second.image : nullptr;
}

void TextCache::endFrame() {
  ++frame_;
  if (entries_.size() <= kKeepAtMost) return;
  for (auto it = entries_.begin(); it != entries_.end();) {
    // An entry last used in frame 10 survives through 100 and goes at 101, provided the cache is
    // over its threshold then.
    if (frame_ - it->second.lastUsed > kUnusedFrames) {
      if (it->second.image.texture) SDL_DestroyTexture(it->second.image.texture);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace app
