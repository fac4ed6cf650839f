#include "game/economy/fix_done.h"

#include "game/traffic/sparkle.h"
#include "host/animator.h"
#include "host/engine.h"

namespace game {

namespace {
const host::ClassRegistration<fixDone> registration("fixDone");
}

void fixDone::registerClass(host::ClassBuilder<fixDone>& c) {
  c.method("sound_fix03", &fixDone::sound_fix03)
      .method("sound_puppy21", &fixDone::sound_puppy21)
      .method("openSkipFix", &fixDone::openSkipFix)
      .method("fixEnd", &fixDone::fixEnd)
      .method("endWelding", &fixDone::endWelding);
}

void fixDone::sound_fix03() {
  sendMessage("Button sound", "sound_fix03");
}

void fixDone::sound_puppy21() {
  sendMessage("Button sound", "sound_puppy21");
}

void fixDone::openSkipFix() {
  find("Button skip").get<host::Animator>().setBool("isWait4skip", true);
}

void fixDone::fixEnd() {
  sendMessage("GameManager", "addFixTimes");
  sendMessage("LeaderBoardManager", "openReportMenu");
}

// The sparks ask for welding while the repair flag is up, and nothing lowers it before the scene
// reloads: switching off the group's sparkles keeps the welding from sounding on under the report.
// Sparks already flying burn out.
void fixDone::endWelding() {
  host::GameObject* group = gameObject().parent();
  if (!group) return;
  for (sparkle* s : group->getAllInChildren<sparkle>()) s->enabled = false;
}

}  // namespace game
