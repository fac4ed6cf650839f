// The browser build's font: a file of the game's data, or the one TREMOR_FONT names (the headless
// runner on Node takes the machine's, as the desktop build would find it).
#include <cstdlib>
#include <filesystem>

#include "app/render/font_finder.h"

namespace app {

std::optional<FontFace> findGameFont() {
  const char* env = std::getenv("TREMOR_FONT");
  const std::string file = env && *env ? env : "/tremor/fonts/game-font";
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
  return FontFace{file, 0};
}

// The game's font has one weight, as fonts-wqy-microhei on the desktop: Chinese is drawn without bold.
std::optional<FontFace> findBoldGameFont() {
  return std::nullopt;
}

}  // namespace app
