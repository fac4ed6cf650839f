// A scoring train car: once it falls below the bridge deck it pops its badge and adds its
// experience to the player's total, once per car.
#pragma once

#include "host/animator.h"
#include "host/registry.h"
#include "host/widgets.h"

namespace game {

class trainScore : public host::Behaviour {
 public:
  int thisScore = 0;
  host::CompRef<host::Text> scoreText;
  bool scoreAdded = false;

  // A car scores once its height is below this (strictly, in double precision).
  static constexpr double kScoreBelowY = -3.6;

  void awake() override;
  void update() override;
  void showScore();

  static void registerClass(host::ClassBuilder<trainScore>& c);

 private:
  host::CompRef<host::Animator> badge_;
};

}  // namespace game
