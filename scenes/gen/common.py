"""Building blocks of Tremor's scene files: objects, components, panels and their animations.

Scenes are generated so that the city, the panels and their clips stay consistent; run
`python3 scenes/gen/build.py` to rewrite scenes/*.json. Each area of the game contributes its objects
through a module of its own (see build.py).
"""

import json

import writer

# ---- palette: a warm city against a blue sky and sea ----
SKY_TOP = "#5fa8e8"
SKY_BOTTOM = "#cfe8f7"
HILL_FAR = "#9cc9a4"
HILL_NEAR = "#79b07e"
GROUND = "#8a6f4e"
GRASS = "#6da35a"
ROAD = "#4a4a52"
ROAD_LINE = "#f2e6b8"
SEA = "#2f7fc1"
SEA_DEEP = "#1d5e95"
RAIL = "#5b4636"
STEEL = "#7d8790"
WALL_WARM = ["#f2c48d", "#e8a87c", "#f5dcb0", "#d98c6a", "#f0b97a", "#e6cfa3"]
ROOF = ["#b5533c", "#8e3b2e", "#c96a3f", "#6f4a3a"]
WINDOW = "#fff4c2"
WINDOW_DARK = "#5a6d8a"
PANEL = "#fffaf0"
PANEL_EDGE = "#e0c9a6"
TITLE_BAR = "#e8744a"
BUTTON = "#f59e42"
BUTTON_GREEN = "#5cb85c"
BUTTON_BLUE = "#4a90d9"
BUTTON_RED = "#d9534f"
TEXT_DARK = "#4a3426"
TEXT_LIGHT = "#ffffff"
GOLD = "#f5c542"
ENERGY = "#5ad1f0"
CORNER_TEXT = "#ffffff80"
DIALOG_DIM = "#1b1f2a"  # the shade behind every dialog, at DIALOG_DIM_ALPHA
DIALOG_DIM_ALPHA = 0.45  # the frame-rate and video status lines: small and faint in the corner

# ---- the world the game's constants imply (world units; camera shows about x -10..10, y -5.5..5.5) ----
CAMERA_Z = -15.48
CAMERA_SIZE = 5.5
GROUND_Y = -2.0        # street level of the city; building pieces rest on it
ROAD_A_Y = -2.45       # lane driving right (CarsA)
ROAD_B_Y = -2.95       # lane driving left (CarsB)
RAIL_Y = -3.35         # top of the railway deck; cars score once they fall below -3.6
BRIDGE_X = (3.2, 7.2)  # the gorge the bridge spans
HARBOUR_X = (7.4, 10.5)
CITY_X = (-9.6, 3.0)

# ---- every screen shape from 4:3 to 21:9 (and any window) shows the whole city ----
# A screen narrower than 16:9 shows more height, so that x -9.78..9.78 (the 16:9 view) stays in view;
# a wider one shows up to x +-10.8 and bars beyond, where the clouds wrap and the traffic appears.
FIT_HALF_WIDTH = round(CAMERA_SIZE * 16 / 9, 3)
MAX_HALF_WIDTH = 10.8
SCREEN_BARS = "#1c2230"
# Deep enough under the street that the tallest window still shows rock, not sky.
BEDROCK_TOP = -5.78
BEDROCK_BOTTOM = -40.0


def fitted_camera(background):
    """The orthographic camera at half height 5.5, fitted to the screen's shape."""
    return {"type": "camera", "size": CAMERA_SIZE, "background": background, "minHalfWidth": FIT_HALF_WIDTH,
            "maxHalfWidth": MAX_HALF_WIDTH, "bars": SCREEN_BARS}


def screen_scaler():
    """Scales a screen canvas so that its whole 1280 x 720 layout fits on any screen shape, as the
    fitted camera keeps the world's width in view."""
    return {"type": "scaler", "expand": True}


# ---- drawing order bands (sprite "order") ----
ORDER_SKY = 0
ORDER_HILLS = 10
ORDER_VOLCANO = 20
ORDER_BUILDINGS = 40
ORDER_SEA = 60
ORDER_ROAD = 70
ORDER_VEHICLES = 80
ORDER_RAIL = 90
ORDER_TRAIN = 95
ORDER_EFFECTS = 110


def obj(name, pos=None, rot=None, scale=None, tag=None, active=True, rect=None, comps=(), children=()):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if not active:
        o["active"] = False
    if pos is not None:
        o["position"] = [round(float(v), 4) for v in pos]
    if rot:
        o["rotation"] = rot
    if scale is not None:
        o["scale"] = scale if isinstance(scale, (int, float)) else list(scale)
    if rect is not None:
        o["rect"] = rect
    comps = [c for c in comps if c]
    if comps:
        o["components"] = comps
    children = [c for c in children if c]
    if children:
        o["children"] = children
    return o


def rect(anchor=(0.5, 0.5), pos=(0, 0), size=(100, 40), pivot=(0.5, 0.5)):
    return {"anchor": list(anchor), "pos": list(pos), "size": list(size), "pivot": list(pivot)}


def ui(name, anchor=(0.5, 0.5), pos=(0, 0), size=(100, 40), pivot=(0.5, 0.5), comps=(), children=(), **kw):
    return obj(name, rect=rect(anchor, pos, size, pivot), comps=comps, children=children, **kw)


def sprite(shape="rect", size=(1, 1), color="#ffffff", order=0, offset=None, points=None, corner=None,
           gradient=None, outline=None, outline_width=None, enabled=True, tint=None):
    c = {"type": "sprite", "shape": shape, "color": color, "order": order}
    if shape in ("rect", "roundrect", "circle"):
        c["size"] = list(size)
    if offset is not None:
        c["offset"] = list(offset)
    if points is not None:
        c["points"] = [list(p) for p in points]
    if corner is not None:
        c["corner"] = corner
    if gradient is not None:
        c["gradient"] = gradient
    if outline is not None:
        c["outline"] = outline
        c["outlineWidth"] = outline_width or 0.04
    if tint is not None:
        c["tint"] = tint
    if not enabled:
        c["enabled"] = False
    return c


def body(kind="dynamic", gravity=1.0, drag=0.0, mass=None, density=None, simulated=True, fixed_rotation=False,
         angular_drag=None):
    c = {"type": "body", "bodyType": kind, "gravityScale": gravity, "drag": drag}
    if mass is not None:
        c["mass"] = mass
    if density is not None:
        c["density"] = density
    if not simulated:
        c["simulated"] = False
    if fixed_rotation:
        c["fixedRotation"] = True
    if angular_drag is not None:
        c["angularDrag"] = angular_drag
    return c


def collider(shape="box", size=(1, 1), offset=None, radius=None, points=None, trigger=False, friction=None,
             bounciness=None, enabled=True, category_bits=None, mask_bits=None):
    """mask_bits=0 makes a collider that touches nothing but still takes presses (a building root's)."""
    c = {"type": "collider", "shape": shape}
    if category_bits is not None:
        c["categoryBits"] = category_bits
    if mask_bits is not None:
        c["maskBits"] = mask_bits
    if shape == "box":
        c["size"] = list(size)
    if offset is not None:
        c["offset"] = list(offset)
    if radius is not None:
        c["radius"] = radius
    if points is not None:
        c["points"] = [list(p) for p in points]
    if trigger:
        c["trigger"] = True
    if friction is not None:
        c["friction"] = friction
    if bounciness is not None:
        c["bounciness"] = bounciness
    if not enabled:
        c["enabled"] = False
    return c


def joint(kind, other=None, anchor=(0, 0), other_anchor=(0, 0), length=None, collide=False):
    c = {"type": "joint", "kind": kind, "anchor": list(anchor), "otherAnchor": list(other_anchor)}
    if other:
        c["other"] = other
    if length is not None:
        c["length"] = length
    if collide:
        c["collideConnected"] = True
    return c


def behaviour(cls, enabled=True, **fields):
    c = {"behaviour": cls}
    if not enabled:
        c["enabled"] = False
    if fields:
        c["fields"] = fields
    return c


def text(value, size=24, color=TEXT_DARK, align="center", bold=False, outline=False, enabled=True):
    c = {"type": "text", "text": value, "size": size, "color": color, "align": align}
    if bold:
        c["bold"] = True
    if outline:
        c["outline"] = True
    if not enabled:
        c["enabled"] = False
    return c


def image(color=PANEL, corner=12, shadow=False, gradient=None, enabled=True, icon=None, raycast=True):
    c = {"type": "image", "color": color, "corner": corner}
    if shadow:
        c["shadow"] = True
    if gradient:
        c["gradient"] = gradient
    if icon:
        c["icon"] = icon
    if not raycast:
        c["raycast"] = False
    if not enabled:
        c["enabled"] = False
    return c


def button(on_click=(), interactable=True):
    """on_click: (target path, method) or (target path, method, int) tuples."""
    c = {"type": "button", "onClick": []}
    for entry in on_click:
        item = {"target": entry[0], "method": entry[1]}
        if len(entry) > 2:
            item["arg"] = entry[2]
        c["onClick"].append(item)
    if not interactable:
        c["interactable"] = False
    return c


def group(interactable=True):
    return {"type": "group", "interactable": interactable}


def audio(clip, volume=1.0, loop=False, play_on_awake=False):
    return {"type": "audio", "clip": clip, "volume": volume, "loop": loop, "playOnAwake": play_on_awake}


def particles(style="sparks", **kw):
    c = {"type": "particles", "style": style}
    c.update(kw)
    return c


def clip_player(clips, play_on_start=None):
    c = {"type": "clipPlayer", "clips": list(clips)}
    if play_on_start:
        c["playOnStart"] = play_on_start
    return c


def track(prop, keys, path="", step=False, ease=False):
    t = {"path": path, "property": prop, "keys": [list(k) for k in keys]}
    if step:
        t["step"] = True
    if ease:
        t["ease"] = True
    return t


def event(time, method, arg=None):
    e = {"time": time, "method": method}
    if arg is not None:
        e["arg"] = arg
    return e


def state(name, clip=None, transitions=(), speed=None):
    s = {"name": name}
    if clip:
        s["clip"] = clip
    if transitions:
        s["transitions"] = list(transitions)
    if speed is not None:
        s["speed"] = speed
    return s


def go(to, when=(), exit_time=None):
    """A transition to state `to` when every condition holds: ("param",), ("param", "ifnot"), ("f", ">", 0.5)."""
    t = {"to": to}
    if when:
        t["when"] = [list(c) for c in when]
    if exit_time is not None:
        t["exitTime"] = exit_time
    return t


def find_in(objects, path):
    """Finds an object dict by "/A/B" path among root dicts."""
    parts = [p for p in path.strip("/").split("/") if p]
    level = objects
    found = None
    for p in parts:
        found = next((o for o in level if o["name"] == p), None)
        if found is None:
            raise KeyError(path)
        level = found.setdefault("children", [])
    return found


class SceneBuilder:
    def __init__(self, name):
        self.name = name
        self.objects = []
        self.templates = []
        self.clips = {}

    def add(self, o, parent=None):
        """Adds an object at the root or as the last child of the object at path `parent`."""
        if parent is None:
            self.objects.append(o)
        else:
            find_in(self.objects, parent).setdefault("children", []).append(o)
        return o

    def find(self, path):
        return find_in(self.objects, path)

    def template(self, o):
        self.templates.append(o)
        return o

    def clip(self, name, length, tracks=(), events=(), loop=False):
        if name in self.clips:
            raise ValueError("clip defined twice: " + name)
        c = {"name": name, "length": length, "tracks": list(tracks), "events": list(events)}
        if loop:
            c["loop"] = True
        self.clips[name] = c
        return name

    def animator(self, path):
        """The animator component of the object at `path`, made on first use."""
        o = self.find(path)
        comps = o.setdefault("components", [])
        for c in comps:
            if c.get("type") == "animator":
                return c
        a = {"type": "animator", "params": {}, "layers": []}
        comps.append(a)
        return a

    def layer(self, path, name, states, params, any_state=()):
        a = self.animator(path)
        for k, v in params.items():
            if k in a["params"] and a["params"][k] != v:
                raise ValueError("parameter %s of %s defined twice" % (k, path))
            a["params"][k] = v
        layer = {"name": name, "states": list(states)}
        if any_state:
            layer["any"] = list(any_state)
        a["layers"].append(layer)
        return layer

    def panel_layer(self, owner, panel_path, param, duration=0.25, kind="scale"):
        """Opens and closes the panel at `panel_path` (relative to `owner`, the animator's object) with the
        bool `param`: an eased scale (or slide) in, and out again; closed and closing panels take no hits."""
        key = owner.strip("/") + "/" + panel_path
        if kind == "scale":
            shut, shown = [0.0, 0.0], [1.0, 1.0]
            prop = "scale"
        else:
            raise ValueError(kind)
        closed = self.clip(key + ":closed", 0, [track(prop, [[0] + shut], panel_path),
                                                  track("interactable", [[0, 0]], panel_path, step=True)])
        opening = self.clip(key + ":opening", duration,
                            [track(prop, [[0] + shut, [duration * 0.75, 1.08, 1.08], [duration] + shown],
                                   panel_path, ease=True),
                             track("interactable", [[0, 0], [duration, 1]], panel_path, step=True)])
        is_open = self.clip(key + ":open", 0, [track(prop, [[0] + shown], panel_path),
                                                track("interactable", [[0, 1]], panel_path, step=True)])
        closing = self.clip(key + ":closing", duration * 0.8,
                            [track(prop, [[0] + shown, [duration * 0.8] + shut], panel_path, ease=True),
                             track("interactable", [[0, 0]], panel_path, step=True)])
        return self.layer(owner, panel_path, [
            state("closed", closed, [go("opening", [(param,)])]),
            state("opening", opening, [go("closing", [(param, "ifnot")]), go("open", exit_time=1)]),
            state("open", is_open, [go("closing", [(param, "ifnot")])]),
            state("closing", closing, [go("opening", [(param,)]), go("closed", exit_time=1)]),
        ], {param: False})

    def to_json(self):
        return {"name": self.name, "clips": list(self.clips.values()), "templates": self.templates,
                "objects": self.objects}

    def dumps(self):
        """The file: repeats written once as definitions, one object per line or block."""
        return writer.dumps(writer.find_repeats(self.to_json()))

    def dumps_expanded(self):
        """The plain tree the file stands for, every instance written out (for comparing loads)."""
        return json.dumps(self.to_json(), ensure_ascii=False, indent=1) + "\n"

    def write(self, file):
        with open(file, "w", encoding="utf-8") as f:
            f.write(self.dumps())


def panel(name, title, size=(560, 380), pos=(0, 0), children=(), title_color=TITLE_BAR, comps=()):
    """A centred panel: rounded, shadowed, with a title bar; starts closed (scale 0, no hits)."""
    w, h = size
    kids = [ui("titleBar", anchor=(0.5, 1), pos=(0, -28), size=(w - 24, 48),
               comps=[image(title_color, corner=14, raycast=False)],
               children=[ui("Title", size=(w - 40, 44), comps=[text(title, 28, TEXT_LIGHT, bold=True)])])]
    kids.extend(children)
    o = ui(name, pos=pos, size=size, comps=[image(PANEL, corner=20, shadow=True), group(False)] + list(comps),
           children=kids)
    o["scale"] = [0, 0]
    return o


def push_button(name, label, anchor=(0.5, 0.5), pos=(0, 0), size=(180, 56), color=BUTTON, on_click=(),
                interactable=True, label_size=24, children=(), comps=()):
    return ui(name, anchor, pos, size,
              comps=[image(color, corner=16), button(on_click, interactable)] + list(comps),
              children=[ui("Text", size=(size[0] - 8, size[1] - 4),
                           comps=[text(label, label_size, TEXT_LIGHT, bold=True)])] + list(children))


def label(name, value, anchor=(0.5, 0.5), pos=(0, 0), size=(300, 40), font=24, color=TEXT_DARK, align="center",
          bold=False, enabled=True, outline=False):
    return ui(name, anchor, pos, size, comps=[text(value, font, color, align, bold, outline, enabled)])


def world_canvas(name="Canvas", children=(), order=30, pixels_per_unit=100, pos=(0, 0, 0)):
    """A canvas drawn in the world at its object's position (score badges above buildings and boats):
    its widgets' rects are in reference pixels, `pixels_per_unit` of them to a world unit."""
    return obj(name, pos=pos, comps=[{"type": "canvas", "order": order, "world": True,
                                      "pixelsPerUnit": pixels_per_unit}], children=children)


def dim_behind(scene, owner, panel_name, layer, takes_presses=True):
    """The dialog's shade: it fades in behind the panel as the panel opens and out as it closes, the
    same for every dialog, and takes the presses meant for what lies under it while it shows (unless
    the dialog leaves what is under it within reach)."""
    siblings = scene.find(owner)["children"]
    at = next(i for i, o in enumerate(siblings) if o["name"] == panel_name)
    shade = panel_name + " shade"
    siblings.insert(at, ui(shade, size=(4000, 4000), scale=[0, 0],
                           comps=[image(DIALOG_DIM + "00", corner=0, raycast=takes_presses)]))
    a = DIALOG_DIM_ALPHA
    for st in layer["states"]:
        clip = scene.clips[st["clip"]]
        end = clip["length"]
        alpha = {"closed": [[0, 0]], "opening": [[0, 0], [end, a]], "open": [[0, a]],
                 "closing": [[0, a], [end, 0]]}[st["name"]]
        scale = {"closed": [[0, 0, 0]], "opening": [[0, 1, 1]], "open": [[0, 1, 1]],
                 "closing": [[0, 1, 1], [end, 0, 0]]}[st["name"]]
        clip["tracks"].append(track("alpha", alpha, shade, ease=True))
        clip["tracks"].append(track("scale", scale, shade, step=True))
