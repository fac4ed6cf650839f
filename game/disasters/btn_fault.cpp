#include "game/disasters/btn_fault.h"

#include "game/economy/energy.h"
#include "game/quake/shake_degree_ui.h"
#include "host/animator.h"
#include "host/engine.h"
#include "host/format.h"
#include "host/physics.h"
#include "host/store.h"
#include "host/widgets.h"

namespace game {

namespace {
const host::ClassRegistration<btn_fault> registration("btn_fault");

constexpr const char* kStoreKey = "FcountP";
}  // namespace

void btn_fault::registerClass(host::ClassBuilder<btn_fault>& c) {
  c.field("faultMenuOpen", &btn_fault::faultMenuOpen)
      .field("faultCost", &btn_fault::faultCost)
      .field("faultOn", &btn_fault::faultOn)
      .field("Fcount", &btn_fault::Fcount);
  c.method("isOpenMenu", &btn_fault::isOpenMenu)
      .method("openfaultMenu", &btn_fault::openfaultMenu)
      .method("closefaultMenu", &btn_fault::closefaultMenu)
      .method("showFault", &btn_fault::showFault)
      .method("recoverFault", &btn_fault::recoverFault)
      .method("turnOff", &btn_fault::turnOff)
      .method("UpdateFcount", &btn_fault::UpdateFcount);
}

void btn_fault::awake() {
  host::SettingsStore& store = *engine().store;
  if (store.hasKey(kStoreKey)) Fcount = store.getInt(kStoreKey, Fcount);
  if (Fcount >= 1) recoverFault();
  UpdateFcount();
}

void btn_fault::update() {
  shakeDegreeUI& meter = find(camera_).get<shakeDegreeUI>();
  if (faultMenuOpen) meter.currentLevel = 0;
  if (meter.currentLevel > 2) turnOff();
}

// A second press only clears the flag; the panel that is open stays open.
void btn_fault::isOpenMenu() {
  sendMessage("Button sound", "sound_click");
  if (faultMenuOpen) {
    faultMenuOpen = false;
    return;
  }
  faultMenuOpen = true;
  const int energyInt = find("energy").get<energy>().energyInt;
  find("wait4shake").get<host::Animator>().setBool("isWait4Shake", false);
  host::Animator& panels = find("Menu02").get<host::Animator>();
  if (energyInt > faultCost)
    panels.setBool("fault_open", true);
  else
    panels.setBool("fault02_open", true);
}

void btn_fault::openfaultMenu() {
  sendMessage("Button sound", "sound_click");
  find("Menu02").get<host::Animator>().setBool("fault_open", true);
  find("wait4shake").get<host::Animator>().setBool("isWait4Shake", false);
}

void btn_fault::closefaultMenu() {
  host::Animator& panels = find("Menu02").get<host::Animator>();
  panels.setBool("fault_open", false);
  panels.setBool("fault02_open", false);
  find("Button_fault").get<btn_fault>().faultMenuOpen = false;
  find("wait4shake").get<host::Animator>().setBool("isWait4Shake", true);
}

void btn_fault::showFault() {
  energy& store = find("energy").get<energy>();
  // The pay control can be pressed twice, or after another open panel has spent the energy: it
  // pays only while the panel's own test still holds and the fault is not open in this scene.
  if (faultOn || !(store.energyInt > faultCost)) return;
  const host::SettingsStore::Transaction purchase(*engine().store);  // the price and what it buys
  openFault();
  store.energyF -= static_cast<float>(faultCost);
  sendMessage("energy", "saveEnergy");
  Fcount = 1;
  UpdateFcount();
  faultOn = true;
}

// A fault bought in an earlier run opens again at creation, without payment.
void btn_fault::recoverFault() {
  openFault();
  faultOn = true;
}

void btn_fault::turnOff() {
  find("Button_fault").get<host::Button>().interactable = false;
}

void btn_fault::UpdateFcount() {
  if (Fcount < 0) Fcount = 0;
  engine().store->setInt(kStoreKey, Fcount);
  find("FcountText").get<host::Text>().text = host::formatNumber(Fcount);
}

// The ground opens: the car spawners' colliders go, the cracks show and the button locks.
void btn_fault::openFault() {
  find("CarsA").get<host::Collider2D>().setEnabled(false);
  find("CarsB").get<host::Collider2D>().setEnabled(false);
  find("cracks_L2").get<host::SpriteRenderer>().enabled = true;
  find("cracks_R2").get<host::SpriteRenderer>().enabled = true;
  find("cracks_M").get<host::SpriteRenderer>().enabled = true;
  turnOff();
}

}  // namespace game
