/*
 * Drives the panels under "Menu02" through animator flags and keeps the quake state in step with
 * them. The energy panel holds the shake level at zero through a flag that update reads each
 * frame, while the gold panel takes part in the shared menuOpen count. Closing either panel first
 * tells the matching amount to save and then has the stored time cleared.
 */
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

// The panels' texts below "Menu02" and their keys in the string table, in the order they are set.
const std::pair<const char*, const char*> kTexts[] = {
    {"Super Shake/Title/Text", "power.superShake"},
    {"Super Shake2/Title/Text", "power.superShake"},
    {"Valcano/tips", "power.volcanoTips"},
    {"Valcano/Title/Text", "power.volcano"},
    {"Valcano02/Title/Text", "power.volcano"},
    {"Super Shake/Text-Pay", "power.costs"},
    {"Super Shake2/Text-Pay", "power.costs"},
    {"Super Shake2/Text_need more", "power.noEnergy"},
    {"Super Shake/tips", "power.superShakeTips"},
    {"Valcano/Text-Pay", "power.costs"},
    {"Valcano02/Text-Pay", "power.costs"},
    {"Valcano02/Text_need more", "power.noEnergy"},
    {"fault/Title/Text", "power.fault"},
    {"fault 02/Title/Text", "power.fault"},
    {"fault/Text-fault", "power.faultLabel"},
    {"fault 02/Text-fault", "power.faultLabel"},
    {"fault/Text-Pay", "power.pay"},
    {"fault 02/Text-Pay", "power.pay"},
    {"fault 02/Text_need more", "power.noEnergy"},
    {"EQ report/Title/Text", "report.title"},
    {"EQ report/Text-this", "report.magnitude"},
    {"EQ report/Text-EQexp", "report.experience"},
    {"EQ report/Text-total", "report.total"},
    {"EQ report/Text-global", "report.rank"},
    {"EQ report/T-rank", "report.signIn"},
    {"DailyE_menu/Title/Text", "daily.energyTitle"},
    {"DailyE_menu/Text_last quake", "daily.lastQuake"},
    {"DailyE_menu/Text_days", "daily.days"},
    {"DailyE_menu/Text_hours", "daily.hoursAgo"},
    {"DailyE_menu/Text_Eaccum", "daily.energy"},
    {"DailyG_menu/Title/Text", "daily.goldTitle"},
    {"DailyG_menu/Text_revenue", "daily.gold"},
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
  // For other languages nothing is written, so the panels keep the texts set in the scene.
  if (host::isTraditionalChinese(engine().device.language)) change2Chinese();
}

void menu02::change2Chinese() {
  // Paths are resolved below this object and must match the scene's names exactly. Paired panels
  // such as "fault" and "fault 02" share keys, so their common texts stay the same.
  for (const auto& [path, key] : kTexts) findChild(path).get<host::Text>().text = engine().strings.text(key);
}

void menu02::update() {
  shakeDegreeUI& meter = find(camera_).get<shakeDegreeUI>();
  // Repeated each frame, because a single reset would not stop the level from rising again while
  // the panel is open. It comes before the check below, so an open energy panel does not lock the
  // buttons.
  if (dailyEmenuOpen) meter.currentLevel = 0;
  // This only locks. Nothing in this class makes the buttons interactable again when the level
  // falls.
  if (meter.currentLevel > 2)
    for (host::KeptLookup& power : powers_) find(power).get<host::Button>().interactable = false;
}

void menu02::openDailyE() {
  // dailyEmenuOpen stays false until openDE runs, so the shake level is not held down during the
  // delay.
  invoke("openDE", kEnergyPanelDelay);
}

void menu02::openDE() {
  animatorOf(*this, "Menu02").setBool("dailyE_open", true);
  dailyEmenuOpen = true;
}

void menu02::closeDEmenu() {
  animatorOf(*this, "Menu02").setBool("dailyE_open", false);
  // saveDailyE banks the time-away energy that until now only waited in energyInt, so it is sent
  // before the stored time is cleared.
  sendMessage("/Canvas-top/energy", "saveDailyE");
  sendMessage("/Main Camera", "clearOldtime");
  dailyEmenuOpen = false;
}

// The gold panel counts itself among the open menus, which hold the shaking through the quake panel.
void menu02::openDailyG() {
  animatorOf(*this, "Menu02").setBool("dailyG_open", true);
  // A count rather than a flag, so several menus can hold the shaking at once. Each opening needs
  // exactly one matching closeDGmenu.
  find("/Main Camera").get<UI>().menuOpen += 1;
  animatorOf(*this, "wait4shake").setBool("isWait4Shake", false);
  animatorOf(*this, "volcan").setBool("volcan_disable", true);
}

void menu02::closeDGmenu() {
  animatorOf(*this, "Menu02").setBool("dailyG_open", false);
  UI& ui = find("/Main Camera").get<UI>();
  ui.menuOpen -= 1;
  // Only the last menu to close releases the shaking: with two open, the count goes from 2 to 1
  // and the hold stays; the next close reaches 0 and lifts it.
  if (ui.menuOpen <= 0) {
    animatorOf(*this, "wait4shake").setBool("isWait4Shake", true);
    animatorOf(*this, "volcan").setBool("volcan_disable", false);
  }
  // Stores the gold that getDailyG added only in memory.
  sendMessage("/Canvas-top/gold", "saveDailyG");
  sendMessage("/Main Camera", "clearOldtimeGold");
}

void menu02::closeMenu() {
  host::Animator& menus = animatorOf(*this, "switchMenu");
  // Clears all three without asking which one is open. The flag on newTower is separate from the
  // animator's parameters and has to be lowered as well.
  for (const char* param : {"menuOpening2", "menuOpening1", "menuOpening3"}) menus.setBool(param, false);
  find("switchMenu").get<newTower>().menuOpen = false;
}

}  // namespace game
