/*
 * Replaces the texts of the automatic-quake panel with those of the string table when the device
 * language is Traditional Chinese; otherwise the scene's own texts stay.
 */
#include "game/language/menu01.h"

#include "host/device.h"
#include "host/engine.h"
#include "host/widgets.h"

namespace game {

namespace {
const host::ClassRegistration<menu01> registration("menu01");

struct PanelText {
  const char* path;  // below the behaviour's own object
  const char* key;   // of the string table
};
constexpr PanelText kTexts[] = {
    {"AutoMenu/Title/Text", "auto.title"},
    {"AutoMenu/Text-01", "auto.text"},
    {"AutoMenu/Text-02", "auto.choose"},
    {"AutoMenu/Button_magnitude10/needmoreE/Text-need", "auto.need"},
    {"AutoMenu/Button_magnitude10/needmoreE/Text-more", "auto.more"},
};
}  // namespace

void menu01::registerClass(host::ClassBuilder<menu01>& c) {
  c.method("change2Chinese", &menu01::change2Chinese);
}

void menu01::start() {
  if (host::isTraditionalChinese(engine().device.language)) change2Chinese();
}

// Works one way: the old texts are overwritten and not kept here, so nothing in this class can
// bring them back.
void menu01::change2Chinese() {
  for (const PanelText& t : kTexts) findChild(t.path).get<host::Text>().text = engine().strings.text(t.key);
}

}  // namespace game
