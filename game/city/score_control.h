// An inert receiver of the badge messages, for objects that receive them and have no badge of
// their own (such as the badge itself, whose pop-up clip ends with "hideScore").
#pragma once

#include "host/registry.h"

namespace game {

class scoreControl : public host::Behaviour {
 public:
  void showScore() {}
  void hideScore() {}

  static void registerClass(host::ClassBuilder<scoreControl>& c);
};

}  // namespace game
