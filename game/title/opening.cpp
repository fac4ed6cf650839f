#include "game/title/opening.h"

#include <climits>
#include <cmath>

#include "host/animator.h"
#include "host/audio.h"
#include "host/device.h"
#include "host/engine.h"
#include "host/widgets.h"

namespace game {

namespace {
const host::ClassRegistration<opening> registration("opening");

constexpr const char* kStartsKey = "playtimesP";
// Tilts below this count as a phone lying still.
constexpr double kStillTilt = 0.2;
}  // namespace

void opening::registerClass(host::ClassBuilder<opening>& c) {
  c.field("currentLevel", &opening::currentLevel)
      .field("accelX", &opening::accelX)
      .field("accelX_prev", &opening::accelX_prev)
      .field("accelX_thisFrame", &opening::accelX_thisFrame)
      .field("playtimes", &opening::playtimes);
  c.method("sound_EQ", &opening::sound_EQ).method("play_Title", &opening::play_Title);
}

void opening::start() {
  host::SettingsStore& store = *engine().store;
  if (store.hasKey(kStartsKey)) playtimes = store.getInt(kStartsKey);
  if (playtimes < INT_MAX) playtimes += 1;  // the count stays at the largest it can hold
  store.setInt(kStartsKey, playtimes);
  if (host::isTraditionalChinese(engine().device.language))
    find("t_Wait_or_Click").get<host::Text>().text = engine().strings.text("title.prompt");
}

void opening::update() {
  shake();
  startTest();
}

// Only changes of the tilt count, with no cap and no decay: the level only grows.
void opening::shake() {
  float a = engine().input.acceleration.x;
  if (static_cast<double>(a) < kStillTilt) a = 0;
  accelX_thisFrame = std::fabs(a - accelX_prev) / 3;
  currentLevel += accelX_thisFrame;
  accelX = a;
  if (engine().input.getMouseButtonUp(0)) currentLevel += 1;
  accelX_prev = accelX;
}

// Asked every frame once it holds; the clip player lets a clip that already plays run on.
void opening::startTest() {
  if (currentLevel > kStartLevel || playtimes >= kStartsWithoutWaiting) {
    find("wait4shake").get<host::Animator>().setBool("isWait4Shake", false);
    gameObject().get<host::ClipPlayer>().play("earth_shake");
  }
}

void opening::sound_EQ() {
  gameObject().get<host::AudioSource>().play();
}

void opening::play_Title() {
  if (host::isTraditionalChinese(engine().device.language))
    find("title-CBig").get<host::ClipPlayer>().play("title_C");
  else
    find("title-EBig").get<host::ClipPlayer>().play("title_E");
}

}  // namespace game
