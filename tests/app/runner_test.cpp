/*
 * Drives the headless runner at three levels: its parsers and number helpers called directly,
 * whole runs through app::runMain, and watch expressions read from a live engine. For whole runs a
 * fixture writes the script into a fresh data folder, passes its path on the command line, and
 * then judges the exit status, the JSON report on one stream and the messages on the other. Scene
 * and language folders are chosen through environment variables, which belong to the whole
 * process, so each test that sets one also unsets it. The watch checks skip the command line and
 * build their scene from inline JSON.
 */
#include "app/runner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/game_run.h"

namespace {

// Gives back the text of the UsageError, or an empty string when the script parses, so a bad
// script that is accepted fails the comparison with its expected message. Any other exception type
// passes through and fails the test. The second argument is the name that prefixes the expected
// messages.
std::string messageOf(const std::string& script) {
  try {
    app::parseScript(script, "in.txt");
  } catch (const app::UsageError& e) {
    return e.message;
  }
  return "";
}

TEST(RunnerScript, MalformedLinesStopWithTheirLineNumber) {
  const struct {
    const char* script;
    const char* message;
  } cases[] = {
      {"0 tap\nx tap\n", "in.txt:2: expected a frame number, got \"x\""},
      {"# comment\n\n5 wobble\n", "in.txt:3: unknown event \"wobble\""},
      {"1 accel fast\n", "in.txt:1: accel: expected a number, got \"fast\""},
      {"1 tap 3\n", "in.txt:1: tap: wrong number of arguments"},
      {"1 send \"Main Camera\n", "in.txt:1: unterminated quote"},
      {"1 focus 2\n", "in.txt:1: focus: expected 0 or 1"},
      {"1 clock 60\n", "in.txt:1: clock: expected +SECONDS"},
      {"-1 quit\n", "in.txt:1: the frame number must be 0 or more"},
      {"7\n", "in.txt:1: expected FRAME EVENT [ARGS]"},
  };
  for (const auto& c : cases) EXPECT_EQ(messageOf(c.script), c.message) << c.script;
}

TEST(RunnerScript, QuotedArgumentsAndOrder) {
  // Events come back sorted by frame, and those of one frame keep their script order. The frame 20
  // event is written first but ends at index 2, behind the two of frame 3. The text after # is
  // dropped, and quotes keep "Main Camera" as one argument.
  const auto events = app::parseScript(
      "20 send \"Main Camera\" startFix # go\n3 click \"Button fix\"\n3 send energy getDailyE 5\n", "f");
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].frame, 3);
  EXPECT_EQ(events[0].args, (std::vector<std::string>{"Button fix"}));
  EXPECT_EQ(events[1].args, (std::vector<std::string>{"energy", "getDailyE", "5"}));
  EXPECT_EQ(events[2].args, (std::vector<std::string>{"Main Camera", "startFix"}));
  // The line number travels with the event through the sort, so a later error can still name the
  // place in the script.
  EXPECT_EQ(events[2].line, 1);
}

TEST(RunnerFlags, FrameTimeIsHeldSoThatOneThirtiethReadsThirty) {
  const float dt = app::heldFrameTime(1.0 / 30);
  // The cast truncates, so the reciprocal must not fall even slightly below 30. The float nearest
  // to 1/30 is about 0.033333335, whose reciprocal in single precision is about 29.999998 and
  // would read 29.
  EXPECT_EQ(static_cast<int>(1.0f / dt), 30);
  EXPECT_EQ(static_cast<int>(1.0f / app::heldFrameTime(1.0 / 60)), 60);
  EXPECT_FLOAT_EQ(app::heldFrameTime(0.25), 0.25f);
  // A fraction is accepted as a frame time, so a zero denominator has to be refused like a zero or
  // negative value.
  for (const char* bad : {"0", "-0.1", "1/0"}) {
    EXPECT_THROW(app::parseArgs({"--headless", "--dt", bad}), app::UsageError) << bad;
  }
  const app::RunOptions o = app::parseArgs({"--headless", "--dt", "1/30"});
  // Compared exactly: the fraction on the command line must go through the same holding as the
  // direct call above.
  EXPECT_EQ(o.dt, dt);
  // These flags were not given, so this and the next two checks pin the defaults.
  EXPECT_EQ(o.seed, 1u);
  EXPECT_EQ(o.ads, "watch");
  EXPECT_EQ(o.services, "online");
  EXPECT_THROW(app::parseArgs({"--battery", "1.5"}), app::UsageError);
  EXPECT_THROW(app::parseArgs({"--now", "yesterday"}), app::UsageError);
}

TEST(RunnerJson, FloatsInShortestSinglePrecisionForm) {
  // JSON numbers are kept as doubles, where 0.58f is about 0.57999998, so the writer must go back
  // to single precision to print 0.58. A whole float such as 7 prints without a decimal point.
  // Keys come out in alphabetical order, not in the order given here.
  const nlohmann::json v = {
      {"level", 0.58f}, {"battery", 0.07f * 100}, {"list", {1.5f, 2}}, {"none", nullptr}};
  EXPECT_EQ(app::toJsonText(v), R"({"battery": 7, "level": 0.58, "list": [1.5, 2], "none": null})");
}

class RunnerRun : public ::testing::Test {
 protected:
  // The folder is joined by literal concatenation, so TREMOR_TEST_DIR must be a macro that expands
  // to a string literal. The final 1 replaces a value already in the environment.
  void SetUp() override { setenv("TREMOR_SCENES", TREMOR_TEST_DIR "/scenes", 1); }
  void TearDown() override { unsetenv("TREMOR_SCENES"); }

  int run(const std::string& script, std::vector<std::string> extra) {
    const std::string dir = testing_support::freshDataDir("runner");
    // The temporary stream closes at the end of this statement, so the script is on disk before
    // the runner opens it.
    std::ofstream(dir + "/in.txt") << script;
    std::vector<std::string> args = {"--headless", "--scene", "runner-test",  "--data",
                                     dir,          "--input", dir + "/in.txt"};
    // Extra flags go last, and cases that pass a second --input or --data rely on the later one
    // winning.
    args.insert(args.end(), extra.begin(), extra.end());
    // Both streams are emptied before each run, so a test that runs twice must copy the first
    // output if it wants to compare it.
    out.str("");
    err.str("");
    return app::runMain(args, out, err);
  }
  std::stringstream out, err;
};

TEST_F(RunnerRun, ReportsWatchesAndStopsAtQuit) {
  ASSERT_EQ(
      run("4 quit\n", {"--watch", "crate:position", "--watch", "label:text", "--watch", "nobody:active",
                       "--watch", "crate:enabled.collider", "--watch", "scene", "--watch", "store:none"}),
      0)
      << err.str();
  const auto report = nlohmann::json::parse(out.str());
  // Frames count from 0, so quitting at frame 4 means frames 0 to 4 ran, which is five.
  EXPECT_EQ(report["frames"], 5);
  EXPECT_EQ(report["scene"], "runner-test");
  EXPECT_EQ(report["watch"]["crate:position"], nlohmann::json::array({2, 1, 0}));
  EXPECT_EQ(report["watch"]["label:text"], "FPS:30");
  // A missing object reads false for active, whereas a store key with no value reads null.
  EXPECT_EQ(report["watch"]["nobody:active"], false);
  EXPECT_EQ(report["watch"]["crate:enabled.collider"], true);
  EXPECT_TRUE(report["watch"]["store:none"].is_null());
  EXPECT_TRUE(report["log"].empty());
}

// --time-from times the frames from N to the run's end on stderr and leaves the report as it is.
TEST_F(RunnerRun, TimedFramesGoToStderrAndLeaveTheReportAlone) {
  ASSERT_EQ(run("", {"--frames", "6", "--watch", "label:text"}), 0) << err.str();
  const std::string untimed = out.str();
  ASSERT_EQ(run("", {"--frames", "6", "--watch", "label:text", "--time-from", "2"}), 0) << err.str();
  EXPECT_EQ(out.str(), untimed);
  EXPECT_NE(err.str().find("tremor: frames 2 to 6 took "), std::string::npos) << err.str();
  // A start past the run's end times nothing.
  ASSERT_EQ(run("", {"--frames", "6", "--time-from", "9"}), 0) << err.str();
  EXPECT_EQ(err.str().find("took"), std::string::npos) << err.str();
  EXPECT_EQ(run("", {"--time-from", "-1"}), 2);
}

TEST_F(RunnerRun, ClickOnAMissingObjectStopsTheRunWithTheLine) {
  // The first two events succeed, and the third ends the run long before the 10 frames are up. A
  // failure during play gives status 1, unlike the 2 of a bad command line.
  EXPECT_EQ(run("0 tap\n2 click crate\n3 click \"no such thing\"\n", {"--frames", "10"}), 1);
  EXPECT_NE(err.str().find("in.txt:3: click: no object \"no such thing\""), std::string::npos) << err.str();
}

TEST_F(RunnerRun, ABadSceneFileStopsWithItsMessage) {
  EXPECT_EQ(
      app::runMain({"--headless", "--scene", "no-such-scene", "--data", testing_support::freshDataDir("bad")},
                   out, err),
      1);
  EXPECT_NE(err.str().find("no-such-scene.json: cannot be read"), std::string::npos) << err.str();
}

TEST_F(RunnerRun, AStringTableLackingAKeyStopsTheGameWithTheFileAndTheKey) {
  const std::string lang = testing_support::freshDataDir("bad-lang");
  // This table holds both keys and the next only the first, so the message must name zh-TW.json
  // and hud.energy.
  std::ofstream(lang + "/en.json") << R"({"hud.gold": " Gold: ", "hud.energy": " Energy: "})";
  std::ofstream(lang + "/zh-TW.json") << R"({"hud.gold": " 資金 : "})";
  setenv("TREMOR_LANG", lang.c_str(), 1);
  const int code = run("1 quit\n", {});
  // Unset straight after the run and before the checks, so later tests do not load this folder.
  unsetenv("TREMOR_LANG");
  EXPECT_EQ(code, 1);
  EXPECT_NE(err.str().find(lang + "/zh-TW.json: \"hud.energy\": missing"), std::string::npos) << err.str();
}

// Each bad command line or input stops with one line naming it: exit 2, or 4 for a data folder that
// another game holds; none is wrapped into range or taken as nothing.
TEST_F(RunnerRun, BadFlagsAndInputStopWithOneLineAndTheirStatus) {
  const std::string file = testing_support::freshDataDir("notafolder") + "/settings.db";
  std::ofstream(file) << "x";
  const std::string folder = testing_support::freshDataDir("input");
  const std::string held = testing_support::freshDataDir("held");
  // Several values are picked to catch wrapping: 2147483648 is one more than the largest 32-bit
  // int, and 4294967312 is 2^32 + 16, which cut to 32 bits would become 16 and pass the minimum
  // size.
  const struct {
    const char* name;
    // A std::string, because one script holds a NUL byte. That case passes its length, 14, since a
    // plain literal would end at the NUL.
    std::string script;
    std::vector<std::string> flags;
    int status;
    const char* message;
  } cases[] = {
      {"send beyond int",
       "0 send crate move 2147483648\n",
       {},
       2,
       "in.txt:1: send: expected a whole number from"},
      {"NUL in an event", std::string("0 tap\n1 qu\0it\n", 14), {}, 2, "in.txt:2: a NUL byte in the line"},
      {"clock beyond 100 years",
       "0 clock +9000000000\n",
       {},
       2,
       "in.txt:1: clock: expected +SECONDS, at most 100 years"},
      {"clock past the latest moment",
       "1 clock +31536000\n",
       {"--now", "2199-06-01T00:00:00"},
       2,
       "in.txt:1: clock: the clock would pass"},
      {"input names a folder", "", {"--input", folder}, 2, "it is a folder"},
      {"data names a file", "", {"--data", file}, 2, "is not a folder"},
      {"data folder in use", "", {"--data", held}, app::kFolderInUse, "is in use by another game"},
      {"size beyond long's int", "", {"--size", "4294967312x720"}, 2, "--size: expected a size from 16x16"},
      {"now in the year 3000", "", {"--now", "3000-01-01T00:00:00"}, 2, "--now: expected a moment from 1970"},
      {"frame time too long",
       "",
       {"--dt", "1e30"},
       2,
       "--dt: the frame time must be from 1/1000 to 1 second"},
      {"frame time too short",
       "",
       {"--dt", "1e-9"},
       2,
       "--dt: the frame time must be from 1/1000 to 1 second"},
      {"screenshot cannot be written",
       "",
       {"--frames", "1", "--screenshot", folder + "/no/such/shot.png"},
       2,
       "cannot write screenshot"},
  };
  app::DataFolderLock other;  // another game's hold on one folder
  // The hold is taken before the loop, so the runner meets a folder already in use; without it
  // that case would simply start a game.
  ASSERT_EQ(other.take(held, err), 0);
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.script, c.flags), c.status) << c.name << ": " << err.str();
    EXPECT_NE(err.str().find(c.message), std::string::npos) << c.name << ": " << err.str();
  }
  // The game that found its folder held touched nothing in it.
  EXPECT_TRUE(std::filesystem::is_empty(held));
}

}  // namespace

namespace {

TEST(RunnerFlags, TheDefaultFrameTimeIsHeldToo) {
  EXPECT_EQ(static_cast<int>(1.0f / app::parseArgs({"--headless"}).dt), 30);
}

}  // namespace

namespace {

// Watches read components and behaviours alike through the registry, by their fields, their short
// forms and the classes they inherit from.
TEST(RunnerWatch, ReadsEveryKindOfComponentByItsRegisteredFields) {
  testing_support::GameRun run;
  run.loadJson(R"({"name": "s", "objects": [
      {"name": "label", "components": [{"type": "text", "text": "hi", "size": 30}]},
      {"name": "field", "components": [{"type": "input", "text": "typed"}]},
      {"name": "button", "components": [{"type": "image"}, {"type": "button", "interactable": false}]},
      {"name": "a", "components": [{"type": "animator", "params": {"on": true, "speed": 0.5, "go": "trigger"},
                                    "layers": [{"name": "base", "states": [{"name": "idle"}]}]}]},
      {"name": "crate", "position": [0, 2], "components": [{"type": "sprite", "order": 4}, {"type": "body", "bodyType": "static"},
                                                           {"type": "collider", "enabled": false},
                                                           {"behaviour": "shake_houseA"}]}]})");
  // Expected values are JSON text, so strings carry their quotes and anything not found reads
  // null. The crate carries only shake_houseA, yet the shake_house expressions answer too, through
  // the base class. A trigger parameter that has not been fired reads false.
  const struct {
    const char* expr;
    const char* value;
  } cases[] = {
      {"label:text", "\"hi\""},
      {"label:text.size", "30"},
      {"field:text", "\"typed\""},
      {"button:interactable", "false"},
      {"a:animator.on", "true"},
      {"a:animator.speed", "0.5"},
      {"a:animator.go", "false"},
      {"a:animator.none", "null"},
      {"a:state.base", "\"idle\""},
      {"crate:body.bodyType", "\"static\""},
      {"crate:sprite.order", "4"},
      {"crate:body.nothing", "null"},
      {"crate:enabled.renderer", "true"},
      {"crate:enabled.collider", "false"},
      {"crate:enabled.joint", "null"},
      {"crate:shake_houseA.oldPos", "2"},
      {"crate:shake_house.scoreValue", "1"},
      {"crate:enabled.shake_house", "true"},
      {"nobody:text", "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(app::watchValue(*run.engine, c.expr), c.value) << c.expr;
}

}  // namespace
