// The spawner "CarsB": sends vehicles to the right at random moments, capping the live count.
#pragma once

#include <vector>

#include "host/registry.h"

namespace game {

class new_CarB : public host::Behaviour {
 public:
  std::vector<host::ObjectRef> cars;
  std::vector<host::ObjectRef> startcarpos;
  int CarsNumber = 0;

  void awake() override;
  void Inst_cars();

  static void registerClass(host::ClassBuilder<new_CarB>& c);
};

}  // namespace game
