/*
 * Lets the player choose the magnitude of the automatic quake. A press either withdraws this
 * choice or marks it and copies its degree and price into the btn_auto on "Button_auto", which
 * holds the pending choice. The energy test is a separate step that disables a choice the player
 * cannot afford.
 */
#include "game/disasters/magnit_choice.h"

#include "game/disasters/btn_auto.h"
#include "game/economy/energy.h"
#include "host/animator.h"
#include "host/format.h"

namespace game {

namespace {
const host::ClassRegistration<magnit_choice> registration("magnit_choice");

constexpr const char* kOkButton = "/Canvas-top/switchMenu/AutoMenu/ok/OkButton";
}  // namespace

void magnit_choice::registerClass(host::ClassBuilder<magnit_choice>& c) {
  c.field("selected", &magnit_choice::selected)
      .field("thisDegree", &magnit_choice::thisDegree)
      .field("thisCost", &magnit_choice::thisCost)
      .field("costText", &magnit_choice::costText);
  c.method("isSelected", &magnit_choice::isSelected).method("checkE", &magnit_choice::checkE);
}

void magnit_choice::awake() {
  costText->text = "-" + host::formatNumber(thisCost);
}

void magnit_choice::isSelected() {
  sendMessage("Button sound", "sound_click");
  host::Animator& look = gameObject().get<host::Animator>();
  if (selected) {
    // The last choice stays in autoDegree and autoCost; only the confirm button goes.
    selected = false;
    look.setBool("choosed", false);
    find(kOkButton).get<host::Image>().enabled = false;
    return;
  }
  // The reset message goes out before this button marks itself and shows the confirm button, so
  // this choice is written last.
  sendMessage("Button_auto", "resetAutoMenu");
  selected = true;
  look.setBool("choosed", true);
  find(kOkButton).get<host::Image>().enabled = true;
  btn_auto& automatic = find("Button_auto").get<btn_auto>();
  automatic.autoDegree = static_cast<float>(thisDegree);
  automatic.autoCost = thisCost;
}

// Stricter than the menu's refresh: exactly the price is not enough here.
void magnit_choice::checkE() {
  // The float energy is compared without truncation: with a price of 100, energy 100.0 disables
  // the button and 100.5 leaves it alone. Nothing in this class enables it again.
  if (find("energy").get<energy>().energyF <= static_cast<float>(thisCost)) {
    gameObject().get<host::Button>().interactable = false;
    if (thisDegree == 10) showNeedMoreE(find("needmoreE"));
  }
}

void showNeedMoreE(host::GameObject& note) {
  note.setActive(true);
  // Activating the note would not show texts and images that are themselves disabled, so each one
  // is enabled too.
  for (host::Text* t : note.getAllInChildren<host::Text>(true)) t->enabled = true;
  for (host::Image* i : note.getAllInChildren<host::Image>(true)) i->enabled = true;
}

}  // namespace game
