// One magnitude button of the automatic-quake menu (tag "autoMenu"): its magnitude, its price and
// its selection.
#pragma once

#include "host/registry.h"
#include "host/widgets.h"

namespace game {

class magnit_choice : public host::Behaviour {
 public:
  bool selected = false;
  int thisDegree = 0;
  int thisCost = 0;
  host::CompRef<host::Text> costText;

  void awake() override;

  void isSelected();
  void checkE();

  static void registerClass(host::ClassBuilder<magnit_choice>& c);
};

// Shows the "needs more energy" note of the magnitude-10 button. The note stays active so that
// lookups by name find it; its texts and images are what appear.
void showNeedMoreE(host::GameObject& note);

}  // namespace game
