// Plays whole quakes headless the way a player would: shakes hard, then presses whatever the game
// offers next (repair, pay, skip, close the report) until the main scene has been loaded again.
// Used by the end-to-end cycle test and by the benchmarks; no test framework inside.
#pragma once

#include <functional>
#include <string>

#include "host/animator.h"
#include "host/engine.h"

namespace testing_support {

class CycleDriver {
 public:
  explicit CycleDriver(host::Engine& engine) : engine_(engine) {}

  // Frames of hard shaking (with a tap every third frame) before the driver only presses buttons.
  int shakeFrames = 120;
  // Press the skip button during the repair show instead of watching it to the end.
  bool skipRepairShow = false;
  // A power button ("Button_Vocano", "Button_fault", "Button_wave") to press, and pay, before shaking.
  std::string buyFirst;

  // Runs frames until a fresh main scene has started, or `maxFrames` pass; returns the frames run.
  int playOneQuake(const std::function<void()>& frame, int maxFrames = 6000) {
    const host::Scene* start = &engine_.scene();
    const int buyFrames = buyFirst.empty() ? 0 : 60;
    for (int i = 0; i < maxFrames; ++i) {
      if (i < buyFrames) {
        if (i == 0) click(buyFirst);
        if (i % 10 == 5)
          pressAnyOf({"Valcano/Button_pay", "Valcano02/Button_ok", "fault/Button_pay", "fault 02/Button_ok",
                      "Super Shake/Button_pay", "Super Shake2/Button_ok"});
      } else if (i < buyFrames + shakeFrames) {
        engine_.setAcceleration({i % 2 ? 1.2f : -1.2f, 0, 0});
        if (i % 3 == 0) tapSky();
      } else {
        engine_.setAcceleration({0, 0, 0});
        if (i % 10 == 0) pressWhatIsOffered();
      }
      frame();
      if (&engine_.scene() != start && engine_.scene().name() == "scene-main") return i + 1;
    }
    return maxFrames;
  }

 private:
  bool param(const std::string& object, const std::string& name) {
    host::GameObject* o = engine_.tryFind(object);
    auto* a = o ? o->tryGet<host::Animator>() : nullptr;
    if (!a) return false;
    const auto it = a->params.find(name);
    return it != a->params.end() && it->second.value > 0.5f;
  }
  bool click(const std::string& path) {
    host::GameObject* o = engine_.tryFind(path);
    if (!o || !engine_.widgetTakesHits(*o)) return false;
    const host::Vec2 p = engine_.clickPoint(*o);
    engine_.queue({host::InputEvent::Kind::PointerDown, p});
    engine_.queue({host::InputEvent::Kind::PointerUp, p});
    return true;
  }
  void tapSky() {
    const host::Vec2 p{engine_.screenWidth() * 0.5f, engine_.screenHeight() * 0.2f};
    engine_.queue({host::InputEvent::Kind::PointerDown, p});
    engine_.queue({host::InputEvent::Kind::PointerUp, p});
  }
  void pressAnyOf(std::initializer_list<const char*> paths) {
    for (const char* p : paths)
      if (click(p)) return;
  }
  // The quake's end offers, in turn: the repair button, its panel (paid), the show's skip button,
  // and the report's close control. Panels for lacking gold or energy are closed.
  void pressWhatIsOffered() {
    if (param("Menu03", "NoEnergy_open") && click("NoEnergyMenu/Button_ok")) return;
    if (param("Menu02", "EQreport_open") && click("EQ report/Button_close")) return;
    if (param("switchMenu", "FixMenuOpen") && click("FixMenu/Button_fix")) return;
    if (param("switchMenu", "FixMenu02_Open") && click("FixMenu02/Button_close")) return;
    if (skipRepairShow && param("Button skip", "isWait4skip") && click("Button skip")) return;
    if (param("Button fix", "isWait4fix")) click("Button fix");
  }

  host::Engine& engine_;
};

}  // namespace testing_support
