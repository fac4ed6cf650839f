/*
 * Thins out a building in up to four passes as the quake's highest magnitude climbs. update()
 * picks the pass, and collapsePass() marks it and disables the colliders of the children it draws.
 * The passes add up, because nothing here enables a collider again.
 */
#include "game/city/tower_collapse.h"

#include "game/city/sway.h"
#include "host/engine.h"
#include "host/physics.h"

namespace game {

namespace {
const host::ClassRegistration<towerCollapse> registration("towerCollapse");

// Factors on maxChance for the draw's limit. With maxChance 4, the passes for 7 to 9 use limit 12,
// one chance in 11; magnitude 10 uses limit 8, one in 7.
constexpr int kSpreadBelowTen = 3;
constexpr int kSpreadAtTen = 2;
}  // namespace

void towerCollapse::registerClass(host::ClassBuilder<towerCollapse>& c) {
  c.field("maxChance", &towerCollapse::maxChance)
      .field("startCollapse", &towerCollapse::startCollapse)
      .field("hasCollapse7", &towerCollapse::hasCollapse7)
      .field("hasCollapse8", &towerCollapse::hasCollapse8)
      .field("hasCollapse9", &towerCollapse::hasCollapse9)
      .field("hasCollapse10", &towerCollapse::hasCollapse10);
  c.method("collapse7", &towerCollapse::collapse7)
      .method("collapse8", &towerCollapse::collapse8)
      .method("collapse9", &towerCollapse::collapse9)
      .method("collapse10", &towerCollapse::collapse10);
}

// Each pass runs only in a frame where the quake's highest magnitude is exactly its own, so a
// maximum that jumps over a magnitude skips that pass.
void towerCollapse::update() {
  const float magnitude = camera.highestMagnitude(*this);
  // startCollapse is the lowest magnitude that affects this building: at 9, update() skips the
  // passes for 7 and 8.
  if (magnitude == 7 && !hasCollapse7 && startCollapse <= 7) collapse7();
  if (magnitude == 8 && !hasCollapse8 && startCollapse <= 8) collapse8();
  if (magnitude == 9 && !hasCollapse9 && startCollapse <= 9) collapse9();
  if (magnitude == 10 && !hasCollapse10 && startCollapse <= 10) collapse10();
}

// A direct call to a pass tests neither its flag nor startCollapse; only update() does.
void towerCollapse::collapse7() {
  collapsePass(hasCollapse7, kSpreadBelowTen * maxChance);
}
void towerCollapse::collapse8() {
  collapsePass(hasCollapse8, kSpreadBelowTen * maxChance);
}
void towerCollapse::collapse9() {
  collapsePass(hasCollapse9, kSpreadBelowTen * maxChance);
}
void towerCollapse::collapse10() {
  collapsePass(hasCollapse10, kSpreadAtTen * maxChance);
}

void towerCollapse::collapsePass(bool& done, int limit) {
  // Without this mark, update() would draw again in each frame the magnitude stays the same.
  done = true;
  for (host::GameObject* child : gameObject().children()) {
    const bool drops = engine().random.range(1, limit) == 1;
    if (host::Collider2D* collider = child->tryGet<host::Collider2D>(); drops && collider)
      collider->setEnabled(false);
  }
}

}  // namespace game
