/*
 * Switches the gold panels of "Menu03" through animator flags and keeps a shared open mark on the
 * button object. While the mark is set, update holds currentLevel at 0. Opening a panel hides the
 * shake prompt, and closing one restores it only if the shakeDegreeUI reports no repair under way.
 */
#include "game/economy/btn_add_gold.h"

#include "game/quake/shake_degree_ui.h"
#include "host/animator.h"
#include "host/engine.h"
#include "host/widgets.h"

namespace game {

namespace {
const host::ClassRegistration<btn_addGold> registration("btn_addGold");

host::Animator& menu03(const host::Behaviour& b) {
  return b.find("Menu03").get<host::Animator>();
}
}  // namespace

void btn_addGold::registerClass(host::ClassBuilder<btn_addGold>& c) {
  c.field("addGoldMenuOpen", &btn_addGold::addGoldMenuOpen);
  c.method("isOpenMenu", &btn_addGold::isOpenMenu)
      .method("closeGoldMenu", &btn_addGold::closeGoldMenu)
      .method("hideGoldMenu", &btn_addGold::hideGoldMenu)
      .method("openEarnedGoldMenu", &btn_addGold::openEarnedGoldMenu)
      .method("closeEarnedGoldMenu", &btn_addGold::closeEarnedGoldMenu)
      .method("openAdGold", &btn_addGold::openAdGold);
}

void btn_addGold::update() {
  shakeDegreeUI& meter = find(camera_).get<shakeDegreeUI>();
  // The order matters: an open panel zeroes the level first, so the test below cannot disable the
  // button on a level left from before.
  if (addGoldMenuOpen) meter.currentLevel = 0;
  if (meter.currentLevel > 2) gameObject().get<host::Button>().interactable = false;
}

// Looks the button up by name so that methods run on another instance change the mark that its
// update reads.
bool& btn_addGold::sharedFlag() const {
  return find("Button_addGold").get<btn_addGold>().addGoldMenuOpen;
}

void btn_addGold::setPrompt(bool shown) const {
  find("wait4shake").get<host::Animator>().setBool("isWait4Shake", shown);
}

// tasumi_stop sets isFixing when the wave ends, so a panel closed after that leaves the prompt
// hidden.
void btn_addGold::restorePromptUnlessFixing() const {
  if (!find("Main Camera").get<shakeDegreeUI>().isFixing) setPrompt(true);
}

// A second press clears only the mark: the panel's animator flag and the hidden prompt stay as
// they are, but the level is no longer held at 0.
void btn_addGold::isOpenMenu() {
  sendMessage("Button sound", "sound_click");
  if (!addGoldMenuOpen) {
    addGoldMenuOpen = true;
    setPrompt(false);
    menu03(*this).setBool("addGold_open", true);
  } else {
    addGoldMenuOpen = false;
  }
}

void btn_addGold::closeGoldMenu() {
  menu03(*this).setBool("addGold_open", false);
  sharedFlag() = false;
  restorePromptUnlessFixing();
  host::GameObject& ad = find("adGold_btn");
  ad.get<host::Image>().enabled = true;
  ad.get<host::Button>().interactable = true;
  find("text_loading").get<host::Text>().enabled = false;
}

// Sets "hideMenu" and leaves "addGold_open" as it was, unlike closeGoldMenu. The prompt and the ad
// button are not touched either.
void btn_addGold::hideGoldMenu() {
  menu03(*this).setBool("hideMenu", true);
  sharedFlag() = false;
}

void btn_addGold::openEarnedGoldMenu() {
  menu03(*this).setBool("addGold ok_open", true);
  sharedFlag() = true;
  setPrompt(false);
}

void btn_addGold::closeEarnedGoldMenu() {
  menu03(*this).setBool("addGold ok_open", false);
  sharedFlag() = false;
  restorePromptUnlessFixing();
}

// The gold video is asked for by the ad buttons; this press does nothing.
void btn_addGold::openAdGold() {}

}  // namespace game
