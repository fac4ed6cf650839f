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
  bool payRepairs = true;
  // Runs frames until a fresh main scene has started, or `maxFrames` pass; returns the frames run.
  int playOneQuake(const std::function<void()>& frame, int maxFrames = 6000) {
    const host::Scene* start = &engine_.scene();
    for (int i = 0; i < maxFrames; ++i) {
      if (i < shakeFrames) {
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
  void pressWhatIsOffered() {
    if (param("Menu02", "EQreport_open") && click("EQ report/Button_close")) return;
    if (param("switchMenu", "FixMenuOpen") && click(payRepairs ? "FixMenu/Button_fix" : "FixMenu/Button_close")) return;
    if (param("switchMenu", "FixMenu02_Open") && click("FixMenu02/Button_close")) return;
    if (param("Button skip", "isWait4skip") && !payRepairs && click("Button skip")) return;
    if (param("Button fix", "isWait4fix")) {
      if (payRepairs ? click("Button fix") : click("Button skip")) return;
    }
  }

  host::Engine& engine_;
};

}  // namespace testing_support
