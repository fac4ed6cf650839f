/*
 * Replaces the panels' texts at start when the device language is Traditional Chinese; otherwise
 * the scene's own texts stay. One table drives the change, so another text needs only another row.
 */
#include "game/device/menu03.h"

#include "host/device.h"
#include "host/engine.h"
#include "host/widgets.h"

namespace game {

namespace {
const host::ClassRegistration<menu03> registration("menu03");

struct PanelText {
  const char* path;  // below the behaviour's own object
  const char* key;   // of the string table
};
// Rows may share a key: "panel.loading" serves both loading texts, so editing that string changes
// both panels.
constexpr PanelText kTexts[] = {
    {"addGold/Title/Text", "panel.funds"},
    {"addEnergy/Title/Text", "panel.energy"},
    {"lowBatteryMenu/Title/Text", "panel.notice"},
    {"addGold/Text-T11", "panel.watchForFunds"},
    {"addGold ok/Text-T11", "panel.fundsReceived"},
    {"addGold/text_loading", "panel.loading"},
    {"addEnergy/text_loadingE", "panel.loading"},
    {"addEnergy/Text-T11", "panel.watchForEnergy"},
    {"addEnergy ok/Text-T11", "panel.energyReceived"},
    {"NoEnergyMenu/Text-no E", "power.noEnergy"},
    {"NoEnergyMenu/Text-T11", "panel.pressForEnergy"},
    {"lowBatteryMenu/Text-low", "panel.batteryLow"},
    {"lowBatteryMenu/Text-charge", "panel.charge"},
    // The other panels' headers and the low-battery panel's button.
    {"addGold ok/Title/Text", "panel.funds"},
    {"addEnergy ok/Title/Text", "panel.energy"},
    {"NoEnergyMenu/Title/Text", "panel.energy"},
    {"lowBatteryMenu/lowBattery_close/Text", "panel.ok"},
    {"leaderBoard/Title/Text", "panel.leaderboard"},
    {"leaderBoard/Text-total", "report.total"},
    {"leaderBoard/Text-rank", "report.rank"},
};
}  // namespace

void menu03::registerClass(host::ClassBuilder<menu03>& c) {
  c.method("change2Chinese", &menu03::change2Chinese);
}

void menu03::start() {
  if (host::isTraditionalChinese(engine().device.language)) change2Chinese();
}

// Does not test the language itself, so a direct call switches the texts on any device. A repeated
// call writes the same texts again.
void menu03::change2Chinese() {
  // The paths must match the scene's object names; renaming an object there means changing its
  // row.
  for (const PanelText& t : kTexts) findChild(t.path).get<host::Text>().text = engine().strings.text(t.key);
}

}  // namespace game
