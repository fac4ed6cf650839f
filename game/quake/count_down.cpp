/*
 * Watches the shake meter and switches the countdown animation on once the level passes 2, then
 * ends the quake through stopShake. The meter's stopShake flag works on both sides: shakeDegreeUI
 * adds no more shaking, and update here no longer starts the countdown.
 */
#include "game/quake/count_down.h"

#include "game/disasters/btn_auto.h"
#include "game/disasters/power_charges.h"
#include "game/quake/shake_degree_ui.h"
#include "host/animator.h"
#include "host/engine.h"

namespace game {

namespace {
const host::ClassRegistration<CountDown> registration("CountDown");
}  // namespace

void CountDown::registerClass(host::ClassBuilder<CountDown>& c) {
  c.method("stopShake", &CountDown::stopShake)
      .method("sound_ding", &CountDown::sound_ding)
      .method("sound_dong", &CountDown::sound_dong);
}

void CountDown::update() {
  const shakeDegreeUI& meter = find(camera_).get<shakeDegreeUI>();
  if (meter.stopShake || !(meter.currentLevel > 2)) return;
  find(prompt_).get<host::Animator>().setBool("isWait4Shake", false);
  // An automatic quake stops itself at its magnitude; it runs no countdown.
  if (!find(autoButton_).get<btn_auto>().autoEQing)
    gameObject().get<host::Animator>().setBool("isCountDown", true);
}

void CountDown::stopShake() {
  // Has to be set along with clearing isCountDown: with the flag still false and the level above
  // 2, update would switch the countdown back on.
  find("Main Camera").get<shakeDegreeUI>().stopShake = true;
  gameObject().get<host::Animator>().setBool("isCountDown", false);
  sendMessage("energy", "saveEnergy");
  sendMessage("gold", "repairCost");
  // Super shake lasts for hand-made quakes only.
  chargeBoughtPowers(*this, !find("Button_auto").get<btn_auto>().autoEQing);
}

void CountDown::sound_ding() {
  sendMessage("Button sound", "sound_ding");
  sendMessage("energy", "saveEnergy");
}

void CountDown::sound_dong() {
  sendMessage("Button sound", "sound_dong");
}

}  // namespace game
