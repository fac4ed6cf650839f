/*
 * Keeps the gold amount and the current repair bill, in memory and in the settings store, and
 * shows both. Most changes adjust goldInt and then call saveGold, which stores it, redraws the
 * texts and recomputes the shortfall. repairCost sets the bill that payFixBill later charges.
 */
#include "game/economy/gold.h"

#include "game/economy/amounts.h"
#include "game/economy/clock_text.h"
#include "game/quake/ui.h"
#include "host/engine.h"
#include "host/format.h"
#include "host/log.h"

namespace game {

namespace {
const host::ClassRegistration<gold> registration("gold");
constexpr const char* kGoldKey = "goldSave";
constexpr const char* kBillKey = "repairCostP";
}  // namespace

void gold::registerClass(host::ClassBuilder<gold>& c) {
  c.field("goldInt", &gold::goldInt)
      .field("repairGold", &gold::repairGold)
      .field("lackGold", &gold::lackGold)
      .field("repairGoldText", &gold::repairGoldText)
      .field("repairGoldText2", &gold::repairGoldText2)
      .field("lackGoldText", &gold::lackGoldText);
  c.method("repairCost", &gold::repairCost)
      .method("payFixBill", &gold::payFixBill)
      .method("saveGold", &gold::saveGold)
      .method("getAdGold", &gold::getAdGold)
      .method("getDailyG", &gold::getDailyG)
      .method("saveDailyG", &gold::saveDailyG)
      .method("add1000Gold", &gold::add1000Gold)
      .method("getDailyGold", &gold::getDailyGold)
      .method("dispGold", &gold::dispGold);
}

int gold::shortfall(int bill, int goldAmount) {
  // Subtracting in 64 bits cannot overflow. A bill of 700 against 500 gold lacks 200; against 900
  // it lacks 0.
  const long long missing = static_cast<long long>(bill) - goldAmount;
  return missing > 0 ? clampedInt(missing) : 0;
}

// An unpaid bill of an earlier scene is never charged: creation clears it.
void gold::awake() {
  host::SettingsStore& store = *engine().store;
  if (store.hasKey(kGoldKey)) goldInt = store.getInt(kGoldKey, goldInt);
  if (goldInt < 0) {
    goldInt = 0;
    store.setInt(kGoldKey, 0);
  }
  repairGold = 0;
  store.setInt(kBillKey, 0);
  refreshTexts();
}

void gold::repairCost() {
  const float magnitude = find("Main Camera").get<UI>().maxEQ;
  // The magnitude is made whole before multiplying, so bills move in steps of 350: a whole
  // magnitude of 6 costs 2100.
  repairGold = clampedInt(static_cast<long long>(truncated(magnitude)) * kRepairPerMagnitude);
  engine().store->setInt(kBillKey, repairGold);
  repairGoldText->text = host::formatNumber(repairGold);
  repairGoldText2->text = host::formatNumber(repairGold);
  showShortfall();
}

void gold::payFixBill() {
  goldInt = plus(goldInt, -static_cast<long long>(repairGold));
  // The bill must be zero before saveGold runs, since showShortfall there would otherwise measure
  // the remaining gold against a bill already paid.
  repairGold = 0;
  engine().log.write("RPPPPG = 0 ");
  engine().store->setInt(kBillKey, 0);
  lackGold = 0;
  saveGold();
}

void gold::saveGold() {
  engine().store->setInt(kGoldKey, goldInt);
  refreshTexts();
  showShortfall();
}

void gold::getAdGold() {
  goldInt = plus(goldInt, 15000);
  saveGold();
}

void gold::getDailyG(int amount) {
  // Changes memory only. The sum is neither stored nor shown until saveDailyG or another saving
  // method runs.
  goldInt = plus(goldInt, amount);
}

void gold::saveDailyG() {
  saveGold();
  refreshTexts();
}

void gold::add1000Gold() {
  goldInt = plus(goldInt, 1000);
  saveGold();
}

void gold::getDailyGold() {
  goldInt = plus(goldInt, 1200);
  saveGold();
  // Stored in the fixed clock text form, which parseClockText can read back, to the second.
  engine().store->setString("OldTime", clockText(engine().clock.now()));
}

// Shows the amount as it stands, without storing it.
void gold::dispGold() {
  refreshTexts();
}

void gold::refreshTexts() {
  gameObject().get<host::Text>().text = engine().strings.text(kLabel) + host::formatNumber(goldInt);
  find("Box_money_text").get<host::Text>().text = host::formatNumber(goldInt);
}

void gold::showShortfall() {
  // Runs after each save too, so lackGold follows changes in the gold as well as in the bill.
  lackGold = shortfall(repairGold, goldInt);
  lackGoldText->text = host::formatNumber(lackGold);
}

}  // namespace game
