// Every object, path and tag that the game's code looks up exists in the shipped scenes with the
// components the code asks of it.
#include <gtest/gtest.h>

#include "host/animator.h"
#include "host/audio.h"
#include "host/physics.h"
#include "host/widgets.h"
#include "tests/support/game_run.h"

namespace {

using testing_support::GameRun;

// One row of a scene table. The path goes to the engine's lookup exactly as written, and kinds
// lists what the object found there must carry. An empty kinds list is valid and asks only that
// the object exists, as with "/Main Camera".
struct Expect {
  const char* path;
  std::vector<const char*> kinds;  // component kinds: widget kinds or behaviour class names
};

// Takes kind as a std::string so that == compares text. The tables hold const char* values, and
// comparing two of those directly would compare addresses.
bool hasKind(const host::GameObject& o, const std::string& kind) {
  // "renderer" is the one kind that a child may satisfy, so a parent that only groups drawn parts
  // still passes. This branch always returns, so the word is never compared with a component's
  // kindName.
  if (kind == "renderer")
    return o.tryGet<host::Renderer>() || !o.getAllInChildren<host::Renderer>(true).empty();
  // Other kinds must sit on the object itself and match kindName exactly, including case. "sprite"
  // has a second way to match: the dynamic_cast accepts a host::SpriteRenderer or a class derived
  // from it, whatever its kindName returns. An object without components falls through to false.
  for (const auto& c : o.components())
    if (kind == c->kindName() || (kind == "sprite" && dynamic_cast<host::SpriteRenderer*>(c.get())))
      return true;
  return false;
}

// Checks rows in table order. It must keep returning void, because a failing ASSERT_NE leaves the
// function with a plain return.
void checkAll(GameRun& run, const std::vector<Expect>& table) {
  for (const Expect& e : table) {
    host::GameObject* o = run.engine->tryFind(e.path);
    // Guards the dereference below. A missing object ends this call, so later rows go unchecked
    // until it is found, but the calling test carries on after checkAll.
    ASSERT_NE(o, nullptr) << e.path;
    // EXPECT_TRUE does not stop the loop, so one run reports each kind an object lacks. "Main
    // Camera" has five kinds and gets five separate checks; an empty list gets none.
    for (const char* kind : e.kinds) EXPECT_TRUE(hasKind(*o, kind)) << e.path << " lacks " << kind;
  }
}

TEST(SceneContract, MainSceneHoldsEveryNamedObject) {
  GameRun run;
  run.load("scene-main");
  // Some objects appear under two spellings, such as "energy" and "/Canvas-top/energy". Each
  // spelling is a separate lookup, so one passing does not vouch for the other. Kinds are listed
  // on just one of the rows.
  checkAll(run, {
                    {"Main Camera", {"camera", "UI", "shakeDegreeUI", "userData", "EQsound"}},
                    {"/Main Camera", {}},
                    {"GameManager", {"GameManager"}},
                    {"LeaderBoardManager", {"LeaderBoardManager"}},
                    {"/LeaderBoardManager", {}},
                    {"CountDown", {"CountDown", "animator"}},
                    {"Button sound", {"soundFX"}},
                    {"energy", {"energy", "text"}},
                    {"/Canvas-top/energy", {}},
                    {"gold", {"gold", "text"}},
                    {"/Canvas-top/gold", {}},
                    {"switchMenu", {"newTower", "animator"}},
                    {"Menu02", {"menu02", "animator"}},
                    {"Menu03", {"animator"}},
                    {"TrainGroup", {"train"}},
                    {"CarsA", {"new_car", "collider"}},
                    {"CarsB", {"new_CarB", "collider"}},
                    {"Button_auto", {"btn_auto", "button"}},
                    {"/Canvas/Button_auto", {}},
                    {"Button_change", {"btn_changeHouse", "button"}},
                    {"Button_move", {"btn_editHouse", "button"}},
                    {"Button_fault", {"btn_fault", "button"}},
                    {"Button_Vocano", {"btn_volcano", "button"}},
                    {"Button_wave", {"btn_wave", "button"}},
                    {"Button_addEnergy", {"btn_addEnergy", "button"}},
                    {"Button_addGold", {"btn_addGold", "button"}},
                    {"Button_leaderB", {"button"}},
                    {"Button fix", {"animator"}},
                    {"Button skip", {"animator"}},
                    {"Button Sound2", {"animator"}},
                    {"adEnergy_btn", {"button", "image"}},
                    {"adGold_btn", {"button", "image"}},
                    {"adGold_btn_R", {"button", "image"}},
                    {"/Canvas-top/switchMenu/AutoMenu/ok/OkButton", {"image"}},
                    {"needmoreE", {}},
                    {"AutoMenu/Button_magnitude10/needmoreE", {}},
                    {"InputName", {"input"}},
                    {"Box_energy_text", {"text"}},
                    {"Box_money_text", {"text"}},
                    {"VcountText", {"text"}},
                    {"FcountText", {"text"}},
                    {"WcountText", {"text"}},
                    {"cityT", {"text"}},
                    {"cityNameText", {"text"}},
                    {"cumulative_time", {"text"}},
                    {"oldtime", {"text"}},
                    {"current_level", {"text"}},
                    {"t_Wait_or_Click", {"text"}},
                    {"Button fix/Text", {"text"}},
                    {"Button skip/Text", {"text"}},
                    {"Text_EQ Degree E", {"text"}},
                    {"Text_EQ Degree C", {"text"}},
                    {"info_Box_BG", {"image"}},
                    {"text_loading", {"text"}},
                    {"text_loadingE", {"text"}},
                    {"text_loading_R", {"text"}},
                    {"wait4shake", {"animator"}},
                    {"UI_text", {"animator"}},
                    {"active_ChangeMode", {"animator"}},
                    {"active_editMode", {"animator"}},
                    {"/tasumi", {}},
                    {"wave_base-01", {"animator"}},
                    {"/tasumi/wave_base-01/boat", {"renderer"}},
                    {"/tasumi/wave_base-01/boat/scoreObject/Canvas/star", {"image"}},
                    {"/tasumi/wave_base-01/boat/scoreObject/Canvas/Text", {"text"}},
                    {"volcan", {"animator"}},
                    {"volcan-smoke", {"animator"}},
                    {"volcan_Mask", {}},
                    {"cracks_L2", {"sprite"}},
                    {"cracks_M", {"sprite"}},
                    {"cracks_R2", {"sprite"}},
                    {"Fix_group_3", {"renderer"}},
                    {"Fix_group_5", {"renderer"}},
                    {"Fix_group_7", {"renderer"}},
                    {"Fix_group", {"renderer"}},
                    {"crane34", {"clipPlayer"}},
                    {"crane56", {"clipPlayer"}},
                    {"crane78", {"clipPlayer"}},
                    {"craneB", {"clipPlayer"}},
                });
  // Objects found by relative paths below their owners, active or not.
  EXPECT_NE(run.find("/tasumi").findRelative("wave_base-01/boat"), nullptr);
  // These two are matched by bare name while walking the scene's object list, not through tryFind.
  // With |= a flag stays true once set, so later objects with other names cannot clear it.
  bool bigBoat = false, particleRock = false;
  for (host::GameObject* o : run.engine->scene().allObjects()) {
    bigBoat |= o->name() == "Big_Boat";
    particleRock |= o->name() == "Particle rock";
  }
  EXPECT_TRUE(bigBoat);
  EXPECT_TRUE(particleRock);
  // A tag passes when at least one object carries it; the number and kind of those objects are not
  // checked. The tag is streamed into the message because the failed expression alone would not
  // show which one was empty.
  for (const char* tag : {"buildings", "fix", "sparkle3", "sparkle5", "sparkle7", "sparkle9", "autoMenu",
                          "wave", "triggerT1", "triggerT2", "triggerT3", "btnTower", "bridge"})
    EXPECT_FALSE(run.engine->scene().findWithTag(tag).empty()) << tag;
}

// Loads its own GameRun, so nothing found here depends on the main scene.
TEST(SceneContract, TitleSceneHoldsEveryNamedObject) {
  GameRun run;
  run.load("scene-title");
  // "wait4shake" and "Menu03" are also in the main scene's table. Renaming either object means
  // updating both tables.
  checkAll(run, {{"earth-06", {"opening", "clipPlayer", "audio"}},
                 {"title-EBig", {"clipPlayer"}},
                 {"title-CBig", {"clipPlayer"}},
                 {"wait4shake", {"animator"}},
                 {"Menu03", {"animator"}}});
}

}  // namespace
