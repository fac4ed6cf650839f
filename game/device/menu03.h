// The panels of "Menu03" (add gold, add energy, out of energy, low battery): their Traditional
// Chinese texts.
#pragma once

#include "host/registry.h"

namespace game {

class menu03 : public host::Behaviour {
 public:
  void start() override;
  void change2Chinese();

  static void registerClass(host::ClassBuilder<menu03>& c);
};

}  // namespace game
