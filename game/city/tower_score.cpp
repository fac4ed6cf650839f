#include "game/city/tower_score.h"

#include "host/format.h"

namespace game {

namespace {
const host::ClassRegistration<towerScore> registration("towerScore");

constexpr const char* kBadge = "scoreObject";
}  // namespace

void towerScore::registerClass(host::ClassBuilder<towerScore>& c) {
  c.field("thisScore", &towerScore::thisScore)
      .field("scoreText", &towerScore::scoreText)
      .field("scoreAnim", &towerScore::scoreAnim);
  c.method("showScore", &towerScore::showScore).method("hideScore", &towerScore::hideScore);
}

void towerScore::awake() {
  scoreAnim = host::CompRef<host::Animator>(host::ObjectRef(&findChild(kBadge)));
}

// With nothing scored the badge keeps the text the scene gave it. The text is formatted again only
// when the score changes.
void towerScore::update() {
  if (thisScore <= 0) return;
  if (thisScore != formattedScore_ || formatted_.empty()) {
    formatted_ = "+" + host::formatNumber(thisScore);
    formattedScore_ = thisScore;
  }
  scoreText->text = formatted_;
}

void towerScore::showScore() {
  scoreAnim->setTrigger("popup");
}

void towerScore::hideScore() {
  findChild(kBadge).get<host::Animator>().setBool("getScore", false);
}

}  // namespace game
