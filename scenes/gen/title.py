"""The title scene, the app's first: a small city on its ground "earth-06" under a blue sky, the prompt
to shake or tap, the quake that shakes it all and the title lettering in English or Traditional
Chinese, whose clip opens "scene-main". In the main scene: the rewarded videos of the three ad buttons
and the automatic-quake panel's Chinese texts.

Wiring the code leaves to the scene is listed in docs/scene-notes-title.md.
"""

import math

from common import *  # noqa: F401,F403
from texts import en, zh  # noqa: F401

GROUND_TOP = -3.6      # the title's street level, low enough that the roofs stay under the prompt
EARTH = "/earth-06"

# The quake of the title: how long the ground shakes, when the title shows and how long the clip
# runs. It outlasts the title clip, which loads the main scene, so the start test never restarts it.
SHAKE_SECONDS = 4.2
TITLE_AT = 1.6
TITLE_SECONDS = 4.2
EARTH_SHAKE_SECONDS = 9.0
SHAKE_AMPLITUDE = 0.2

TITLE_ORANGE = "#ffb03b"
TITLE_SHADOW = "#7a2e12"
TITLE_PLATE = "#4a1d0e"
TITLE_CREAM = "#fff4dc"
PROMPT_BG = "#2b2f3acc"
CLOUD = "#ffffff"


# ---- the title scene ----

def build_title(scene):
    scene.add(obj("Main Camera", pos=(0, 0, CAMERA_Z), tag="MainCamera", comps=[fitted_camera(SKY_TOP)]))
    scene.add(sky())
    scene.add(earth())
    # The calm music loop from the first moment, ducked by the mix under the title's rumble.
    scene.add(obj("Music", comps=[audio("music", volume=0.6, loop=True, play_on_awake=True)]))
    scene.add(obj("Canvas", comps=[{"type": "canvas", "order": 10}, screen_scaler()],
                  children=[title_lettering("title-EBig", "title_E", en("title.name"), 176, en("title.slogan"), 40),
                            title_lettering("title-CBig", "title_C", zh("title.name"), 168, zh("title.slogan"), 40),
                            prompt()]))
    clouds_clip(scene)
    earth_shake_clip(scene)
    title_clip(scene, "title_E")
    title_clip(scene, "title_C")
    prompt_layer(scene, "/Canvas/wait4shake")


def sky():
    return obj("World", children=[
        obj("Sky", pos=(0, 1.0, 0), comps=[sprite("rect", (40, 14), SKY_TOP, ORDER_SKY, gradient=SKY_BOTTOM)]),
        obj("Sun", pos=(-6.6, 3.7, 0), comps=[sprite("circle", (1.5, 1.5), "#fff1a8", ORDER_SKY + 2)],
            children=[obj("glow", comps=[sprite("circle", (2.3, 2.3), "#fff6c855", ORDER_SKY + 1)])]),
        obj("Clouds", comps=[clip_player(["title:clouds"], play_on_start="title:clouds")],
            children=[cloud("cloud1", -7.5, 2.2, 1.0), cloud("cloud2", 1.5, 3.6, 0.8), cloud("cloud3", 8.0, 1.6, 1.15)]),
    ])


def cloud(name, x, y, s):
    puffs = [(-0.7, 0, 0.9), (0, 0.25, 1.2), (0.75, 0.05, 0.95), (0.25, -0.15, 0.8)]
    comps = [sprite("circle", (d * s, d * s), CLOUD, ORDER_SKY + 3, offset=(px * s, py * s)) for px, py, d in puffs]
    comps.append(sprite("roundrect", (2.1 * s, 0.5 * s), CLOUD, ORDER_SKY + 3, offset=(0, -0.3 * s),
                        corner=0.25 * s))
    return obj(name, pos=(x, y, 0), comps=comps)


def clouds_clip(scene):
    """The clouds drift to the right and wrap round."""
    length = 80.0
    tracks = []
    for name, x, y in (("cloud1", -7.5, 2.2), ("cloud2", 1.5, 3.6), ("cloud3", 8.0, 1.6)):
        # Each cloud crosses 24 units in the clip, wrapping from 12 to -12 at its own moment.
        wrap = (12 - x) / 24 * length
        tracks.append(track("position", [[0, x, y], [wrap, 12, y]], name))
        tracks[-1]["keys"] += [[wrap + 0.001, -12, y], [length, x, y]]
    scene.clip("title:clouds", length, tracks, loop=True)


# ---- the ground and its city ----

def earth():
    """The ground with the hills and the city on it, so that the whole land shakes together."""
    hills_far = [(-13, -0.2), (-11, 3.6), (-8.5, 4.6), (-5.5, 3.3), (-3, 4.2), (0, 2.8), (3, 4.0), (6, 3.0),
                 (9, 4.4), (13, 2.8), (13, -0.2)]
    hills_near = [(-13, -0.2), (-10, 2.3), (-7, 1.6), (-4, 2.5), (-1, 1.4), (2.5, 2.2), (5.5, 1.3), (8.5, 2.0),
                  (13, 1.2), (13, -0.2)]
    kids = [
        obj("HillsFar", comps=[sprite("polygon", color=HILL_FAR, order=ORDER_HILLS, points=hills_far)]),
        obj("HillsNear", comps=[sprite("polygon", color=HILL_NEAR, order=ORDER_HILLS + 1, points=hills_near)]),
        obj("city", children=city()),
        obj("road", comps=[sprite("rect", (26, 0.5), ROAD, ORDER_ROAD, offset=(0, -0.35))],
            children=[obj("line%d" % i, comps=[sprite("rect", (0.7, 0.06), ROAD_LINE, ORDER_ROAD + 1,
                                                       offset=(-12 + i * 1.6, -0.35))]) for i in range(16)]),
        obj("grass", comps=[sprite("rect", (26, 0.14), GRASS, ORDER_ROAD + 2, offset=(0, -0.03))]),
        dust("dust_L", -5.0), dust("dust_M", 0.6), dust("dust_R", 6.0),
    ]
    return obj("earth-06", pos=(0, GROUND_TOP, 0),
               # Deep enough that a window taller than 16:9 still shows earth under the road.
               comps=[sprite("rect", (26, 12), GROUND, ORDER_ROAD - 1, offset=(0, -6.4), gradient="#4f3e2b"),
                      behaviour("opening"),
                      clip_player(["earth_shake"]),
                      audio("title_rumble", volume=1.0)],
               children=kids)


def dust(name, x):
    return obj(name, pos=(x, 0.1, 0), active=False,
               comps=[particles("dust", playOnAwake=True, loop=False, duration=2.6, rate=26, lifetime=1.6, speed=1.3,
                                spread=70, direction=90, gravity=-0.05, size=0.5, color="#d8c3a0cc",
                                colorEnd="#c8b49000")])


# The skyline, left to right: kind, x, width, height, wall colour.
SKYLINE = [
    ("house", -8.6, 1.2, 0.9, WALL_WARM[0]),
    ("flats", -7.2, 1.1, 1.9, WALL_WARM[3]),
    ("glass", -5.8, 1.0, 2.7, "#8fc3e6"),
    ("shop", -4.5, 1.3, 1.0, WALL_WARM[2]),
    ("clock", -3.0, 1.0, 2.4, "#b8644a"),
    ("house", -1.7, 1.1, 0.85, WALL_WARM[4]),
    ("flats", -0.4, 1.2, 1.6, WALL_WARM[1]),
    ("temple", 1.1, 1.4, 1.3, "#c2412d"),
    ("glass", 2.6, 1.1, 2.5, "#7fb0d6"),
    ("shop", 3.9, 1.2, 1.05, WALL_WARM[5]),
    ("flats", 5.2, 1.0, 2.0, WALL_WARM[0]),
    ("house", 6.5, 1.2, 0.95, WALL_WARM[3]),
    ("clock", 7.8, 0.9, 1.8, WALL_WARM[1]),
    ("house", 9.1, 1.1, 0.9, WALL_WARM[2]),
]

ORDER_CITY = ORDER_BUILDINGS


def windows(w, h, cols, rows, bottom=0.35, top=0.2, color=WINDOW):
    out = []
    cw = w / cols
    ch = (h - bottom - top) / rows
    for r in range(rows):
        for c in range(cols):
            lit = color if (r * 3 + c) % 4 else WINDOW_DARK
            out.append(sprite("rect", (cw * 0.5, ch * 0.55), lit, ORDER_CITY + 2,
                              offset=(-w / 2 + cw * (c + 0.5), bottom + ch * (r + 0.5))))
    return out


def building(i, kind, x, w, h, color):
    """One building standing on the street at local height 0, so that it rocks about its foot."""
    wall = sprite("rect", (w, h), color, ORDER_CITY, offset=(0, h / 2), outline="#0000002a", outline_width=0.02)
    art = [wall]
    roof = ROOF[i % len(ROOF)]
    if kind == "house":
        art.append(sprite("polygon", color=roof, order=ORDER_CITY + 1,
                          points=[(-w / 2 - 0.12, h), (w / 2 + 0.12, h), (0, h + w * 0.5)]))
        art += windows(w, h, 2, 1, bottom=0.3, top=0.12)
        art.append(sprite("rect", (0.2, 0.3), "#6b4a34", ORDER_CITY + 2, offset=(0, 0.15)))
    elif kind == "flats":
        art.append(sprite("rect", (w + 0.1, 0.12), roof, ORDER_CITY + 1, offset=(0, h + 0.06)))
        art += windows(w, h, 3, max(2, int(h / 0.42)))
    elif kind == "glass":
        art.append(sprite("rect", (w * 0.9, h * 0.96), "#b9dcf2", ORDER_CITY + 1, offset=(0, h * 0.49),
                          gradient=color))
        for k in range(1, 6):
            art.append(sprite("rect", (0.03, h * 0.94), "#5f93b8", ORDER_CITY + 2,
                              offset=(-w * 0.45 + k * w * 0.15, h * 0.49)))
        art.append(sprite("rect", (0.05, 0.5), STEEL, ORDER_CITY + 1, offset=(0, h + 0.25)))
        art.append(sprite("circle", (0.1, 0.1), "#e8574a", ORDER_CITY + 2, offset=(0, h + 0.5)))
    elif kind == "shop":
        art += windows(w, h, 2, 1, bottom=0.12, top=0.42, color="#fff4c2")
        stripes = 5
        for k in range(stripes):
            sx = -w / 2 + w / stripes * (k + 0.5)
            art.append(sprite("rect", (w / stripes, 0.2), "#e8574a" if k % 2 == 0 else "#fff4e0", ORDER_CITY + 2,
                              offset=(sx, h - 0.3)))
        art.append(sprite("rect", (w + 0.06, 0.1), roof, ORDER_CITY + 1, offset=(0, h + 0.05)))
    elif kind == "clock":
        art += windows(w, h, 2, max(2, int((h - 0.7) / 0.45)), top=0.75)
        art.append(sprite("circle", (w * 0.55, w * 0.55), "#fff4e0", ORDER_CITY + 2, offset=(0, h - 0.38)))
        art.append(sprite("rect", (0.03, w * 0.2), TEXT_DARK, ORDER_CITY + 3, offset=(0, h - 0.33)))
        art.append(sprite("polygon", color=roof, order=ORDER_CITY + 1,
                          points=[(-w / 2 - 0.08, h), (w / 2 + 0.08, h), (0, h + 0.6)]))
    elif kind == "temple":
        art.append(sprite("polygon", color="#3f4a5a", order=ORDER_CITY + 1,
                          points=[(-w / 2 - 0.3, h), (w / 2 + 0.3, h), (w / 2 - 0.1, h + 0.3),
                                  (-w / 2 + 0.1, h + 0.3)]))
        art.append(sprite("rect", (w * 0.6, 0.35), color, ORDER_CITY, offset=(0, h + 0.47)))
        art.append(sprite("polygon", color="#3f4a5a", order=ORDER_CITY + 1,
                          points=[(-w * 0.45, h + 0.62), (w * 0.45, h + 0.62), (0, h + 0.95)]))
        art.append(sprite("rect", (w * 0.9, 0.08), "#e8b13c", ORDER_CITY + 2, offset=(0, h - 0.12)))
        art.append(sprite("rect", (0.34, 0.5), "#6b4a34", ORDER_CITY + 2, offset=(0, 0.25)))
    return obj("b%d" % (i + 1), pos=(x, 0, 0), comps=art)


def city():
    return [building(i, *b) for i, b in enumerate(SKYLINE)]


def envelope(t):
    """How hard the title's quake shakes at t: a fast swell, a hold, and a settling."""
    if t < 0.6:
        return t / 0.6
    if t < 2.6:
        return 1.0
    return max(0.0, 1 - (t - 2.6) / (SHAKE_SECONDS - 2.6))


def earth_shake_clip(scene):
    """The ground and everything on it shake, the buildings rock, dust rises; the rumble starts at once
    and the title follows."""
    step = 0.05
    keys = []
    n = int(SHAKE_SECONDS / step)
    for k in range(n + 1):
        t = k * step
        a = SHAKE_AMPLITUDE * envelope(t)
        keys.append([round(t, 3), round(a * math.sin(t * 47.0), 4),
                     round(GROUND_TOP + 0.45 * a * math.sin(t * 61.0 + 1.3), 4)])
    keys.append([SHAKE_SECONDS + 0.1, 0, GROUND_TOP])
    tracks = [track("position", keys, ease=True)]
    for i in range(len(SKYLINE)):
        rock = []
        for k in range(int(SHAKE_SECONDS / 0.1) + 1):
            t = k * 0.1
            rock.append([round(t, 2), round(3.2 * envelope(t) * math.sin(t * (8.0 + i % 3) + i * 1.7), 3)])
        rock.append([SHAKE_SECONDS + 0.2, 0])
        tracks.append(track("rotation", rock, "city/b%d" % (i + 1), ease=True))
    for name, at in (("dust_L", 0.3), ("dust_M", 0.5), ("dust_R", 0.4)):
        tracks.append(track("active", [[0, 0], [at, 1]], name, step=True))
    scene.clip("earth_shake", EARTH_SHAKE_SECONDS, tracks,
               events=[event(0, "sound_EQ"), event(TITLE_AT, "play_Title")])


# ---- the title lettering ----

def title_lettering(name, clip_name, title, size, tagline, tagline_size):
    """Big, bold, warm letters with a deep shadow, and a tagline under them; hidden until its clip."""
    o = ui(name, pos=(0, 150), size=(1200, 300), comps=[clip_player([clip_name]), behaviour("Play_titleC")],
           children=[
               title_plate(),
               ui("shadow", pos=(7, 12), size=(1200, 210),
                  comps=[text(title, size, TITLE_SHADOW, bold=True)]),
               ui("Text", pos=(0, 20), size=(1200, 210), comps=[text(title, size, TITLE_ORANGE, bold=True,
                                                                     outline=True)]),
               ui("tagline", pos=(0, -108), size=(1000, 50),
                  comps=[text(tagline, tagline_size, TITLE_CREAM, bold=True, outline=True)]),
               # A sting as the letters land: its source plays when its clip makes it active.
               obj("sting", active=False, comps=[audio("BGMstart", volume=0.8, play_on_awake=True)]),
           ])
    o["scale"] = [0, 0]
    return o


def title_plate():
    """A deep warm plate the letters stand on, so that no sky shows between them and their rims."""
    return ui("plate", pos=(0, 24), size=(790, 200), comps=[image(TITLE_PLATE, corner=60, shadow=True, raycast=False)])


def title_clip(scene, clip_name):
    """The lettering lands with a bounce, the tagline fades in, and the clip ends by opening the city."""
    tracks = [
        track("scale", [[0, 0, 0], [0.28, 1.2, 1.2], [0.42, 0.92, 0.92], [0.56, 1.05, 1.05], [0.7, 1, 1],
                        [TITLE_SECONDS - 0.5, 1, 1], [TITLE_SECONDS, 1.06, 1.06]], ease=True),
        track("alpha", [[0, 0], [0.7, 0], [1.2, 1]], "tagline"),
        track("active", [[0, 0], [0.22, 1]], "sting", step=True),
    ]
    scene.clip(clip_name, TITLE_SECONDS, tracks, events=[event(TITLE_SECONDS, "gotoScene_main")])


# ---- the prompt ----

def prompt():
    """A pill over the city asking for a shake or taps, in both languages, with a phone that wiggles."""
    return ui("wait4shake", pos=(0, 40), size=(560, 120),
              comps=[image(PROMPT_BG, corner=44, shadow=True, raycast=False)],
              children=[
                  ui("phone", anchor=(0, 0.5), pos=(70, 0), size=(44, 76),
                     comps=[image("#f5f1e8", corner=10, raycast=False)],
                     children=[ui("screen", size=(34, 56), pos=(0, 2), comps=[image(SKY_TOP, corner=5, raycast=False)])]),
                  # In English; `opening` writes the Traditional Chinese for players of that language.
                  ui("t_Wait_or_Click", anchor=(0.5, 0.5), pos=(40, 0), size=(440, 50),
                     comps=[image("#00000000", corner=0, raycast=False),
                            text(en("title.prompt"), 32, TEXT_LIGHT, bold=True)]),
              ])


def prompt_layer(scene, path):
    wiggle = [[0, 70, 0]]
    for k in range(1, 8):
        wiggle.append([round(k * 0.06, 2), 70 + (6 if k % 2 else -6), 0])
    wiggle.append([0.5, 70, 0])
    shown = scene.clip("title:prompt shown", 1.6, [
        track("scale", [[0, 1, 1], [0.8, 1.05, 1.05], [1.6, 1, 1]], ease=True),
        track("position", wiggle, "phone"),
    ], loop=True)
    showing = scene.clip("title:prompt showing", 0.25, [track("scale", [[0, 0, 0], [0.18, 1.08, 1.08], [0.25, 1, 1]],
                                                                ease=True)])
    hiding = scene.clip("title:prompt hiding", 0.25, [track("scale", [[0, 1, 1], [0.25, 0, 0]], ease=True)])
    hidden = scene.clip("title:prompt hidden", 0, [track("scale", [[0, 0, 0]])])
    scene.layer(path, "prompt", [
        state("shown", shown, [go("hiding", [("isWait4Shake", "ifnot")])]),
        state("hiding", hiding, [go("showing", [("isWait4Shake",)]), go("hidden", exit_time=1)]),
        state("hidden", hidden, [go("showing", [("isWait4Shake",)])]),
        state("showing", showing, [go("hiding", [("isWait4Shake", "ifnot")]), go("shown", exit_time=1)]),
    ], {"isWait4Shake": True})


# ---- the main scene: rewarded videos and the automatic-quake panel's texts ----

AD_SERVICE = "/AdManager"
AD_BUTTONS = [("adGold_btn", "OnAdClicked"), ("adGold_btn_R", "OnAdClicked_R"), ("adEnergy_btn", "OnAdClicked_E")]


def path_of(objects, name, prefix=""):
    """The "/A/B" path of the first object called `name`, depth first; None when absent."""
    for o in objects:
        path = prefix + "/" + o["name"]
        if o["name"] == name:
            return path
        found = path_of(o.get("children", []), name, path)
        if found:
            return found
    return None


def finish_main(scene):
    """One adReward01 serves the three ad buttons, which the economy's panels hold; the service starts
    with the scene. menu01 joins the object that holds "AutoMenu"."""
    scene.add(obj("AdManager", comps=[behaviour("adServiceBoot"),
                                      behaviour("adReward01", adReady="/Canvas-top/adReady")]))
    scene.add(ui("adReady", anchor=(1, 0), pos=(-190, 10), size=(180, 16),
                 comps=[image("#00000000", corner=0, raycast=False), text("", 11, CORNER_TEXT, "right")]),
              "/Canvas-top")
    for name, method in AD_BUTTONS:
        path = path_of(scene.objects, name)
        if path is None:
            raise KeyError("ad button missing from the panels: " + name)
        press = next(c for c in scene.find(path)["components"] if c.get("type") == "button")
        press["onClick"] = [{"target": "/Button sound", "method": "sound_click"},
                            {"target": AD_SERVICE, "method": method}]
    auto_owner = path_of(scene.objects, "AutoMenu")
    owner = scene.find(auto_owner.rsplit("/", 1)[0])
    owner.setdefault("components", []).append(behaviour("menu01"))
