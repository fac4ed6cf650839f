/*
 * Moves the object around a remembered rest position with one sine per axis, scaled by a strength
 * that rises, holds and falls. StartShake stores the rest position, and update then walks through
 * starting, shaking and ending, resetting CurrentTime at each change. While IsShaking is false
 * update leaves the object alone, so whatever ends a shake has to leave the object at StartPos.
 */
#include "game/quake/arc_sin_shake.h"

#include <algorithm>
#include <cmath>

#include "host/engine.h"

namespace game {

namespace {
const host::ClassRegistration<arcSinShake> registration("arcSinShake");

constexpr float kButtonX = 10, kButtonY = 10, kButtonW = 140, kButtonH = 30, kButtonGap = 4;
}  // namespace

void arcSinShake::registerClass(host::ClassBuilder<arcSinShake>& c) {
  c.field("Speed", &arcSinShake::Speed)
      .field("Amp", &arcSinShake::Amp)
      .field("StartingTime", &arcSinShake::StartingTime)
      .field("ShakingTime", &arcSinShake::ShakingTime)
      .field("EndingTime", &arcSinShake::EndingTime)
      .field("CurrentTime", &arcSinShake::CurrentTime)
      .field("IsShaking", &arcSinShake::IsShaking)
      .field("StartPos", &arcSinShake::StartPos);
  c.method("StartShake", &arcSinShake::StartShake);
}

void arcSinShake::StartShake() {
  // A second start is ignored, since StartPos would otherwise be taken from a swung position and
  // the rest point would drift.
  if (IsShaking) return;
  StartPos = gameObject().position();
  IsShaking = true;
  CurrentState = eStarting;
  CurrentTime = 0;
}

void arcSinShake::StopShake(bool withFadeOut) {
  if (!IsShaking) return;
  if (!withFadeOut) {
    IsShaking = false;
    gameObject().setPosition(StartPos);
    return;
  }
  if (CurrentState != eEnding) {
    CurrentState = eEnding;
    CurrentTime = 0;
  }
}

void arcSinShake::update() {
  if (!IsShaking) return;
  CurrentTime += engine().time.deltaTime;
  switch (CurrentState) {
    case eStarting:
      place(CurrentTime, StartingTime, false);
      if (CurrentTime >= StartingTime) {
        CurrentState = eShaking;
        CurrentTime = 0;
      }
      break;
    case eShaking:
      // Passing the full length as the elapsed time keeps the strength at 1.
      place(ShakingTime, ShakingTime, false);
      if (CurrentTime >= ShakingTime) {
        CurrentState = eEnding;
        CurrentTime = 0;
      }
      break;
    case eEnding:
      place(CurrentTime, EndingTime, true);
      if (CurrentTime >= EndingTime) {
        CurrentState = eNone;
        CurrentTime = 0;
        IsShaking = false;
      }
      break;
    case eNone:
      break;
  }
}

void arcSinShake::place(float elapsed, float length, bool fadingOut) {
  if (length == 0) {
    gameObject().setPosition(StartPos);
    return;
  }
  // With StartingTime 2 and 0.5 elapsed the strength is 0.25; the same point of a 2-second
  // fade-out gives 0.75. The clamp makes the last fade-out frame exactly 0, which puts the object
  // back on StartPos.
  float k = std::min(elapsed, length) / length;
  if (fadingOut) k = 1 - k;
  // Game time, not CurrentTime, drives the sines, so the swing keeps its phase when the state
  // changes.
  const auto t = static_cast<float>(engine().time.time);
  gameObject().setPosition({StartPos.x + k * Amp.x * std::sin(t * Speed.x),
                            StartPos.y + k * Amp.y * std::sin(t * Speed.y), StartPos.z});
}

void arcSinShake::onGUI() {
  host::GuiBackend& gui = *engine().gui;
  const auto row = [](int i) { return kButtonY + static_cast<float>(i) * (kButtonH + kButtonGap); };
  if (gui.button(kButtonX, row(0), kButtonW, kButtonH, "shake")) StartShake();
  if (gui.button(kButtonX, row(1), kButtonW, kButtonH, "stop fade")) StopShake(true);
  if (gui.button(kButtonX, row(2), kButtonW, kButtonH, "shake no fade")) StopShake(false);
}

}  // namespace game
