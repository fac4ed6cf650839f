// The ripple of a tap; its animation ends by calling destory.
#pragma once

#include "host/registry.h"

namespace game {

class Cwave : public host::Behaviour {
 public:
  static void registerClass(host::ClassBuilder<Cwave>& c);

 private:
  void destory();
};

}  // namespace game
