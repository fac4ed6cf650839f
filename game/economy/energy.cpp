#include "game/economy/energy.h"

#include <cmath>

#include "game/disasters/btn_auto.h"
#include "game/economy/amounts.h"
#include "game/quake/shake_degree_ui.h"
#include "host/animator.h"
#include "host/engine.h"
#include "host/format.h"
#include "host/widgets.h"

namespace game {

namespace {
const host::ClassRegistration<energy> registration("energy");
constexpr const char* kKey = "energySave";
}  // namespace

void energy::registerClass(host::ClassBuilder<energy>& c) {
  c.field("energyF", &energy::energyF)
      .field("energyInt", &energy::energyInt)
      .field("noEnergy", &energy::noEnergy)
      .field("energyTarget", &energy::energyTarget);
  c.method("saveEnergy", &energy::saveEnergy)
      .method("getAdEnergy", &energy::getAdEnergy)
      .method("addEnergy", &energy::addEnergy)
      .method("getDailyE", &energy::getDailyE)
      .method("saveDailyE", &energy::saveDailyE)
      .method("loadEnergy", &energy::loadEnergy);
}

void energy::awake() {
  loadEnergy();
}

// The creation steps: the stored amount (or the scene's), shown whole; a negative amount is
// corrected in memory after it has been shown.
void energy::loadEnergy() {
  if (engine().store->hasKey(kKey)) energyF = engine().store->getFloat(kKey, energyF);
  if (!std::isfinite(energyF)) energyF = 0;  // a damaged store's not-a-number or infinity counts as none
  const int whole = truncated(energyF);
  gameObject().get<host::Text>().text = engine().strings.text(kLabel) + host::formatNumber(whole);
  energyInt = whole;
  waitingDaily_ = 0;
  find("Box_energy_text").get<host::Text>().text = host::formatNumber(whole);
  if (energyF < 0) energyF = 0;
}

void energy::update() {
  shakeDegreeUI& meter = find(camera_).get<shakeDegreeUI>();
  if (meter.currentLevel > 3) drain(meter.currentLevel);
  if (noEnergy) meter.currentLevel = 0;
}

// One frame of shaking costs a hundredth of the level, whatever the frame time.
void energy::drain(float level) {
  energyF = energyF + level / -100.0f;
  refreshInt();
  if (static_cast<double>(energyF) < -0.04) {
    energyF = 0;
    energyInt = 0;
    noEnergy = true;
    find("Menu03").get<host::Animator>().setBool("NoEnergy_open", true);
  }
  if (find("Button_auto").get<btn_auto>().autoEQing) {
    energyF -= 1;
    if (truncated(energyF) < energyTarget) {
      energyF = static_cast<float>(energyTarget);
      energyInt = energyTarget;
    }
  }
  refreshTexts();
}

void energy::saveEnergy() {
  engine().store->setFloat(kKey, energyF);
  refreshInt();
  find("Box_energy_text").get<host::Text>().text = host::formatNumber(energyInt);
}

void energy::getAdEnergy() {
  energyF += 2000;
  noEnergy = false;
  saveEnergy();
  refreshInt();
  refreshTexts();
}

void energy::addEnergy() {
  energyF += 200;
  saveEnergy();
  noEnergy = false;
  refreshInt();
  refreshTexts();
}

void energy::getDailyE(int amount) {
  energyInt = plus(energyInt, static_cast<long long>(amount) - waitingDaily_);
  waitingDaily_ = amount;
}

void energy::saveDailyE() {
  energyF = static_cast<float>(plus(energyInt, 1));
  saveEnergy();
  noEnergy = false;
  refreshTexts();
}

// Any refresh from energyF drops a time-away amount that has not been banked.
void energy::refreshInt() {
  energyInt = truncated(energyF);
  waitingDaily_ = 0;
}

void energy::refreshTexts() {
  gameObject().get<host::Text>().text = engine().strings.text(kLabel) + host::formatNumber(energyInt);
  find("Box_energy_text").get<host::Text>().text = host::formatNumber(energyInt);
}

}  // namespace game
