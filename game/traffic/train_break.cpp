/*
 * Stops the train when its front car enters the zone while the highest magnitude is above 4.
 */
#include "game/traffic/train_break.h"

#include "game/quake/ui.h"
#include "game/traffic/train.h"
#include "host/physics.h"

namespace game {

namespace {
const host::ClassRegistration<train_break> registration("train_break");

constexpr float kBrakesAbove = 4;
}  // namespace

void train_break::registerClass(host::ClassBuilder<train_break>&) {}

void train_break::onTriggerEnter2D(host::Collider2D& other) {
  if (other.gameObject().name() != "train-01" || !(find("Main Camera").get<UI>().maxEQ > kBrakesAbove))
    return;
  // TrainStop only clears trainRun, which a later draw in train::update could set again; this flag
  // blocks that draw.
  find("TrainGroup").get<train>().trainStop = true;
  sendMessage("TrainGroup", "TrainStop");
}

}  // namespace game
