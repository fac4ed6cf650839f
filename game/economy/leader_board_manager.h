// The experience total and the online leaderboard, on "/LeaderBoardManager".
#pragma once

#include "host/registry.h"

namespace game {

class LeaderBoardManager : public host::Behaviour {
 public:
  int playerScore = 0;

  static void registerClass(host::ClassBuilder<LeaderBoardManager>& c);
};

}  // namespace game
