// The mix as a player hears it: scripted sessions run through the headless runner, which writes the
// mixed output as a WAV file and lists every sound with its frame, clip and volume. The checks read
// that file and that list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/runner.h"
#include "tests/support/game_run.h"

namespace {

using nlohmann::json;

constexpr int kRate = 44100;
constexpr double kSamplesPerFrame = kRate / 30.0;

struct Session {
  json report;
  std::vector<json> trace;
  std::vector<int16_t> pcm;

  std::vector<json> sounds(const std::string& clip) const {
    std::vector<json> found;
    for (const json& s : report["sounds"])
      if (s["clip"] == clip) found.push_back(s);
    return found;
  }
  // The loudest 25 ms of the mix while the sound plays, in dBFS RMS.
  double levelOf(const json& sound) const {
    const auto first = static_cast<size_t>(sound["frame"].get<long>() * kSamplesPerFrame);
    const long endFrame =
        sound["end"].is_null() ? sound["frame"].get<long>() + 30 : sound["end"].get<long>() + 1;
    const size_t last = std::min(pcm.size(), static_cast<size_t>(endFrame * kSamplesPerFrame));
    const size_t window = kRate / 40;
    double loudest = 0;
    for (size_t i = first; i + window <= last; i += window / 2) {
      double sum = 0;
      for (size_t k = i; k < i + window; ++k) sum += static_cast<double>(pcm[k]) * pcm[k];
      loudest = std::max(loudest, sum / static_cast<double>(window));
    }
    return 10 * std::log10(loudest / (32768.0 * 32768.0) + 1e-20);
  }
  size_t clippedSamples() const {
    return static_cast<size_t>(
        std::count_if(pcm.begin(), pcm.end(), [](int16_t s) { return s >= 32767 || s <= -32767; }));
  }
};

std::vector<int16_t> readWav(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_GE(bytes.size(), 44u);
  EXPECT_EQ(std::string(bytes.data(), 4), "RIFF");
  EXPECT_EQ(std::string(bytes.data() + 8, 8), "WAVEfmt ");
  EXPECT_EQ(std::string(bytes.data() + 36, 4), "data");
  std::vector<int16_t> pcm((bytes.size() - 44) / 2);
  std::memcpy(pcm.data(), bytes.data() + 44, pcm.size() * 2);
  return pcm;
}

Session run(const std::string& name, const std::string& script, long frames, uint64_t seed,
            const std::vector<std::string>& watches) {
  const std::string dir = testing_support::freshDataDir("mix-" + name);
  { std::ofstream(dir + "/input.txt") << script; }
  app::RunOptions o;
  o.headless = true;
  o.scene = "scene-main";
  o.dataDir = dir;
  o.frames = frames;
  o.seed = seed;
  o.now = "2026-06-01T12:00:00";
  o.inputFile = dir + "/input.txt";
  o.audioFile = dir + "/mix.wav";
  o.traceFile = dir + "/trace.jsonl";
  o.watches = watches;
  std::ostringstream out, err;
  EXPECT_EQ(app::runHeadless(o, out, err), 0) << err.str();
  Session s;
  s.report = json::parse(out.str());
  std::ifstream trace(o.traceFile);
  for (std::string line; std::getline(trace, line);) s.trace.push_back(json::parse(line));
  s.pcm = readWav(o.audioFile);
  EXPECT_EQ(s.pcm.size(), static_cast<size_t>(std::llround(frames * kSamplesPerFrame)));
  return s;
}

const char* const kLevel = "Main Camera:shakeDegreeUI.currentLevel";

// The first 300 frames of the quake sessions: a magnitude-10 quake with the train on the bridge (the
// seed starts it early), the volcano bought and tapped until it erupts.
std::string quakeScript() {
  std::ostringstream script;
  script << "2 send energy getAdEnergy\n5 click Button_Vocano\n15 click \"Valcano/Button_pay\"\n";
  for (int f = 120; f < 300; ++f) {
    script << f << " accel " << (f % 2 ? "1.2" : "-1.2") << "\n";
    if (f % 3 == 0) script << f << " tap\n";
    if (f % 6 == 1 && f < 260) script << f << " click volcan\n";
  }
  script << "300 accel 0\n1000 send \"Main Camera\" openFixMenu\n1010 send \"Main Camera\" startFix\n";
  return script.str();
}

constexpr long kRepairStart = 1010;
constexpr long kRepairSkipped = 1100;

// The quake, the repair paid and its show skipped after a while, the report closed, and the first
// seconds of the next scene.
const Session& quakeSession() {
  static const Session session = [] {
    std::ostringstream script;
    script << quakeScript() << kRepairSkipped << " click \"Button skip\"\n"
           << "1130 send LeaderBoardManager closeReportMenu\n";
    return run(
        "quake", script.str(), 1260, 8,
        {kLevel, "Main Camera:UI.maxEQ", "volcan:volcan.volcano_expo", "GameManager:GameManager.fixTimes"});
  }();
  return session;
}

// The same quake with the repair's show watched to its end (8 s) and the report left open.
const Session& repairSession() {
  static const Session session = [] {
    return run("repair", quakeScript(), kRepairStart + 240 + 300, 8, {});
  }();
  return session;
}

// A calm minute of the city: the train passes, and now and then a button is pressed.
const Session& calmSession() {
  static const Session session = [] {
    std::ostringstream script;
    for (int f = 200; f < 1800; f += 300)
      script << f << " click Button_Vocano\n" << f + 40 << " click \"Valcano/Button_close\"\n";
    return run("calm", script.str(), 1800, 8, {kLevel});
  }();
  return session;
}

TEST(SoundMix, TheSessionsPlayWhatTheyScript) {
  const Session& quake = quakeSession();
  double highest = 0;
  bool erupted = false;
  for (const json& t : quake.trace) {
    highest = std::max(highest, t["Main Camera:UI.maxEQ"].get<double>());
    erupted = erupted || t["volcan:volcan.volcano_expo"] == true;
  }
  EXPECT_EQ(highest, 10);
  EXPECT_TRUE(erupted);
  EXPECT_FALSE(quake.sounds("train_in").empty());
  EXPECT_FALSE(quake.sounds("train_crash").empty());
  EXPECT_FALSE(quake.sounds("welding").empty());
  EXPECT_FALSE(quake.sounds("tasumi").empty());
  EXPECT_FALSE(calmSession().sounds("train_in").empty());
  EXPECT_GE(calmSession().sounds("click").size(), 5u);
}

TEST(SoundMix, NothingClipsInAnySession) {
  for (const Session* s : {&quakeSession(), &calmSession()}) {
    EXPECT_EQ(s->clippedSamples(), 0u);
    const auto peak = *std::max_element(s->pcm.begin(), s->pcm.end(), [](int16_t a, int16_t b) {
      return std::abs(static_cast<int>(a)) < std::abs(static_cast<int>(b));
    });
    EXPECT_LE(std::abs(static_cast<int>(peak)), 32767 * 0.9);  // the limiter's ceiling is -1 dBFS
    EXPECT_GE(std::abs(static_cast<int>(peak)), 32767 / 8);    // and the mix is not simply quiet
  }
}

TEST(SoundMix, ARepeatedCueInOneBurstPlaysOnce) {
  // Every car of the train falling through the crash zone reports its colliders; each burst of
  // reports within a few frames is one crash.
  const std::vector<json> crashes = quakeSession().sounds("train_crash");
  ASSERT_FALSE(crashes.empty());
  for (size_t i = 1; i < crashes.size(); ++i)
    EXPECT_GE(crashes[i]["frame"].get<long>() - crashes[i - 1]["frame"].get<long>(), 3) << i;
}

TEST(SoundMix, ClicksAreWithinTwelveDecibelsOfTheLoudestAmbientSound) {
  const Session& calm = calmSession();
  double ambient = -200;
  for (const char* clip : {"train_in", "train_break", "dog01b", "ocean01s"})
    for (const json& s : calm.sounds(clip)) ambient = std::max(ambient, calm.levelOf(s));
  ASSERT_GT(ambient, -60);
  for (const json& click : calm.sounds("click")) {
    const double level = calm.levelOf(click);
    EXPECT_GE(level, ambient - 12) << "click at frame " << click["frame"];
  }
}

TEST(SoundMix, TheMusicPlaysInTheCalmCityAndDucksUnderTheQuake) {
  const json& calm = calmSession().report["levels"];
  ASSERT_GE(calm.size(), 59u);
  for (const json& second : calm) EXPECT_GT(second["music"].get<double>(), -40);

  const Session& quake = quakeSession();
  const json& levels = quake.report["levels"];
  double calmMusic = -200, quakeMusic = -200;
  for (size_t second = 0; second < levels.size(); ++second) {
    const double level =
        quake.trace[std::min(quake.trace.size() - 1, second * 30 + 15)][kLevel].get<double>();
    const double music = levels[second]["music"].get<double>();
    if (second < 3) calmMusic = std::max(calmMusic, music);
    if (level >= 30) quakeMusic = std::max(quakeMusic, music);
  }
  EXPECT_GT(calmMusic, -40);
  EXPECT_LE(quakeMusic, calmMusic - 10);
}

TEST(SoundMix, TheSirenIsSilentTwoSecondsAfterTheStrongShakingEnds) {
  const Session& quake = quakeSession();
  long lastStrong = -1;
  for (const json& t : quake.trace)
    if (t[kLevel].get<double>() > 10) lastStrong = t["frame"].get<long>();
  const std::vector<json> sirens = quake.sounds("alarm02");
  ASSERT_FALSE(sirens.empty());
  ASSERT_GT(lastStrong, 0);
  for (const json& s : sirens) {
    ASSERT_FALSE(s["end"].is_null());
    EXPECT_LE(s["end"].get<long>(), lastStrong + 60);
  }
}

TEST(SoundMix, TheRebuiltCityFanfareOpensTheSceneAfterAFinishedQuake) {
  const Session& quake = quakeSession();
  const std::vector<json> music = quake.sounds("music");
  ASSERT_EQ(music.size(), 2u);  // the first scene's and the reloaded scene's
  const long reload = music[1]["frame"].get<long>();
  const std::vector<json> fanfares = quake.sounds("rebuiled");
  ASSERT_EQ(fanfares.size(), 1u);  // not in the first scene, before any quake had finished
  EXPECT_GE(fanfares[0]["frame"].get<long>(), reload);
  EXPECT_LE(fanfares[0]["frame"].get<long>(), reload + 30);
}

// The sparks weld while the repair runs, and fall silent with its end, whether the show runs to
// its end or the skip button cuts it short; the report that follows is quiet.
TEST(SoundMix, TheWeldingStopsWithinTwoSecondsOfTheRepairsEnd) {
  struct Case {
    const char* name;
    const Session& session;
    long repairEnd;
  };
  for (const Case& c : {Case{"skipped", quakeSession(), kRepairSkipped},
                        Case{"watched", repairSession(), kRepairStart + 240}}) {
    SCOPED_TRACE(c.name);
    const std::vector<json> welding = c.session.sounds("welding");
    ASSERT_FALSE(welding.empty());
    for (const json& s : welding) {
      EXPECT_GE(s["frame"].get<long>(), kRepairStart);
      EXPECT_LE(s["frame"].get<long>(), c.repairEnd);
      ASSERT_FALSE(s["end"].is_null());
      EXPECT_LE(s["end"].get<long>(), c.repairEnd + 60);
    }
  }
}

}  // namespace
