#include "game/disasters/btn_wave.h"

#include "game/economy/energy.h"
#include "game/quake/shake_degree_ui.h"
#include "host/animator.h"
#include "host/engine.h"
#include "host/format.h"
#include "host/log.h"
#include "host/store.h"
#include "host/widgets.h"

namespace game {

namespace {
const host::ClassRegistration<btn_wave> registration("btn_wave");

constexpr const char* kStoreKey = "WcountP";
constexpr int kQuakesPerPurchase = 2;
}  // namespace

void btn_wave::registerClass(host::ClassBuilder<btn_wave>& c) {
  c.field("waveMenuOpen", &btn_wave::waveMenuOpen)
      .field("waveCost", &btn_wave::waveCost)
      .field("waveCount", &btn_wave::waveCount);
  c.method("isOpenMenu", &btn_wave::isOpenMenu)
      .method("openWaveMenu", &btn_wave::openWaveMenu)
      .method("closeWaveMenu", &btn_wave::closeWaveMenu)
      .method("useWave", &btn_wave::useWave)
      .method("turnOff", &btn_wave::turnOff)
      .method("UpdateWaveCount", &btn_wave::UpdateWaveCount);
}

void btn_wave::awake() {
  host::SettingsStore& store = *engine().store;
  if (store.hasKey(kStoreKey)) waveCount = store.getInt(kStoreKey, waveCount);
  engine().log.write("waveCount= " + host::formatNumber(waveCount));
  if (waveCount >= 1) find("Button_wave").get<host::Button>().interactable = false;
  UpdateWaveCount();
}

void btn_wave::update() {
  shakeDegreeUI& meter = find(camera_).get<shakeDegreeUI>();
  if (waveMenuOpen) meter.currentLevel = 0;
  if (meter.currentLevel > 2) turnOff();
}

// A second press only clears the flag; the panel that is open stays open. Unlike the volcano and
// the fault, energy equal to the price is enough.
void btn_wave::isOpenMenu() {
  sendMessage("Button sound", "sound_click");
  if (waveMenuOpen) {
    waveMenuOpen = false;
    return;
  }
  waveMenuOpen = true;
  const int energyInt = find("energy").get<energy>().energyInt;
  find("wait4shake").get<host::Animator>().setBool("isWait4Shake", false);
  host::Animator& panels = find("Menu02").get<host::Animator>();
  if (energyInt >= waveCost)
    panels.setBool("Sshake_open", true);
  else
    panels.setBool("Sshake2_open", true);
}

void btn_wave::openWaveMenu() {
  sendMessage("Button sound", "sound_click");
  find("Menu02").get<host::Animator>().setBool("Sshake_open", true);
  find("wait4shake").get<host::Animator>().setBool("isWait4Shake", false);
}

void btn_wave::closeWaveMenu() {
  host::Animator& panels = find("Menu02").get<host::Animator>();
  panels.setBool("Sshake_open", false);
  panels.setBool("Sshake2_open", false);
  find("Button_wave").get<btn_wave>().waveMenuOpen = false;
  find("wait4shake").get<host::Animator>().setBool("isWait4Shake", true);
}

void btn_wave::useWave() {
  energy& store = find("energy").get<energy>();
  // The pay control can be pressed twice, or after another open panel has spent the energy: it
  // pays only while the panel's own test still holds and no Super shake is still running.
  if (waveCount >= 1 || store.energyInt < waveCost) return;
  const host::SettingsStore::Transaction purchase(*engine().store);  // the price and what it buys
  find("Button_wave").get<host::Button>().interactable = false;
  store.energyF -= static_cast<float>(waveCost);
  sendMessage("energy", "saveEnergy");
  waveCount = kQuakesPerPurchase;
  engine().store->setInt(kStoreKey, waveCount);
  UpdateWaveCount();
}

void btn_wave::turnOff() {
  find("Button_wave").get<host::Button>().interactable = false;
}

void btn_wave::UpdateWaveCount() {
  if (waveCount < 0) waveCount = 0;
  engine().store->setInt(kStoreKey, waveCount);
  find("WcountText").get<host::Text>().text = host::formatNumber(waveCount);
}

}  // namespace game
