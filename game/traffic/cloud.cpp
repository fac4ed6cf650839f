/*
 * Places a cloud at random, then moves it each frame by a step turned with its rotation.
 */
#include "game/traffic/cloud.h"

#include "host/engine.h"

namespace game {

void Cloud::awake() {
  gameObject().setPosition({engine().random.range(-kStartSpread, kStartSpread), height_, 0});
}

void Cloud::update() {
  host::GameObject& cloud = gameObject();
  const host::Vec2 step = host::rotate({step_, 0}, cloud.rotation());
  cloud.setPosition(cloud.position() + host::Vec3{step.x, step.y, 0});
  // The wrap also resets the height, undoing any climb from a rotated step.
  if (cloud.position().x > kWrapX) cloud.setPosition({-kWrapX, height_, 0});
}

}  // namespace game
