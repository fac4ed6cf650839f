/*
 * Redraws the music panel on each GUI pass and applies its clicks and slider to one audio source.
 * musicVolume holds the slider's value between passes, starting from the 0.5 that awake sets.
 */
#include "game/sound/audio.h"

#include "host/engine.h"
#include "host/format.h"

namespace game {

namespace {
const host::ClassRegistration<audio> registration("audio");
}  // namespace

void audio::registerClass(host::ClassBuilder<audio>& c) {
  c.field("music", &audio::music).field("musicVolume", &audio::musicVolume);
}

void audio::awake() {
  musicVolume = 0.5f;
}

void audio::onGUI() {
  host::GuiBackend& gui = *engine().gui;
  if (gui.button(10, 10, 100, 50, "Play music") && !music->isPlaying()) music->play();
  if (gui.button(10, 60, 100, 50, "Stop music") && music->isPlaying()) music->stop();
  if (gui.button(10, 110, 100, 50, "Pause music") && music->isPlaying()) music->pause();
  musicVolume = gui.slider(160, 10, 100, 50, musicVolume, 0, 1);
  // The cast drops the fraction: 0.456 shows as 45%.
  gui.label(160, 50, 300, 20,
            "Music Volueme is " + host::formatNumber(static_cast<int>(musicVolume * 100)) + "%");
  // A slider change made while the music is silent reaches the source once it plays again.
  if (music->isPlaying()) music->setVolume(musicVolume);
}

}  // namespace game
