/*
 * Awake schedules killRock with a delay of 1.5; killRock destroys the whole object, not just this
 * behaviour.
 */
#include "game/disasters/rock.h"

namespace game {

namespace {
const host::ClassRegistration<rock> registration("rock");
}  // namespace

void rock::registerClass(host::ClassBuilder<rock>& c) {
  c.method("killRock", &rock::killRock);
}

void rock::awake() {
  invoke("killRock", 1.5f);
}

void rock::killRock() {
  destroy(gameObject());
}

}  // namespace game
