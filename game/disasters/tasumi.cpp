/*
 * Carries out the side effects of the wave as separate steps bound by name. The steps that depend
 * on strength read maxEQ from the UI on "Main Camera", and the last one hands over to the repair
 * through the shakeDegreeUI on the same object.
 */
#include "game/disasters/tasumi.h"

#include "game/economy/leader_board_manager.h"
#include "game/quake/shake_degree_ui.h"
#include "game/quake/ui.h"
#include "host/widgets.h"

namespace game {

namespace {
const host::ClassRegistration<tasumi> registration("tasumi");

constexpr host::Vec3 kCalmPosition{-0.184f, -0.6f, 0};
constexpr int kBoatScore = 20;
constexpr int kBigBoatBonus = 30;
}  // namespace

void tasumi::registerClass(host::ClassBuilder<tasumi>& c) {
  c.field("tasumi_ani", &tasumi::tasumi_ani);
  c.method("sound_tasumi", &tasumi::sound_tasumi)
      .method("sound_BigBoat", &tasumi::sound_BigBoat)
      .method("show_BigBoat", &tasumi::show_BigBoat)
      .method("tasumi_stop", &tasumi::tasumi_stop);
}

void tasumi::awake() {
  find("/tasumi").setPosition(kCalmPosition);
}

void tasumi::sound_tasumi() {
  sendMessage("Button sound", "sound_tasumi");
}

void tasumi::sound_BigBoat() {
  if (find("Main Camera").get<UI>().maxEQ > 9) sendMessage("Button sound", "sound_BigBoat");
}

// The boat scores after every wave; a magnitude-10 wave swaps in the big boat for a bonus.
void tasumi::show_BigBoat() {
  // A maxEQ of 9 adds 20 and leaves at the test below; a maxEQ of 10 adds 20 and then 30, so 50 in
  // all.
  addExperience(find("/LeaderBoardManager").get<LeaderBoardManager>().playerScore, kBoatScore);
  if (!(find("Main Camera").get<UI>().maxEQ > 9)) return;
  addExperience(find("/LeaderBoardManager").get<LeaderBoardManager>().playerScore, kBigBoatBonus);
  // The ordinary boat disappears piece by piece, through its renderer, star and text, while its
  // object stays active. The big boat is a child object that is activated whole.
  find("/tasumi/wave_base-01/boat").get<host::Renderer>().enabled = false;
  find("/tasumi/wave_base-01/boat/scoreObject/Canvas/star").get<host::Image>().enabled = false;
  find("/tasumi/wave_base-01/boat/scoreObject/Canvas/Text").get<host::Text>().text = "";
  findChild("Big_Boat").setActive(true);
}

// The wave stops where it is, and only now may the repair begin.
void tasumi::tasumi_stop() {
  tasumi_ani->enabled = false;
  find("Button fix").get<host::Animator>().setBool("isWait4fix", true);
  // While this flag is set, closing a gold panel does not bring the shake prompt back.
  find("Main Camera").get<shakeDegreeUI>().isFixing = true;
}

}  // namespace game
