/*
 * Lays a leaderboard over the running scene as a tree of widgets and hands back its root object.
 * The entries are expected in rank order; showLeaderboardScreen picks which to list, addRow gives
 * each a place and a background, and columns writes the three texts, for the header as well. No
 * state of the screen is kept here between calls: an earlier overlay is found by its name in the
 * scene. Closing also works through names, since the button calls a registered method of the
 * behaviour on the root.
 */
#include "services/leaderboard_screen.h"

#include <algorithm>

#include "host/device.h"
#include "host/engine.h"
#include "host/format.h"
#include "host/registry.h"
#include "host/widgets.h"

namespace services {

namespace {

// The screen's close button runs this behaviour's `close`, which removes the overlay.
class GameServicesScreen : public host::Behaviour {
 public:
  void close() { destroy(gameObject()); }

  // The close button names this method by the string "close", so the name registered here and the
  // one in its onClick must change together.
  static void registerClass(host::ClassBuilder<GameServicesScreen>& c) {
    c.method("close", &GameServicesScreen::close);
  }
};

// showLeaderboardScreen looks the class up by this same string to attach it to the root.
const host::ClassRegistration<GameServicesScreen> registration("GameServicesScreen");

// Behind it, the shade of every dialog of the game (#1b1f2a at 0.45).
constexpr host::Color kShade{0.106f, 0.122f, 0.165f, 0.45f};
// The client's own look: a dark card with the services' green, unlike the game's warm panels.
constexpr host::Color kCard{0.15f, 0.2f, 0.22f, 1};
constexpr host::Color kBar{0.2f, 0.66f, 0.33f, 1};
constexpr host::Color kRowEven{0.19f, 0.25f, 0.28f, 1};
constexpr host::Color kRowOdd{0.17f, 0.22f, 0.25f, 1};
constexpr host::Color kRowMine{0.24f, 0.42f, 0.3f, 1};
constexpr host::Color kInk{1, 1, 1, 1};
constexpr host::Color kInkSoft{0.75f, 0.82f, 0.85f, 1};

constexpr float kCardWidth = 640, kCardHeight = 640, kRowHeight = 42;

// Makes a child of `parent`. The anchor is a fraction of the parent's size and `pos` an offset
// from that point, with y growing upwards: {0.5f, 1} with a negative y hangs from the top edge,
// {0.5f, 0} with a positive y stands on the bottom one.
host::GameObject& widget(host::Scene& scene, host::GameObject& parent, const std::string& name,
                         host::Vec2 anchor, host::Vec2 pos, host::Vec2 size) {
  host::GameObject& o = scene.create(name, &parent);
  auto& r = o.add<host::RectTransform>();
  r.anchor = anchor;
  r.anchoredPosition = pos;
  r.size = size;
  return o;
}

void paint(host::GameObject& o, host::Color color, float corner, bool shadow = false) {
  auto& image = o.add<host::Image>();
  image.color = color;
  image.corner = corner;
  image.shadow = shadow;
}

// A text that lets presses through to what lies under it (a label on a button, say).
void write(host::GameObject& o, const std::string& value, float size, host::Color color,
           host::Text::Align align, bool bold = false) {
  auto& clear = o.add<host::Image>();
  clear.color = {0, 0, 0, 0};
  clear.raycastTarget = false;
  auto& t = o.add<host::Text>();
  t.text = value;
  t.fontSize = size;
  t.color = color;
  t.align = align;
  t.bold = bold;
}

// Header and rows share this layout and have the same width, kCardWidth - 40, so their columns
// line up. Rank and player are placed from the left edge, score from the right one.
void columns(host::Scene& scene, host::GameObject& row, const std::string& rank, const std::string& player,
             const std::string& score, host::Color ink, bool bold) {
  using Align = host::Text::Align;
  write(widget(scene, row, "Rank", {0, 0.5f}, {60, 0}, {80, kRowHeight}), rank, 22, ink, Align::Center, bold);
  write(widget(scene, row, "Player", {0, 0.5f}, {290, 0}, {340, kRowHeight}), player, 22, ink, Align::Left,
        bold);
  write(widget(scene, row, "Score", {1, 0.5f}, {-100, 0}, {160, kRowHeight}), score, 22, ink, Align::Right,
        bold);
}

void addRow(const host::Engine& engine, host::Scene& scene, host::GameObject& card, int index,
            const ScoreEntry& e, bool mine) {
  // The step is the row height and a gap of 4, so 46: index 0 lies at -130, and index 8, the last
  // one used, at -130 - 8 * 46 = -498.
  const float y = -130 - index * (kRowHeight + 4);
  host::GameObject& row = widget(scene, card, "Row" + std::to_string(index + 1), {0.5f, 1}, {0, y},
                                 {kCardWidth - 40, kRowHeight});
  paint(row, mine ? kRowMine : (index % 2 == 0 ? kRowEven : kRowOdd), 8);
  row.get<host::Image>().raycastTarget = false;
  columns(scene, row, host::formatNumber(e.rank),
          mine ? engine.strings.fill("scores.you", e.playerName) : e.playerName,
          host::formatNumber(static_cast<double>(e.score)), kInk, mine);
}

}  // namespace

host::GameObject& showLeaderboardScreen(host::Engine& engine, const std::vector<ScoreEntry>& entries,
                                        const std::string& localUserId) {
  using Align = host::Text::Align;
  const host::StringTable& texts = engine.strings;
  host::Scene& scene = engine.scene();
  // This comes before the new root is made: both carry the same name, and a later lookup could
  // find the new one.
  if (host::GameObject* old = scene.find(std::string("/") + kLeaderboardScreenName)) engine.destroy(*old);

  host::GameObject& root = scene.create(kLeaderboardScreenName);
  root.add<host::Canvas>().sortingOrder = 100;
  // The whole card fits on any screen shape, as the game's own canvases do.
  root.add<host::CanvasScaler>().expand = true;
  root.addComponent(host::ClassRegistry::instance().find("GameServicesScreen")->make());

  // The shade takes the presses that would reach the game below.
  paint(widget(scene, root, "Shade", {0.5f, 0.5f}, {0, 0}, {4000, 4000}), kShade, 0);
  host::GameObject& card = widget(scene, root, "Card", {0.5f, 0.5f}, {0, 0}, {kCardWidth, kCardHeight});
  paint(card, kCard, 22, true);
  host::GameObject& bar = widget(scene, card, "Title", {0.5f, 1}, {0, -38}, {kCardWidth - 24, 56});
  paint(bar, kBar, 16);
  bar.get<host::Image>().raycastTarget = false;
  write(widget(scene, bar, "Text", {0.5f, 0.5f}, {0, 0}, {kCardWidth - 60, 52}), texts.text("scores.title"),
        30, kInk, Align::Center, true);
  host::GameObject& header = widget(scene, card, "Header", {0.5f, 1}, {0, -92}, {kCardWidth - 40, 30});
  columns(scene, header, texts.text("scores.rank"), texts.text("scores.player"), texts.text("scores.score"),
          kInkSoft, false);

  // Stays at the end when the local user has no entry; then no row is marked and none is added
  // below.
  const auto mine = std::find_if(entries.begin(), entries.end(),
                                 [&](const ScoreEntry& e) { return e.userId == localUserId; });
  const size_t listed = std::min(entries.size(), kLeaderboardRows);
  for (size_t i = 0; i < listed; ++i)
    addRow(engine, scene, card, static_cast<int>(i), entries[i], entries[i].userId == localUserId);
  // With 20 entries and the local user at position 14, rows 0 to 7 are listed and this adds the
  // user at index 8, still showing the rank of the entry. At position 3 the loop has already drawn
  // the row.
  if (mine != entries.end() && static_cast<size_t>(mine - entries.begin()) >= listed)
    addRow(engine, scene, card, static_cast<int>(listed), *mine, true);
  if (entries.empty())
    write(widget(scene, card, "Empty", {0.5f, 0.5f}, {0, 10}, {kCardWidth - 60, 40}),
          texts.text("scores.empty"), 24, kInkSoft, Align::Center);

  host::GameObject& close = widget(scene, card, "Close", {0.5f, 0}, {0, 44}, {200, 56});
  paint(close, kBar, 16);
  // The target is the root, not the card, because the behaviour that has `close` sits there.
  close.add<host::Button>().onClick.push_back({host::ObjectRef(&root), "close", false, 0});
  write(widget(scene, close, "Text", {0.5f, 0.5f}, {0, 0}, {190, 50}), texts.text("scores.close"), 26, kInk,
        Align::Center, true);
  return root;
}

}  // namespace services
