/*
 * Plays the arrival sound when "train-01" enters; matching one name keeps the cars behind it
 * silent.
 */
#include "game/traffic/train_in.h"

#include "host/physics.h"

namespace game {

namespace {
const host::ClassRegistration<train_in> registration("train_in");
}  // namespace

void train_in::registerClass(host::ClassBuilder<train_in>&) {}

void train_in::onTriggerEnter2D(host::Collider2D& other) {
  if (other.gameObject().name() == "train-01") sendMessage("Button sound", "sound_train_in");
}

}  // namespace game
