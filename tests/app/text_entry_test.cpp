// Typing the city name: which press focuses the field, and what the field keeps of typed and handed
// over text. The desktop game and the browser's text box both go through TextEntry.
#include "app/text_entry.h"

#include <gtest/gtest.h>

#include <string>

#include "host/widgets.h"
#include "tests/support/game_run.h"

namespace {

using testing_support::GameRun;

// A field of 5 characters at (100, 100)-(300, 140) from the bottom left, and a shade over it that the
// fixture puts away.
constexpr const char* kFieldScene = R"({"name": "typing", "objects": [
  {"name": "Canvas", "components": [{"type": "canvas", "order": 10}], "children": [
    {"name": "Field", "rect": {"anchor": [0, 0], "pos": [100, 100], "size": [200, 40], "pivot": [0, 0]},
     "components": [{"type": "image", "color": "#ffffff22"},
                    {"type": "input", "text": "Tremor", "limit": 5, "textComponent": "/Canvas/Field/Label"}],
     "children": [{"name": "Label", "rect": {"anchor": [0.5, 0.5], "pos": [0, 0], "size": [190, 36], "pivot": [0.5, 0.5]},
                   "components": [{"type": "text", "text": "Tremor"}]}]},
    {"name": "Shade", "rect": {"anchor": [0.5, 0.5], "pos": [0, 0], "size": [4000, 4000], "pivot": [0.5, 0.5]},
     "components": [{"type": "image", "color": "#00000080"}]}]}]})";

struct Typing {
  GameRun game;
  app::TextEntry entry;
  Typing() {
    game.loadJson(kFieldScene);
    game.frames(1);
    game.find("/Canvas/Shade").setActive(false);
  }
  // A point (top-left origin) at `fromBottom` pixels from the screen's bottom.
  host::Vec2 at(float x, float fromBottom) {
    return {x, static_cast<float>(game.engine->screenHeight()) - fromBottom};
  }
  host::InputField& field() { return game.get<host::InputField>("/Canvas/Field"); }
  std::string label() { return game.get<host::Text>("/Canvas/Field/Label").text; }
};

// Brings the shade back (an inactive object is not found by path, so through the scene's list).
void shade(Typing& t) {
  for (host::GameObject* o : t.game.engine->scene().allObjects())
    if (o->name() == "Shade") o->setActive(true);
}

TEST(TextEntry, APressFocusesTheFieldOnlyWhereItIsTheTopmostWidget) {
  struct Case {
    const char* name;
    float x, fromBottom;
    bool shaded, focused;
  };
  const Case cases[] = {
      {"on the field", 200, 120, false, true},
      {"on its label", 150, 125, false, true},
      {"beside it", 350, 120, false, false},
      {"on the field under a shade", 200, 120, true, false},
  };
  for (const Case& c : cases) {
    Typing t;
    if (c.shaded) shade(t);
    t.entry.press(*t.game.engine, t.at(c.x, c.fromBottom));
    EXPECT_EQ(t.entry.active(), c.focused) << c.name;
    EXPECT_EQ(t.field().focused, c.focused) << c.name;
    EXPECT_EQ(app::fieldAt(*t.game.engine, t.at(c.x, c.fromBottom)) != nullptr, c.focused) << c.name;
  }
}

TEST(TextEntry, TextHandedOverOrTypedKeepsTheLimitInCharactersAndShowsInTheLabel) {
  Typing t;
  t.entry.replace("Taipei");  // nothing is focused: nothing changes
  EXPECT_EQ(t.field().text, "Tremor");
  t.entry.press(*t.game.engine, t.at(200, 120));
  ASSERT_TRUE(t.entry.active());

  t.entry.replace("台北市東區大安");
  EXPECT_EQ(t.field().text, "台北市東區");
  EXPECT_EQ(t.label(), "台北市東區");
  t.entry.type("x");  // a full field takes no more
  EXPECT_EQ(t.field().text, "台北市東區");
  t.entry.backspace();
  t.entry.type("中");
  EXPECT_EQ(t.label(), "台北市東中");
  t.entry.replace("");
  EXPECT_EQ(t.label(), "");
}

TEST(TextEntry, TypingEndsWhenTheFieldGoesWithItsScene) {
  Typing t;
  t.entry.press(*t.game.engine, t.at(200, 120));
  ASSERT_TRUE(t.entry.active());
  t.game.loadJson(R"({"name": "next", "objects": []})");
  t.game.frames(1);
  EXPECT_FALSE(t.entry.active());
  EXPECT_EQ(t.entry.focused(), nullptr);
  t.entry.replace("Taipei");  // no field to write into, and nothing to crash on
}

// The scene lists its fields for the presses and the browser's text box: a field destroyed leaves
// the list with its object, and a press after that finds none.
TEST(TextEntry, TheScenesFieldsAreTheLiveOnes) {
  Typing t;
  const auto& fields = t.game.engine->scene().inputFields();
  ASSERT_EQ(fields.size(), 1u);
  EXPECT_EQ(fields[0], &t.field());
  t.game.engine->destroy(t.game.find("/Canvas/Field"));
  t.game.frames(1);
  EXPECT_TRUE(fields.empty());
  t.entry.press(*t.game.engine, t.at(200, 120));
  EXPECT_FALSE(t.entry.active());
}

}  // namespace
