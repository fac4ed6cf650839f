// The automatic-quake button on "/Canvas/Button_auto": buys a quake that ramps up to a chosen magnitude.
#pragma once

#include "host/kept_lookup.h"
#include "host/registry.h"

namespace game {

class btn_auto : public host::Behaviour {
 public:
  bool autoMenuOpen = false;
  float autoLevel = 0;
  float autoDegree = 0;
  int autoCost = 0;
  bool autoEQing = false;

  void update() override;

  void isOpenMenu();
  void resetAutoMenu();
  void refreshAutoMenu();
  void closeAutoMenu();
  void startAuto();
  void turnOff();
  void stopAutoShake();
  void openAutoMenu();
  void autoEQ();

  static void registerClass(host::ClassBuilder<btn_auto>& c);

 private:
  host::KeptLookup camera_{"Main Camera"};
};

}  // namespace game
