/*
 * Watches one car's position each frame: falling below the score height pays its experience once,
 * and passing the right edge removes it.
 */
#include "game/traffic/train_score.h"

#include <string>

#include "game/economy/leader_board_manager.h"
#include "game/traffic/train.h"

namespace game {

namespace {
const host::ClassRegistration<trainScore> registration("trainScore");
}  // namespace

void trainScore::registerClass(host::ClassBuilder<trainScore>& c) {
  c.field("thisScore", &trainScore::thisScore)
      .field("scoreText", &trainScore::scoreText)
      .field("scoreAdded", &trainScore::scoreAdded);
}

void trainScore::awake() {
  badge_ = host::ObjectRef(&findChild("scoreObject"));
}

void trainScore::update() {
  const host::Vec3 at = gameObject().position();
  if (at.x > train::kLeaveX) destroy(gameObject());
  // Compared as double: the float nearest -3.6 is about -3.5999999, so a car exactly there does
  // not score yet.
  if (scoreAdded || !(static_cast<double>(at.y) < kScoreBelowY)) return;
  showScore();
  // Closes the test above for the following frames.
  scoreAdded = true;
  scoreText->text = "+" + std::to_string(thisScore);
  addExperience(find("/LeaderBoardManager").get<LeaderBoardManager>().playerScore, thisScore);
}

void trainScore::showScore() {
  badge_->setTrigger("popup");
}

}  // namespace game
