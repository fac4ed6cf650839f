#include "game/device/menu03.h"

#include "host/device.h"
#include "host/engine.h"
#include "host/widgets.h"

namespace game {

namespace {
const host::ClassRegistration<menu03> registration("menu03");

struct PanelText {
  const char* path;  // below the behaviour's own object
  const char* text;
};
constexpr PanelText kChinese[] = {
    {"addGold/Title/Text", "資 金"},
    {"addEnergy/Title/Text", "能 量"},
    {"lowBatteryMenu/Title/Text", "提 示"},
    {"addGold/Text-T11", "看廣告以取得資金"},
    {"addGold ok/Text-T11", "已得到資金"},
    {"addGold/text_loading", "讀取中"},
    {"addEnergy/text_loadingE", "讀取中"},
    {"addEnergy/Text-T11", "看廣告以取得能量"},
    {"addEnergy ok/Text-T11", "已得到能量"},
    {"NoEnergyMenu/Text-no E", "能量不足"},
    // The four spaces leave room for the add-energy button's icon.
    {"NoEnergyMenu/Text-T11", "按    以取得能量 "},
    {"lowBatteryMenu/Text-low", "電池電量過低"},
    {"lowBatteryMenu/Text-charge", "這可能導致地震無法產生,請充電"},
};
}  // namespace

void menu03::registerClass(host::ClassBuilder<menu03>& c) {
  c.method("change2Chinese", &menu03::change2Chinese);
}

void menu03::start() {
  if (host::isTraditionalChinese(engine().device.language)) change2Chinese();
}

void menu03::change2Chinese() {
  for (const PanelText& t : kChinese) findChild(t.path).get<host::Text>().text = t.text;
}

}  // namespace game
