/*
 * Asks fontconfig for installed fonts ranked by closeness to a Traditional Chinese sans-serif
 * pattern, and returns the first whose file is known and whose characters cover the required set.
 * The bold search adds a check of the face's own weight. Both lookups build and release their own
 * configuration, so each call loads the font list again.
 */
#include "app/render/font_finder.h"

#include <fontconfig/fontconfig.h>

#include <initializer_list>
#include <memory>

namespace app {
namespace {

// Characters the game's two text sets cannot do without.
constexpr std::initializer_list<FcChar32> kMustCover = {U'A', U'g', U'0', U'9', U'地', U'震', U'體', U'準'};

// A font that lists no character set counts as not covering.
bool covers(FcPattern* font) {
  FcCharSet* chars = nullptr;
  if (FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) != FcResultMatch) return false;
  for (FcChar32 c : kMustCover)
    if (!FcCharSetHasChar(chars, c)) return false;
  return true;
}

std::optional<FontFace> findFace(int weight) {
  // A configuration of our own, released when done, rather than fontconfig's process-wide one.
  const std::unique_ptr<FcConfig, void (*)(FcConfig*)> config(FcInitLoadConfigAndFonts(), &FcConfigDestroy);
  if (!config) return std::nullopt;
  const std::unique_ptr<FcPattern, void (*)(FcPattern*)> pattern(FcPatternCreate(), &FcPatternDestroy);
  FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>("zh-tw"));
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, weight);
  // Both substitutions must run before the sort, which expects a completed pattern.
  FcConfigSubstitute(config.get(), pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  const std::unique_ptr<FcFontSet, void (*)(FcFontSet*)> sorted(
      FcFontSort(config.get(), pattern.get(), FcFalse, nullptr, &result), &FcFontSetDestroy);
  if (!sorted) return std::nullopt;
  // Best match first; rank alone does not guarantee coverage, hence the test on each candidate.
  for (int i = 0; i < sorted->nfont; ++i) {
    FcPattern* font = sorted->fonts[i];
    FcChar8* file = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !covers(font)) continue;
    int found = FC_WEIGHT_REGULAR;
    // A bold face must be one: fontconfig offers the nearest weight when there is none.
    if (weight >= FC_WEIGHT_BOLD &&
        (FcPatternGetInteger(font, FC_WEIGHT, 0, &found) != FcResultMatch || found < FC_WEIGHT_DEMIBOLD))
      continue;
    int index = 0;
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    // file points into the pattern; FontFace copies it into a string before the font set is
    // released.
    return FontFace{reinterpret_cast<const char*>(file), index};
  }
  return std::nullopt;
}

}  // namespace

std::optional<FontFace> findGameFont() {
  return findFace(FC_WEIGHT_REGULAR);
}

std::optional<FontFace> findBoldGameFont() {
  return findFace(FC_WEIGHT_BOLD);
}

}  // namespace app
