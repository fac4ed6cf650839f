/*
 * Drives three panels of "Menu03" through animator flags, with one open mark kept on the button
 * object. Opening the add-energy or earned-energy panel hides the shake prompt and closing it
 * brings the prompt back. While the mark is set, each update zeroes currentLevel; otherwise a
 * level above 2 disables this button.
 */
#include "game/economy/btn_add_energy.h"

#include "game/quake/shake_degree_ui.h"
#include "host/animator.h"
#include "host/engine.h"
#include "host/widgets.h"

namespace game {

namespace {
const host::ClassRegistration<btn_addEnergy> registration("btn_addEnergy");

host::Animator& menu03(const host::Behaviour& b) {
  return b.find("Menu03").get<host::Animator>();
}
}  // namespace

void btn_addEnergy::registerClass(host::ClassBuilder<btn_addEnergy>& c) {
  c.field("addE_MenuOpen", &btn_addEnergy::addE_MenuOpen);
  c.method("isOpenMenu", &btn_addEnergy::isOpenMenu)
      .method("closeE_Menu", &btn_addEnergy::closeE_Menu)
      .method("openEarnedE_Menu", &btn_addEnergy::openEarnedE_Menu)
      .method("closeEarnedE_Menu", &btn_addEnergy::closeEarnedE_Menu)
      .method("closeNoE_Menu", &btn_addEnergy::closeNoE_Menu)
      .method("openAdEnergy", &btn_addEnergy::openAdEnergy);
}

void btn_addEnergy::update() {
  shakeDegreeUI& meter = find(camera_).get<shakeDegreeUI>();
  // Zeroing comes before the test below: with the panel marked open, a level of 5 becomes 0 and
  // the button stays enabled.
  if (addE_MenuOpen) meter.currentLevel = 0;
  if (meter.currentLevel > 2) gameObject().get<host::Button>().interactable = false;
}

// Returns a reference, so a close or open called on another instance still changes the mark that
// the button's own update reads. isOpenMenu uses its own member, which is the same flag only when
// it runs on that button.
bool& btn_addEnergy::sharedFlag() const {
  return find("Button_addEnergy").get<btn_addEnergy>().addE_MenuOpen;
}

void btn_addEnergy::setPrompt(bool shown) const {
  find("wait4shake").get<host::Animator>().setBool("isWait4Shake", shown);
}

// A second press while the panel is marked open only clears the mark; the panel stays.
void btn_addEnergy::isOpenMenu() {
  sendMessage("Button sound", "sound_click");
  if (!addE_MenuOpen) {
    addE_MenuOpen = true;
    setPrompt(false);
    menu03(*this).setBool("addEnergy_open", true);
  } else {
    addE_MenuOpen = false;
  }
}

void btn_addEnergy::closeE_Menu() {
  menu03(*this).setBool("addEnergy_open", false);
  sharedFlag() = false;
  setPrompt(true);
  // Makes the ad button visible and pressable again and hides the loading text, so the next
  // opening does not start in the loading state.
  host::GameObject& ad = find("adEnergy_btn");
  ad.get<host::Image>().enabled = true;
  ad.get<host::Button>().interactable = true;
  find("text_loadingE").get<host::Text>().enabled = false;
}

void btn_addEnergy::openEarnedE_Menu() {
  menu03(*this).setBool("addEnergy ok_open", true);
  sharedFlag() = true;
  setPrompt(false);
}

void btn_addEnergy::closeEarnedE_Menu() {
  menu03(*this).setBool("addEnergy ok_open", false);
  sharedFlag() = false;
  setPrompt(true);
}

// Unlike the other two closing methods, this one leaves the shake prompt as it is.
void btn_addEnergy::closeNoE_Menu() {
  menu03(*this).setBool("NoEnergy_open", false);
  sharedFlag() = false;
}

// Grants the video's energy without showing one.
void btn_addEnergy::openAdEnergy() {
  sendMessage("energy", "getAdEnergy");
}

}  // namespace game
