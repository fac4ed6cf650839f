// What several city behaviours do to every building piece at once (the bodies tagged "buildings").
#pragma once

#include "host/behaviour.h"

namespace game::buildings {

// Takes every building piece out of the physics world, or puts it back.
void setSimulated(const host::Behaviour& by, bool simulated);

}  // namespace game::buildings
