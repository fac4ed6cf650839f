#include "game/economy/menu02.h"

#include <utility>

#include "game/city/new_tower.h"
#include "game/quake/shake_degree_ui.h"
#include "game/quake/ui.h"
#include "host/animator.h"
#include "host/device.h"
#include "host/engine.h"
#include "host/widgets.h"

namespace game {

namespace {
const host::ClassRegistration<menu02> registration("menu02");

// The Traditional Chinese texts of the panels below "Menu02", in the order they are set.
const std::pair<const char*, const char*> kChinese[] = {
    {"Super Shake/Title/Text", "超級震波"},
    {"Super Shake2/Title/Text", "超級震波"},
    {"Valcano/tips", "連續點擊火山以導致火山噴發"},
    {"Valcano/Title/Text", "火 山"},
    {"Valcano02/Title/Text", "火 山"},
    {"Super Shake/Text-Pay", "需付出"},
    {"Super Shake2/Text-Pay", "需付出"},
    {"Super Shake2/Text_need more", "能量不足"},
    {"Super Shake/tips", "增加點擊時的破壞力"},
    {"Valcano/Text-Pay", "需付出"},
    {"Valcano02/Text-Pay", "需付出"},
    {"Valcano02/Text_need more", "能量不足"},
    {"fault/Title/Text", "斷  層"},
    {"fault 02/Title/Text", "斷  層"},
    {"fault/Text-fault", "斷 層"},
    {"fault 02/Text-fault", "斷 層"},
    {"fault/Text-Pay", "付出"},
    {"fault 02/Text-Pay", "付出"},
    {"fault 02/Text_need more", "能量不足"},
    {"EQ report/Title/Text", "地 震 特 報"},
    {"EQ report/Text-this", "  本 次 地 震 級 數"},
    {"EQ report/Text-EQexp", " 地 震 經 驗 值 : +"},
    {"EQ report/Text-total", " 累積經驗值 : "},
    {"EQ report/Text-global", " 世 界 排 名 : "},
    {"EQ report/T-rank", "需登入以取得排名"},
    {"DailyE_menu/Title/Text", "累 積 能 量"},
    {"DailyE_menu/Text_last quake", "上一次地震"},
    {"DailyE_menu/Text_days", "天"},
    {"DailyE_menu/Text_hours", "小時以前"},
    {"DailyE_menu/Text_Eaccum", "累積能量"},
    {"DailyG_menu/Title/Text", "城 市 收 入"},
    {"DailyG_menu/Text_revenue", "每日城市收入"},
};

host::Animator& animatorOf(const host::Behaviour& b, const char* name) {
  return b.find(name).get<host::Animator>();
}
}  // namespace

void menu02::registerClass(host::ClassBuilder<menu02>& c) {
  c.field("dailyEmenuOpen", &menu02::dailyEmenuOpen);
  c.method("openDailyE", &menu02::openDailyE)
      .method("openDE", &menu02::openDE)
      .method("closeDEmenu", &menu02::closeDEmenu)
      .method("openDailyG", &menu02::openDailyG)
      .method("closeDGmenu", &menu02::closeDGmenu)
      .method("closeMenu", &menu02::closeMenu)
      .method("change2Chinese", &menu02::change2Chinese);
}

void menu02::start() {
  if (host::isTraditionalChinese(engine().device.language)) change2Chinese();
}

void menu02::change2Chinese() {
  for (const auto& [path, value] : kChinese) findChild(path).get<host::Text>().text = value;
}

void menu02::update() {
  shakeDegreeUI& meter = find("Main Camera").get<shakeDegreeUI>();
  if (dailyEmenuOpen) meter.currentLevel = 0;
  if (meter.currentLevel > 2)
    for (const char* power : {"Button_wave", "Button_Vocano", "Button_change"})
      find(power).get<host::Button>().interactable = false;
}

void menu02::openDailyE() {
  invoke("openDE", kEnergyPanelDelay);
}

void menu02::openDE() {
  animatorOf(*this, "Menu02").setBool("dailyE_open", true);
  dailyEmenuOpen = true;
}

void menu02::closeDEmenu() {
  animatorOf(*this, "Menu02").setBool("dailyE_open", false);
  sendMessage("/Canvas-top/energy", "saveDailyE");
  sendMessage("/Main Camera", "clearOldtime");
  dailyEmenuOpen = false;
}

// The gold panel counts itself among the open menus, which hold the shaking through the quake panel.
void menu02::openDailyG() {
  animatorOf(*this, "Menu02").setBool("dailyG_open", true);
  find("/Main Camera").get<UI>().menuOpen += 1;
  animatorOf(*this, "wait4shake").setBool("isWait4Shake", false);
  animatorOf(*this, "volcan").setBool("volcan_disable", true);
}

void menu02::closeDGmenu() {
  animatorOf(*this, "Menu02").setBool("dailyG_open", false);
  UI& ui = find("/Main Camera").get<UI>();
  ui.menuOpen -= 1;
  if (ui.menuOpen <= 0) {
    animatorOf(*this, "wait4shake").setBool("isWait4Shake", true);
    animatorOf(*this, "volcan").setBool("volcan_disable", false);
  }
  sendMessage("/Canvas-top/gold", "saveDailyG");
  sendMessage("/Main Camera", "clearOldtimeGold");
}

void menu02::closeMenu() {
  host::Animator& menus = animatorOf(*this, "switchMenu");
  for (const char* param : {"menuOpening2", "menuOpening1", "menuOpening3"}) menus.setBool(param, false);
  find("switchMenu").get<newTower>().menuOpen = false;
}

}  // namespace game
