// A building's slot, on the building's root: in change mode a press on the building opens the
// replacement menu of its slot group.
#pragma once

#include "host/kept_lookup.h"
#include "host/registry.h"

namespace game {

class changeHouse : public host::Behaviour {
 public:
  bool towerActive = false;
  int thisShellID = 0;

  void update() override;
  void onMouseOver() override;
  void onMouseExit() override;
  void onMouseDown() override;

  // The menu parameter of a slot's group ("menuOpening1" for 11 to 19...), or null for other slots.
  static const char* menuOf(int slot);

  static void registerClass(host::ClassBuilder<changeHouse>& c);

 private:
  host::KeptLookup changeButton_{"Button_change"};
  host::KeptLookup camera_{"/Main Camera"};
  host::KeptLookup switchMenu_{"switchMenu"};
};

}  // namespace game
