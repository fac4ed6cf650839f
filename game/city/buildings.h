// What several city behaviours do to every building piece at once (the bodies tagged "buildings"),
// and the building types' list that the scene generator reads too (game/city/buildings.json).
#pragma once

#include <string>
#include <vector>

#include "host/behaviour.h"

namespace game::buildings {

// Takes every building piece out of the physics world, or puts it back.
void setSimulated(const host::Behaviour& by, bool simulated);

struct Type {
  int id = 0;
  std::string name;
  int group = 0;  // slot group 1, 2 or 3, which is also its menu "HouseMenu<group>"
  int price = 0;
  std::string button;  // its button in that menu; empty for a type no menu offers
};

// Every type in the list's order, which is each menu's order.
const std::vector<Type>& types();

}  // namespace game::buildings
