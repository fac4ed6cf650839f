// The diagnostic music panel, on the calm music loop the scenes play.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/sound/audio.h"
#include "host/audio.h"
#include "host/backend.h"
#include "tests/support/game_run.h"

namespace {

using testing_support::GameRun;

// A GUI whose buttons are pressed by label, once each, and whose slider is set by the test.
class PressingGui : public host::GuiBackend {
 public:
  std::set<std::string> press;
  float sliderValue = -1;  // below 0: the slider is left alone
  std::string lastLabel;

  bool button(float, float, float, float, const std::string& label) override {
    return press.erase(label) > 0;
  }
  void label(float, float, float, float, const std::string& text) override { lastLabel = text; }
  float slider(float, float, float, float, float value, float, float) override {
    return sliderValue >= 0 ? sliderValue : value;
  }
};

const char* const kScene = R"({"name": "panel", "objects": [
  {"name": "Music", "components": [{"type": "audio", "clip": "music", "volume": 0.6, "loop": true,
                                    "playOnAwake": true},
                                   {"behaviour": "audio", "fields": {"music": "/Music"}}]}]})";

TEST(MusicPanel, PlaysStopsPausesAndSetsTheVolumeOfTheMusicLoop) {
  PressingGui gui;  // outlives the game that draws with it
  GameRun run;
  run.engine->gui = &gui;
  run.loadJson(kScene);
  run.frames(1);
  auto& source = run.find("Music").get<host::AudioSource>();
  const auto& panel = run.get<game::audio>("Music");
  EXPECT_TRUE(source.isPlaying());
  EXPECT_EQ(gui.lastLabel, "Music Volueme is 50%");
  EXPECT_FLOAT_EQ(source.volume, 0.5f);  // the panel sets a playing source to its volume

  struct Step {
    const char* press;
    float slider;
    bool playing;
    const char* label;
  };
  for (const Step s : {Step{"Pause music", -1, false, "Music Volueme is 50%"},
                       Step{"Play music", 0.25f, true, "Music Volueme is 25%"},
                       Step{"Stop music", -1, false, "Music Volueme is 25%"},
                       Step{"Stop music", 0.999f, false, "Music Volueme is 99%"},
                       Step{"Play music", -1, true, "Music Volueme is 99%"}}) {
    SCOPED_TRACE(s.press);
    gui.press = {s.press};
    gui.sliderValue = s.slider;
    run.frames(1);
    EXPECT_EQ(source.isPlaying(), s.playing);
    EXPECT_EQ(gui.lastLabel, s.label);
    if (s.playing) {
      EXPECT_FLOAT_EQ(source.volume, panel.musicVolume);
    }
  }
}

}  // namespace
