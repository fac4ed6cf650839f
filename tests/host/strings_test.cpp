// The string tables: which table a device language gets, and how a bad table stops the game.
#include "host/strings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/lookup_error.h"
#include "tests/support/game_run.h"

namespace {

namespace fs = std::filesystem;

// An empty text leaves that file out altogether, which is how the "cannot be read" cases are made.
// Each stream is a temporary, closed at the end of its statement, so both files are complete on
// disk before the directory is returned.
std::string tablesDir(const std::string& name, const std::string& english, const std::string& chinese) {
  const std::string dir = testing_support::freshDataDir("lang-" + name);
  if (!english.empty()) std::ofstream(dir + "/en.json") << english;
  if (!chinese.empty()) std::ofstream(dir + "/zh-TW.json") << chinese;
  return dir;
}

// Both tables hold the same two keys, since a Chinese table that lacks a key or adds one is
// refused. The spaces around the gold label must come back from text() untouched.
constexpr const char* kEnglish = R"({"hud.gold": " Gold: ", "video.rewardIn": "Reward in {} s"})";
constexpr const char* kChinese = R"({"hud.gold": " 資金 : ", "video.rewardIn": "獎勵倒數 {} 秒"})";

TEST(StringTable, TheDeviceLanguagePicksTheTable) {
  const std::string dir = tablesDir("pick", kEnglish, kChinese);
  // Tags for traditional Chinese share the zh-TW table; simplified Chinese and Japanese fall back
  // to English. Language and text are both checked, so the right name over the wrong table fails
  // too.
  const struct {
    const char* tag;
    const char* language;
    const char* gold;
  } cases[] = {{"en", "en", " Gold: "},          {"zh-TW", "zh-TW", " 資金 : "},
               {"zh-Hant", "zh-TW", " 資金 : "}, {"zh-HK", "zh-TW", " 資金 : "},
               {"zh-CN", "en", " Gold: "},       {"zh-Hans", "en", " Gold: "},
               {"ja", "en", " Gold: "}};
  for (const auto& c : cases) {
    const host::StringTable table = host::StringTable::load(dir, c.tag);
    EXPECT_EQ(table.language(), c.language) << c.tag;
    EXPECT_EQ(table.text("hud.gold"), c.gold) << c.tag;
  }
  // fill() puts the value where the text has {}, so "3" lands between the Chinese words.
  EXPECT_EQ(host::StringTable::load(dir, "zh-TW").fill("video.rewardIn", "3"), "獎勵倒數 3 秒");
  EXPECT_EQ(host::StringTable::load(dir, "en").fill("video.rewardIn", "12"), "Reward in 12 s");
}

TEST(StringTable, AKeyNoTableHasIsAFailedLookup) {
  const host::StringTable table = host::StringTable::load(tablesDir("missing-key", kEnglish, kChinese), "en");
  // text() throws for an unknown key, while has() lets a caller ask first without an exception.
  EXPECT_THROW(table.text("hud.energy"), host::LookupError);
  EXPECT_FALSE(table.has("hud.energy"));
  EXPECT_TRUE(table.has("hud.gold"));
}

TEST(StringTable, ABadTableStopsTheGameNamingTheFileAndTheKey) {
  // Each case spoils one table and leaves the other good, so the message can be traced to a single
  // cause. The name also gives the case a directory of its own.
  const struct {
    const char* name;
    std::string english, chinese;
    const char* file;     // the file the message names
    const char* message;  // and what it says
  } cases[] = {
      {"no-english", "", kChinese, "en.json", "cannot be read"},
      {"no-chinese", kEnglish, "", "zh-TW.json", "cannot be read"},
      {"not-json", "{\"hud.gold\": ", kChinese, "en.json", "not valid JSON"},
      {"not-object", "[\"Gold\"]", kChinese, "en.json", "expected an object of texts by key"},
      {"not-text", R"({"hud.gold": 5})", kChinese, "en.json", "\"hud.gold\": expected a text"},
      {"empty-key", R"({"": "x"})", kChinese, "en.json", "a key is empty"},
      {"chinese-lacks", kEnglish, R"({"hud.gold": " 資金 : "})", "zh-TW.json", "\"video.rewardIn\": missing"},
      {"chinese-extra", kEnglish, R"({"hud.gold": "a", "video.rewardIn": "b", "hud.energy": "c"})",
       "zh-TW.json", "\"hud.energy\": not a key of"},
  };
  for (const auto& c : cases) {
    const std::string dir = tablesDir(c.name, c.english, c.chinese);
    // English players are stopped by a bad Chinese table too: every table is checked at start.
    try {
      host::StringTable::load(dir, "en");
      ADD_FAILURE() << c.name << ": the load should stop";
    } catch (const host::SceneError& e) {
      const std::string what = e.what();
      // The full path followed by a colon is looked for, so blaming the other table fails the
      // case.
      EXPECT_NE(what.find(dir + "/" + c.file + ": "), std::string::npos) << c.name << ": " << what;
      EXPECT_NE(what.find(c.message), std::string::npos) << c.name << ": " << what;
    }
  }
}

}  // namespace
