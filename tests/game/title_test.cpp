// The title scene (starts counted, shakes and taps, the title by language, the way into the city)
// and the Traditional Chinese texts of every panel of "scene-main".

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "app/render/text_cache.h"
#include "game/title/opening.h"
#include "host/animator.h"
#include "host/device.h"
#include "host/log.h"
#include "host/strings.h"
#include "host/widgets.h"
#include "services/rewarded_video_screen.h"
#include "tests/support/cycle_driver.h"
#include "tests/support/game_run.h"

namespace {

using testing_support::GameRun;
using testing_support::GameRunOptions;

// Runs given the same dataDir share one settings store, which is how a test plays several starts
// of one installation.
GameRunOptions inLanguage(const std::string& lang, const std::string& dataDir = "") {
  GameRunOptions o;
  o.language = lang;
  o.dataDir = dataDir;
  return o;
}

// Building a TitleRun is one start of the game: the constructor loads the scene and runs one
// frame, so the start is already counted and the ground already shakes or waits when a test first
// looks.
class TitleRun {
 public:
  explicit TitleRun(const GameRunOptions& o = {}) : run(o) {
    run.load("scene-title");
    run.frames(1);
  }
  game::opening& ground() { return run.get<game::opening>("earth-06"); }
  // Gives the name of the clip the object's ClipPlayer is playing, or an empty string while it
  // plays none; the language test uses that to show that the other title stays still.
  std::string playing(const std::string& object) {
    return run.find(object).get<host::ClipPlayer>().playing();
  }
  // Read from the animator's parameter, not from a clip: the prompt counts as shown for as long as
  // the game holds this flag true.
  bool prompting() { return run.find("wait4shake").get<host::Animator>().getBool("isWait4Shake"); }
  bool shaking() { return playing("earth-06") == "earth_shake"; }
  // The frame after the tap lets the game handle it before the next one comes. Each tap handled
  // this way adds 1 to currentLevel until the ground starts to shake.
  void tap() {
    run.tap();
    run.frames(1);
  }

  GameRun run;
};

// ---- starts ----

TEST(Title, CountsItsStartsAndFromTheFifthRunsAtOnce) {
  // Made once, outside the loop, so that the six starts below find the count their predecessors
  // stored.
  const std::string data = testing_support::freshDataDir("title-starts");
  for (int start = 1; start <= 6; ++start) {
    // Built anew on each pass and destroyed at its end, so one engine has let go of the store
    // before the next opens it.
    TitleRun title(inLanguage("en", data));
    EXPECT_EQ(title.ground().playtimes, start);
    EXPECT_EQ(title.run.engine->store->getInt("playtimesP"), start);
    // Starts 1 to 4 show the prompt and wait; starts 5 and 6 shake without being touched.
    const bool atOnce = start >= 5;
    EXPECT_EQ(title.shaking(), atOnce) << "start " << start;
    EXPECT_EQ(title.prompting(), !atOnce) << "start " << start;
    // Thirty idle frames must change nothing. The level of 0 also shows that the shaking at start
    // 5 comes from the count and not from taps or tilts.
    title.run.frames(30);
    EXPECT_EQ(title.shaking(), atOnce) << "start " << start;
    EXPECT_EQ(title.ground().currentLevel, 0) << "start " << start;
  }
}

// The count stops at the largest whole number it holds rather than wrap to a negative one.
TEST(Title, AStoredCountAtTheLimitStaysThere) {
  // The store that plants INT_MAX lives in its own braces, so it is closed before the title opens
  // the same directory.
  const std::string data = testing_support::freshDataDir("title-limit");
  { host::SettingsStore(data + "/settings.db").setInt("playtimesP", INT_MAX); }
  TitleRun title(inLanguage("en", data));
  EXPECT_EQ(title.ground().playtimes, INT_MAX);
  EXPECT_EQ(title.run.engine->store->getInt("playtimesP"), INT_MAX);
  EXPECT_TRUE(title.shaking());  // a player of many starts runs at once
}

// ---- taps and shakes ----

TEST(Title, SixTapsStartItAndFiveDoNot) {
  // The ground starts once currentLevel is more than 5. Five taps make exactly 5, which is not
  // enough and does not drain away during thirty idle frames; the sixth makes 6, and the same
  // frame starts the shaking and ends the prompt.
  TitleRun title;
  for (int i = 0; i < 5; ++i) title.tap();
  title.run.frames(30);
  EXPECT_EQ(title.ground().currentLevel, 5);
  EXPECT_FALSE(title.shaking());
  EXPECT_TRUE(title.prompting());
  title.tap();
  EXPECT_TRUE(title.shaking());
  EXPECT_FALSE(title.prompting());
}

// A reading that is negative or under the still tilt of 0.2 counts as 0, and a third of each
// change between counted readings is added to the level. Back and forth, 0.9, 0.1, 0.9, -0.5 count
// as 0.9, 0, 0.9, 0: four changes of 0.9, each adding 0.3, make 1.2. Held at 0.6, the first frame
// adds 0.2 and the later ones nothing.
TEST(Title, OnlyChangesOfTheTiltCount) {
  const struct {
    const char* what;
    std::vector<float> tilts;  // one a frame, the last held for the rest
    float level;
  } cases[] = {
      {"held tilted", {0.6f}, 0.2f},
      {"below the still tilt", {0.19f}, 0},
      {"tilted the other way", {-0.9f}, 0},
      {"back and forth", {0.9f, 0.1f, 0.9f, -0.5f}, 1.2f},
  };
  for (const auto& c : cases) {
    TitleRun title;
    for (const float a : c.tilts) {
      // One frame for each reading, since two readings set within one frame would be seen as a
      // single change.
      title.run.engine->setAcceleration({a, 0, 0});
      title.run.frames(1);
    }
    // The last reading is held for twenty frames. If the tilt itself were added and not its
    // change, 0.6 would go on raising the level here.
    title.run.frames(20);
    EXPECT_NEAR(title.ground().currentLevel, c.level, 1e-5f) << c.what;
    // This is 0 even for the phone still held at 0.6, so the field holds the change since the
    // frame before, not the tilt.
    EXPECT_EQ(title.ground().accelX_thisFrame, 0) << c.what;
  }
}

// Sixteen readings switching between 0.9 and 0 are sixteen changes worth 0.3 each: 4.8, still
// short of 5. The next change makes 5.1 and starts the ground.
TEST(Title, AShakeThatAddsUpToMoreThanFiveStartsIt) {
  TitleRun title;
  for (int i = 0; i < 16; ++i) {
    title.run.engine->setAcceleration({i % 2 ? 0.0f : 0.9f, 0, 0});
    title.run.frames(1);
  }
  EXPECT_NEAR(title.ground().currentLevel, 4.8f, 1e-4f);
  EXPECT_FALSE(title.shaking());
  // The loop above ended on a reading of 0, so starting again at 0.9 is a real change and not a
  // repeat.
  for (int i = 0; i < 2; ++i) {
    title.run.engine->setAcceleration({i % 2 ? 0.0f : 0.9f, 0, 0});
    title.run.frames(1);
  }
  EXPECT_TRUE(title.shaking());
}

// ---- the title by language, and the way into the city ----

TEST(Title, ShowsTheTitleOfTheSystemLanguageThenOpensTheCity) {
  // Each row names the title that must play its clip and the one that must play none. Simplified
  // Chinese and Japanese get the English title, so a tag that merely starts with zh is not enough
  // for the Chinese one.
  const struct {
    const char* lang;
    const char* shown;
    const char* clip;
    const char* hidden;
  } cases[] = {
      {"zh-TW", "title-CBig", "title_C", "title-EBig"}, {"zh-Hant", "title-CBig", "title_C", "title-EBig"},
      {"en", "title-EBig", "title_E", "title-CBig"},    {"zh-CN", "title-EBig", "title_E", "title-CBig"},
      {"ja", "title-EBig", "title_E", "title-CBig"},
  };
  for (const auto& c : cases) {
    TitleRun title(inLanguage(c.lang));
    // Six taps take the level to 6, past the limit of 5, whatever the language.
    for (int i = 0; i < 6; ++i) title.tap();
    title.run.frames(60);
    EXPECT_EQ(title.playing(c.shown), c.clip) << c.lang;
    EXPECT_EQ(title.playing(c.hidden), "") << c.lang;
    EXPECT_TRUE(title.shaking()) << c.lang;
    // These 180 frames cross the change of scene. The title's objects belong to the old scene, so
    // what follows asks the engine alone.
    title.run.frames(6 * 30);
    EXPECT_EQ(title.run.engine->scene().name(), "scene-main") << c.lang;
    EXPECT_EQ(title.run.failedLookups(), 0) << c.lang;
  }
}

TEST(Title, RumblesAsTheGroundStartsShakingAndStingsAsTheTitleLands) {
  TitleRun title;
  // Searches every call recorded since the run began, so an answer of true stays true. That is why
  // the sting has to be checked as absent before the sixty frames and as present after them;
  // together the two checks fix its place after the rumble.
  const auto played = [&](const std::string& clip) {
    for (const auto& call : title.run.audio.calls())
      if (call.clip == clip && call.kind == app::RecordingAudio::Kind::Play) return true;
    return false;
  };
  for (int i = 0; i < 6; ++i) title.tap();
  EXPECT_TRUE(played("title_rumble"));
  EXPECT_FALSE(played("BGMstart"));
  title.run.frames(60);
  EXPECT_TRUE(played("BGMstart"));
}

// ---- language ----

TEST(Language, TraditionalChineseIsScriptHantOrTaiwanHongKongMacauWithoutHans) {
  // A written script outweighs the region: zh-Hant-CN is traditional although zh-CN is not, and
  // zh-Hans-HK is not although zh-HK is. The region counts only with the language zh, so en-TW is
  // false, and an underscore separates the parts as well as a hyphen does.
  const struct {
    const char* tag;
    bool traditional;
  } cases[] = {{"zh-TW", true},      {"zh-Hant", true}, {"zh-HK", true},    {"zh-MO", true},
               {"zh-Hant-CN", true}, {"zh-CN", false},  {"zh-Hans", false}, {"zh-Hans-HK", false},
               {"zh", false},        {"ja", false},     {"en", false},      {"en-TW", false},
               {"zh_TW", true}};
  for (const auto& c : cases) EXPECT_EQ(host::isTraditionalChinese(c.tag), c.traditional) << c.tag;
}

// Every text widget the Chinese tables set: owner ("" for a lookup by name, else the object the
// path is relative to), path, text.
struct ChineseText {
  const char* owner;
  const char* path;
  const char* text;
};

// The texts are compared whole, so the spaces inside and around them are part of what is expected.
// Both the Chinese test and the test of the other languages walk this table, so a row added here
// is checked by both.
const ChineseText kTables[] = {
    // UI
    {"", "Button fix/Text", " 修復   "},
    {"", "Button skip/Text", "  跳過  "},
    {"", "t_Wait_or_Click", "    搖晃手機或點擊"},
    // menu01
    {"/Canvas-top/switchMenu", "AutoMenu/Title/Text", "自 動 地 震"},
    {"/Canvas-top/switchMenu", "AutoMenu/Text-01", "自動產生地震"},
    {"/Canvas-top/switchMenu", "AutoMenu/Text-02", "請選擇地震級數"},
    {"/Canvas-top/switchMenu", "AutoMenu/Button_magnitude10/needmoreE/Text-need", "需要"},
    {"/Canvas-top/switchMenu", "AutoMenu/Button_magnitude10/needmoreE/Text-more", "更多"},
    // menu02
    {"Menu02", "Super Shake/Title/Text", "超級震波"},
    {"Menu02", "Super Shake2/Title/Text", "超級震波"},
    {"Menu02", "Valcano/tips", "連續點擊火山以導致火山噴發"},
    {"Menu02", "Valcano/Title/Text", "火 山"},
    {"Menu02", "Valcano02/Title/Text", "火 山"},
    {"Menu02", "Super Shake/Text-Pay", "需付出"},
    {"Menu02", "Super Shake2/Text-Pay", "需付出"},
    {"Menu02", "Super Shake2/Text_need more", "能量不足"},
    {"Menu02", "Super Shake/tips", "增加點擊時的破壞力"},
    {"Menu02", "Valcano/Text-Pay", "需付出"},
    {"Menu02", "Valcano02/Text-Pay", "需付出"},
    {"Menu02", "Valcano02/Text_need more", "能量不足"},
    {"Menu02", "fault/Title/Text", "斷  層"},
    {"Menu02", "fault 02/Title/Text", "斷  層"},
    {"Menu02", "fault/Text-fault", "斷 層"},
    {"Menu02", "fault 02/Text-fault", "斷 層"},
    {"Menu02", "fault/Text-Pay", "付出"},
    {"Menu02", "fault 02/Text-Pay", "付出"},
    {"Menu02", "fault 02/Text_need more", "能量不足"},
    {"Menu02", "EQ report/Title/Text", "地 震 特 報"},
    {"Menu02", "EQ report/Text-this", "  本 次 地 震 級 數"},
    {"Menu02", "EQ report/Text-EQexp", " 地 震 經 驗 值 : +"},
    {"Menu02", "EQ report/Text-total", " 累積經驗值 : "},
    {"Menu02", "EQ report/Text-global", " 世 界 排 名 : "},
    {"Menu02", "EQ report/T-rank", "需登入以取得排名"},
    {"Menu02", "DailyE_menu/Title/Text", "累 積 能 量"},
    {"Menu02", "DailyE_menu/Text_last quake", "上一次地震"},
    {"Menu02", "DailyE_menu/Text_days", "天"},
    {"Menu02", "DailyE_menu/Text_hours", "小時以前"},
    {"Menu02", "DailyE_menu/Text_Eaccum", "累積能量"},
    {"Menu02", "DailyG_menu/Title/Text", "城 市 收 入"},
    {"Menu02", "DailyG_menu/Text_revenue", "每日城市收入"},
    // menu03
    {"/Canvas-top/Menu03", "addGold/Title/Text", "資 金"},
    {"/Canvas-top/Menu03", "addEnergy/Title/Text", "能 量"},
    {"/Canvas-top/Menu03", "lowBatteryMenu/Title/Text", "提 示"},
    {"/Canvas-top/Menu03", "addGold/Text-T11", "看廣告以取得資金"},
    {"/Canvas-top/Menu03", "addGold ok/Text-T11", "已得到資金"},
    {"/Canvas-top/Menu03", "addGold/text_loading", "讀取中"},
    {"/Canvas-top/Menu03", "addEnergy/text_loadingE", "讀取中"},
    {"/Canvas-top/Menu03", "addEnergy/Text-T11", "看廣告以取得能量"},
    {"/Canvas-top/Menu03", "addEnergy ok/Text-T11", "已得到能量"},
    {"/Canvas-top/Menu03", "NoEnergyMenu/Text-no E", "能量不足"},
    {"/Canvas-top/Menu03", "NoEnergyMenu/Text-T11", "按    以取得能量 "},
    {"/Canvas-top/Menu03", "lowBatteryMenu/Text-low", "電池電量過低"},
    {"/Canvas-top/Menu03", "lowBatteryMenu/Text-charge", "這可能導致地震無法產生,請充電"},
    // newTower
    {"switchMenu", "HouseMenu1/Title-RB/Text", "建築物替換"},
    {"switchMenu", "HouseMenu2/Title-RB/Text", "建築物替換"},
    {"switchMenu", "HouseMenu3/Title-RB/Text", "建築物替換"},
    {"switchMenu", "HouseMenu1/Button_T03/no gold", "經費不夠"},
    {"switchMenu", "HouseMenu1/Button_T04/no gold", "經費不夠"},
    {"switchMenu", "HouseMenu1/Button_T09/no gold", "經費不夠"},
    {"switchMenu", "HouseMenu1/Button_T12/no gold", "經費不夠"},
    {"switchMenu", "HouseMenu1/Button_T13/no gold", "經費不夠"},
    {"switchMenu", "HouseMenu2/Button_T01/no gold", "經費不夠"},
    {"switchMenu", "HouseMenu2/Button_T02/no gold", "經費不夠"},
    {"switchMenu", "HouseMenu2/Button_T10/no gold", "經費不夠"},
    {"switchMenu", "HouseMenu2/Button_T16/no gold", "經費不夠"},
    {"switchMenu", "HouseMenu2/Button_T17/no gold", "經費不夠"},
    {"switchMenu", "HouseMenu2/Button_T18/no gold", "經費不夠"},
    {"switchMenu", "HouseMenu3/Button_T05/no gold", "經費不夠"},
    {"switchMenu", "HouseMenu3/Button_T06/no gold", "經費不夠"},
    {"switchMenu", "HouseMenu3/Button_T11/no gold", "經費不夠"},
    {"switchMenu", "HouseMenu3/Button_T15/no gold", "經費不夠"},
    {"switchMenu", "HouseMenu3/Button_piza/no gold", "經費不夠"},
    {"switchMenu", "FixMenu/Title/Text", "修復"},
    {"switchMenu", "FixMenu02/Title/Text", "修復"},
    {"switchMenu", "FixMenu/Text-pay", "付出"},
    {"switchMenu", "FixMenu02/Text-pay", "付出"},
    {"switchMenu", "FixMenu/Text-T11", "以修復城市"},
    {"switchMenu", "FixMenu02/Text-T11", "以修復城市"},
    {"switchMenu", "FixMenu02/Text_need more", "金錢不足"},
    // the city name, by btn_name
    {"", "cityT", " 市"},
};

std::string textOf(GameRun& run, const ChineseText& t) {
  host::GameObject& o = *t.owner ? run.find(t.owner).findChild(t.path) : run.find(t.path);
  return o.get<host::Text>().text;
}

// One frame is enough on purpose: a text set later than that would flash up in English first. The
// city name's entry field is checked on its own, since its text sits in an InputField and textOf
// reads host::Text.
TEST(Language, TraditionalChineseShowsEveryTableTextFromTheFirstFrame) {
  GameRun run(inLanguage("zh-TW"));
  run.load("scene-main");
  run.frames(1);
  for (const ChineseText& t : kTables) EXPECT_EQ(textOf(run, t), t.text) << t.owner << " " << t.path;
  EXPECT_EQ(run.find("InputName").get<host::InputField>().text, "在此輸入名稱_");
  EXPECT_EQ(run.failedLookups(), 0);
}

// The scene's own texts, read from a run in English. (One engine at a time: the host has one
// current engine.)
std::vector<std::string> sceneTexts(const std::string& lang) {
  // The run ends with this function, so the texts are copied into strings that outlive its widgets
  // and the next language can have an engine of its own.
  GameRun run(inLanguage(lang));
  run.load("scene-main");
  run.frames(1);
  std::vector<std::string> texts;
  // The table's order is kept, with the entry field's text last, so index i of the result belongs
  // to row i of kTables.
  for (const ChineseText& t : kTables) texts.push_back(textOf(run, t));
  texts.push_back(run.find("InputName").get<host::InputField>().text);
  return texts;
}

// Equality with the English run shows that the language changes nothing. It would also hold if the
// English run itself showed Chinese, so each text is compared with its Chinese row as well.
TEST(Language, OtherLanguagesKeepTheScenesEnglishTexts) {
  const std::vector<std::string> english = sceneTexts("en");
  for (const char* lang : {"zh-CN", "zh-Hans", "ja"}) {
    const std::vector<std::string> shown = sceneTexts(lang);
    EXPECT_EQ(shown, english) << lang;
    // Runs over the table's rows only; the result has one more entry, the entry field, which has
    // no row.
    for (size_t i = 0; i < std::size(kTables); ++i)
      EXPECT_NE(shown[i], kTables[i].text) << lang << " " << kTables[i].path;
  }
}

}  // namespace

namespace {

// Looks at single bytes, which works for UTF-8: the bytes of a Chinese character all lie above the
// ASCII range and cannot pass for a letter.
bool hasLatinLetter(const std::string& s) {
  return std::any_of(s.begin(), s.end(),
                     [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

// Under Traditional Chinese the English widgets of the two-widget captions stay in the scene, unshown;
// the diagnostic lines keep their fixed texts in every language; the city name is the player's.
bool leftInEnglishOnPurpose(const std::string& path) {
  // Whole paths are compared, so a widget that is moved or renamed loses its exemption and has to
  // be listed again.
  for (const char* kept : {"/Canvas-top/info_Box_BG/Text_EQ Degree E", "/Canvas/UI_text/HintE/Text",
                           "/Canvas-top/Text_FPS", "/Canvas-top/current_level", "/Canvas-top/cumulative_time",
                           "/Canvas-top/oldtime", "/Canvas/CityName/InputName/cityNameText"})
    if (path == kept) return true;
  return false;
}

TEST(Language, UnderTraditionalChineseNoTextOfTheMainSceneIsLeftInEnglish) {
  GameRun run(inLanguage("zh-TW"));
  run.load("scene-main");
  run.frames(2);
  // Walks the scene's objects and not kTables, so a text that was added to the scene but to no
  // table is found too. Objects without a host::Text are passed over.
  for (const host::GameObject* o : run.engine->scene().allObjects()) {
    const auto* text = o->tryGet<host::Text>();
    if (!text || leftInEnglishOnPurpose(o->path())) continue;
    EXPECT_FALSE(hasLatinLetter(text->text)) << o->path() << ": \"" << text->text << "\"";
  }
  EXPECT_EQ(run.failedLookups(), 0);
}

TEST(Language, EveryChineseTextIsChinese) {
  const std::string lang = std::string(TREMOR_SOURCE_DIR) + "/lang";
  // The English file is read raw as the measure; the Chinese table goes through the same load by
  // language that takes a folder and a tag.
  const auto english = host::StringTable::readFile(lang + "/en.json");
  const host::StringTable chinese = host::StringTable::load(lang, "zh-TW");
  // These two stop the test at once, as checking texts of another language's table would prove
  // nothing. A text added to en.json therefore needs its Chinese entry as well.
  ASSERT_EQ(chinese.language(), "zh-TW");
  ASSERT_EQ(chinese.texts().size(), english.size());
  for (const auto& [key, text] : chinese.texts())
    EXPECT_TRUE(app::hasChinese(text)) << key << ": \"" << text << "\"";
}

// Every screen a player reaches, in both languages: each text the code asks for is in the tables
// (a missing key would be a failed lookup), and the game's own screens show the device's language.
TEST(Language, EveryScreenFindsItsTextsInBothLanguages) {
  for (const char* lang : {"en", "zh-TW"}) {
    GameRun run(inLanguage(lang));
    run.load("scene-main");
    run.frames(2);
    const std::string gold = run.find("/Canvas-top/gold").get<host::Text>().text;
    // Cuts the amount off the end and compares what stands before it. In "Gold 250" the last
    // character that is no digit is at index 4, so the first five, "Gold ", are kept.
    EXPECT_EQ(gold.substr(0, gold.find_last_not_of("0123456789") + 1), run.engine->strings.text("hud.gold"))
        << lang;
    // These buttons are pressed one by one, and the scene is loaded again after each, so that no
    // open panel lies over the next button.
    for (const char* button : {"Button_auto", "Button_Vocano", "Button_fault", "Button_wave",
                               "Button_addGold", "Button_addEnergy"}) {
      run.click(button);
      run.frames(20);
      run.engine->loadScene("scene-main");
      run.frames(2);
    }
    // A rewarded video from the add-gold panel, to its end card.
    run.click("Button_addGold");
    run.frames(20);
    run.click("adGold_btn");
    run.frames(60);
    // The countdown is read while the video still runs. It must hold Chinese in the Chinese run
    // and none in the English one, so a single comparison serves both.
    if (const host::GameObject* screen = run.engine->tryFind(services::kRewardedVideoScreenName)) {
      const std::string countdown = screen->findChild("Player/Countdown/Text").get<host::Text>().text;
      EXPECT_EQ(app::hasChinese(countdown), std::string(lang) == "zh-TW") << lang << ": " << countdown;
    }
    run.frames(900);
    // The game services' leaderboard screen.
    run.send("LeaderBoardManager", "ShowLeaderboard");
    run.frames(30);
    // A whole quake, through the repair and the report.
    testing_support::CycleDriver driver(*run.engine);
    // The driver is handed the frame step as a function, so the quake advances through the same
    // run whose lookups and log are checked below.
    driver.playOneQuake([&] { run.frames(1); });
    EXPECT_EQ(run.failedLookups(), 0) << lang;
    // The count above says that something was missing; this prints the log line that names it.
    for (const auto& line : run.engine->log.lines())
      EXPECT_EQ(line.find("is in no string table"), std::string::npos) << lang << ": " << line;
  }
}

}  // namespace
