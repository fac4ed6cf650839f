// The add-gold button on "Button_addGold": opens and closes the add-gold and earned-gold panels of
// "Menu03", and holds the shaking while one of them is marked open.
#pragma once

#include "host/kept_lookup.h"
#include "host/registry.h"

namespace game {

class btn_addGold : public host::Behaviour {
 public:
  bool addGoldMenuOpen = false;

  void update() override;

  void isOpenMenu();
  void closeGoldMenu();
  void hideGoldMenu();
  void openEarnedGoldMenu();
  void closeEarnedGoldMenu();
  void openAdGold();

  static void registerClass(host::ClassBuilder<btn_addGold>& c);

 private:
  // The flag the panels share: the one of the button on "Button_addGold".
  bool& sharedFlag() const;
  void setPrompt(bool shown) const;
  // The prompt comes back only while no repair is pending.
  void restorePromptUnlessFixing() const;
  host::KeptLookup camera_{"Main Camera"};
};

}  // namespace game
