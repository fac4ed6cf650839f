"""The economy: the energy and gold counters and their panels, the time-away panels and the quake
report on "Menu02", the leaderboard, the repair panels, buttons, scaffolding, cranes and sparkles.

Wiring the code leaves to the scene is listed in docs/scene-notes-economy.md.
"""

import math

from common import *  # noqa: F401,F403
from texts import en, zh  # noqa: F401

# What a first run starts with, so that a new player can shake and repair at once.
FIRST_ENERGY = 600.0
FIRST_GOLD = 5000

TOP = "/Canvas-top"
MENU02 = TOP + "/Menu02"
LEADERBOARD = "/LeaderBoardManager"

# The seismogram of the quake report.
SEISMO_WIDTH = 600
SEISMO_HEIGHT = 210
SEISMO_COLUMNS = 120

SHADE = "#fff3df"
INK_SOFT = "#8a7360"
RANK_BLUE = "#2e6fb5"
STEEL_DARK = "#58626b"
CRANE_YELLOW = "#f2b632"
CRANE_DARK = "#c98c12"
PLANK = "#b07a45"
POLE = "#8c96a0"

REPAIR_SECONDS = 8.0


# ---- small builders ----

def clear_image():
    """Draws nothing and takes no hits, so a caption lets presses through to what lies under it."""
    return image("#00000000", corner=0, raycast=False)


def caption(name, value, anchor=(0.5, 0.5), pos=(0, 0), size=(300, 40), font=24, color=TEXT_DARK, align="center",
            bold=False, enabled=True, outline=False):
    return ui(name, anchor, pos, size, comps=[clear_image(), text(value, font, color, align, bold, outline, enabled)])


def titled_panel(name, title, size, children, title_color=TITLE_BAR):
    """A panel whose title sits in "Title/Text", where the Chinese texts look for it."""
    p = panel(name, title, size=size, children=children, title_color=title_color)
    w = size[0]
    p["children"][0] = ui("Title", anchor=(0.5, 1), pos=(0, -28), size=(w - 24, 48),
                          comps=[image(title_color, corner=14, raycast=False)],
                          children=[ui("Text", size=(w - 40, 44), comps=[text(title, 28, TEXT_LIGHT, bold=True)])])
    return p


def press_button(name, label_text, anchor=(0.5, 0.5), pos=(0, 0), size=(180, 56), color=BUTTON, on_click=(),
                 label_size=24, shadow=False):
    """A button whose label lets the press through to the button."""
    return ui(name, anchor, pos, size, comps=[image(color, corner=16, shadow=shadow), button(on_click)],
              children=[caption("Text", label_text, size=(size[0] - 8, size[1] - 4), font=label_size,
                                color=TEXT_LIGHT, bold=True)])


def coin(name, anchor=(0.5, 0.5), pos=(0, 0), size=40):
    return ui(name, anchor, pos, (size, size), comps=[image(GOLD, corner=size // 2, raycast=False)],
              children=[caption("mark", "$", size=(size, size), font=int(size * 0.62), color="#9a6b00", bold=True)])


def bolt(name, anchor=(0.5, 0.5), pos=(0, 0), size=40):
    return ui(name, anchor, pos, (size, size), comps=[image(ENERGY, corner=size // 2, raycast=False)],
              children=[caption("mark", "↯", size=(size, size), font=int(size * 0.7), color="#0f5d75", bold=True)])


def round_button(name, glyph, anchor, pos, size, color, on_click, glyph_size=None):
    return ui(name, anchor, pos, (size, size), comps=[image(color, corner=size // 2, shadow=True),
                                                       button(on_click)],
              children=[caption("Text", glyph, size=(size, size), font=glyph_size or int(size * 0.6),
                                color=TEXT_LIGHT, bold=True)])


def row(label_name, label_text, value_name, value_text, y, value_color=TEXT_DARK, value_size=30, shift=0):
    """A label ending left of the centre line (moved by `shift`) and its value starting right of it."""
    return [
        caption(label_name, label_text, anchor=(0.5, 1), pos=(shift - 150, y), size=(400, 40), font=24,
                align="right"),
        caption(value_name, value_text, anchor=(0.5, 1), pos=(shift + 160, y), size=(200, 44), font=value_size,
                color=value_color, align="left", bold=True),
    ]


def find_named(objects, name):
    """The first object of that name anywhere in the tree, or None."""
    for o in objects:
        if o["name"] == name:
            return o
        found = find_named(o.get("children", []), name)
        if found:
            return found
    return None


def path_of(objects, name, prefix=""):
    for o in objects:
        here = prefix + "/" + o["name"]
        if o["name"] == name:
            return here
        found = path_of(o.get("children", []), name, here)
        if found:
            return found
    return None


def modal_layer(scene, owner, panel_name, param, hide_param=None):
    """The panel's open and close layer, with a shade over the screen behind the panel while it shows: the
    shade dims the game and takes the presses meant for what lies under it."""
    layer = scene.panel_layer(owner, panel_name, param)
    if hide_param:
        hide_with(scene, layer, owner, hide_param)
    dim_behind(scene, owner, panel_name, layer)
    return layer


def call_attention_layer(scene, path, param, key):
    """A button hidden until `param` is set, then popping in and pulsing; it hides again when cleared."""
    hidden = scene.clip(key + ":hidden", 0, [track("scale", [[0, 0, 0]]), track("interactable", [[0, 0]], step=True)])
    showing = scene.clip(key + ":showing", 0.25, [track("scale", [[0, 0, 0], [0.18, 1.12, 1.12], [0.25, 1, 1]], ease=True),
                                                  track("interactable", [[0, 0], [0.25, 1]], step=True)])
    calling = scene.clip(key + ":calling", 1.2, [track("scale", [[0, 1, 1], [0.6, 1.08, 1.08], [1.2, 1, 1]], ease=True),
                                                 track("interactable", [[0, 1]], step=True)], loop=True)
    hiding = scene.clip(key + ":hiding", 0.2, [track("scale", [[0, 1, 1], [0.2, 0, 0]], ease=True),
                                               track("interactable", [[0, 0]], step=True)])
    scene.layer(path, key, [
        state("hidden", hidden, [go("showing", [(param,)])]),
        state("showing", showing, [go("hiding", [(param, "ifnot")]), go("calling", exit_time=1)]),
        state("calling", calling, [go("hiding", [(param, "ifnot")])]),
        state("hiding", hiding, [go("showing", [(param,)]), go("hidden", exit_time=1)]),
    ], {param: False})


# ---- the HUD: energy and gold, their add buttons, the leaderboard, fix and skip ----

def counter(name, y, icon, label_text, value, holder):
    """A pill with its own label (" Energy: 300"), its currency's icon set on its left end, so that a
    long number grows into the pill and never under the icon."""
    # Opaque, so that smoke and sparks rising behind it never show through the figures.
    return ui(name, anchor=(0, 1), pos=(163, y), size=(224, 50),
              comps=[image("#2b2f3a", corner=25, shadow=True, raycast=False),
                     text(label_text + value, 24, TEXT_LIGHT, bold=True), holder],
              children=[icon])


def energy_counter():
    return counter("energy", -40, bolt("icon", anchor=(0, 0.5), pos=(0, 0), size=40), en("hud.energy"),
                   str(int(FIRST_ENERGY)), behaviour("energy", energyF=FIRST_ENERGY))


def gold_counter():
    return counter("gold", -100, coin("icon", anchor=(0, 0.5), pos=(0, 0), size=40), en("hud.gold"), str(FIRST_GOLD),
                   behaviour("gold", goldInt=FIRST_GOLD,
                             repairGoldText="/Canvas-top/switchMenu/FixMenu/Text_bill",
                             repairGoldText2="/Canvas-top/switchMenu/FixMenu02/Text_bill",
                             lackGoldText="/Canvas-top/switchMenu/FixMenu02/Text_lack"))


def hud(scene):
    scene.add(round_button("Button_addEnergy", "+", (0, 1), (310, -40), 46, BUTTON_GREEN,
                           [(TOP + "/Button_addEnergy", "isOpenMenu")]), TOP)
    scene.find(TOP + "/Button_addEnergy")["components"].append(behaviour("btn_addEnergy"))
    scene.add(round_button("Button_addGold", "+", (0, 1), (310, -100), 46, BUTTON_GREEN,
                           [(TOP + "/Button_addGold", "isOpenMenu")]), TOP)
    scene.find(TOP + "/Button_addGold")["components"].append(behaviour("btn_addGold"))
    scene.add(round_button("Button_leaderB", "★", (1, 1), (-130, -48), 64, "#8e5cc4",
                           [(TOP + "/Button_leaderB", "clickButton")], glyph_size=36), TOP)
    scene.find(TOP + "/Button_leaderB")["components"].append(behaviour("btn_leaderB"))

    fix = press_button("Button fix", en("quake.fix"), anchor=(0.5, 0), pos=(0, 150), size=(240, 72), color=BUTTON_GREEN,
                      on_click=[("/Main Camera", "openFixMenu")], label_size=30, shadow=True)
    fix["scale"] = [0, 0]
    scene.add(fix, TOP)
    call_attention_layer(scene, TOP + "/Button fix", "isWait4fix", "fix button")
    skip = press_button("Button skip", en("quake.skip"), anchor=(1, 0), pos=(-110, 60), size=(160, 56), color=STEEL,
                       on_click=[("/Main Camera", "skipFix")], label_size=26, shadow=True)
    skip["scale"] = [0, 0]
    scene.add(skip, TOP)
    call_attention_layer(scene, TOP + "/Button skip", "isWait4skip", "skip button")

    # The gold clock's diagnostic readout, kept up to date but not shown.
    scene.add(caption("cumulative_time", "spanGoldTime: ", anchor=(0, 0), pos=(160, 40), size=(300, 20), font=13,
                      color="#ffffffaa", align="left", enabled=False), TOP)
    scene.add(caption("oldtime", "oldGoldTime: ", anchor=(0, 0), pos=(160, 60), size=(300, 20), font=13,
                      color="#ffffffaa", align="left", enabled=False), TOP)


# ---- Menu02: the time-away panels and the quake report ----

def daily_energy_panel():
    w, h = 520, 380
    return titled_panel("DailyE_menu", en("daily.energyTitle"), (w, h), [
        caption("Text_last quake", en("daily.lastQuake"), anchor=(0.5, 1), pos=(0, -96), size=(w - 60, 36), font=24,
                color=INK_SOFT),
        caption("Text_day", "0", anchor=(0.5, 1), pos=(-130, -142), size=(70, 44), font=34, bold=True,
                align="right"),
        caption("Text_days", en("daily.days"), anchor=(0.5, 1), pos=(-60, -142), size=(70, 40), font=24, align="left"),
        caption("Text_hour", "0", anchor=(0.5, 1), pos=(10, -142), size=(70, 44), font=34, bold=True, align="right"),
        caption("Text_hours", en("daily.hoursAgo"), anchor=(0.5, 1), pos=(110, -142), size=(130, 40), font=24, align="left"),
        caption("Text_Eaccum", en("daily.energy"), anchor=(0.5, 1), pos=(0, -196), size=(w - 60, 36), font=24,
                color=INK_SOFT),
        bolt("icon", anchor=(0.5, 1), pos=(-80, -252), size=48),
        caption("Text_addEnergy", "+0", anchor=(0.5, 1), pos=(40, -252), size=(180, 56), font=44, color="#1f8fb0",
                bold=True, align="left", outline=True),
        press_button("Button_collect", "✔", anchor=(0.5, 0), pos=(0, 48), color=BUTTON_GREEN,
                     on_click=[(MENU02, "closeDEmenu")], label_size=34),
    ])


def daily_gold_panel():
    w, h = 520, 340
    return titled_panel("DailyG_menu", en("daily.goldTitle"), (w, h), [
        caption("Text_revenue", en("daily.gold"), anchor=(0.5, 1), pos=(0, -100), size=(w - 60, 40), font=26,
                color=INK_SOFT),
        coin("icon", anchor=(0.5, 1), pos=(-90, -166), size=52),
        caption("Text_amount", "+5000", anchor=(0.5, 1), pos=(40, -166), size=(200, 60), font=46, color="#c08a00",
                bold=True, align="left", outline=True),
        press_button("Button_collect", "✔", anchor=(0.5, 0), pos=(0, 48), color=BUTTON_GREEN,
                     on_click=[(MENU02, "closeDGmenu")], label_size=34),
    ], title_color="#d9a21e")


def seismogram_box():
    """The quake's shake level over time, over stripes of the ten magnitude bands."""
    bands = []
    for m in range(1, 11):
        bands.append(ui("band%d" % m, anchor=(0.5, 0), pos=(0, 0), size=(SEISMO_WIDTH, 10), pivot=(0.5, 0),
                        comps=[image("#f4e4c8" if m % 2 else "#fbf1de", corner=0, raycast=False)],
                        # One magnitude axis, on the left: every band's number beside it.
                        children=[caption("Label", str(m), anchor=(0, 0.5), pos=(-14, 0), size=(24, 14), font=13,
                                          color=INK_SOFT, bold=True)]))
    step = SEISMO_WIDTH / SEISMO_COLUMNS
    columns = [ui("c%d" % i, anchor=(0, 0), pos=(round(step * (i + 0.5), 2), 0), size=(round(step - 1.2, 2), 0),
                  pivot=(0.5, 0), comps=[image(BUTTON_GREEN, corner=0, enabled=False, raycast=False)])
               for i in range(SEISMO_COLUMNS)]
    plot = ui("Seismogram", anchor=(0.5, 0), pos=(14, 100), size=(SEISMO_WIDTH, SEISMO_HEIGHT), pivot=(0.5, 0),
              comps=[image("#fffdf7", corner=4, raycast=False),
                     behaviour("seismogram", trace=MENU02 + "/EQ report/Seismogram/Trace",
                               bands=MENU02 + "/EQ report/Seismogram/Bands")],
              children=[
                  ui("Bands", size=(SEISMO_WIDTH, SEISMO_HEIGHT), comps=[clear_image()], children=bands),
                  ui("Trace", size=(SEISMO_WIDTH, SEISMO_HEIGHT), comps=[clear_image()], children=columns),
                  ui("Baseline", anchor=(0.5, 0), pos=(0, 0), size=(SEISMO_WIDTH, 2), pivot=(0.5, 0),
                     comps=[image(TEXT_DARK, corner=0, raycast=False)]),
              ])
    return plot


def report_panel():
    w, h = 760, 640
    kids = [
        *row("Text-this", en("report.magnitude"), "Text_magnitude", "0", -92, value_color="#c0392b",
             value_size=44),
        *row("Text-EQexp", en("report.experience"), "Text_score", "0", -150, value_color="#2f8f3a"),
        *row("Text-total", en("report.total"), "Text_total", "0", -196),
        *row("Text-global", en("report.rank"), "Text_rank", "-", -242, value_color=RANK_BLUE),
        caption("T-rank", en("report.signIn"), anchor=(0.5, 1), pos=(-60, -288), size=(360, 28), font=18,
                color=INK_SOFT),
        press_button("Button_signin", "→", anchor=(0.5, 1), pos=(150, -288), size=(70, 38),
                     color=BUTTON_BLUE, on_click=[(LEADERBOARD, "Login")], label_size=26),
        seismogram_box(),
        press_button("Button_close", "▶", anchor=(0.5, 0), pos=(0, 44), size=(200, 56), color=BUTTON,
                     on_click=[(LEADERBOARD, "closeReportMenu")], label_size=44),
    ]
    return titled_panel("EQ report", en("report.title"), (w, h), kids, title_color="#c0392b")


def menu02(scene):
    scene.add(ui("Menu02", size=(1280, 720), comps=[behaviour("menu02")],
                 children=[daily_energy_panel(), daily_gold_panel(), report_panel()]), TOP)
    # The time-away energy waits while the city income shows, so that the two panels come one after the other.
    modal_layer(scene, MENU02, "DailyE_menu", "dailyE_open", hide_param="dailyG_open")
    modal_layer(scene, MENU02, "DailyG_menu", "dailyG_open")
    modal_layer(scene, MENU02, "EQ report", "EQreport_open")


# ---- the leaderboard manager ----

def leaderboard_manager(scene):
    """Signs in as the scene starts and looks the rank up once the answer has come."""
    signing = scene.clip("economy:sign in", 1.0, events=[event(0.1, "Login"), event(1.0, "preloadRank")])
    scene.add(obj("LeaderBoardManager", comps=[
        behaviour("LeaderBoardManager",
                  infoText=TOP + "/Menu03/leaderBoard/Text_rank",
                  totalScore=TOP + "/Menu03/leaderBoard/Text_total",
                  reportMaxDegree=MENU02 + "/EQ report/Text_magnitude",
                  reportScore=MENU02 + "/EQ report/Text_score",
                  reportTscore=MENU02 + "/EQ report/Text_total",
                  reportRank=MENU02 + "/EQ report/Text_rank"),
        clip_player([signing], play_on_start=signing),
    ]))


# ---- the repair scaffolding, cranes and sparkles ----

def fix_sprite(name, pos, size, color, order=ORDER_BUILDINGS + 6, rot=None, outline=None):
    return obj(name, pos=pos, rot=rot, tag="fix",
               comps=[sprite("rect", size, color, order, outline=outline, outline_width=0.02 if outline else None)])


def scaffold(name, x, width, height):
    """Poles, planks and cross braces in front of a building whose foot is at (x, GROUND_Y)."""
    parts = []
    poles = max(2, int(round(width / 0.7)) + 1)
    for i in range(poles):
        px = -width / 2 + width * i / (poles - 1)
        parts.append(fix_sprite("pole%d" % i, (px, height / 2, 0), (0.06, height), POLE))
    levels = max(2, int(height / 0.75))
    for j in range(1, levels + 1):
        py = height * j / levels
        parts.append(fix_sprite("plank%d" % j, (0, py, 0), (width + 0.16, 0.08), PLANK, order=ORDER_BUILDINGS + 7,
                                outline="#7a5230"))
    for j in range(levels):
        for i in range(poles - 1):
            cx = -width / 2 + width * (i + 0.5) / (poles - 1)
            cy = height * (j + 0.5) / levels
            dx, dy = width / (poles - 1), height / levels
            angle = math.degrees(math.atan2(dy, dx)) * (1 if (i + j) % 2 == 0 else -1)
            parts.append(fix_sprite("brace%d_%d" % (j, i), (cx, cy, 0), (math.hypot(dx, dy), 0.035), POLE,
                                    rot=angle))
    parts.append(fix_sprite("net", (0, height / 2, 0), (width, height), "#5fa86a55", order=ORDER_BUILDINGS + 5))
    return obj(name, pos=(x, GROUND_Y, 0), children=parts)


def crane(name, x, mast):
    """A tower crane: a lattice mast, a jib with its counterweight, and a trolley whose hook lifts a beam.
    Its clip "craneB" runs the repair show."""
    lattice = []
    step = 0.45
    n = int(mast / step)
    for i in range(n):
        lattice.append(fix_sprite("tie%d" % i, (0, step * (i + 0.5), 0), (0.42, 0.035), CRANE_DARK,
                                  order=ORDER_BUILDINGS + 13, rot=45 if i % 2 == 0 else -45))
    parts = [
        fix_sprite("base", (0, 0.15, 0), (1.1, 0.3), "#9a9a9a", order=ORDER_BUILDINGS + 12),
        fix_sprite("mastL", (-0.14, mast / 2, 0), (0.06, mast), CRANE_YELLOW, order=ORDER_BUILDINGS + 13),
        fix_sprite("mastR", (0.14, mast / 2, 0), (0.06, mast), CRANE_YELLOW, order=ORDER_BUILDINGS + 13),
        obj("lattice", children=lattice),
        fix_sprite("cab", (0.3, mast - 0.05, 0), (0.42, 0.36), "#e8744a", order=ORDER_BUILDINGS + 14,
                   outline="#8e3b2e"),
        obj("jib", pos=(0, mast + 0.2, 0), children=[
            fix_sprite("arm", (1.1, 0, 0), (3.6, 0.14), CRANE_YELLOW, order=ORDER_BUILDINGS + 14, outline=CRANE_DARK),
            fix_sprite("counterweight", (-0.75, -0.12, 0), (0.5, 0.34), STEEL_DARK, order=ORDER_BUILDINGS + 15),
            fix_sprite("peak", (0, 0.35, 0), (0.08, 0.7), CRANE_YELLOW, order=ORDER_BUILDINGS + 14),
            obj("trolley", pos=(1.6, -0.1, 0), children=[
                fix_sprite("carriage", (0, 0, 0), (0.3, 0.12), STEEL_DARK, order=ORDER_BUILDINGS + 15),
                obj("cable", scale=[1, 1.4], tag="fix",
                    comps=[sprite("rect", (0.025, 1), "#333333", ORDER_BUILDINGS + 15, offset=(0, -0.5))]),
                obj("hook", pos=(0, -1.4, 0), children=[
                    fix_sprite("block", (0, 0, 0), (0.16, 0.14), STEEL_DARK, order=ORDER_BUILDINGS + 16),
                    fix_sprite("beam", (0, -0.16, 0), (0.9, 0.12), "#b5533c", order=ORDER_BUILDINGS + 16,
                               outline="#6f2f22"),
                ]),
            ]),
        ]),
    ]
    return obj(name, pos=(x, GROUND_Y, 0), comps=[clip_player(["craneB"]), behaviour("fixDone")], children=parts)


def crane_clip(scene):
    """The repair show: the trolley runs out, the hook lowers a beam and lifts the next one, with the
    hammering and the dog; the skip button shows early, and the end counts the repair."""
    t = REPAIR_SECONDS
    trolley = [[0, 0.4, -0.1], [1.6, 2.6, -0.1], [3.2, 2.6, -0.1], [4.8, 1.0, -0.1], [6.4, 2.2, -0.1], [t, 1.6, -0.1]]
    drops = [[0, 1, 0.6], [1.6, 1, 0.6], [2.4, 1, 2.6], [3.2, 1, 2.6], [4.0, 1, 0.8], [4.8, 1, 0.8], [5.6, 1, 2.2],
             [6.4, 1, 2.2], [t, 1, 1.4]]
    hook = [[k[0], 0, -k[2]] for k in drops]
    tracks = [
        track("position", trolley, "jib/trolley", ease=True),
        track("scale", [[k[0], k[1], k[2]] for k in drops], "jib/trolley/cable", ease=True),
        track("position", hook, "jib/trolley/hook", ease=True),
    ]
    events = [event(0.8, "sound_fix03"), event(1.2, "openSkipFix"), event(2.6, "sound_puppy21"),
              event(3.4, "sound_fix03"), event(5.8, "sound_fix03"), event(t, "fixEnd")]
    scene.clip("craneB", t, tracks, events)


def sparkle_spot(tag, i, x, y):
    return obj("sparkle_%s_%d" % (tag, i), pos=(x, y, 0), tag=tag, comps=[
        particles("sparks", playOnAwake=False, loop=False, duration=0.35, rate=90, lifetime=0.5, speed=2.6,
                  spread=80, direction=90, gravity=2.5, size=0.07, color="#fff6b0", colorEnd="#ff8a0000"),
        behaviour("sparkle", enabled=False),
    ])


# Scaffolds of each band: (x, width, height) of the buildings they stand in front of.
REPAIR_GROUPS = [
    ("Fix_group_3", "crane34", "sparkle3", -4.2, 3.4, [(-6.6, 1.4, 1.9), (-1.2, 1.3, 2.2)]),
    ("Fix_group_5", "crane56", "sparkle5", -3.0, 4.2, [(-7.8, 1.4, 2.0), (-4.6, 1.5, 2.6), (0.6, 1.4, 2.1)]),
    ("Fix_group_7", "crane78", "sparkle7", -5.4, 5.0, [(-8.4, 1.3, 2.1), (-6.4, 1.5, 2.8), (-3.0, 1.4, 2.4),
                                                      (-0.8, 1.5, 3.0), (1.6, 1.3, 2.0)]),
    ("Fix_group", "craneB", "sparkle9", -2.2, 6.0, [(-8.8, 1.3, 2.2), (-7.0, 1.4, 2.9), (-5.2, 1.5, 3.4),
                                                    (-3.4, 1.4, 2.6), (-1.2, 1.6, 3.6), (0.8, 1.4, 2.8),
                                                    (2.4, 1.1, 2.0)]),
]


def end_welding_with_repair(scene):
    """The sparks of the shown repair group stop when the repair ends: at the end of the crane's clip,
    or when the skip button opens the report early."""
    scene.clips["craneB"]["events"].append(event(REPAIR_SECONDS, "endWelding"))
    skip = next(c for c in scene.find(TOP + "/Button skip")["components"] if c.get("type") == "button")
    for group, crane_name, _, _, _, _ in REPAIR_GROUPS:
        skip["onClick"].append({"target": "/%s/%s" % (group, crane_name), "method": "endWelding"})


def repair_groups(scene):
    crane_clip(scene)
    for group, crane_name, tag, crane_x, mast, scaffolds in REPAIR_GROUPS:
        kids = [scaffold("scaffold%d" % i, x, w, hgt) for i, (x, w, hgt) in enumerate(scaffolds)]
        kids.append(crane(crane_name, crane_x, mast))
        spots = []
        for i, (x, w, hgt) in enumerate(scaffolds):
            spots.append(sparkle_spot(tag, 2 * i, x - w / 2 + 0.1, GROUND_Y + hgt * 0.85))
            spots.append(sparkle_spot(tag, 2 * i + 1, x + w / 2 - 0.15, GROUND_Y + hgt * 0.45))
        kids.append(obj("sparkles", children=spots))
        scene.add(obj(group, pos=(0, 0, 0), comps=[behaviour("Fix")], children=kids))


# ---- Menu03: add energy, add gold, out of energy, the leaderboard ----

def ad_button(name, loading_name, y):
    """The rewarded video's button and its loading text; the video's own behaviour binds the press."""
    return [
        press_button(name, "▶", anchor=(0.5, 1), pos=(0, y), size=(180, 60), color=BUTTON_BLUE, label_size=44),
        caption(loading_name, en("panel.loading"), anchor=(0.5, 1), pos=(0, y - 50), size=(440, 30), font=18,
                color=INK_SOFT, enabled=False),
    ]


def add_energy_panels():
    w = 520
    add = titled_panel("addEnergy", en("panel.energy"), (w, 370), [
        bolt("icon", anchor=(0.5, 1), pos=(-84, -104), size=52),
        caption("Box_energy_text", "300", anchor=(0.5, 1), pos=(30, -104), size=(160, 56), font=42,
                color="#1f8fb0", bold=True, align="left"),
        caption("Text-T11", en("panel.watchForEnergy"), anchor=(0.5, 1), pos=(0, -164), size=(w - 60, 36),
                font=22),
        *ad_button("adEnergy_btn", "text_loadingE", -214),
        press_button("Button_close", "✖", anchor=(0.5, 0), pos=(0, 44), size=(160, 52), color=STEEL,
                    on_click=[(TOP + "/Button_addEnergy", "closeE_Menu")], label_size=30),
    ], title_color="#1f8fb0")
    earned = titled_panel("addEnergy ok", en("panel.energy"), (w, 320), [
        caption("Text-T11", en("panel.energyReceived"), anchor=(0.5, 1), pos=(0, -100), size=(w - 60, 36), font=26),
        caption("Text_amount", "+2000", anchor=(0.5, 1), pos=(0, -154), size=(300, 56), font=46, color="#1f8fb0",
                bold=True, outline=True),
        press_button("Button_ok", "✔", anchor=(0.5, 0), pos=(0, 44), size=(160, 52), color=BUTTON_GREEN,
                    on_click=[(TOP + "/Button_addEnergy", "closeEarnedE_Menu")], label_size=34),
    ], title_color="#1f8fb0")
    none_left = titled_panel("NoEnergyMenu", en("panel.energy"), (w, 330), [
        caption("Text-no E", en("power.noEnergy"), anchor=(0.5, 1), pos=(0, -100), size=(w - 60, 40), font=30,
                color=BUTTON_RED, bold=True),
        caption("Text-T11", en("panel.pressForEnergy"), anchor=(0.5, 1), pos=(0, -156), size=(w - 60, 36),
                font=24),
        press_button("Button_ok", "✔", anchor=(0.5, 0), pos=(0, 44), size=(160, 52), color=BUTTON_GREEN,
                    on_click=[(TOP + "/Button_addEnergy", "closeNoE_Menu")], label_size=34),
    ], title_color=BUTTON_RED)
    return add, earned, none_left


def add_gold_panels():
    w = 520
    add = titled_panel("addGold", en("panel.funds"), (w, 370), [
        coin("icon", anchor=(0.5, 1), pos=(-94, -104), size=52),
        caption("Box_money_text", str(FIRST_GOLD), anchor=(0.5, 1), pos=(30, -104), size=(180, 56), font=42,
                color="#c08a00", bold=True, align="left"),
        caption("Text-T11", en("panel.watchForFunds"), anchor=(0.5, 1), pos=(0, -164), size=(w - 60, 36),
                font=22),
        *ad_button("adGold_btn", "text_loading", -214),
        press_button("Button_close", "✖", anchor=(0.5, 0), pos=(0, 44), size=(160, 52), color=STEEL,
                    on_click=[(TOP + "/Button_addGold", "closeGoldMenu")], label_size=30),
    ], title_color="#d9a21e")
    earned = titled_panel("addGold ok", en("panel.funds"), (w, 320), [
        caption("Text-T11", en("panel.fundsReceived"), anchor=(0.5, 1), pos=(0, -100), size=(w - 60, 36), font=26),
        caption("Text_amount", "+15000", anchor=(0.5, 1), pos=(0, -154), size=(300, 56), font=46, color="#c08a00",
                bold=True, outline=True),
        press_button("Button_ok", "✔", anchor=(0.5, 0), pos=(0, 44), size=(160, 52), color=BUTTON_GREEN,
                    on_click=[(TOP + "/Button_addGold", "closeEarnedGoldMenu")], label_size=34),
    ], title_color="#d9a21e")
    return add, earned


def leaderboard_panel():
    w = 520
    return titled_panel("leaderBoard", en("panel.leaderboard"), (w, 420), [
        *row("Text-total", en("report.total"), "Text_total", "0", -100, shift=-40),
        *row("Text-rank", en("report.rank"), "Text_rank", "-", -150, value_color=RANK_BLUE, shift=-40),
        press_button("Button_show", "★  ▶", anchor=(0.5, 1), pos=(0, -236), size=(200, 60),
                     color="#8e5cc4", on_click=[(LEADERBOARD, "ShowLeaderboard")], label_size=30),
        press_button("Button_close", "✖", anchor=(0.5, 0), pos=(0, 44), size=(160, 52), color=STEEL,
                    on_click=[(TOP + "/Button_leaderB", "closeLeardeboar")], label_size=30),
    ], title_color="#8e5cc4")


def menu03_panels(scene):
    menu03 = path_of(scene.objects, "Menu03")
    if menu03 is None:
        scene.add(ui("Menu03", size=(1280, 720)), TOP)
        menu03 = TOP + "/Menu03"
    add_e, earned_e, no_e = add_energy_panels()
    add_g, earned_g = add_gold_panels()
    for p in (add_e, earned_e, no_e, add_g, earned_g, leaderboard_panel()):
        scene.add(p, menu03)
    modal_layer(scene, menu03, "addEnergy", "addEnergy_open")
    modal_layer(scene, menu03, "addEnergy ok", "addEnergy ok_open")
    modal_layer(scene, menu03, "NoEnergyMenu", "NoEnergy_open")
    modal_layer(scene, menu03, "addGold", "addGold_open", hide_param="hideMenu")
    modal_layer(scene, menu03, "addGold ok", "addGold ok_open")
    modal_layer(scene, menu03, "leaderBoard", "leaderBoard_open")


def hide_with(scene, layer, owner, param):
    """Lets `param` close the layer's panel and keep it closed while set."""
    scene.animator(owner)["params"][param] = False
    for st in layer["states"]:
        for t in st.get("transitions", []):
            if t["to"] == "opening":
                t["when"].append([param, "ifnot"])
        if st["name"] in ("opening", "open"):
            st["transitions"].insert(0, go("closing", [(param,)]))


# ---- switchMenu: the repair panels ----

def repair_panels(scene):
    switch = path_of(scene.objects, "switchMenu")
    if switch is None:
        scene.add(ui("switchMenu", size=(1280, 720)), TOP)
        switch = TOP + "/switchMenu"
    w = 540
    pay = titled_panel("FixMenu", en("repair.title"), (w, 380), [
        caption("Text-pay", en("power.pay"), anchor=(0.5, 1), pos=(-150, -112), size=(120, 44), font=28, align="right"),
        coin("icon", anchor=(0.5, 1), pos=(-50, -112), size=46),
        caption("Text_bill", "0", anchor=(0.5, 1), pos=(70, -112), size=(170, 56), font=42, color="#c08a00",
                bold=True, align="left"),
        caption("Text-T11", en("repair.toRepair"), anchor=(0.5, 1), pos=(0, -172), size=(w - 60, 36), font=24),
        press_button("Button_fix", "✔", anchor=(0.5, 0), pos=(-100, 48), size=(160, 58), color=BUTTON_GREEN,
                     on_click=[("/Main Camera", "startFix")], label_size=34),
        press_button("Button_close", "✖", anchor=(0.5, 0), pos=(100, 48), size=(160, 58), color=STEEL,
                     on_click=[(switch, "closeFixMenu")], label_size=30),
    ], title_color=BUTTON_GREEN)
    short = titled_panel("FixMenu02", en("repair.title"), (w, 470), [
        caption("Text-pay", en("power.pay"), anchor=(0.5, 1), pos=(-150, -104), size=(120, 44), font=28, align="right"),
        coin("icon", anchor=(0.5, 1), pos=(-50, -104), size=46),
        caption("Text_bill", "0", anchor=(0.5, 1), pos=(70, -104), size=(170, 56), font=42, color="#c08a00",
                bold=True, align="left"),
        caption("Text-T11", en("repair.toRepair"), anchor=(0.5, 1), pos=(0, -156), size=(w - 60, 34), font=22),
        caption("Text_need more", en("repair.noMoney"), anchor=(0.5, 1), pos=(-72, -204), size=(280, 40), font=26,
                color=BUTTON_RED, bold=True, align="right"),
        caption("Text_lack", "0", anchor=(0.5, 1), pos=(150, -204), size=(140, 40), font=30, color=BUTTON_RED,
                bold=True, align="left"),
        *ad_button("adGold_btn_R", "text_loading_R", -256),
        press_button("Button_close", "✖", anchor=(0.5, 0), pos=(0, 44), size=(160, 52), color=STEEL,
                    on_click=[(switch, "closeFixMenu02")], label_size=30),
    ], title_color=BUTTON_GREEN)
    scene.add(pay, switch)
    scene.add(short, switch)
    # Their shade lets presses through: the add-gold button of the HUD stays within reach while a repair
    # is offered.
    for panel, param in (("FixMenu", "FixMenuOpen"), ("FixMenu02", "FixMenu02_Open")):
        dim_behind(scene, switch, panel, scene.panel_layer(switch, panel, param), takes_presses=False)


# ---- the module's two steps ----

def build_main(scene):
    top = scene.find(TOP)
    # "energy" and "gold" come first of all: "Main Camera" sends them the time-away amounts at creation.
    top.setdefault("children", [])[0:0] = [energy_counter(), gold_counter()]
    hud(scene)
    menu02(scene)
    leaderboard_manager(scene)
    repair_groups(scene)
    end_welding_with_repair(scene)


def finish_main(scene):
    menu03_panels(scene)
    repair_panels(scene)
    scene.find("/Main Camera").setdefault("components", []).append(behaviour(
        "userData", day=MENU02 + "/DailyE_menu/Text_day", hour=MENU02 + "/DailyE_menu/Text_hour",
        addEnergy=MENU02 + "/DailyE_menu/Text_addEnergy"))
    # Menu02's panels lie over everything else of the HUD.
    kids = scene.find(TOP)["children"]
    menu = scene.find(MENU02)
    kids.remove(menu)
    kids.append(menu)
