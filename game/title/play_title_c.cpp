/*
 * Loads the main scene when gotoScene_main is called; registering the method by name lets the
 * title clip reach it.
 */
#include "game/title/play_title_c.h"

#include "host/engine.h"

namespace game {

namespace {
const host::ClassRegistration<Play_titleC> registration("Play_titleC");
}  // namespace

void Play_titleC::registerClass(host::ClassBuilder<Play_titleC>& c) {
  c.method("gotoScene_main", &Play_titleC::gotoScene_main);
}

void Play_titleC::gotoScene_main() {
  engine().loadScene("scene-main");
}

}  // namespace game
