/*
 * Moves the city name between the settings store, the input field and the label. Both directions
 * pass through the field's limited(), so a name read back obeys the same limit as one being saved.
 * Saving updates the string and the store but leaves the label cityNameT alone.
 */
#include "game/city/btn_name.h"

#include "host/device.h"
#include "host/engine.h"
#include "host/widgets.h"

namespace game {

namespace {
const host::ClassRegistration<btn_name> registration("btn_name");

constexpr const char* kStoredName = "cityNameP";
}  // namespace

void btn_name::registerClass(host::ClassBuilder<btn_name>& c) {
  c.field("cityNameString", &btn_name::cityNameString).field("cityNameT", &btn_name::cityNameT);
  c.method("saveCityName", &btn_name::saveCityName);
}

void btn_name::awake() {
  if (host::isTraditionalChinese(engine().device.language)) {
    find("InputName").get<host::InputField>().text = engine().strings.text("city.nameField");
    find("cityT").get<host::Text>().text = engine().strings.text("city.nameSuffix");
  }
  host::SettingsStore& store = *engine().store;
  // With nothing stored, the texts set above or in the scene stay; a stored name overwrites the
  // localised one below.
  if (!store.hasKey(kStoredName)) return;
  // The name as the field lets it be typed: a longer stored text is cut, not drawn whole.
  cityNameString = find("InputName").get<host::InputField>().limited(store.getString(kStoredName));
  cityNameT->text = cityNameString;
  find("InputName").get<host::InputField>().text = cityNameString;
}

void btn_name::saveCityName() {
  cityNameString =
      find("InputName").get<host::InputField>().limited(find("cityNameText").get<host::Text>().text);
  engine().store->setString(kStoredName, cityNameString);
}

}  // namespace game
