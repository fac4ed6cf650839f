#include "game/city/buildings.h"

#include "host/physics.h"

namespace game::buildings {

void setSimulated(const host::Behaviour& by, bool simulated) {
  for (host::GameObject* piece : by.findWithTag("buildings"))
    piece->get<host::Body2D>().setSimulated(simulated);
}

}  // namespace game::buildings
