// On the object that holds the automatic-quake panel "AutoMenu": its Traditional Chinese texts.
#pragma once

#include "host/registry.h"

namespace game {

class menu01 : public host::Behaviour {
 public:
  void start() override;
  void change2Chinese();

  static void registerClass(host::ClassBuilder<menu01>& c);
};

}  // namespace game
