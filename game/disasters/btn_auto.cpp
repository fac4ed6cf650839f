#include "game/disasters/btn_auto.h"

#include "game/disasters/magnit_choice.h"
#include "game/disasters/power_charges.h"
#include "game/economy/energy.h"
#include "game/quake/shake_degree_ui.h"
#include "game/quake/ui.h"
#include "host/animator.h"
#include "host/engine.h"
#include "host/widgets.h"

namespace game {

namespace {
const host::ClassRegistration<btn_auto> registration("btn_auto");

constexpr const char* kOkButton = "/Canvas-top/switchMenu/AutoMenu/ok/OkButton";
constexpr float kRampPerFrame = 0.05f;
}  // namespace

void btn_auto::registerClass(host::ClassBuilder<btn_auto>& c) {
  c.field("autoMenuOpen", &btn_auto::autoMenuOpen)
      .field("autoLevel", &btn_auto::autoLevel)
      .field("autoDegree", &btn_auto::autoDegree)
      .field("autoCost", &btn_auto::autoCost)
      .field("autoEQing", &btn_auto::autoEQing);
  c.method("isOpenMenu", &btn_auto::isOpenMenu)
      .method("resetAutoMenu", &btn_auto::resetAutoMenu)
      .method("refreshAutoMenu", &btn_auto::refreshAutoMenu)
      .method("closeAutoMenu", &btn_auto::closeAutoMenu)
      .method("startAuto", &btn_auto::startAuto)
      .method("turnOff", &btn_auto::turnOff)
      .method("stopAutoShake", &btn_auto::stopAutoShake)
      .method("openAutoMenu", &btn_auto::openAutoMenu)
      .method("autoEQ", &btn_auto::autoEQ);
}

void btn_auto::update() {
  if (find(camera_).get<shakeDegreeUI>().currentLevel > 2) turnOff();
  if (!autoEQing) return;
  // Per frame on purpose: the ramp is tuned for 30 frames a second, like the shake meter.
  autoLevel += kRampPerFrame;
  const host::GameObject& camera = find(camera_);
  if (camera.get<UI>().maxEQ == autoDegree && !camera.get<shakeDegreeUI>().stopShake)
    sendMessage("CountDown", "stopShake");
}

void btn_auto::isOpenMenu() {
  sendMessage("Button sound", "sound_click");
  if (autoMenuOpen) {
    autoMenuOpen = false;
    return;
  }
  autoMenuOpen = true;
  find("/Main Camera").get<UI>().menuOpen += 1;
  find(kOkButton).get<host::Image>().enabled = false;
  find("wait4shake").get<host::Animator>().setBool("isWait4Shake", false);
  find("switchMenu").get<host::Animator>().setBool("autoOpen", true);
  find("volcan").get<host::Animator>().setBool("volcan_disable", true);
  invoke("refreshAutoMenu", 1.2f);
}

// The prices are checked again once the menu has opened. A magnitude picked meanwhile stays picked
// while it is still affordable: the player sees the choice the confirm button buys.
void btn_auto::refreshAutoMenu() {
  host::GameObject* chosen = nullptr;
  for (host::GameObject* choiceObject : findWithTag("autoMenu"))
    if (choiceObject->get<magnit_choice>().selected) chosen = choiceObject;
  resetAutoMenu();
  if (!chosen) return;
  if (chosen->get<host::Button>().interactable) {
    chosen->get<magnit_choice>().selected = true;
    chosen->get<host::Animator>().setBool("choosed", true);
  } else {
    find(kOkButton).get<host::Image>().enabled = false;
  }
}

void btn_auto::resetAutoMenu() {
  for (host::GameObject* choiceObject : findWithTag("autoMenu")) {
    magnit_choice& choice = choiceObject->get<magnit_choice>();
    host::Button& button = choiceObject->get<host::Button>();
    choice.selected = false;
    choiceObject->get<host::Animator>().setBool("choosed", false);
    button.interactable = true;
    if (find("energy").get<energy>().energyF < static_cast<float>(choice.thisCost)) {
      button.interactable = false;
      if (choice.thisDegree == 10) showNeedMoreE(find("AutoMenu/Button_magnitude10/needmoreE"));
    } else {
      button.interactable = true;
    }
  }
}

void btn_auto::closeAutoMenu() {
  find("switchMenu").get<host::Animator>().setBool("autoOpen", false);
  autoMenuOpen = false;
  resetAutoMenu();
  UI& panel = find("/Main Camera").get<UI>();
  panel.menuOpen -= 1;
  if (panel.menuOpen <= 0) {
    find("wait4shake").get<host::Animator>().setBool("isWait4Shake", true);
    find("volcan").get<host::Animator>().setBool("volcan_disable", false);
  }
}

// The price was checked when the magnitude buttons were refreshed; nothing checks it again here.
void btn_auto::startAuto() {
  closeAutoMenu();
  find("wait4shake").get<host::Animator>().setBool("isWait4Shake", false);
  autoEQing = true;
  energy& store = find("energy").get<energy>();
  store.energyTarget = store.energyInt - autoCost;
  turnOff();
}

void btn_auto::turnOff() {
  find("Button_auto").get<host::Button>().interactable = false;
}

// The quake end's bookkeeping without the countdown, and without using up a Super shake charge.
void btn_auto::stopAutoShake() {
  find("Main Camera").get<shakeDegreeUI>().stopShake = true;
  sendMessage("energy", "saveEnergy");
  sendMessage("gold", "repairCost");
  chargeBoughtPowers(*this, false);
}

// Scene controls may call these two; the menu opens through isOpenMenu and the quake runs by
// itself, so neither changes anything.
void btn_auto::openAutoMenu() {}
void btn_auto::autoEQ() {}

}  // namespace game
