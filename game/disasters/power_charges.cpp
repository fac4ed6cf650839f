/*
 * Lowers the counts first and messages the buttons afterwards, so each refresh sees the new value.
 * A count of 0 becomes -1 in between; btn_wave's handler raises it to 0 before storing it.
 */
#include "game/disasters/power_charges.h"

#include "game/disasters/btn_fault.h"
#include "game/disasters/btn_volcano.h"
#include "game/disasters/btn_wave.h"
#include "host/engine.h"

namespace game {

void chargeBoughtPowers(const host::Behaviour& self, bool handMade) {
  self.find("Button_Vocano").get<btn_volcano>().Vcount -= 1;
  self.find("Button_fault").get<btn_fault>().Fcount -= 1;
  if (handMade) self.find("Button_wave").get<btn_wave>().waveCount -= 1;
  self.sendMessage("Button_Vocano", "UpdateVcount");
  self.sendMessage("Button_fault", "UpdateFcount");
  self.sendMessage("Button_wave", "UpdateWaveCount");
}

}  // namespace game
