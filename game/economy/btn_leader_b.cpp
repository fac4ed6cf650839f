/*
 * Shows the leaderboard panel and keeps shaking from building up behind it. clickButton sets the
 * open mark and calls openLeardeboar for the panel and the prompt; closeLeardeboar undoes all
 * three. Update reads the mark to hold currentLevel at 0, and once the level exceeds 2 it disables
 * the button.
 */
#include "game/economy/btn_leader_b.h"

#include "game/quake/shake_degree_ui.h"
#include "host/animator.h"
#include "host/engine.h"
#include "host/widgets.h"

namespace game {

namespace {
const host::ClassRegistration<btn_leaderB> registration("btn_leaderB");
}

void btn_leaderB::registerClass(host::ClassBuilder<btn_leaderB>& c) {
  c.field("leaderboardOpen", &btn_leaderB::leaderboardOpen);
  c.method("clickButton", &btn_leaderB::clickButton)
      .method("openLeardeboar", &btn_leaderB::openLeardeboar)
      .method("closeLeardeboar", &btn_leaderB::closeLeardeboar)
      .method("turnOff", &btn_leaderB::turnOff);
}

void btn_leaderB::update() {
  shakeDegreeUI& meter = find(camera_).get<shakeDegreeUI>();
  if (leaderboardOpen) meter.currentLevel = 0;
  if (meter.currentLevel > 2) turnOff();
}

// A press while the panel is marked open only clears the mark; the panel stays.
void btn_leaderB::clickButton() {
  sendMessage("Button sound", "sound_click");
  if (leaderboardOpen) {
    leaderboardOpen = false;
    return;
  }
  // The mark is set here and not in openLeardeboar, so calling that method directly shows the
  // panel without holding the level.
  leaderboardOpen = true;
  openLeardeboar();
}

void btn_leaderB::openLeardeboar() {
  sendMessage("Button sound", "sound_click");
  find("Menu03").get<host::Animator>().setBool("leaderBoard_open", true);
  find("wait4shake").get<host::Animator>().setBool("isWait4Shake", false);
}

void btn_leaderB::closeLeardeboar() {
  find("Menu03").get<host::Animator>().setBool("leaderBoard_open", false);
  // Clears this instance's own mark with no lookup by name, so it must run on the same instance
  // whose update is holding the level.
  leaderboardOpen = false;
  find("wait4shake").get<host::Animator>().setBool("isWait4Shake", true);
}

void btn_leaderB::turnOff() {
  gameObject().get<host::Button>().interactable = false;
}

}  // namespace game
