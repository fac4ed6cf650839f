/*
 * Builds the simulated advert as a tree of named widgets and redraws it from the elapsed time
 * alone. showRewardedVideoScreen creates the tree once, with the towers and the progress fill at
 * zero size and the countdown empty. drawRewardedVideoScreen then finds those widgets by name and
 * sets their sizes and texts, so the names used in building and drawing must match. Input goes the
 * other way: the close button sets a flag on the root's behaviour, and rewardedVideoClosePressed
 * reads it.
 */
#include "services/rewarded_video_screen.h"

#include <algorithm>
#include <cmath>

#include "host/device.h"
#include "host/engine.h"
#include "host/format.h"
#include "host/registry.h"
#include "host/widgets.h"

namespace services {

namespace {

// The player's close button marks the press; the service reads it in its next pump.
class RewardedVideoScreen : public host::Behaviour {
 public:
  // Nothing here sets this back to false, so a press stays visible until the next poll; each new
  // screen gets its own behaviour and starts unpressed.
  bool closePressed = false;

  void close() { closePressed = true; }

  // The close button refers to its action by the string "close", so the name registered here must
  // stay equal to the one in buildControls.
  static void registerClass(host::ClassBuilder<RewardedVideoScreen>& c) {
    c.field("closePressed", &RewardedVideoScreen::closePressed);
    c.method("close", &RewardedVideoScreen::close);
  }
};

const host::ClassRegistration<RewardedVideoScreen> registration("RewardedVideoScreen");

// The network's own look: a dark player around a bright, warm advert of a city going up.
constexpr host::Color kShade{0.02f, 0.03f, 0.05f, 0.86f};
constexpr host::Color kPlayer{0.08f, 0.11f, 0.16f, 1};
constexpr host::Color kPlayerBottom{0.04f, 0.06f, 0.09f, 1};
constexpr host::Color kSkyTop{1, 0.8f, 0.52f, 1};
constexpr host::Color kSkyBottom{1, 0.52f, 0.4f, 1};
constexpr host::Color kSun{1, 0.95f, 0.74f, 1};
constexpr host::Color kEarth{0.42f, 0.33f, 0.23f, 1};
constexpr host::Color kBadge{0.96f, 0.77f, 0.26f, 1};
constexpr host::Color kPill{0, 0, 0, 0.55f};
constexpr host::Color kTrack{1, 1, 1, 0.2f};
constexpr host::Color kInk{1, 1, 1, 1};
constexpr host::Color kInkDark{0.2f, 0.14f, 0.1f, 1};
constexpr host::Color kCard{1, 0.98f, 0.94f, 1};
constexpr host::Color kEarned{0.36f, 0.72f, 0.36f, 1};
constexpr host::Color kClose{1, 1, 1, 0.88f};

constexpr float kWidth = 1000, kHeight = 562;
constexpr float kStageWidth = 960, kStageHeight = 440, kGround = 56;
constexpr float kBarWidth = 940;

// The advert's buildings: x of the centre, width, full height and colour; they rise one by one.
struct Tower {
  float x, width, height;
  host::Color color;
};
constexpr Tower kTowers[] = {
    {-360, 110, 120, {0.95f, 0.77f, 0.55f, 1}}, {-240, 90, 175, {0.91f, 0.66f, 0.49f, 1}},
    {-130, 120, 215, {0.56f, 0.76f, 0.9f, 1}},  {0, 100, 150, {0.96f, 0.86f, 0.69f, 1}},
    {120, 130, 195, {0.85f, 0.55f, 0.42f, 1}},  {250, 90, 135, {0.94f, 0.73f, 0.48f, 1}},
    {360, 110, 170, {0.9f, 0.81f, 0.64f, 1}},
};
constexpr host::Color kWindow{1, 0.96f, 0.76f, 1};
constexpr float kWindowWidth = 18, kWindowHeight = 22, kWindowPitch = 40, kWindowTop = 24;
// Tower i starts at 0.45 * i seconds and takes 1.1 to rise. The seventh starts at 2.7 and is done
// at 3.8, inside the five-second video; more towers or longer delays must still fit.
constexpr float kTowerDelay = 0.45f, kTowerRise = 1.1f;

// Creates a child of `parent` with its placement set. The pivot decides which way a widget grows
// when its size changes later, so the resized ones pass their own instead of the centred default.
host::GameObject& widget(host::Scene& scene, host::GameObject& parent, const std::string& name,
                         host::Vec2 anchor, host::Vec2 pos, host::Vec2 size,
                         host::Vec2 pivot = {0.5f, 0.5f}) {
  host::GameObject& o = scene.create(name, &parent);
  auto& r = o.add<host::RectTransform>();
  r.anchor = anchor;
  r.anchoredPosition = pos;
  r.size = size;
  r.pivot = pivot;
  return o;
}

// Hits are off by default so that decoration does not swallow presses; the shade, the player and
// the close button turn them on.
host::Image& paint(host::GameObject& o, host::Color color, float corner, bool takesHits = false) {
  auto& image = o.add<host::Image>();
  image.color = color;
  image.corner = corner;
  image.raycastTarget = takesHits;
  return image;
}

// A text that lets presses through to what lies under it.
host::Text& write(host::GameObject& o, const std::string& value, float size, host::Color color,
                  host::Text::Align align = host::Text::Align::Center, bool bold = false) {
  paint(o, {0, 0, 0, 0}, 0);
  auto& t = o.add<host::Text>();
  t.text = value;
  t.fontSize = size;
  t.color = color;
  t.align = align;
  t.bold = bold;
  return t;
}

const std::string& say(const host::Engine& engine, const char* key) {
  return engine.strings.text(key);
}

// Smooth start and stop between 0 and 1: 0.25 gives 0.0625 * 2.5 = 0.156, and 0.5 gives 0.5. The
// clamp keeps a tower flat before its turn and at full height afterwards.
float eased(float u) {
  u = std::clamp(u, 0.0f, 1.0f);
  return u * u * (3 - 2 * u);
}

void buildStage(const host::Engine& engine, host::Scene& scene, host::GameObject& player) {
  host::GameObject& stage =
      widget(scene, player, "Stage", {0.5f, 1}, {0, -20}, {kStageWidth, kStageHeight}, {0.5f, 1});
  paint(stage, kSkyTop, 12).gradientBottom = kSkyBottom;
  paint(widget(scene, stage, "Sun", {0.5f, 0}, {300, 250}, {120, 120}), kSun, 60);
  for (size_t i = 0; i < std::size(kTowers); ++i) {
    const Tower& t = kTowers[i];
    // The bottom pivot at the ground line makes the tower grow upwards when drawing changes its
    // height from 0. The number in its name is the table index plus one, which drawing uses to
    // find it again.
    host::GameObject& tower = widget(scene, stage, "Tower" + std::to_string(i + 1), {0.5f, 0}, {t.x, kGround},
                                     {t.width, 0}, {0.5f, 0});
    paint(tower, t.color, 6).gradientBottom = {t.color.r * 0.85f, t.color.g * 0.85f, t.color.b * 0.85f, 1};
    // Windows hang from the top, so the building seems to come up out of the ground.
    const int rows = static_cast<int>((t.height - kWindowTop) / kWindowPitch);
    // The row count is cut to a whole number: the 215-high tower gives (215 - 24) / 40 = 4.775, so
    // 4 rows and 8 windows, and the 120-high one gives 2 rows.
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < 2; ++c)
        paint(widget(scene, tower, "Window" + std::to_string(r * 2 + c + 1), {0.5f, 1},
                     {(c == 0 ? -1 : 1) * t.width / 4, -kWindowTop - r * kWindowPitch},
                     {kWindowWidth, kWindowHeight}, {0.5f, 1}),
              kWindow, 3);
  }
  // The strip is kGround high, so its top edge is the line on which the towers stand.
  host::GameObject& earth =
      widget(scene, stage, "Earth", {0.5f, 0}, {0, 0}, {kStageWidth, kGround}, {0.5f, 0});
  paint(earth, kEarth, 0);
  host::Text& headline = write(widget(scene, stage, "Headline", {0.5f, 1}, {0, -96}, {900, 80}),
                               say(engine, "video.headline"), 58, kInk, host::Text::Align::Center, true);
  headline.outline = true;
  write(widget(scene, stage, "Subline", {0.5f, 1}, {0, -154}, {900, 36}), say(engine, "video.subline"), 24,
        kInk);
}

void buildControls(const host::Engine& engine, host::Scene& scene, host::GameObject& root,
                   host::GameObject& player) {
  host::GameObject& badge = widget(scene, player, "Badge", {0, 1}, {60, -46}, {64, 32});
  paint(badge, kBadge, 8);
  write(widget(scene, badge, "Text", {0.5f, 0.5f}, {0, 0}, {60, 30}), say(engine, "video.badge"), 20,
        kInkDark, host::Text::Align::Center, true);
  host::GameObject& pill = widget(scene, player, "Countdown", {0, 1}, {250, -46}, {280, 40});
  paint(pill, kPill, 20);
  // Left empty because the first draw, made right after the screen is built, fills it in.
  write(widget(scene, pill, "Text", {0.5f, 0.5f}, {0, 0}, {270, 36}), "", 22, kInk, host::Text::Align::Center,
        true);

  host::GameObject& close = widget(scene, player, "Close", {1, 1}, {-46, -46}, {52, 52});
  paint(close, kClose, 26, true);
  // The target is the root, not the button, because the behaviour with the close method sits
  // there.
  close.add<host::Button>().onClick.push_back({host::ObjectRef(&root), "close", false, 0});
  write(widget(scene, close, "Text", {0.5f, 0.5f}, {0, 0}, {48, 48}), "✕", 28, kInkDark,
        host::Text::Align::Center, true);

  host::GameObject& bar = widget(scene, player, "Progress", {0.5f, 0}, {0, 66}, {kBarWidth, 12});
  paint(bar, kTrack, 6);
  // The pivot on the left edge lets the fill widen to the right as its width goes from 0 to
  // kBarWidth.
  paint(widget(scene, bar, "Fill", {0, 0.5f}, {0, 0}, {0, 12}, {0, 0.5f}), kBadge, 6);
}

// Adds the card to a player that is already on show; the caller makes sure this happens once per
// screen.
void showEndCard(host::Engine& engine, host::GameObject& player) {
  host::Scene& scene = engine.scene();
  host::GameObject& card = widget(scene, player, "EndCard", {0.5f, 0.5f}, {0, -40}, {520, 220});
  paint(card, kCard, 24).shadow = true;
  host::GameObject& tick = widget(scene, card, "Tick", {0.5f, 1}, {0, -70}, {84, 84});
  paint(tick, kEarned, 42);
  write(widget(scene, tick, "Text", {0.5f, 0.5f}, {0, 0}, {80, 80}), "✔", 48, kInk, host::Text::Align::Center,
        true);
  write(widget(scene, card, "Text", {0.5f, 0}, {0, 44}, {480, 50}), say(engine, "video.rewarded"), 34,
        kInkDark, host::Text::Align::Center, true);
}

}  // namespace

host::GameObject& showRewardedVideoScreen(host::Engine& engine, host::GameObject& layer) {
  host::Scene& scene = engine.scene();
  host::GameObject& root = scene.create(kRewardedVideoScreenName, &layer);
  // Must be on the root: both the button's click target and rewardedVideoClosePressed look for the
  // behaviour there.
  root.addComponent(host::ClassRegistry::instance().find("RewardedVideoScreen")->make());
  // The shade takes every press meant for the game below.
  paint(widget(scene, root, "Shade", {0.5f, 0.5f}, {0, 0}, {4000, 4000}), kShade, 0, true);
  host::GameObject& player = widget(scene, root, "Player", {0.5f, 0.5f}, {0, 0}, {kWidth, kHeight});
  paint(player, kPlayer, 20, true).gradientBottom = kPlayerBottom;
  player.get<host::Image>().shadow = true;
  buildStage(engine, scene, player);
  buildControls(engine, scene, root, player);
  return root;
}

// Keeps no state between calls except the widgets themselves, so any `elapsed` can be drawn
// directly. The end card is the exception: once added, it stays.
void drawRewardedVideoScreen(host::Engine& engine, host::GameObject& screen, float elapsed, float length,
                             bool rewarded) {
  host::GameObject& player = screen.findChild("Player");
  host::GameObject& stage = player.findChild("Stage");
  for (size_t i = 0; i < std::size(kTowers); ++i) {
    // At 1.45 seconds the third tower (i = 2) is at (1.45 - 0.9) / 1.1 = 0.5 of its rise, so it
    // stands 0.5 * 215 = 107.5 high.
    const float rise = eased((elapsed - kTowerDelay * static_cast<float>(i)) / kTowerRise);
    const float height = kTowers[i].height * rise;
    host::GameObject& tower = stage.findChild("Tower" + std::to_string(i + 1));
    // At a height of 107.5 the second row, whose lower edge is 64 + 22 = 86 below the roof, is
    // shown, while the third, at 104 + 22 = 126, stays hidden. Each child of a tower is treated as
    // a window, so anything else added there needs an Image and a RectTransform too.
    tower.get<host::RectTransform>().size.y = height;
    // A window shows once the building has risen past it.
    for (host::GameObject* window : tower.children())
      window->get<host::Image>().enabled =
          -window->get<host::RectTransform>().anchoredPosition.y + kWindowHeight < height;
  }
  // A length of zero counts as finished, which also avoids dividing by it. At 2.5 of 5 seconds the
  // bar is 470 wide.
  const float done = length > 0 ? std::clamp(elapsed / length, 0.0f, 1.0f) : 1.0f;
  player.findChild("Progress/Fill").get<host::RectTransform>().size.x = kBarWidth * done;
  host::Text& countdown = player.findChild("Countdown/Text").get<host::Text>();
  if (rewarded) {
    countdown.text = say(engine, "video.rewarded");
    // This branch runs on every frame after the reward, so the check keeps a second card from
    // being stacked on the first.
    if (!player.findRelative("EndCard")) showEndCard(engine, player);
    return;
  }
  // Rounds up, so 3.2 of 5 seconds elapsed reads 2, and stops at 1 so that the countdown never
  // shows 0 before the reward.
  const float secondsLeft = std::max(1.0f, std::ceil(length - elapsed));
  countdown.text = engine.strings.fill("video.rewardIn", host::formatNumber(secondsLeft));
}

bool rewardedVideoClosePressed(const host::GameObject& screen) {
  return screen.get<RewardedVideoScreen>().closePressed;
}

}  // namespace services
