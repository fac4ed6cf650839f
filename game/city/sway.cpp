#include "game/city/sway.h"

#include "game/city/tower_score.h"
#include "game/economy/leader_board_manager.h"
#include "game/quake/shake_degree_ui.h"
#include "game/quake/ui.h"
#include "host/engine.h"

namespace game::sway {

namespace {
constexpr float kReferenceFrameRate = 55;
constexpr float kSlope = 0.4f;
constexpr float kFactorCap = 10;
constexpr float kFactorPastCap = 2;
}  // namespace

float frameFactor(float unscaledDt) {
  const float fps = 1 / unscaledDt;
  const float factor = (kReferenceFrameRate / fps - 1) * kSlope + 1;
  return factor > kFactorCap ? kFactorPastCap : factor;
}

float shakeLevel(const host::Behaviour& piece) {
  return piece.find("/Main Camera").get<shakeDegreeUI>().currentLevel;
}

float highestMagnitude(const host::Behaviour& piece) {
  return piece.find("/Main Camera").get<UI>().maxEQ;
}

void creditSink(const host::Behaviour& piece, int value) {
  host::GameObject* parent = piece.gameObject().parent();
  if (!parent) throw host::LookupError("the building of \"" + piece.gameObject().path() + "\"");
  host::GameObject& building = *parent;
  building.get<towerScore>().thisScore += value;
  addExperience(piece.find("/LeaderBoardManager").get<LeaderBoardManager>().playerScore, value);
  host::sendMessageTo(building, "showScore", std::nullopt);
}

}  // namespace game::sway
