// The methods the repair animation calls, on each crane: its sounds, the skip button, and at its
// end the count of the repair and the quake report. `endWelding` stops the sparks of the crane's
// repair group when the repair ends, by the animation's end or by the skip button.
#pragma once

#include "host/registry.h"

namespace game {

class fixDone : public host::Behaviour {
 public:
  static void registerClass(host::ClassBuilder<fixDone>& c);

 private:
  void sound_fix03();
  void sound_puppy21();
  void openSkipFix();
  void fixEnd();
  void endWelding();
};

}  // namespace game
