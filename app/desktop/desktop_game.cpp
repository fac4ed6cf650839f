/*
 * Starts a desktop game from its run options: it takes the data folder, builds audio and engine,
 * loads the texts and the first scene, and then hands the engine to the window loop, whose status
 * it returns.
 */
#include <iostream>

#include "app/audio/mixer_audio.h"
#include "app/desktop/desktop.h"
#include "app/desktop/device_facts.h"
#include "host/scene_loader.h"

namespace app {

namespace {
int runGame(const RunOptions& o, std::ostream& err) {
  // Declared first, so it is released last, after the engine and audio are gone.
  DataFolderLock folder;
  if (const int status = folder.take(o.dataDir.empty() ? defaultDataDirectory() : o.dataDir, err))
    return status;
  MixerAudio audio;  // outlives the engine, whose sources stop their voices as they go
  host::Engine engine(makeConfig(o, queryDevice()));
  engine.log.setEcho(true);
  engine.useAudio(&audio);
  try {
    // The texts are in place before the scene loads.
    engine.strings = host::StringTable::load(langDirectory(), engine.device.language);
    engine.loadSceneNow(o.scene);
  } catch (const host::SceneError& e) {
    err << "tremor: " << e.what() << "\n";
    return 1;
  }
  DesktopOptions d;
  d.width = o.width;
  d.height = o.height;
  d.fullscreen = o.fullscreen;
  d.liveBattery = !o.battery;
  return runDesktop(engine, d);
}
}  // namespace

const WindowedFrontEnd& desktopFrontEnd() {
  // Static, so the returned reference stays valid after the call.
  static const WindowedFrontEnd frontEnd{&desktopAvailable, &runGame};
  return frontEnd;
}

}  // namespace app
