"""The quake: the shake meter and quake panel on "Main Camera", the magnitude panel, the shake prompt,
the countdown, the sound player and sound switch, the game manager and the low-battery panel.

Wiring the code leaves to the scene is listed in docs/scene-notes-quake.md.
"""

import os

from common import *  # noqa: F401,F403
from texts import en, zh  # noqa: F401

# Seconds a hand-made quake lasts: the countdown's length.
QUAKE_SECONDS = 15
# The last seconds of the countdown beat with the low dong instead of the ding.
DONG_SECONDS = 3

MAGNITUDE_RED = "#c0392b"
PROMPT_BG = "#2b2f3acc"
BATTERY_GREEN = "#5cb85c"

# Clip names of the sound player's slots; empty slots are never played.
SOUND_SLOTS = ["fix03", "dog01b", "quake_creak", "", "quake_crash", "", "tasumi", "ocean01s", "click", "rebuiled",
               "", "BGMstart", "ding", "dong", "", "BigBoat", "welding", "", "", "impact", "click02", "train_in",
               "train_break", "train_crash"]

# The music's source volume, in the title and the city alike.
MUSIC_VOLUME = 0.6

MENU03 = "/Canvas-top/Menu03"
LOW_BATTERY_PANEL = "lowBatteryMenu"
BATTERY_WATCH = "BatteryWatch"


def clear_image():
    """A widget that draws nothing and takes no hits, so a label over the world lets presses through."""
    return image("#00000000", corner=0, raycast=False)


def caption(name, value, anchor=(0.5, 0.5), pos=(0, 0), size=(300, 40), font=24, color=TEXT_DARK, align="center",
            bold=False, enabled=True, outline=False):
    """A label that lets presses through to what lies under it."""
    return ui(name, anchor, pos, size, comps=[clear_image(), text(value, font, color, align, bold, outline, enabled)])


def build_main(scene):
    camera = scene.find("/Main Camera")
    mine = [
        behaviour("UI", DegreeText="/Canvas-top/info_Box_BG/Text_Degree",
                  batteryText=MENU03 + "/" + LOW_BATTERY_PANEL + "/batteryText"),
        behaviour("shakeDegreeUI", countText="/Canvas-top/Text_FPS"),
        behaviour("EQsound", soundEQ="/Main Camera"),
        behaviour("camShake"),
        audio("rumble_deep", volume=0.0, loop=True),
    ]
    comps = camera.setdefault("components", [])
    first_behaviour = next((i for i, c in enumerate(comps) if "behaviour" in c), len(comps))
    comps[first_behaviour:first_behaviour] = mine

    scene.add(obj("GameManager", comps=[
        behaviour("GameManager", batteryText=MENU03 + "/" + LOW_BATTERY_PANEL + "/batteryText")]))
    scene.add(obj("Button sound", comps=[audio("", volume=1.0), behaviour("soundFX", soundClip=SOUND_SLOTS,
                                                                          alarm02="/Button sound/alarm02")],
                  children=[obj("alarm02", comps=[audio("alarm02", volume=0.0)])]))
    scene.add(obj("QuakeRumble", comps=[audio("rumble", volume=0.0, loop=True, play_on_awake=True),
                                        behaviour("soundBGM")]))
    # The calm city's music, ducked by the mix under the quake.
    scene.add(obj("Music", comps=[audio("music", volume=MUSIC_VOLUME, loop=True, play_on_awake=True)]))
    # The rebuilt-city fanfare as the scene starts; "Button sound" plays it only after a finished quake.
    rebuilt = scene.clip("quake:rebuilt", 0.5, events=[event(0.4, "sound_rebuiled")])
    scene.add(obj("RebuiltCue", comps=[behaviour("BGfx"), clip_player([rebuilt], play_on_start=rebuilt)]))

    scene.add(magnitude_panel(), "/Canvas-top")
    count_down(scene)
    shake_prompt(scene)
    sound_switch(scene)
    scene.add(caption("Text_FPS", "FPS:30", anchor=(1, 0), pos=(-52, 10), size=(90, 16), font=11,
                      color=CORNER_TEXT, align="right"), "/Canvas-top")
    scene.add(ui("current_level", anchor=(0, 0), pos=(110, 14), size=(200, 22),
                 comps=[clear_image(), text("current_level: 0", 14, "#ffffffaa", "left", enabled=False),
                        behaviour("debug")]),
              "/Canvas-top")
    scene.add(ui("Menu03", size=(1280, 720), comps=[behaviour("menu03")]), "/Canvas-top")
    low_battery_panel(scene, MENU03, "BatteryMenu")


def finish_main(scene):
    """Menu03's panels of the other areas attach in their finish step; the low-battery panel stays on
    top of them."""
    menu = scene.find(MENU03)
    kids = menu.get("children", [])
    panel_obj = next(k for k in kids if k["name"] == LOW_BATTERY_PANEL)
    kids.remove(panel_obj)
    kids.append(panel_obj)


# The title's panel joins the title scene once that scene has its own module; until then the app
# keeps starting in the main scene.
if os.path.exists(os.path.join(os.path.dirname(os.path.abspath(__file__)), "title.py")):
    def build_title(scene):
        """The title's low-battery panel, on a canvas of its own above the title's. The game manager is
        made here too: the title is the app's first scene, so this is the one kept across loads."""
        scene.add(obj("GameManager", comps=[
            behaviour("GameManager", batteryText="/Canvas-notice/Menu03/" + LOW_BATTERY_PANEL + "/batteryText")]))
        scene.add(obj("Canvas-notice", comps=[{"type": "canvas", "order": 40}, screen_scaler()],
                      children=[ui("Menu03", size=(1280, 720))]))
        low_battery_panel(scene, "/Canvas-notice/Menu03", "BatteryMenu_open")


# ---- the magnitude panel ----

def magnitude_panel():
    """Hidden until the first magnitude: a card with the caption and the quake's highest magnitude in
    big figures."""
    return ui("info_Box_BG", anchor=(0.5, 1), pos=(0, -82), size=(230, 136),
              comps=[image(PANEL, corner=22, shadow=True, gradient="#fbe9d0", enabled=False, raycast=False)],
              children=[
                  caption("Text_EQ Degree E", en("quake.magnitude"), anchor=(0.5, 1), pos=(0, -22), size=(210, 30), font=22,
                        color=MAGNITUDE_RED, bold=True, enabled=False),
                  caption("Text_EQ Degree C", zh("quake.magnitude"), anchor=(0.5, 1), pos=(0, -22), size=(210, 30), font=22,
                        color=MAGNITUDE_RED, bold=True, enabled=False),
                  ui("Text_Degree", anchor=(0.5, 0), pos=(0, 50), size=(210, 84),
                     comps=[clear_image(), text(" ", 76, MAGNITUDE_RED, bold=True, outline=True)]),
              ])


# ---- the countdown ----

def count_down(scene):
    """A round timer beside the magnitude panel. Its clip shows the seconds left, beats each second and
    stops the quake when it runs out."""
    size = 104
    digits = [ui("sec%d" % s, size=(size, size - 20), pos=(0, 6),
                 comps=[clear_image(), text(str(s), 50, TEXT_LIGHT, bold=True, outline=True, enabled=False)])
              for s in range(QUAKE_SECONDS, 0, -1)]
    badge = ui("CountDown", anchor=(0.5, 1), pos=(200, -82), size=(size, size), scale=[0, 0],
               comps=[image(BUTTON_RED, corner=size // 2, shadow=True, gradient="#a93226", raycast=False),
                      behaviour("CountDown")],
               children=[ui("ring", size=(size - 14, size - 14),
                            comps=[image("#ffffff33", corner=(size - 14) // 2, raycast=False)])] + digits +
                        [caption("Text_sec", en("quake.seconds"), anchor=(0.5, 0), pos=(0, 16), size=(60, 20), font=15,
                               color="#ffe3dc")])

    path = "/Canvas-top/CountDown"
    tracks = []
    for s in range(QUAKE_SECONDS, 0, -1):
        start = QUAKE_SECONDS - s
        tracks.append(track("enabled.text", [[0, 0], [start, 1], [start + 1, 0]], "sec%d" % s, step=True))
    pops = []
    for t in range(QUAKE_SECONDS):
        pops += [[t, 1.18, 1.18], [t + 0.25, 1.0, 1.0]]
    tracks.append(track("scale", pops, ease=True))
    events = []
    for t in range(1, QUAKE_SECONDS):
        events.append(event(t, "sound_dong" if t >= QUAKE_SECONDS - DONG_SECONDS else "sound_ding"))
    events.append(event(QUAKE_SECONDS, "stopShake"))
    idle = scene.clip("quake:countdown idle", 0, [track("scale", [[0, 0, 0]])])
    counting = scene.clip("quake:countdown", QUAKE_SECONDS, tracks, events)
    leaving = scene.clip("quake:countdown done", 0.3, [track("scale", [[0, 1, 1], [0.3, 0, 0]], ease=True)] +
                         [track("enabled.text", [[0, 0]], "sec%d" % s, step=True)
                          for s in range(QUAKE_SECONDS, 0, -1)])
    badge_layer = [
        state("idle", idle, [go("counting", [("isCountDown",)])]),
        state("counting", counting, [go("done", [("isCountDown", "ifnot")])]),
        state("done", leaving),
    ]
    scene.add(badge, "/Canvas-top")
    scene.layer(path, "countdown", badge_layer, {"isCountDown": False})


# ---- the shake prompt ----

def shake_prompt(scene):
    """A pill over the city asking for a shake or a tap; it pulses while shown."""
    prompt = ui("wait4shake", anchor=(0.5, 0.5), pos=(0, 205), size=(470, 70),
                comps=[image(PROMPT_BG, corner=35, shadow=True, raycast=False)],
                children=[ui("t_Wait_or_Click", size=(450, 60),
                             comps=[clear_image(), text(en("quake.prompt"), 30, TEXT_LIGHT, bold=True)])])
    scene.add(prompt, "/Canvas-top")
    path = "/Canvas-top/wait4shake"
    shown = scene.clip("quake:prompt shown", 1.4, [track("scale", [[0, 1, 1], [0.7, 1.06, 1.06], [1.4, 1, 1]],
                                                          ease=True)], loop=True)
    showing = scene.clip("quake:prompt showing", 0.25, [track("scale", [[0, 0, 0], [0.18, 1.08, 1.08], [0.25, 1, 1]],
                                                               ease=True)])
    hiding = scene.clip("quake:prompt hiding", 0.25, [track("scale", [[0, 1, 1], [0.25, 0, 0]], ease=True)])
    hidden = scene.clip("quake:prompt hidden", 0, [track("scale", [[0, 0, 0]])])
    scene.layer(path, "prompt", [
        state("shown", shown, [go("hiding", [("isWait4Shake", "ifnot")])]),
        state("hiding", hiding, [go("showing", [("isWait4Shake",)]), go("hidden", exit_time=1)]),
        state("hidden", hidden, [go("showing", [("isWait4Shake",)])]),
        state("showing", showing, [go("hiding", [("isWait4Shake", "ifnot")]), go("shown", exit_time=1)]),
    ], {"isWait4Shake": True})


# ---- the sound switch ----

def sound_switch(scene):
    """A round button in the top right corner: a note when sound is on, the note struck out when off."""
    size = 64
    switch = ui("Button Sound2", anchor=(1, 1), pos=(-52, -48), size=(size, size),
                comps=[image(BUTTON_BLUE, corner=size // 2, shadow=True),
                       button([("/Canvas-top/Button Sound2", "click_sound")]),
                       behaviour("soundControl")],
                children=[
                    ui("note", size=(size, size), comps=[clear_image(), text("♪", 38, TEXT_LIGHT, bold=True)]),
                    ui("mute", size=(8, size - 14), comps=[image(BUTTON_RED, corner=4, enabled=False, raycast=False)]),
                ])
    scene.add(switch, "/Canvas-top")
    path = "/Canvas-top/Button Sound2"
    on = scene.clip("quake:sound on", 0.15, [track("color", [[0] + rgba(STEEL), [0.15] + rgba(BUTTON_BLUE)]),
                                               track("enabled.image", [[0, 0]], "mute", step=True)])
    off = scene.clip("quake:sound off", 0.15, [track("color", [[0] + rgba(BUTTON_BLUE), [0.15] + rgba(STEEL)]),
                                                 track("enabled.image", [[0, 1]], "mute", step=True)])
    scene.layer(path, "sound", [
        state("off", off, [go("on", [("soundOn",)])]),
        state("on", on, [go("off", [("soundOn", "ifnot")])]),
    ], {"soundOn": False})


def rgba(hex_colour):
    h = hex_colour.lstrip("#")
    vals = [int(h[i:i + 2], 16) / 255.0 for i in (0, 2, 4)]
    vals.append(int(h[6:8], 16) / 255.0 if len(h) == 8 else 1.0)
    return [round(v, 4) for v in vals]


# ---- the low-battery panel ----

def low_battery_panel(scene, menu_path, watch_class):
    """The low-battery panel under `menu_path`, with the object of `watch_class` (the behaviour that
    freezes the shaking) active only while the panel shows."""
    w, h = 520, 320
    p = panel(LOW_BATTERY_PANEL, en("panel.notice"), size=(w, h), children=[
        battery_icon(),
        label("Text-low", en("panel.batteryLow"), anchor=(0.5, 1), pos=(60, -108), size=(300, 40), font=30,
              color=BUTTON_RED, bold=True),
        ui("batteryText", anchor=(0.5, 1), pos=(10, -152), size=(120, 44),
           comps=[text(" 100", 36, TEXT_DARK, "right", bold=True)]),
        label("Text-percent", "%", anchor=(0.5, 1), pos=(92, -152), size=(40, 44), font=30, align="left",
              bold=True),
        label("Text-charge", en("panel.charge"), anchor=(0.5, 1),
              pos=(0, -212), size=(w - 40, 36), font=18),
        ui("lowBattery_close", anchor=(0.5, 0), pos=(0, 50), size=(180, 56),
           comps=[image(BUTTON_GREEN, corner=16),
                  button([(menu_path + "/" + LOW_BATTERY_PANEL + "/" + BATTERY_WATCH, "closeLowBattMenu")])],
           children=[caption("Text", en("panel.ok"), size=(172, 52), font=26, color=TEXT_LIGHT, bold=True)]),
        obj(BATTERY_WATCH, active=False, comps=[behaviour(watch_class)]),
    ])
    # The title sits in "Title/Text", where the Chinese texts look for it.
    p["children"][0] = ui("Title", anchor=(0.5, 1), pos=(0, -28), size=(w - 24, 48),
                          comps=[image(TITLE_BAR, corner=14, raycast=False)],
                          children=[ui("Text", size=(w - 40, 44), comps=[text(en("panel.notice"), 28, TEXT_LIGHT, bold=True)])])
    scene.add(p, menu_path)
    layer = scene.panel_layer(menu_path, LOW_BATTERY_PANEL, "lowBattery_open")
    dim_behind(scene, menu_path, LOW_BATTERY_PANEL, layer)
    # The watcher runs from the moment the panel starts opening until it starts closing.
    active_by_state = {"closed": 0, "opening": 1, "open": 1, "closing": 0}
    for st in layer["states"]:
        scene.clips[st["clip"]]["tracks"].append(
            track("active", [[0, active_by_state[st["name"]]]], LOW_BATTERY_PANEL + "/" + BATTERY_WATCH, step=True))


def battery_icon():
    """A battery nearly empty: a body, a cap and one red bar."""
    return ui("batteryIcon", anchor=(0.5, 1), pos=(-140, -130), size=(96, 52),
              comps=[image(TEXT_DARK, corner=8, raycast=False)],
              children=[
                  ui("inside", size=(84, 40), comps=[image(PANEL, corner=5, raycast=False)]),
                  ui("cap", anchor=(1, 0.5), pos=(6, 0), size=(10, 22), comps=[image(TEXT_DARK, corner=3, raycast=False)]),
                  ui("level", anchor=(0, 0.5), pos=(18, 0), size=(18, 32), comps=[image(BUTTON_RED, corner=3, raycast=False)]),
              ])
