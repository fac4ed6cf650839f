/*
 * Reads the battery level and preferred language through SDL and puts them in the host's device
 * record, with a usable fallback when SDL has no answer.
 */
#include "app/desktop/device_facts.h"

#include <SDL2/SDL.h>

#include <algorithm>

namespace app {

float queryBatteryLevel() {
  // Starts negative, so an unreported percentage is recognised below and counts as full.
  int percent = -1;
  const SDL_PowerState state = SDL_GetPowerInfo(nullptr, &percent);
  // A machine without a battery, or one that cannot tell, counts as full.
  if (state == SDL_POWERSTATE_UNKNOWN || state == SDL_POWERSTATE_NO_BATTERY || percent < 0) return 1;
  return std::clamp(static_cast<float>(percent) / 100.0f, 0.0f, 1.0f);
}

std::string querySystemLanguage() {
  SDL_Locale* locales = SDL_GetPreferredLocales();
  if (!locales) return "en";
  std::string tag;
  if (locales[0].language) {
    tag = locales[0].language;
    if (locales[0].country) tag += std::string("-") + locales[0].country;
  }
  // The list is a single allocation, so its strings are copied into tag first.
  SDL_free(locales);
  return tag.empty() ? "en" : tag;
}

host::Device queryDevice() {
  host::Device d;
  d.batteryLevel = queryBatteryLevel();
  d.language = querySystemLanguage();
  d.platform = "desktop";
  return d;
}

}  // namespace app
