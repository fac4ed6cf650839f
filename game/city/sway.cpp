/*
 * Supplies the building pieces with camera readings and with the credit for sinking. A reading
 * first fetches the camera, which refills the kept pointers through takeBehaviours() if the object
 * has changed, and then uses the kept component. Credit runs from the piece to its parent, and
 * from there to the player's total.
 */
#include "game/city/sway.h"

#include "game/city/tower_score.h"
#include "game/economy/leader_board_manager.h"
#include "game/quake/shake_degree_ui.h"
#include "game/quake/ui.h"
#include "host/engine.h"
#include "host/physics.h"

namespace game::sway {

namespace {
constexpr float kReferenceFrameRate = 55;
constexpr float kSlope = 0.4f;
constexpr float kFactorCap = 10;
constexpr float kFactorPastCap = 2;
}  // namespace

float frameFactor(float unscaledDt) {
  const float fps = 1 / unscaledDt;
  // At 11 frames a second this is (5 - 1) * 0.4 + 1 = 2.6; at 110 it is 0.8, so fast frames go
  // below 1.
  const float factor = (kReferenceFrameRate / fps - 1) * kSlope + 1;
  // At 2 frames a second the formula gives 11.6, which becomes 2.
  return factor > kFactorCap ? kFactorPastCap : factor;
}

void CameraReadings::takeBehaviours(host::GameObject& camera) {
  camera_ = &camera;
  cameraId_ = camera.id();
  // Either pointer may stay null; the readers then look the component up on each call.
  meter_ = camera.tryGet<shakeDegreeUI>();
  panel_ = camera.tryGet<UI>();
}

// A camera without the behaviour fails as the lookup of the component does.
float CameraReadings::shakeLevel(const host::Behaviour& piece) {
  host::GameObject& c = camera(piece);
  return (meter_ ? *meter_ : c.get<shakeDegreeUI>()).currentLevel;
}

float CameraReadings::highestMagnitude(const host::Behaviour& piece) {
  host::GameObject& c = camera(piece);
  return (panel_ ? *panel_ : c.get<UI>()).maxEQ;
}

host::Body2D& bodyOf(const host::Behaviour& piece) {
  host::Body2D* body = piece.gameObject().body();
  return body ? *body : piece.gameObject().get<host::Body2D>();
}

void creditSink(const host::Behaviour& piece, int value) {
  host::GameObject* parent = piece.gameObject().parent();
  // Thrown before any score has changed.
  if (!parent) throw host::LookupError("the building of \"" + piece.gameObject().path() + "\"");
  host::GameObject& building = *parent;
  building.get<towerScore>().thisScore += value;
  addExperience(piece.find("/LeaderBoardManager").get<LeaderBoardManager>().playerScore, value);
  host::sendMessageTo(building, "showScore", std::nullopt);
}

}  // namespace game::sway
