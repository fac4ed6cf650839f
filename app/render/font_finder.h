// Finds, through fontconfig, a font file that can show every text of the game: Latin letters,
// digits and Traditional Chinese.
#pragma once

#include <optional>
#include <string>

namespace app {

struct FontFace {
  std::string file;
  int index = 0;  // face within a collection (.ttc)
};

// The best installed face covering Traditional Chinese and Latin; nothing when none is installed.
std::optional<FontFace> findGameFont();
// A face of real bold weight with the same coverage; nothing when only regular faces are installed
// (as with fonts-wqy-microhei), and then Chinese is drawn without bold.
std::optional<FontFace> findBoldGameFont();

}  // namespace app
