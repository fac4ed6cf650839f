/*
 * Keeps one train group in the scene and pushes it across the bridge. Each frame update may start
 * a run by a random draw, drops the bridge in a strong quake, and pushes while trainRun is set;
 * past the right edge the group is replaced and waits for the next draw. Other objects brake it
 * through TrainStop.
 */
#include "game/traffic/train.h"

#include "game/quake/ui.h"
#include "host/engine.h"
#include "host/physics.h"

namespace game {

namespace {
const host::ClassRegistration<train> registration("train");

// From magnitude 4 the bridge gives way.
constexpr float kBridgeHoldsUpTo = 3;
constexpr float kPushForce = 14;
constexpr float kBrakeDrag = 3;
}  // namespace

void train::registerClass(host::ClassBuilder<train>& c) {
  c.field("TrainInst", &train::TrainInst)
      .field("trainPosition", &train::trainPosition)
      .field("trainRun", &train::trainRun)
      .field("shakeBridge", &train::shakeBridge)
      .field("trainStop", &train::trainStop)
      .field("fixRate", &train::fixRate);
  c.method("TrainStop", &train::TrainStop);
}

float train::frameTimeFactor(float unscaledDt) {
  // Equals 50 * dt: 0.02 s gives 1, 0.04 s gives 2, and 0.25 s gives 12.5, which counts as 2.
  const float f = 50 / (1 / unscaledDt);
  return f > 10 ? 2 : f;
}

void train::awake() {
  spawnTrain();
}

void train::update() {
  // trainStop only blocks new starts; a run already going ends through trainRun.
  if (engine().random.range(0, kStartChances) == kStartDraw && !trainStop) trainRun = true;
  if (find(camera_).get<UI>().maxEQ > kBridgeHoldsUpTo) releaseBridge();
  if (!trainRun) return;
  push();
}

void train::TrainStop() {
  sendMessage("Button sound", "sound_train_break");
  find("train-01").get<host::Body2D>().setDrag(kBrakeDrag);
  // Ends the push, but a later draw may start it again unless trainStop is set.
  trainRun = false;
}

void train::spawnTrain() {
  instantiate(TrainInst, trainPosition->position(), trainPosition->rotation());
}

void train::releaseBridge() {
  shakeBridge = true;
  gameObject().get<host::Collider2D>().setEnabled(false);
  for (host::GameObject* piece : findWithTag("bridge"))
    piece->get<host::Body2D>().setBodyType(host::Body2D::Type::Dynamic);
}

void train::push() {
  fixRate = frameTimeFactor(engine().time.unscaledDeltaTime);
  host::GameObject& last = find("train-04");
  last.get<host::Body2D>().addForce({kPushForce * fixRate, 0});
  if (!(last.position().x > kLeaveX)) return;
  // Removed before spawnTrain, so the name lookup finds the old group and not its replacement.
  destroy(find("TrainGroup(Clone)"));
  trainRun = false;
  spawnTrain();
}

}  // namespace game
