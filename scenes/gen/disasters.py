"""The bought quakes and disasters: the automatic-quake button and its magnitude menu, the volcano,
the harbour with its tsunami, the ground fault and its cracks, and Super shake, with their buttons on
"/Canvas" and their purchase panels on "Menu02".

Wiring the code leaves to the scene is listed in docs/scene-notes-disasters.md.
"""

from common import *  # noqa: F401,F403
from texts import en, keyed, zh  # noqa: F401

# ---- names and prices ----

AUTO_MENU = "AutoMenu"
OK_BUTTON = "ok/OkButton"
BUTTON_AUTO = "/Canvas/Button_auto"
BUTTON_VOLCANO = "/Canvas/Button_Vocano"
BUTTON_FAULT = "/Canvas/Button_fault"
BUTTON_WAVE = "/Canvas/Button_wave"
ROCK_TEMPLATE = "rockFx"

# The magnitudes the automatic quake offers, with their energy prices.
AUTO_PRICES = [(1, 20), (2, 50), (3, 90), (4, 140), (5, 200), (6, 280), (7, 380), (8, 500), (9, 650), (10, 800)]
VOLCANO_COST = 500
FAULT_COST = 300
WAVE_COST = 200

# ---- colours of this area ----

ROCK_DARK = "#4d3a36"
ROCK_MID = "#6e5550"
ROCK_LIGHT = "#8f736a"
ROCK_GREY = "#7b7672"
LAVA_HOT = "#ffd24a"
LAVA = "#ff7a1a"
LAVA_DEEP = "#c7361b"
SMOKE = "#5b5552"
FOAM = "#f4fbff"
WAVE_TOP = "#5fb4ec"
STONE = "#9a948b"
STONE_DARK = "#6f6a62"
WOOD = "#8a5a36"
CRACK = "#24160f"
CRACK_EDGE = "#c79a66"
VOLCANO_RED = "#c44a2c"
FAULT_BROWN = "#a0703e"
AUTO_ORANGE = "#f08a2c"
LOCK_GREY = "#8b8f96"
CLEAR = "#00000000"

# ---- the volcano: where it stands and how far its lava rises ----

VOLCANO_X = -5.0
VOLCANO_SUNK = -6.3          # the cone's drop while no volcano is bought: it hides below the ground
RIM_Y = 5.3                  # the crater rim above the volcano's foot
MASK_START = -9.42           # world height of "volcan_Mask": it erupts on passing -8.6, 0.07 a release
MASK_STEP = 0.07
LAVA_START_TOP = 4.42        # the crater lava's top above the foot before the first release

# ---- the harbour: world places, and the wave group's rest height ----

TASUMI_REST = (-0.184, -0.6)
SEA_TOP = -0.95
SEA_BOTTOM = -2.4
QUAY_TOP = -2.15
BASIN_TOP = -1.62            # the harbour water in front of the moored boat: its hull sinks in here
MOORING = (8.55, -1.58)
BIG_MOORING = (8.35, -1.7)
# The wave's height for a magnitude-10 quake, where the big boat ends up in the harbour.
TASUMI_TOP = 0.6
WAVE_FOOT = -2.0             # the wave's leading edge, left of its origin

# ---- the ground's fault ----

CRACK_TOP = GROUND_Y - 0.35


def rgba(hex_colour):
    h = hex_colour.lstrip("#")
    vals = [int(h[i:i + 2], 16) / 255.0 for i in (0, 2, 4)]
    vals.append(int(h[6:8], 16) / 255.0 if len(h) == 8 else 1.0)
    return [round(v, 4) for v in vals]


def clear_image():
    """A widget face that draws nothing and takes no hits, so labels let presses through."""
    return image(CLEAR, corner=0, raycast=False)


def caption(name, value, anchor=(0.5, 0.5), pos=(0, 0), size=(300, 40), font=24, color=TEXT_DARK, align="center",
            bold=False, enabled=True, outline=False):
    return ui(name, anchor, pos, size, comps=[clear_image(), text(value, font, color, align, bold, outline, enabled)])


def effect_anchor(order):
    """An invisible sprite that puts the particles of its object in the drawing band `order`."""
    return sprite("rect", (0.01, 0.01), CLEAR, order)


def find_path(objects, name, prefix=""):
    """The "/A/B" path of the first object called `name`, searching depth first; None when absent."""
    for o in objects:
        path = prefix + "/" + o["name"]
        if o["name"] == name:
            return path
        found = find_path(o.get("children", []), name, path)
        if found:
            return found
    return None


# ---- scene entry points ----

def build_main(scene):
    scene.add(volcano(scene))
    scene.template(rock_burst())
    scene.add(harbour())
    scene.add(tasumi_group())
    scene.add(fault_art())
    for b in power_buttons():
        scene.add(b, "/Canvas")
    label_power_buttons(scene)
    volcano_animation(scene)
    tsunami_animation(scene)
    fault_animation(scene)


def finish_main(scene):
    switch_menu = find_path(scene.objects, "switchMenu") or "/Canvas-top/switchMenu"
    if not find_path(scene.objects, "switchMenu"):
        scene.add(ui("switchMenu", size=(1280, 720)), "/Canvas-top")
    scene.add(auto_menu(), switch_menu)
    dim_behind(scene, switch_menu, AUTO_MENU, scene.panel_layer(switch_menu, AUTO_MENU, "autoOpen"))
    magnitude_animation(scene, switch_menu + "/" + AUTO_MENU)

    menu02 = find_path(scene.objects, "Menu02")
    if not menu02:
        scene.add(ui("Menu02", size=(1280, 720), comps=[behaviour("menu02")]), "/Canvas-top")
        menu02 = "/Canvas-top/Menu02"
    for panel_obj, param in disaster_panels():
        scene.add(panel_obj, menu02)
        dim_behind(scene, menu02, panel_obj["name"], scene.panel_layer(menu02, panel_obj["name"], param))


# ---- the volcano ----

def volcano(scene):
    """The volcano behind the city. Its cone hides below the ground until a volcano is bought; the lava
    in the crater is a child of "volcan_Mask" and rises with it; the crater's notch lets it show."""
    cone_points = [(-3.9, 0), (-3.0, 0.9), (-2.2, 2.0), (-1.45, 3.5), (-0.85, RIM_Y), (-0.38, 4.36), (0.38, 4.36),
                   (0.85, RIM_Y - 0.08), (1.5, 3.6), (2.3, 2.0), (3.1, 0.8), (3.9, 0)]
    lit_face = [(0.38, 4.36), (0.85, RIM_Y - 0.08), (1.5, 3.6), (2.3, 2.0), (3.1, 0.8), (3.9, 0), (1.6, 0),
                (1.1, 1.6), (0.7, 3.0)]
    strata = [
        [(-2.55, 1.55), (-1.2, 1.75), (0.4, 1.6), (1.9, 1.95), (2.55, 1.6), (1.8, 1.8), (0.4, 1.45), (-1.2, 1.6)],
        [(-1.75, 2.95), (-0.6, 3.1), (0.9, 2.95), (1.75, 3.2), (1.3, 3.05), (0.0, 2.9), (-1.0, 3.0)],
        [(-3.3, 0.6), (-1.9, 0.75), (-0.2, 0.55), (1.6, 0.8), (3.3, 0.55), (1.6, 0.65), (-0.2, 0.42), (-1.9, 0.62)],
    ]
    lava_h = 1.4
    lava_top_local = LAVA_START_TOP - (MASK_START - GROUND_Y)
    cone = obj("cone", pos=(0, VOLCANO_SUNK, 0),
               comps=[sprite("polygon", color=ROCK_MID, order=ORDER_VOLCANO, points=cone_points, gradient=ROCK_DARK)],
               children=[
                   obj("litFace", comps=[sprite("polygon", color="#8a6d64", order=ORDER_VOLCANO, points=lit_face,
                                                gradient="#6c534c")]),
               ] + [obj("strata%d" % i, comps=[sprite("polygon", color="#5a4440", order=ORDER_VOLCANO, points=p)])
                    for i, p in enumerate(strata)] + [
                   obj("rimGlow", pos=(0, RIM_Y - 0.7, 0),
                       comps=[sprite("circle", (1.2, 1.2), "#ff8a3a00", ORDER_VOLCANO)]),
                   obj("puff", pos=(0, RIM_Y - 0.4, 0), active=False,
                       comps=[effect_anchor(ORDER_VOLCANO + 1),
                              particles("smoke", rate=2.5, lifetime=3.5, speed=0.5, spread=14, gravity=-0.02,
                                        size=0.28, color="#d8d2cc99", colorEnd="#eeeeee00")]),
               ])
    mask = obj("volcan_Mask", pos=(0, MASK_START - GROUND_Y, 0), children=[
        obj("lava", pos=(0, lava_top_local - lava_h / 2, 0),
            comps=[sprite("rect", (1.66, lava_h), LAVA_HOT, ORDER_VOLCANO - 1, gradient=LAVA_DEEP, enabled=False)]),
    ])
    smoke = obj("volcan-smoke", pos=(0, RIM_Y - 0.3, 0), children=[
        obj("plume", active=False,
            comps=[effect_anchor(ORDER_VOLCANO + 1),
                   particles("smoke", rate=16, lifetime=5.0, speed=1.4, spread=16, gravity=-0.05, size=0.55,
                             color="#4a4240dd", colorEnd="#9c969200")]),
        obj("fountain", active=False,
            comps=[effect_anchor(ORDER_VOLCANO + 2),
                   particles("lava", rate=40, lifetime=1.6, speed=5.5, spread=24, gravity=0.55, size=0.11,
                             color="#ffd45aff", colorEnd="#ff3a1000")]),
        obj("flowL", scale=[1, 0], comps=[sprite("polygon", color=LAVA, order=ORDER_VOLCANO + 1, gradient=LAVA_DEEP,
                                               points=[(-0.75, 0.15), (-0.35, 0.15), (-0.6, -0.9), (-1.1, -1.9),
                                                       (-1.55, -3.4), (-2.0, -4.4), (-2.45, -5.0), (-2.1, -4.1),
                                                       (-1.5, -2.7), (-1.05, -1.4)])]),
        obj("flowR", scale=[1, 0], comps=[sprite("polygon", color=LAVA, order=ORDER_VOLCANO + 1, gradient=LAVA_DEEP,
                                               points=[(0.3, 0.15), (0.75, 0.1), (1.0, -1.2), (1.35, -2.4),
                                                       (1.9, -3.9), (2.6, -5.05), (2.15, -4.35), (1.45, -3.1),
                                                       (0.9, -1.6), (0.55, -0.6)])]),
        obj("craterGlow", pos=(0, -0.2, 0), comps=[sprite("circle", (1.5, 1.5), "#ffb24000", ORDER_VOLCANO - 1)]),
    ])
    rocks = obj("Particle rock", pos=(0, RIM_Y - 0.1, 0),
                comps=[effect_anchor(ORDER_VOLCANO + 2),
                       particles("rocks", rate=14, lifetime=2.4, speed=4.2, spread=55, gravity=0.5, size=0.13,
                                 color="#3e302cff", colorEnd="#3e302cff")],
                children=[obj("embers", comps=[effect_anchor(ORDER_VOLCANO + 2),
                                               particles("sparks", rate=30, lifetime=1.2, speed=3.0, spread=60,
                                                         gravity=0.3, size=0.06, color="#ffcf5cff",
                                                         colorEnd="#ff420000")])])
    rise_dust = obj("riseDust", pos=(0, 0.1, 0), active=False,
                    comps=[effect_anchor(ORDER_BUILDINGS - 1),
                           particles("dust", rate=26, lifetime=1.6, speed=1.1, spread=80, gravity=-0.01, size=0.4,
                                     color="#b59c82aa", colorEnd="#d9cbb800")])
    # Only the volcano takes its taps: its collider touches no body of the city.
    tap_area = collider("polygon", points=[(-3.6, 0.2), (3.6, 0.2), (1.0, RIM_Y), (-1.0, RIM_Y)], enabled=False)
    tap_area["categoryBits"] = 0x0100
    tap_area["maskBits"] = 0
    return obj("volcan", pos=(VOLCANO_X, GROUND_Y, 0),
               comps=[behaviour("volcan", rockFx="template:" + ROCK_TEMPLATE), tap_area],
               children=[cone, mask, smoke, rocks, rise_dust])


def volcano_animation(scene):
    path = "/volcan"
    up = [0, 0]
    hidden = scene.clip("disasters:volcano hidden", 0, [
        track("position", [[0, 0, VOLCANO_SUNK]], "cone"),
        track("enabled.renderer", [[0, 0]], "volcan_Mask/lava", step=True),
        track("enabled.collider", [[0, 0]], step=True),
        track("active", [[0, 0]], "cone/puff", step=True),
    ])
    rising = scene.clip("disasters:volcano rising", 2.4, [
        track("position", [[0, 0, VOLCANO_SUNK], [2.0, 0, 0.12], [2.4] + up], "cone", ease=True),
        track("active", [[0, 1], [2.3, 0]], "riseDust", step=True),
        track("enabled.renderer", [[0, 0], [2.4, 1]], "volcan_Mask/lava", step=True),
        track("enabled.collider", [[0, 0], [2.4, 1]], step=True),
    ])
    standing = scene.clip("disasters:volcano up", 0, [
        track("position", [[0] + up], "cone"),
        track("enabled.renderer", [[0, 1]], "volcan_Mask/lava", step=True),
        track("enabled.collider", [[0, 1]], step=True),
        track("active", [[0, 1]], "cone/puff", step=True),
    ])
    scene.layer(path, "show", [
        state("hidden", hidden, [go("rising", [("volcan_on",)])]),
        state("rising", rising, [go("up", exit_time=1)]),
        state("up", standing),
    ], {"volcan_on": False})

    tap = scene.clip("disasters:volcano tap", 0.36, [
        track("scale", [[0, 1, 1], [0.08, 1.035, 0.965], [0.2, 0.985, 1.02], [0.36, 1, 1]], "cone", ease=True),
        track("color", [[0] + rgba("#ff8a3a00"), [0.06] + rgba("#ff8a3a99"), [0.36] + rgba("#ff8a3a00")],
              "cone/rimGlow"),
    ], events=[event(0.36, "back2Idle")])
    scene.layer(path, "click", [
        state("idle", None, [go("tap", [("volcan_click",)])]),
        state("tap", tap, [go("idle", [("volcan_click", "ifnot")], exit_time=1)]),
    ], {"volcan_click": False})

    # While another panel holds the game the volcano greys and takes no taps.
    greying = scene.clip("disasters:volcano greying", 0.25, [
        track("color", [[0] + rgba(ROCK_MID), [0.25] + rgba(ROCK_GREY)], "cone"),
        track("color", [[0] + rgba("#8a6d64"), [0.25] + rgba("#8d8986")], "cone/litFace"),
        track("enabled.collider", [[0, 0]], step=True),
    ])
    ungreying = scene.clip("disasters:volcano ungreying", 0.25, [
        track("color", [[0] + rgba(ROCK_GREY), [0.25] + rgba(ROCK_MID)], "cone"),
        track("color", [[0] + rgba("#8d8986"), [0.25] + rgba("#8a6d64")], "cone/litFace"),
    ])
    scene.layer(path, "disable", [
        state("normal", None, [go("disabled", [("volcan_disable",)])]),
        state("disabled", greying, [go("enabling", [("volcan_disable", "ifnot")])]),
        state("enabling", ungreying, [go("disabled", [("volcan_disable",)]), go("normal", exit_time=1)]),
    ], {"volcan_disable": False})

    # The eruption: smoke, a lava fountain, lava running down both flanks, the crater glowing.
    smoke_path = "/volcan/volcan-smoke"
    quiet = scene.clip("disasters:smoke quiet", 0, [
        track("active", [[0, 0]], "plume", step=True),
        track("active", [[0, 0]], "fountain", step=True),
    ])
    bursting = scene.clip("disasters:smoke erupting", 3.0, [
        track("active", [[0, 1]], "plume", step=True),
        track("active", [[0, 1]], "fountain", step=True),
        track("scale", [[0, 1, 0], [3.0, 1, 1]], "flowL", ease=True),
        track("scale", [[0, 1, 0], [0.4, 1, 0], [3.0, 1, 1]], "flowR", ease=True),
        track("color", [[0] + rgba("#ffb24000"), [0.3] + rgba("#ffb240cc"), [3.0] + rgba("#ff9a3099")], "craterGlow"),
    ])
    glowing = scene.clip("disasters:smoke glowing", 1.6, [
        track("active", [[0, 1]], "plume", step=True),
        track("active", [[0, 1]], "fountain", step=True),
        track("scale", [[0, 1, 1]], "flowL"),
        track("scale", [[0, 1, 1]], "flowR"),
        track("color", [[0] + rgba("#ff9a3099"), [0.8] + rgba("#ffc050cc"), [1.6] + rgba("#ff9a3099")],
              "craterGlow", ease=True),
        track("color", [[0] + rgba(LAVA), [0.8] + rgba("#ff9a36"), [1.6] + rgba(LAVA)], "flowL", ease=True),
        track("color", [[0] + rgba("#ff9a36"), [0.8] + rgba(LAVA), [1.6] + rgba("#ff9a36")], "flowR", ease=True),
    ], loop=True)
    scene.layer(smoke_path, "eruption", [
        state("quiet", quiet, [go("erupting", [("explo",)])]),
        state("erupting", bursting, [go("glowing", exit_time=1)]),
        state("glowing", glowing),
    ], {"explo": False})


def rock_burst():
    """The burst thrown up where a tap lands: a spray of pebbles, a puff of dust and a shock ring."""
    return obj(ROCK_TEMPLATE, comps=[
        behaviour("rock"),
        particles("rocks", loop=False, duration=0.1, rate=160, lifetime=1.1, speed=4.8, spread=75, gravity=1.0,
                  size=0.1, color="#5e4a3eff", colorEnd="#5e4a3eff"),
    ], children=[
        obj("dust", comps=[particles("dust", loop=False, duration=0.12, rate=90, lifetime=1.0, speed=1.3,
                                     spread=180, gravity=-0.02, size=0.3, color="#c9b295bb",
                                     colorEnd="#e2d6c400")]),
        obj("ring", comps=[particles("ripple", loop=False, duration=0.05, rate=30, lifetime=0.5, speed=0.0,
                                     spread=0, gravity=0, size=0.5, color="#fff3d6ee", colorEnd="#fff3d600")]),
    ])


# ---- the harbour and the tsunami ----

def harbour():
    """The sea and the harbour on the right of the city: far water to the horizon, a breakwater with a
    lighthouse, a pier, the basin water in front of the moored boat and the quay wall below it."""
    x0, x1 = HARBOUR_X[0] - 0.3, 13.5
    cx, w = (x0 + x1) / 2, x1 - x0
    shine = [obj("shine%d" % i, pos=(x, y, 0), comps=[sprite("roundrect", (wl, 0.04), "#bfe3fb88", ORDER_SEA,
                                                           corner=0.02)])
             for i, (x, y, wl) in enumerate([(8.2, -1.12, 0.9), (9.3, -1.3, 0.6), (7.8, -1.42, 0.5),
                                             (9.0, -1.05, 0.45)])]
    lighthouse = obj("lighthouse", pos=(9.25, -0.98, 0), children=[
        obj("tower", comps=[sprite("polygon", color="#fbf6ee", order=ORDER_SEA + 1, gradient="#d9d2c6",
                                   points=[(-0.22, 0), (0.22, 0), (0.15, 1.45), (-0.15, 1.45)])]),
        obj("band1", comps=[sprite("polygon", color=BUTTON_RED, order=ORDER_SEA + 1,
                                   points=[(-0.2, 0.35), (0.2, 0.35), (0.187, 0.6), (-0.187, 0.6)])]),
        obj("band2", comps=[sprite("polygon", color=BUTTON_RED, order=ORDER_SEA + 1,
                                   points=[(-0.172, 0.95), (0.172, 0.95), (0.16, 1.2), (-0.16, 1.2)])]),
        obj("lamp", pos=(0, 1.58, 0), comps=[sprite("roundrect", (0.26, 0.24), "#ffe98a", ORDER_SEA + 1,
                                                    corner=0.05)]),
        obj("roof", pos=(0, 1.78, 0), comps=[sprite("triangle", (0.4, 0.2), BUTTON_RED, ORDER_SEA + 1)]),
    ])
    breakwater = obj("breakwater", comps=[sprite("polygon", color=STONE, order=ORDER_SEA + 1, gradient=STONE_DARK,
                                                 points=[(8.6, -1.05), (8.85, -0.9), (13.5, -0.9), (13.5, -1.12),
                                                         (8.6, -1.12)])])
    posts = [obj("post%d" % i, pos=(x, -2.0, 0), comps=[sprite("rect", (0.08, 0.75), "#6b4328", ORDER_SEA + 4)])
             for i, x in enumerate([7.45, 7.95, 8.45])]
    pier = obj("pier", children=[
        obj("deck", pos=(7.95, -1.66, 0), comps=[sprite("rect", (1.3, 0.1), WOOD, ORDER_SEA + 4)]),
    ] + posts)
    basin = obj("basin", comps=[sprite("polygon", color="#3a8fd0ee", order=ORDER_SEA + 5, gradient="#2a6ea8",
                                       points=[(x0, BASIN_TOP), (8.0, BASIN_TOP + 0.03), (8.9, BASIN_TOP - 0.02),
                                               (10.0, BASIN_TOP + 0.02), (x1, BASIN_TOP), (x1, QUAY_TOP),
                                               (x0, QUAY_TOP)])])
    quay = obj("quay", pos=(cx, QUAY_TOP - 0.15, 0),
               comps=[sprite("rect", (w, 0.3), STONE, ORDER_SEA + 6, gradient=STONE_DARK)],
               children=[obj("bollard%d" % i, pos=(x - cx, 0.2, 0),
                             comps=[sprite("roundrect", (0.1, 0.14), "#3c3c44", ORDER_SEA + 6, corner=0.04)])
                         for i, x in enumerate([7.7, 8.9, 9.6])])
    land = obj("harbourLand", pos=(cx, (QUAY_TOP - 0.3 - 7.0) / 2, 0),
               comps=[sprite("rect", (w, QUAY_TOP - 0.3 + 7.0), GROUND, ORDER_SEA + 6, gradient="#6b553b")])
    return obj("Harbour", children=[
        obj("sea", pos=(cx, (SEA_TOP + SEA_BOTTOM) / 2, 0),
            comps=[sprite("rect", (w, SEA_TOP - SEA_BOTTOM), "#4a9ad6", ORDER_SEA, gradient=SEA_DEEP)]),
        breakwater, lighthouse] + shine + [pier, basin, quay, land])


def boat_badge(score, at):
    """A score badge above a boat, a star and its figure on a world canvas drawn below the screen's
    panels. It lets taps through. The code clears the small boat's badge when the big boat takes over."""
    return obj("scoreObject", pos=at, scale=[0, 0], children=[
        world_canvas(order=5, pixels_per_unit=100, children=[
            ui("star", pos=(-30, 0), size=(44, 44), comps=[image(GOLD, corner=22, raycast=False, icon="★")]),
            ui("Text", pos=(22, 0), size=(70, 40), comps=[clear_image(), text(score, 28, GOLD, bold=True,
                                                                              outline=True)]),
        ]),
    ])


def tasumi_group():
    """"/tasumi": the wave and the boats. The group rests at its calm height; the shake meter lifts it for
    magnitudes 9 and 10 before the wave runs, so everything below it is placed relative to it."""
    ox, oy = TASUMI_REST

    def local(x, y):
        return (round(x - ox, 4), round(y - oy, 4))

    boat_shape = [(-0.62, 0.05), (-0.5, -0.2), (0.45, -0.2), (0.6, 0.12), (0.25, 0.12), (0.25, 0.42), (0.1, 0.42),
                  (0.1, 0.78), (0.05, 0.78), (0.05, 0.42), (-0.32, 0.42), (-0.32, 0.05)]
    # One sprite draws the whole boat, so that the one renderer the code hides takes all of it.
    boat = obj("boat", pos=local(*MOORING) + (0,), scale=[1.25, 1.25],
               comps=[sprite("polygon", color="#fdfbf6", order=ORDER_SEA + 3, points=boat_shape, gradient="#c9d3df",
                             outline=BUTTON_RED, outline_width=0.045)],
               children=[boat_badge("+20", (0, 1.0, 0))])
    big_hull = [(-1.55, 0.25), (-1.35, -0.38), (1.3, -0.38), (1.6, 0.32), (1.1, 0.32), (1.1, 0.25)]
    big_boat = obj("Big_Boat", pos=local(*BIG_MOORING) + (0,), scale=[0.8, 0.8], active=False, children=[
        boat_badge("+50", (0.2, 2.1, 0)),
        obj("hull", comps=[sprite("polygon", color="#2f4a7a", order=ORDER_SEA + 4, points=big_hull,
                                  gradient="#1f3152")]),
        obj("stripe", comps=[sprite("polygon", color=BUTTON_RED, order=ORDER_SEA + 4,
                                    points=[(-1.5, 0.1), (1.55, 0.18), (1.5, 0.06), (-1.44, -0.04)])]),
        obj("deck1", pos=(-0.1, 0.55, 0), comps=[sprite("roundrect", (1.7, 0.42), "#fbfaf6", ORDER_SEA + 4,
                                                          corner=0.06, gradient="#dfe3e8")]),
        obj("deck2", pos=(-0.25, 0.95, 0), comps=[sprite("roundrect", (1.1, 0.38), "#fbfaf6", ORDER_SEA + 4,
                                                           corner=0.06, gradient="#dfe3e8")]),
        obj("bridge", pos=(-0.35, 1.28, 0), comps=[sprite("roundrect", (0.6, 0.28), "#fbfaf6", ORDER_SEA + 4,
                                                            corner=0.05)]),
        obj("funnel", pos=(0.55, 1.15, 0), comps=[sprite("polygon", color=BUTTON_RED, order=ORDER_SEA + 4,
                                                          points=[(-0.16, -0.25), (0.18, -0.25), (0.22, 0.3),
                                                                  (-0.1, 0.3)])]),
        obj("funnelTop", pos=(0.6, 1.48, 0), comps=[sprite("rect", (0.33, 0.08), "#2b2b30", ORDER_SEA + 4)]),
    ] + [obj("window%d" % i, pos=(x, y, 0), comps=[sprite("roundrect", (0.13, 0.11), WINDOW_DARK, ORDER_SEA + 4,
                                                          corner=0.03)])
         for i, (x, y) in enumerate([(-0.75, 0.55), (-0.45, 0.55), (-0.15, 0.55), (0.15, 0.55), (0.45, 0.55),
                                     (-0.6, 0.95), (-0.3, 0.95), (0.0, 0.95), (-0.45, 1.28), (-0.25, 1.28)])])
    # The wave's foot is its left edge: the course keeps it inside the harbour.
    wave_shape = [(WAVE_FOOT, -2.6), (WAVE_FOOT, 0), (-1.75, 0.6), (-1.55, 1.3), (-1.4, 1.85), (-1.2, 2.25),
                  (-0.95, 2.5), (-0.6, 2.58), (-0.2, 2.5), (0.5, 2.2), (1.5, 1.65), (2.8, 1.0), (4.4, 0.45),
                  (6.2, 0.12), (7.8, 0), (7.8, -2.6)]
    foam_shape = [(-1.6, 1.15), (-1.42, 1.85), (-1.22, 2.22), (-0.96, 2.47), (-0.6, 2.55), (-0.2, 2.47),
                  (0.5, 2.17), (1.4, 1.7), (1.45, 1.58), (0.5, 2.02), (-0.2, 2.3), (-0.6, 2.37), (-0.92, 2.3),
                  (-1.15, 2.1), (-1.35, 1.78), (-1.5, 1.2)]
    water = obj("water", pos=(15.0, -3.4, 0), scale=[1, 0.3],
                comps=[sprite("polygon", color=WAVE_TOP, order=ORDER_SEA + 2, points=wave_shape, gradient=SEA_DEEP,
                              enabled=False)],
                children=[
                    obj("foam", comps=[sprite("polygon", color=FOAM, order=ORDER_SEA + 5, points=foam_shape,
                                              enabled=False)]),
                    obj("spray", pos=(-0.95, 2.5, 0), active=False,
                        comps=[effect_anchor(ORDER_SEA + 5),
                               particles("dust", rate=40, lifetime=1.1, speed=2.2, direction=140, spread=40,
                                         gravity=0.25, size=0.22, color="#ffffffdd", colorEnd="#d9f0ff00")]),
                ])
    wave = obj("wave_base-01", comps=[behaviour("tasumi", tasumi_ani="/tasumi/wave_base-01")],
               children=[water, boat, big_boat])
    return obj("tasumi", pos=TASUMI_REST + (0,), children=[wave])


def tsunami_animation(scene):
    """The calm harbour, and the wave: the sea draws back, a wall of water rolls in over the harbour
    carrying the boat, and runs back out to sea with it. After a magnitude-10 quake the big boat comes
    in on the wave instead and is left on the quay."""
    ox, oy = TASUMI_REST
    path = "/tasumi/wave_base-01"
    mx, my = MOORING
    bx, by = BIG_MOORING
    calm = scene.clip("disasters:harbour calm", 4.0, [
        track("worldPosition", [[0, mx, my], [2.0, mx, my + 0.05], [4.0, mx, my]], "boat", ease=True),
        track("rotation", [[0, -1.5], [2.0, 1.5], [4.0, -1.5]], "boat", ease=True),
        track("worldPosition", [[0, bx, by], [2.0, bx, by + 0.03], [4.0, bx, by]], "Big_Boat", ease=True),
        track("rotation", [[0, 0.8], [2.0, -0.8], [4.0, 0.8]], "Big_Boat", ease=True),
        track("enabled.renderer", [[0, 0]], "water", step=True),
        track("enabled.renderer", [[0, 0]], "water/foam", step=True),
        track("active", [[0, 0]], "water/spray", step=True),
        track("scale", [[0, 0, 0]], "boat/scoreObject"),
        track("scale", [[0, 0, 0]], "Big_Boat/scoreObject"),
    ], loop=True)

    def loc(x, y):
        return [round(x - ox, 4), round(y - oy, 4)]

    # The boat's course in world terms for a magnitude-8 wave; stronger waves run higher. The sea draws
    # back, the wave lifts the boat to its crest and takes it back out to sea.
    boat_course = [(0, mx, my - 0.6), (0.9, mx + 0.05, my - 0.72), (1.6, 8.5, -1.45), (2.6, 8.55, 0.45),
                   (3.6, 8.6, -0.4), (4.4, 9.0, -1.1), (5.2, 9.9, -1.5), (6.0, 10.9, -1.6), (6.5, 11.6, -1.6)]
    boat_turn = [[0, 0], [0.9, -4], [1.6, 14], [2.6, -3], [3.6, -10], [4.4, -5], [5.2, 0], [6.5, 0]]
    # The big boat's course in world terms for the magnitude-10 wave it comes with: it is left in the harbour.
    big_course = [(0, 10.6, 1.8), (2.2, 8.7, 1.6), (2.6, 8.55, 1.8), (3.6, 8.55, 0.85), (4.6, 8.5, -0.9),
                  (5.4, 8.45, QUAY_TOP + 0.3), (6.5, 8.45, QUAY_TOP + 0.3)]
    big_turn = [[0, 5], [2.2, 8], [2.6, -3], [3.6, -8], [4.6, 5], [5.4, 3], [6.5, 3]]
    # The wave in world x, its foot kept right of the harbour's edge; heights are the group's own.
    water_course = [(0, 15.0, -3.4), (1.6, 10.2, -1.95), (2.6, 9.45, -1.6), (3.6, 9.3, -1.95), (4.8, 9.8, -2.7),
                    (6.0, 11.5, -3.6), (6.5, 12.5, -3.9)]
    water_height = [[0, 1, 0.3], [1.6, 1, 1.0], [2.6, 1.1, 1.15], [3.6, 1.05, 0.9], [4.8, 1, 0.5], [6.0, 1, 0.2]]
    surge = scene.clip("disasters:harbour wave", 6.5, [
        track("enabled.renderer", [[0, 1], [6.4, 0]], "water", step=True),
        track("enabled.renderer", [[0, 1], [6.4, 0]], "water/foam", step=True),
        track("active", [[0, 0], [1.0, 1], [4.4, 0]], "water/spray", step=True),
        track("position", [[t, round(x - ox, 4), y] for t, x, y in water_course], "water"),
        track("scale", water_height, "water", ease=True),
        track("position", [[t] + loc(x, y) for t, x, y in boat_course], "boat", ease=True),
        track("rotation", boat_turn, "boat", ease=True),
        track("position", [[t, round(x - ox, 4), round(y - TASUMI_TOP, 4)] for t, x, y in big_course],
              "Big_Boat", ease=True),
        track("rotation", big_turn, "Big_Boat", ease=True),
        track("scale", [[0, 0, 0], [2.3, 0, 0], [2.5, 1.25, 1.25], [2.65, 1, 1], [3.9, 1, 1], [4.2, 0, 0]],
              "boat/scoreObject", ease=True),
        track("scale", [[0, 0, 0], [2.3, 0, 0], [2.5, 1.25, 1.25], [2.65, 1, 1], [5.6, 1, 1], [6.0, 0, 0]],
              "Big_Boat/scoreObject", ease=True),
    ], events=[event(0.15, "sound_tasumi"), event(2.0, "sound_BigBoat"), event(2.3, "show_BigBoat"),
               event(6.5, "tasumi_stop")])
    scene.layer(path, "wave", [
        state("calm", calm, [go("wave", [("isWaveComeIn",)])]),
        state("wave", surge, [go("calm", [("isWaveComeIn", "ifnot")])]),
    ], {"isWaveComeIn": False})


# ---- the fault ----

def fault_art():
    """The three cracks of a bought fault, and the two crack animations that follow the strongest shaking."""
    def crack(name, x, points, comps=()):
        return obj(name, pos=(x, CRACK_TOP, 0),
                   comps=[sprite("polygon", color=CRACK, order=ORDER_ROAD + 2, points=points, outline=CRACK_EDGE,
                                 outline_width=0.05, enabled=False)] + list(comps))
    left = [(-0.35, 0), (0.25, 0), (0.05, -0.5), (0.3, -0.9), (-0.05, -1.45), (0.2, -2.0), (-0.2, -2.9),
            (-0.1, -2.0), (-0.35, -1.45), (-0.08, -0.9), (-0.3, -0.5)]
    middle = [(-0.45, 0), (0.4, 0), (0.1, -0.45), (0.35, -1.0), (0.05, -1.6), (0.25, -2.3), (-0.1, -3.1),
              (-0.05, -2.3), (-0.3, -1.6), (-0.05, -1.0), (-0.35, -0.45)]
    right = [(-0.3, 0), (0.35, 0), (0.1, -0.6), (0.32, -1.1), (0.0, -1.7), (0.15, -2.5), (-0.2, -2.9),
             (-0.12, -2.4), (-0.3, -1.7), (-0.05, -1.1), (-0.25, -0.6)]
    seam = [(-1.0, 0.02), (-0.6, -0.08), (-0.3, 0.04), (0.1, -0.1), (0.45, 0.03), (1.0, -0.06), (1.0, -0.16),
            (0.45, -0.1), (0.1, -0.24), (-0.3, -0.1), (-0.6, -0.22), (-1.0, -0.1)]
    pit = [(-0.7, 0), (0.7, 0), (0.55, -0.25), (0.2, -0.42), (-0.25, -0.4), (-0.58, -0.22)]
    return obj("Fault", children=[
        crack("cracks_L2", -7.3, left),
        crack("cracks_M", -1.2, middle),
        crack("cracks_R2", 2.4, right, [behaviour("fault_R")]),
        obj("fault", pos=(2.0, GROUND_Y - 2.0, 0), comps=[behaviour("fault")], children=[
            obj("crackLine", scale=[0, 0], comps=[sprite("polygon", color=CRACK, order=ORDER_ROAD + 2, points=seam,
                                                         outline=CRACK_EDGE, outline_width=0.03)]),
        ]),
        obj("hole", pos=(1.8, GROUND_Y - 2.75, 0), comps=[behaviour("hole")], children=[
            obj("pit", scale=[0, 0], comps=[sprite("polygon", color=CRACK, order=ORDER_ROAD + 2, points=pit,
                                                   outline=CRACK_EDGE, outline_width=0.04)]),
            obj("rubble", active=False, comps=[effect_anchor(ORDER_ROAD + 3),
                                               particles("dust", rate=12, lifetime=1.4, speed=0.6, spread=60,
                                                         gravity=-0.01, size=0.25, color="#a88f74aa",
                                                         colorEnd="#cbb9a200")]),
        ]),
    ])


def fault_animation(scene):
    """The cracks grow in steps with the strongest shaking of the quake and never close again."""
    def grow(name, child, sizes):
        clips = []
        for i, (was, now) in enumerate(zip([0] + sizes[:-1], sizes)):
            clips.append(scene.clip("disasters:%s %d" % (name, i), 0.5,
                                    [track("scale", [[0, was, was], [0.35, now * 1.1, now * 1.1], [0.5, now, now]],
                                           child, ease=True)]))
        return clips

    seam = grow("fault", "crackLine", [0.45, 0.75, 1.0])
    scene.layer("/Fault/fault", "crack", [
        state("none", None, [go("small", [("faultTime", ">", 0.04)])]),
        state("small", seam[0], [go("medium", [("faultTime", ">", 0.12)])]),
        state("medium", seam[1], [go("large", [("faultTime", ">", 0.22)])]),
        state("large", seam[2]),
    ], {"faultTime": 0.0})
    pit = grow("hole", "pit", [0.6, 1.0])
    opened = scene.clip("disasters:hole dust", 0, [track("active", [[0, 1]], "rubble", step=True)])
    scene.clips[pit[0]]["tracks"].append(track("active", [[0, 1], [0.5, 0]], "rubble", step=True))
    scene.layer("/Fault/hole", "hole", [
        state("closed", None, [go("open", [("holeTime", ">", 0.18)])]),
        state("open", pit[0], [go("wide", [("holeTime", ">", 0.27)])]),
        state("wide", pit[1], [go("settling", exit_time=1)]),
        state("settling", opened),
    ], {"holeTime": 0.0})


# ---- the power buttons ----

def power_button(name, cls, face, icon, press, count_name=None, count_color=None, y=0, accent=None, art=(),
                 glyph=(52, TEXT_LIGHT, -2)):
    """A square button with a glyph for an icon (no words, so that both languages read it; `glyph` is its
    size, colour and height), an optional small accent glyph, optional pieces of art drawn over the glyph
    and an optional count badge."""
    size = 96
    font, colour, lift = glyph
    kids = [caption("icon", icon, pos=(0, lift), size=(size, size - 8), font=font, color=colour, bold=True,
                    outline=True)] + list(art)
    if accent:
        glyph, color, at, font = accent
        kids.append(caption("accent", glyph, pos=at, size=(40, 40), font=font, color=color, bold=True,
                            outline=True))
    if count_name:
        kids.append(ui("badge", anchor=(1, 1), pos=(-6, -6), size=(34, 34),
                       comps=[image(count_color, corner=17, shadow=True, raycast=False)],
                       children=[caption(count_name, "0", size=(34, 32), font=20, color=TEXT_LIGHT, bold=True)]))
    return ui(name, anchor=(0, 0.5), pos=(68, y), size=(size, size),
              comps=[image(face, corner=24, shadow=True), button(press), behaviour(cls)], children=kids)


def volcano_art():
    """Over the cone glyph: a glowing crater on its top and smoke puffing from it, so that the button
    reads as a volcano."""
    def blob(name, colour, at, size):
        return ui(name, pos=at, size=size, comps=[image(colour, corner=min(size) / 2, raycast=False)])
    return [blob("crater", "#ff7a2a", (0, 9), (24, 11)), blob("lava", LAVA_HOT, (0, 10), (12, 5)),
            blob("smoke1", "#f4efe8ee", (-4, 22), (13, 13)), blob("smoke2", "#f4efe8dd", (-14, 31), (17, 17)),
            blob("smoke3", "#f4efe8bb", (-28, 34), (12, 12))]


def power_buttons():
    """The four buttons down the left edge of the screen: automatic quake, volcano, fault, Super shake.
    A locked button greys out; the badge counts the quakes a bought power still lasts."""
    # The menu's prices are checked as it opens, so that no unaffordable magnitude can be picked before
    # the menu's own refresh.
    checks = [("/Canvas-top/switchMenu/%s/Button_magnitude%d" % (AUTO_MENU, m), "checkE") for m, _ in AUTO_PRICES]
    return [
        power_button("Button_auto", "btn_auto", AUTO_ORANGE, "↻", [(BUTTON_AUTO, "isOpenMenu")] + checks, y=160),
        power_button("Button_Vocano", "btn_volcano", VOLCANO_RED, "▲", [(BUTTON_VOLCANO, "isOpenMenu")],
                     "VcountText", "#7a1f12", y=48, art=volcano_art(), glyph=(80, "#6e3a24", -10)),
        power_button("Button_fault", "btn_fault", FAULT_BROWN, "↯", [(BUTTON_FAULT, "isOpenMenu")], "FcountText",
                     "#5a3a1a", y=-64),
        power_button("Button_wave", "btn_wave", BUTTON_BLUE, "≈", [(BUTTON_WAVE, "isOpenMenu")], "WcountText",
                     "#22508a", y=-176, accent=("✧", GOLD, (-24, 24), 24)),
    ]


POWER_LABELS = [("Button_auto", "label.auto"), ("Button_Vocano", "label.volcano"), ("Button_fault", "label.fault"),
                ("Button_wave", "label.superShake")]


def label_power_buttons(scene):
    """A short name under each power button's glyph, so that a new player knows what the button buys
    without opening it; the glyph moves up to make room."""
    for name, key in POWER_LABELS:
        button = scene.find("/Canvas/" + name)
        for kid in button["children"]:
            if kid["name"] in ("icon", "accent"):
                kid["rect"]["pos"][1] += 9
            if kid["name"] == "icon":
                kid["components"][1]["size"] = 44
        button["children"].append(keyed(caption("label", "", anchor=(0.5, 0), pos=(0, 14), size=(92, 20), font=15,
                                                color=TEXT_LIGHT, bold=True, outline=True), key))


# ---- panels ----

def modal_panel(name, title, size, children, title_color=TITLE_BAR):
    """A centred panel; its layer dims the screen behind it (dim_behind), which takes every tap while it
    shows. The title sits in "Title/Text", where the Chinese texts look for it. It starts closed."""
    w, h = size
    kids = [
        ui("body", size=size, comps=[image(PANEL, corner=22, shadow=True, gradient="#fbf1e0")]),
        ui("Title", anchor=(0.5, 1), pos=(0, -32), size=(w - 28, 52),
           comps=[image(title_color, corner=16, raycast=False, gradient=shade_hex(title_color, 0.85))],
           children=[caption("Text", title, size=(w - 48, 48), font=30, color=TEXT_LIGHT, bold=True,
                             outline=True)]),
    ]
    kids.extend(children)
    o = ui(name, size=size, comps=[group(False)], children=kids)
    o["scale"] = [0, 0]
    return o


def shade_hex(hex_colour, k):
    h = hex_colour.lstrip("#")
    return "#" + "".join("%02x" % int(int(h[i:i + 2], 16) * k) for i in (0, 2, 4))


def round_button(name, glyph, color, press, anchor=(0.5, 0.5), pos=(0, 0), size=(72, 72), font=36):
    return ui(name, anchor, pos, size, comps=[image(color, corner=min(size) // 2, shadow=True), button(press)],
              children=[caption("Text", glyph, size=size, font=font, color=TEXT_LIGHT, bold=True)])


def close_button(press):
    return round_button("Button_close", "✕", BUTTON_RED, press, anchor=(1, 1), pos=(-14, -14), size=(52, 52),
                        font=26)


def price_row(pay_text, cost, y):
    return [
        caption("Text-Pay", pay_text, anchor=(0.5, 0.5), pos=(-92, y), size=(150, 44), font=26, align="right",
                bold=True),
        ui("price", anchor=(0.5, 0.5), pos=(62, y), size=(126, 46), comps=[image(ENERGY, corner=23, raycast=False,
                                                                             gradient="#33a9cf")],
           children=[caption("figure", str(cost), size=(120, 44), font=28, color=TEXT_LIGHT, bold=True,
                             outline=True)]),
    ]


def picture(glyph, color, y, back="#f3e2c8"):
    return ui("picture", anchor=(0.5, 0.5), pos=(0, y), size=(118, 118),
              comps=[image(back, corner=59, raycast=False)],
              children=[caption("glyph", glyph, size=(118, 110), font=70, color=color, bold=True)])


def disaster_panels():
    w, h = 540, 400
    vol = BUTTON_VOLCANO
    valcano = modal_panel("Valcano", en("power.volcano"), (w, h), [
        picture("▲", VOLCANO_RED, 70),
        caption("tips", en("power.volcanoTips"), pos=(0, -20), size=(w - 40, 40),
                font=22),
        *price_row(en("power.costs"), VOLCANO_COST, -78),
        round_button("Button_pay", "✔", BUTTON_GREEN, [(vol, "showVolcano"), (vol, "closeVolcanoMenu")],
                     anchor=(0.5, 0), pos=(0, 52), size=(150, 62)),
        close_button([(vol, "closeVolcanoMenu")]),
    ], title_color=VOLCANO_RED)
    valcano02 = modal_panel("Valcano02", en("power.volcano"), (w, h), [
        picture("▲", LOCK_GREY, 70),
        caption("Text_need more", en("power.noEnergy"), pos=(0, -20), size=(w - 40, 40), font=26, color=BUTTON_RED,
                bold=True),
        *price_row(en("power.costs"), VOLCANO_COST, -78),
        round_button("Button_ok", "✔", BUTTON_BLUE, [(vol, "closeVolcanoMenu")], anchor=(0.5, 0), pos=(0, 52),
                     size=(150, 62)),
        close_button([(vol, "closeVolcanoMenu")]),
    ], title_color=VOLCANO_RED)
    flt = BUTTON_FAULT
    fault_panel = modal_panel("fault", en("power.fault"), (w, h), [
        picture("↯", FAULT_BROWN, 70),
        caption("Text-fault", en("power.faultLabel"), pos=(0, -20), size=(w - 40, 40), font=26, bold=True),
        *price_row(en("power.pay"), FAULT_COST, -78),
        round_button("Button_pay", "✔", BUTTON_GREEN, [(flt, "showFault"), (flt, "closefaultMenu")],
                     anchor=(0.5, 0), pos=(0, 52), size=(150, 62)),
        close_button([(flt, "closefaultMenu")]),
    ], title_color=FAULT_BROWN)
    fault02 = modal_panel("fault 02", en("power.fault"), (w, h), [
        picture("↯", LOCK_GREY, 78),
        caption("Text-fault", en("power.faultLabel"), pos=(0, 2), size=(w - 40, 34), font=24, bold=True),
        caption("Text_need more", en("power.noEnergy"), pos=(0, -36), size=(w - 40, 36), font=24, color=BUTTON_RED,
                bold=True),
        *price_row(en("power.pay"), FAULT_COST, -84),
        round_button("Button_ok", "✔", BUTTON_BLUE, [(flt, "closefaultMenu")], anchor=(0.5, 0), pos=(0, 46),
                     size=(150, 58)),
        close_button([(flt, "closefaultMenu")]),
    ], title_color=FAULT_BROWN)
    wav = BUTTON_WAVE
    super_shake = modal_panel("Super Shake", en("power.superShake"), (w, h), [
        picture("≈", BUTTON_BLUE, 70),
        caption("tips", en("power.superShakeTips"), pos=(0, -20), size=(w - 40, 40), font=24),
        *price_row(en("power.costs"), WAVE_COST, -78),
        round_button("Button_pay", "✔", BUTTON_GREEN, [(wav, "useWave"), (wav, "closeWaveMenu")],
                     anchor=(0.5, 0), pos=(0, 52), size=(150, 62)),
        close_button([(wav, "closeWaveMenu")]),
    ], title_color=BUTTON_BLUE)
    super_shake2 = modal_panel("Super Shake2", en("power.superShake"), (w, h), [
        picture("≈", LOCK_GREY, 70),
        caption("Text_need more", en("power.noEnergy"), pos=(0, -20), size=(w - 40, 40), font=26, color=BUTTON_RED,
                bold=True),
        *price_row(en("power.costs"), WAVE_COST, -78),
        round_button("Button_ok", "✔", BUTTON_BLUE, [(wav, "closeWaveMenu")], anchor=(0.5, 0), pos=(0, 52),
                     size=(150, 62)),
        close_button([(wav, "closeWaveMenu")]),
    ], title_color=BUTTON_BLUE)
    return [(valcano, "volcano_open"), (valcano02, "volcano02_open"), (fault_panel, "fault_open"),
            (fault02, "fault02_open"), (super_shake, "Sshake_open"), (super_shake2, "Sshake2_open")]


# ---- the automatic-quake menu ----

def magnitude_button(degree, cost, x, y):
    name = "Button_magnitude%d" % degree
    kids = [
        caption("number", str(degree), pos=(0, 12), size=(100, 56), font=44, color=TEXT_LIGHT, bold=True,
                outline=True),
        ui("cost", anchor=(0.5, 0), pos=(0, 16), size=(100, 24), comps=[clear_image(),
                                                                          text("-%d" % cost, 19, "#e6fbff",
                                                                               bold=True, outline=True)]),
    ]
    if degree == 10:
        # Shown by the code once the button locks; it stays active so that it can be found.
        kids.append(ui("needmoreE", anchor=(0.5, 1), pos=(0, 6), size=(108, 30),
                       comps=[image(BUTTON_RED, corner=15, enabled=False, raycast=False)],
                       children=[caption("Text-need", en("auto.need"), pos=(-25, 0), size=(52, 28), font=17,
                                         color=TEXT_LIGHT, bold=True, enabled=False),
                                 caption("Text-more", en("auto.more"), pos=(25, 0), size=(52, 28), font=17,
                                         color=TEXT_LIGHT, bold=True, enabled=False)]))
    return ui(name, pos=(x, y), size=(112, 100), tag="autoMenu",
              comps=[image(BUTTON, corner=20, shadow=True),
                     button([(".", "isSelected")]),
                     behaviour("magnit_choice", thisDegree=degree, thisCost=cost, costText="./cost")],
              children=kids)


def auto_menu():
    w, h = 780, 490
    buttons = []
    for i, (degree, cost) in enumerate(AUTO_PRICES):
        col, row = i % 5, i // 5
        buttons.append(magnitude_button(degree, cost, -264 + col * 132, 20 - row * 124))
    kids = [
        caption("Text-01", en("auto.text"), anchor=(0.5, 1), pos=(0, -88), size=(w - 60, 34), font=24,
                bold=True),
        caption("Text-02", en("auto.choose"), anchor=(0.5, 1), pos=(0, -122), size=(w - 60, 30),
                font=20, color="#8a6a50"),
    ] + buttons + [
        ui("ok", anchor=(0.5, 0), pos=(0, 46), size=(200, 64), children=[
            # Its look is its image alone, glyph included, so that hiding the image hides the button.
            ui("OkButton", size=(200, 64), comps=[image(BUTTON_GREEN, corner=22, shadow=True, enabled=False,
                                                        icon="✔"),
                                                  button([(BUTTON_AUTO, "startAuto")])]),
        ]),
        close_button([(BUTTON_AUTO, "closeAutoMenu")]),
    ]
    return modal_panel(AUTO_MENU, en("auto.title"), (w, h), kids, title_color=AUTO_ORANGE)


def magnitude_animation(scene, menu_path):
    """Each magnitude button's chosen look: it swells and turns gold."""
    plain = rgba(BUTTON)
    gold = rgba(GOLD)
    off = scene.clip("disasters:magnitude off", 0.12, [track("scale", [[0, 1.1, 1.1], [0.12, 1, 1]], ease=True),
                                                       track("color", [[0] + gold, [0.12] + plain])])
    on = scene.clip("disasters:magnitude on", 0.16, [track("scale", [[0, 1, 1], [0.1, 1.16, 1.16], [0.16, 1.1, 1.1]],
                                                           ease=True),
                                                     track("color", [[0] + plain, [0.12] + gold])])
    for degree, _ in AUTO_PRICES:
        scene.layer("%s/Button_magnitude%d" % (menu_path, degree), "choice", [
            state("off", off, [go("on", [("choosed",)])]),
            state("on", on, [go("off", [("choosed", "ifnot")])]),
        ], {"choosed": False})
