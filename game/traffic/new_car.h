// The spawner "CarsA": sends vehicles to the left at random moments, capping the live count.
#pragma once

#include <vector>

#include "host/registry.h"

namespace game {

class new_car : public host::Behaviour {
 public:
  std::vector<host::ObjectRef> cars;
  std::vector<host::ObjectRef> startcarpos;
  int CarsNumberA = 0;

  void awake() override;
  void Inst_cars();

  static void registerClass(host::ClassBuilder<new_car>& c);
};

}  // namespace game
