// What a finished quake charges the bought powers, written once for the countdown's end and the
// automatic quake's end.
#pragma once

#include "host/behaviour.h"

namespace game {

// One quake off the volcano's and the fault's counts and, for a quake made by hand, off Super
// shake's; then each power's button shows its count. `self` is the behaviour ending the quake.
void chargeBoughtPowers(const host::Behaviour& self, bool handMade);

}  // namespace game
