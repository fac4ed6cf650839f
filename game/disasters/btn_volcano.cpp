/*
 * Sells a volcano for energy and keeps the purchase in the settings store. isOpenMenu() chooses a
 * panel by the energy at hand, and showVolcano() tests the price again before it pays and saves.
 * awake() brings a stored volcano back without payment. Whether one is up is read from the
 * animator's "volcan_on", not from a member here.
 */
#include "game/disasters/btn_volcano.h"

#include "game/economy/energy.h"
#include "game/quake/shake_degree_ui.h"
#include "host/animator.h"
#include "host/engine.h"
#include "host/format.h"
#include "host/store.h"
#include "host/widgets.h"

namespace game {

namespace {
const host::ClassRegistration<btn_volcano> registration("btn_volcano");

constexpr const char* kStoreKey = "VcountP";
}  // namespace

void btn_volcano::registerClass(host::ClassBuilder<btn_volcano>& c) {
  c.field("volcanoMenuOpen", &btn_volcano::volcanoMenuOpen)
      .field("volcanoCost", &btn_volcano::volcanoCost)
      .field("Vcount", &btn_volcano::Vcount);
  c.method("isOpenMenu", &btn_volcano::isOpenMenu)
      .method("openVolcanoMenu", &btn_volcano::openVolcanoMenu)
      .method("closeVolcanoMenu", &btn_volcano::closeVolcanoMenu)
      .method("showVolcano", &btn_volcano::showVolcano)
      .method("turnOff", &btn_volcano::turnOff)
      .method("UpdateVcount", &btn_volcano::UpdateVcount);
}

void btn_volcano::awake() {
  host::SettingsStore& store = *engine().store;
  // Without a stored value Vcount keeps what the scene gave it, and UpdateVcount() below then
  // stores that.
  if (store.hasKey(kStoreKey)) Vcount = store.getInt(kStoreKey, Vcount);
  if (Vcount >= 1) {
    find("volcan").get<host::Animator>().setBool("volcan_on", true);
    find("Button_Vocano").get<host::Button>().interactable = false;
  }
  UpdateVcount();
}

void btn_volcano::update() {
  shakeDegreeUI& meter = find(camera_).get<shakeDegreeUI>();
  // Zeroed before the test below, so an open menu keeps a strong shake from locking the button.
  if (volcanoMenuOpen) meter.currentLevel = 0;
  // Nothing in this class unlocks the button again.
  if (meter.currentLevel > 2) turnOff();
}

// A second press only clears the flag; the panel that is open stays open.
void btn_volcano::isOpenMenu() {
  sendMessage("Button sound", "sound_click");
  if (volcanoMenuOpen) {
    volcanoMenuOpen = false;
    return;
  }
  volcanoMenuOpen = true;
  const int energyInt = find("energy").get<energy>().energyInt;
  find("wait4shake").get<host::Animator>().setBool("isWait4Shake", false);
  host::Animator& panels = find("Menu02").get<host::Animator>();
  // The energy must exceed the price: at a price of 300, 300 energy opens the second panel and 301
  // the first.
  if (energyInt > volcanoCost)
    panels.setBool("volcano_open", true);
  else
    panels.setBool("volcano02_open", true);
}

void btn_volcano::openVolcanoMenu() {
  sendMessage("Button sound", "sound_click");
  find("Menu02").get<host::Animator>().setBool("volcano_open", true);
  find("wait4shake").get<host::Animator>().setBool("isWait4Shake", false);
}

void btn_volcano::closeVolcanoMenu() {
  host::Animator& panels = find("Menu02").get<host::Animator>();
  // Both flags are cleared because no member records which panel was opened.
  panels.setBool("volcano_open", false);
  panels.setBool("volcano02_open", false);
  // Found by name, so the button's own flag is cleared whichever instance receives the call.
  find("Button_Vocano").get<btn_volcano>().volcanoMenuOpen = false;
  find("wait4shake").get<host::Animator>().setBool("isWait4Shake", true);
}

void btn_volcano::showVolcano() {
  energy& store = find("energy").get<energy>();
  host::Animator& volcano = find("volcan").get<host::Animator>();
  // The pay control can be pressed twice, or after another open panel has spent the energy: it
  // pays only while the panel's own test still holds and no volcano is up in this scene.
  if (volcano.getBool("volcan_on") || !(store.energyInt > volcanoCost)) return;
  const host::SettingsStore::Transaction purchase(*engine().store);  // the price and what it buys
  // From here on a second press returns at the test above.
  volcano.setBool("volcan_on", true);
  find("Button_Vocano").get<host::Button>().interactable = false;
  // Taken off before the message goes out, so that the save can include the payment.
  store.energyF -= static_cast<float>(volcanoCost);
  sendMessage("energy", "saveEnergy");
  Vcount = 1;
  engine().store->setInt(kStoreKey, Vcount);
  UpdateVcount();
}

void btn_volcano::turnOff() {
  find("Button_Vocano").get<host::Button>().interactable = false;
}

void btn_volcano::UpdateVcount() {
  // A negative count, whether from the store or the scene, becomes 0 before it is saved and shown.
  if (Vcount < 0) Vcount = 0;
  engine().store->setInt(kStoreKey, Vcount);
  find("VcountText").get<host::Text>().text = host::formatNumber(Vcount);
}

}  // namespace game
