/*
 * Works out what the player earns for time away, from two clocks stored as text: one for energy,
 * one for gold. On waking it creates missing clocks, reads both and sends the amounts due to the
 * currency objects by message. A payout does not restart its clock; clearOldtime and
 * clearOldtimeGold do that, so they have to follow it or the same hours count again. The span
 * shown on screen comes from the nowTime and oldGoldTime fields, which must be fresh before
 * showGoldClock runs.
 */
#include "game/economy/user_data.h"

#include "game/economy/amounts.h"
#include "host/engine.h"
#include "host/format.h"

namespace game {

namespace {
const host::ClassRegistration<userData> registration("userData");
constexpr const char* kEnergyClock = "OldTime";
constexpr const char* kGoldClock = "OldGoldTime";
}  // namespace

void userData::registerClass(host::ClassBuilder<userData>& c) {
  c.field("day", &userData::day)
      .field("hour", &userData::hour)
      .field("addEnergy", &userData::addEnergy)
      .field("addAmount", &userData::addAmount)
      .field("addGoldAmount", &userData::addGoldAmount);
  c.method("updateTimeSpan", &userData::updateTimeSpan)
      .method("updateTimeSpanGold", &userData::updateTimeSpanGold)
      .method("clearOldtime", &userData::clearOldtime)
      .method("clearOldtimeGold", &userData::clearOldtimeGold)
      .method("clearData", &userData::clearData)
      .method("saveGame", &userData::saveGame);
}

// Only the upper end is capped. A span of 1 day 3 hours is 27 hours and earns 540; the cap is
// reached at 100 hours, which is 4 days 4 hours.
int userData::energyFor(ClockSpan span) {
  const DaysAndHours dh = daysAndHours(span);
  const long long amount = (dh.days * 24 + dh.hours) * kEnergyPerHour;
  return amount >= kEnergyCap ? kEnergyCap : clampedInt(amount);
}

ClockTime userData::readClock(const char* key) {
  if (const auto t = parseClockText(engine().store->getString(key))) return *t;
  const ClockTime now = engine().clock.now();
  engine().store->setString(key, clockText(now));
  return now;
}

void userData::awake() {
  host::SettingsStore& store = *engine().store;
  // A first run starts both clocks at the present, so no hours have built up yet.
  for (const char* key : {kEnergyClock, kGoldClock})
    if (!store.hasKey(key)) store.setString(key, clockText(engine().clock.now()));
  nowTime = engine().clock.now();
  oldTime = readClock(kEnergyClock);
  oldGoldTime = readClock(kGoldClock);
  const ClockSpan energySpan = nowTime - oldTime;
  showGoldClock();
  if (daysAndHours(energySpan).days >= 0) updateTimeSpan();
  if (daysAndHours(nowTime - oldGoldTime).days >= 1) updateTimeSpanGold();
}

// The energy span's reward waits in the energy until its panel is closed.
void userData::updateTimeSpan() {
  nowTime = engine().clock.now();
  oldTime = readClock(kEnergyClock);
  const ClockSpan span = nowTime - oldTime;
  const DaysAndHours dh = daysAndHours(span);
  day->text = host::formatNumber(clampedInt(dh.days));
  hour->text = host::formatNumber(clampedInt(dh.hours));
  addAmount = energyFor(span);
  addEnergy->text = "+" + host::formatNumber(addAmount);
  // At 20 an hour the panel opens from the second whole hour (40); a single hour (20) is still
  // sent to the energy but opens nothing.
  if (addAmount >= kPanelFrom) sendMessage("Menu02", "openDailyE");
  sendMessage("/Canvas-top/energy", "getDailyE", addAmount);
}

void userData::updateTimeSpanGold() {
  nowTime = engine().clock.now();
  oldGoldTime = readClock(kGoldClock);
  showGoldClock();
  addGoldAmount = kDailyGold;
  sendMessage("Menu02", "openDailyG");
  sendMessage("/Canvas-top/gold", "getDailyG", kDailyGold);
}

void userData::clearOldtime() {
  engine().store->setString(kEnergyClock, clockText(engine().clock.now()));
}

void userData::clearOldtimeGold() {
  engine().store->setString(kGoldClock, clockText(engine().clock.now()));
  // Read back so that the field matches the stored text; nowTime is then renewed so that the span
  // shown starts again near zero.
  oldGoldTime = readClock(kGoldClock);
  nowTime = engine().clock.now();
  showGoldClock();
}

void userData::clearData() {
  engine().store->deleteAll();
}

// Stores the two currencies as they stand.
void userData::saveGame() {
  sendMessage("/Canvas-top/energy", "saveEnergy");
  sendMessage("/Canvas-top/gold", "saveGold");
}

void userData::showGoldClock() {
  find("cumulative_time").get<host::Text>().text = "spanGoldTime: " + spanText(nowTime - oldGoldTime);
  find("oldtime").get<host::Text>().text = "oldGoldTime: " + clockText(oldGoldTime);
}

}  // namespace game
