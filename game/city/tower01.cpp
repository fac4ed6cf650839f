/*
 * Drops pieces by disabling their colliders: awake() draws at random among the children, while
 * collapse() works through a fixed list of names.
 */
#include "game/city/tower01.h"

#include "host/engine.h"
#include "host/physics.h"

namespace game {

namespace {
const host::ClassRegistration<tower01> registration("tower01");

constexpr const char* kCollapsingPieces[] = {"tower01_24", "tower01_20",  "tower01_18",
                                             "tower01_16", "tower01_14",  "tower01_12",
                                             "tower01_09", "tower01_07a", "tower01_05"};
}  // namespace

void tower01::registerClass(host::ClassBuilder<tower01>& c) {
  c.field("maxChance", &tower01::maxChance);
  c.method("collapse", &tower01::collapse);
}

void tower01::awake() {
  collapse2();
}

// Each piece starts dropped with one chance in (maxChance - 1).
void tower01::collapse2() {
  for (host::GameObject* child : gameObject().children()) {
    // The upper bound is left out: with maxChance 5 the draw gives 1 to 4, so one piece in four
    // drops. Each child uses up a draw, even one without a collider.
    const bool drops = engine().random.range(1, maxChance) == 1;
    if (host::Collider2D* collider = child->tryGet<host::Collider2D>(); drops && collider)
      collider->setEnabled(false);
  }
}

void tower01::collapse() {
  // A piece already dropped at creation is simply disabled again.
  for (const char* piece : kCollapsingPieces) findChild(piece).get<host::Collider2D>().setEnabled(false);
}

}  // namespace game
