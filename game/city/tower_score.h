// A building's score badge, on the building's root: counts what its pieces scored this scene and
// pops the badge "scoreObject" up for each.
#pragma once

#include "host/animator.h"
#include "host/registry.h"
#include "host/widgets.h"

namespace game {

class towerScore : public host::Behaviour {
 public:
  int thisScore = 0;
  host::CompRef<host::Text> scoreText;
  // The animator of the child "scoreObject", found at creation.
  host::CompRef<host::Animator> scoreAnim;

  void awake() override;
  void update() override;

  void showScore();
  void hideScore();

  static void registerClass(host::ClassBuilder<towerScore>& c);

 private:
  int formattedScore_ = 0;
  std::string formatted_;  // "+" and formattedScore_
};

}  // namespace game
