// Gold on "gold": stored whole, pays repairs and replacement buildings; computes and shows the
// repair bill of the quake just ended and the gold missing to pay it.
#pragma once

#include "host/registry.h"
#include "host/widgets.h"

namespace game {

class gold : public host::Behaviour {
 public:
  int goldInt = 0;
  int repairGold = 0;
  int lackGold = 0;
  host::CompRef<host::Text> repairGoldText;
  host::CompRef<host::Text> repairGoldText2;
  host::CompRef<host::Text> lackGoldText;

  static constexpr const char* kLabel = "hud.gold";  // the label's key in the string table
  static constexpr int kRepairPerMagnitude = 350;

  void awake() override;

  void repairCost();
  void payFixBill();
  void saveGold();
  void getAdGold();
  void getDailyG(int amount);
  void saveDailyG();
  void add1000Gold();
  void getDailyGold();
  void dispGold();

  // The gold missing for a bill: never negative.
  static int shortfall(int bill, int goldAmount);

  static void registerClass(host::ClassBuilder<gold>& c);

 private:
  void refreshTexts();
  void showShortfall();
};

}  // namespace game
