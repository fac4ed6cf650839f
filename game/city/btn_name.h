// The player's city name: shown from the store at creation, stored when the name field is done.
#pragma once

#include <string>

#include "host/registry.h"
#include "host/widgets.h"

namespace game {

class btn_name : public host::Behaviour {
 public:
  std::string cityNameString;
  host::CompRef<host::Text> cityNameT;

  void awake() override;

  void saveCityName();

  static void registerClass(host::ClassBuilder<btn_name>& c);
};

}  // namespace game
