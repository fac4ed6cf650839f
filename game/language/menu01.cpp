#include "game/language/menu01.h"

#include "host/device.h"
#include "host/engine.h"
#include "host/widgets.h"

namespace game {

namespace {
const host::ClassRegistration<menu01> registration("menu01");

struct PanelText {
  const char* path;  // below the behaviour's own object
  const char* text;
};
constexpr PanelText kChinese[] = {
    {"AutoMenu/Title/Text", "自 動 地 震"},
    {"AutoMenu/Text-01", "自動產生地震"},
    {"AutoMenu/Text-02", "請選擇地震級數"},
    {"AutoMenu/Button_magnitude10/needmoreE/Text-need", "需要"},
    {"AutoMenu/Button_magnitude10/needmoreE/Text-more", "更多"},
};
}  // namespace

void menu01::registerClass(host::ClassBuilder<menu01>& c) {
  c.method("change2Chinese", &menu01::change2Chinese);
}

void menu01::start() {
  if (host::isTraditionalChinese(engine().device.language)) change2Chinese();
}

void menu01::change2Chinese() {
  for (const PanelText& t : kChinese) findChild(t.path).get<host::Text>().text = t.text;
}

}  // namespace game
