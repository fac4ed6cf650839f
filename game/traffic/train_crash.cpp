/*
 * Plays the crash sound for each entering collider tagged "train", so several falling cars can
 * sound it several times.
 */
#include "game/traffic/train_crash.h"

#include "host/physics.h"

namespace game {

namespace {
const host::ClassRegistration<train_crash> registration("train_crash");
}  // namespace

void train_crash::registerClass(host::ClassBuilder<train_crash>&) {}

void train_crash::onTriggerEnter2D(host::Collider2D& other) {
  if (other.gameObject().tag() == "train") sendMessage("Button sound", "sound_train_crash");
}

}  // namespace game
