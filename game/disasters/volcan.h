// The volcano "volcan": taps throw rocks and raise the lava mask until the volcano erupts.
#pragma once

#include "host/kept_lookup.h"
#include "host/registry.h"

namespace game {

class volcan : public host::Behaviour {
 public:
  host::ObjectRef rockFx;
  bool volcano_expo = false;

  void awake() override;
  void update() override;
  void onMouseDown() override;
  void onMouseUp() override;

  static void registerClass(host::ClassBuilder<volcan>& c);

 private:
  void erupt();
  void back2Idle();
  host::KeptLookup autoButton_{"Button_auto"};
  host::KeptLookup camera_{"Main Camera"};
  host::KeptLookup volcanoButton_{"Button_Vocano"};
};

}  // namespace game
