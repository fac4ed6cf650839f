#include "game/economy/add_gold.h"

namespace game {

namespace {
const host::ClassRegistration<addGold> registration("addGold");
}

void addGold::registerClass(host::ClassBuilder<addGold>& c) {
  c.method("add1000Gold", &addGold::add1000Gold);
}

// Kept for the scene's controls; the gold that counts is added by `gold`.
void addGold::add1000Gold() {}

}  // namespace game
