"""The city: buildings of stacked pieces on the ground line, the templates of the sixteen building types,
the building menus on "switchMenu", the change and edit mode buttons and the city name.

Wiring the code leaves to the scene is listed in docs/scene-notes-city.md.
"""

import json
import math
import os

from common import *  # noqa: F401,F403
from texts import en, keyed, zh  # noqa: F401

SWITCH_MENU = "/Canvas-top/switchMenu"

# Drawing order: pieces stand behind the ground, so a piece that drops out sinks into the earth and
# is gone; the root's glow draws over them and so takes the presses meant for the building.
ORDER_PIECES = ORDER_BUILDINGS - 8
ORDER_GLOW = ORDER_BUILDINGS + 4

# Collision filters. The root's press collider touches nothing; the roots' footprint triggers sense
# only one another, so a dragged building notices the buildings it overlaps and nothing else.
PRESS_CATEGORY, PRESS_MASK = 0x0008, 0x0000
FOOTPRINT_CATEGORY, FOOTPRINT_MASK = 0x0010, 0x0010

REST_GRAVITY = 0.15  # the quake panel's gravity scale at rest
PIECE_FRICTION = 0.8
TILT_19 = -5.03      # the leaning tower, as newTower places it

# Sway behaviour, mass of each piece and collapse settings of each size. Every piece of a size gets the
# same push whatever its bulk, so pieces weigh alike: heavy enough that they only rock and slide below
# magnitude 7 and begin to jump above it.
SIZES = {
    "small": {"sway": "shake_house_small", "mass": 2.4, "maxChance": 3, "startCollapse": 8},
    "standard": {"sway": "shake_houseA", "mass": 3.6, "maxChance": 3, "startCollapse": 7},
    "big": {"sway": "shake_house_big", "mass": 5.2, "maxChance": 2, "startCollapse": 7},
}
GROUP_SIZE = {1: "small", 2: "standard", 3: "big"}
GROUP_TAG = {1: "triggerT1", 2: "triggerT2", 3: "triggerT3"}

# Colours of the city beyond the shared palette.
GLASS = "#8fc3e6"
GLASS_DARK = "#5f93b8"
CONCRETE = "#d9d4c7"
CONCRETE_DARK = "#b8b2a3"
BRICK = "#b8644a"
BRICK_DARK = "#8f4a36"
MARBLE = "#f4efe4"
MARBLE_SHADE = "#ddd4c2"
TEMPLE_RED = "#c2412d"
TEMPLE_ROOF = "#3f4a5a"
GOLD_TRIM = "#e8b13c"
AWNING_A = "#e8574a"
AWNING_B = "#fff4e0"
DOOR = "#6b4a34"
GREEN_ROOF = "#4f8f6a"
SHADOW = "#00000022"
NO_GOLD = "#d9534f"


# ---- piece art: sprites in the piece's own space, its centre at the origin ----


def wall(w, h, color, gradient=None):
    return sprite("rect", (w, h), color, ORDER_PIECES, gradient=gradient, outline="#0000002a", outline_width=0.02)


def rect_at(x, y, w, h, color):
    return sprite("rect", (w, h), color, ORDER_PIECES, offset=(x, y))


def window_grid(w, h, cols, rows, color=WINDOW, inset=0.12, top=0.1, bottom=0.1, frame=None, tall=0.55):
    """Windows in a grid across a wall of w by h; each window `tall` of its cell's height."""
    out = []
    cell_w = (w - 2 * inset * w / 2) / cols
    cell_h = (h - top - bottom) / rows
    win_w, win_h = cell_w * 0.58, cell_h * tall
    x0 = -w / 2 + inset * w / 2 + cell_w / 2
    y0 = -h / 2 + bottom + cell_h / 2
    for r in range(rows):
        for c in range(cols):
            x, y = x0 + c * cell_w, y0 + r * cell_h
            if frame:
                out.append(rect_at(x, y, win_w + 0.03, win_h + 0.03, frame))
            out.append(rect_at(x, y, win_w, win_h, color if (r + c) % 3 else WINDOW_DARK if color == WINDOW else color))
    return out


def door(h_wall, w=0.16, h=0.26, x=0.0, color=DOOR):
    return [rect_at(x, -h_wall / 2 + h / 2, w + 0.03, h + 0.02, "#00000033"), rect_at(x, -h_wall / 2 + h / 2, w, h, color)]


def band(w, y, h, color):
    return rect_at(0, y, w, h, color)


def awning(w, y, stripes=5):
    """A striped shop awning at height y, w wide."""
    out = []
    sw = w / stripes
    for i in range(stripes):
        x = -w / 2 + sw * (i + 0.5)
        color = AWNING_A if i % 2 == 0 else AWNING_B
        out.append(sprite("polygon", color=color, order=ORDER_PIECES,
                          points=[(x - sw / 2, y + 0.06), (x + sw / 2, y + 0.06), (x + sw / 2, y - 0.05),
                                  (x, y - 0.09), (x - sw / 2, y - 0.05)]))
    return out


# ---- pieces and buildings ----

class Piece:
    """One physical piece: a box (or convex polygon) with its art, stacked at height `bottom`."""

    def __init__(self, name, w, h, art, points=None, mass_scale=1.0, x=0.0, bottom=None):
        self.name, self.w, self.h, self.art = name, w, h, art
        self.points = points  # collider and outline polygon, centred; None for a box
        self.mass_scale = mass_scale
        self.x = x
        self.bottom = bottom  # None: on top of the pieces before it


def _catalogue():
    """The building types' list, which the game's code reads too: id to name, group, price, button."""
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "game", "city",
                           "buildings.json"), encoding="utf-8") as f:
        return json.load(f)["types"]


CATALOGUE = _catalogue()
TYPE_ROW = {row["id"]: row for row in CATALOGUE}


class BuildingType:
    """A type of the list with its art: `pieces` from the foot up."""
    def __init__(self, type_id, pieces, body=None, tilt=0.0):
        row = TYPE_ROW[type_id]
        self.id, self.title, self.group, self.price = type_id, row["name"], row["group"], row["price"]
        self.size = GROUP_SIZE[self.group]
        self.pieces = pieces
        self.tilt = tilt
        self.body = body  # the main wall colour, for the menu's preview
        y = 0.0
        for p in pieces:
            if p.bottom is None:
                p.bottom = y
            y = max(y, p.bottom + p.h)
        self.height = y
        self.width = max(abs(p.x) * 2 + p.w for p in pieces)


def gable(w, h, color, chimney=False):
    pts = [(-w / 2, -h / 2), (w / 2, -h / 2), (0, h / 2)]
    art = [sprite("polygon", color=color, order=ORDER_PIECES, points=pts, outline="#00000030", outline_width=0.02),
           sprite("polygon", color="#ffffff22", order=ORDER_PIECES,
                  points=[(-w / 2 + 0.08, -h / 2 + 0.02), (0, h / 2 - 0.07), (0, -h / 2 + 0.02)])]
    if chimney:
        art.insert(0, rect_at(w * 0.22, h * 0.1, 0.08, h * 0.7, BRICK_DARK))
    return pts, art


def hip(w, h, color):
    pts = [(-w / 2, -h / 2), (w / 2, -h / 2), (w * 0.28, h / 2), (-w * 0.28, h / 2)]
    return pts, [sprite("polygon", color=color, order=ORDER_PIECES, points=pts, outline="#00000030",
                        outline_width=0.02), band(w * 0.56, h / 2 - 0.02, 0.04, "#ffffff33")]


def eaves(w, h, color, trim=GOLD_TRIM):
    """A temple roof with upturned corners: a convex collider under a curved outline."""
    pts = [(-w / 2, -h / 2), (w / 2, -h / 2), (w * 0.3, h / 2), (-w * 0.3, h / 2)]
    art_pts = [(-w / 2 - 0.04, -h / 2 + 0.06), (-w / 2 + 0.06, -h / 2), (w / 2 - 0.06, -h / 2),
               (w / 2 + 0.04, -h / 2 + 0.06), (w * 0.36, -h / 2 + 0.04), (w * 0.3, h / 2), (-w * 0.3, h / 2),
               (-w * 0.36, -h / 2 + 0.04)]
    return pts, [sprite("polygon", color=color, order=ORDER_PIECES, points=art_pts, outline="#00000040",
                        outline_width=0.02), band(w * 0.7, -h / 2 + 0.03, 0.03, trim)]


def storey(name, w, h, color, cols, rows=1, win=WINDOW, door_=False, trim=None, extra=(), frame=None):
    art = [wall(w, h, color)] + window_grid(w, h, cols, rows, win, frame=frame,
                                             bottom=0.3 if door_ and rows == 1 else 0.1)
    if door_:
        art += door(h)
    if trim:
        art.append(band(w, h / 2 - 0.025, 0.05, trim))
    art += list(extra)
    return Piece(name, w, h, art)


def roof_piece(name, maker, w, h, color, top=(), **kw):
    """A roof with a convex collider; `top` adds art above it (a finial or a spire)."""
    pts, art = maker(w, h, color, **kw)
    return Piece(name, w, h, list(top) + art, points=pts, mass_scale=0.8)


def types():
    t = []
    # Houses and shops: the small buildings of slots 11 to 19.
    t.append(BuildingType(3, [
        storey("walls", 0.58, 0.46, WALL_WARM[0], 2, door_=False, extra=door(0.46, x=0.0)),
        roof_piece("roof", gable, 0.66, 0.32, ROOF[0], chimney=True)], body=WALL_WARM[0]))
    t.append(BuildingType(4, [
        storey("ground", 0.52, 0.4, "#9ec5d6", 2, door_=True),
        storey("upper", 0.52, 0.38, "#9ec5d6", 2, trim="#ffffff"),
        Piece("cornice", 0.58, 0.1, [wall(0.58, 0.1, "#5d7f93")])], body="#9ec5d6"))
    t.append(BuildingType(9, [
        Piece("shop", 0.6, 0.42, [wall(0.6, 0.42, WALL_WARM[2]), rect_at(0, -0.05, 0.46, 0.2, GLASS),
                                  rect_at(0, -0.05, 0.02, 0.2, "#ffffff88")] + awning(0.62, 0.12)),
        storey("flat", 0.6, 0.38, WALL_WARM[2], 2, trim=ROOF[2])], body=WALL_WARM[2]))
    t.append(BuildingType(12, [
        Piece("shop", 0.58, 0.44, [wall(0.58, 0.44, "#f6e3c5"), rect_at(-0.12, -0.04, 0.2, 0.2, WINDOW),
                                   rect_at(0.14, -0.09, 0.14, 0.26, DOOR)] + awning(0.6, 0.15, 4)),
        roof_piece("roof", gable, 0.64, 0.3, "#7a4e35", chimney=True)], body="#f6e3c5"))
    t.append(BuildingType(13, [
        storey("ground", 0.6, 0.38, WALL_WARM[4], 2, door_=True),
        storey("upper", 0.6, 0.36, WALL_WARM[4], 2),
        roof_piece("roof", hip, 0.64, 0.24, ROOF[1])], body=WALL_WARM[4]))

    # Apartments, offices, a temple, a store, a hotel and the town hall: slots 21 to 29.
    t.append(BuildingType(1, [
        storey("floor1", 0.72, 0.5, WALL_WARM[1], 3, door_=True),
        storey("floor2", 0.72, 0.5, WALL_WARM[1], 3, extra=[band(0.76, -0.22, 0.04, "#ffffff66")]),
        storey("floor3", 0.72, 0.5, WALL_WARM[1], 3, extra=[band(0.76, -0.22, 0.04, "#ffffff66")]),
        storey("floor4", 0.72, 0.5, WALL_WARM[1], 3, trim=ROOF[3])], body=WALL_WARM[1]))
    t.append(BuildingType(2, [
        storey("lobby", 0.7, 0.46, GLASS_DARK, 3, win=GLASS, door_=True)] +
        [storey("floor%d" % i, 0.7, 0.44, GLASS_DARK, 3, win=GLASS, frame="#ffffff55") for i in range(2, 6)] +
        [Piece("crown", 0.5, 0.12, [wall(0.5, 0.12, CONCRETE_DARK)])], body=GLASS_DARK))
    t.append(BuildingType(10, [
        Piece("hall", 0.66, 0.42, [wall(0.66, 0.42, TEMPLE_RED)] +
              [rect_at(x, 0, 0.05, 0.42, GOLD_TRIM) for x in (-0.25, 0.25)] + door(0.42, w=0.2, h=0.28)),
        roof_piece("eaves", eaves, 0.78, 0.2, TEMPLE_ROOF),
        Piece("shrine", 0.44, 0.3, [wall(0.44, 0.3, TEMPLE_RED), rect_at(0, 0, 0.22, 0.14, GOLD_TRIM)]),
        roof_piece("crown", eaves, 0.6, 0.2, TEMPLE_ROOF, top=[rect_at(0, 0.2, 0.05, 0.2, GOLD_TRIM),
                                                                 sprite("circle", (0.09, 0.09), GOLD_TRIM,
                                                                        ORDER_PIECES, offset=(0, 0.3))])],
        body=TEMPLE_RED))
    t.append(BuildingType(16, [
        Piece("hall", 0.76, 0.56, [wall(0.76, 0.56, CONCRETE), rect_at(0, -0.08, 0.6, 0.26, GLASS)] +
              awning(0.78, 0.12, 6) + door(0.56, w=0.18, h=0.24)),
        storey("floor2", 0.76, 0.52, CONCRETE, 4, win=GLASS),
        Piece("sign", 0.6, 0.2, [wall(0.6, 0.2, BUTTON_RED), rect_at(0, 0, 0.48, 0.07, "#ffffff")])],
        body=CONCRETE))
    t.append(BuildingType(17, [
        storey("lobby", 0.7, 0.5, "#e9d9f2", 3, door_=True, trim=GOLD_TRIM)] +
        [storey("floor%d" % i, 0.7, 0.48, "#e9d9f2", 3, extra=[rect_at(x, -0.19, 0.16, 0.04, "#8e6fa8")
                                                              for x in (-0.22, 0, 0.22)]) for i in range(2, 5)] +
        [Piece("sign", 0.42, 0.16, [wall(0.42, 0.16, "#8e6fa8"), rect_at(0, 0, 0.32, 0.05, GOLD)])],
        body="#e9d9f2"))
    t.append(BuildingType(18, [
        storey("hall", 0.76, 0.56, MARBLE, 4, door_=False, extra=door(0.56, w=0.2, h=0.3) +
               [rect_at(x, 0, 0.04, 0.56, MARBLE_SHADE) for x in (-0.3, -0.1, 0.1, 0.3)]),
        Piece("clock", 0.42, 0.5, [wall(0.42, 0.5, MARBLE), sprite("circle", (0.3, 0.3), "#ffffff", ORDER_PIECES,
                                                                    outline="#4a3426", outline_width=0.025),
                                   rect_at(0, 0.05, 0.02, 0.11, TEXT_DARK), rect_at(0.04, 0, 0.09, 0.02, TEXT_DARK)]),
        roof_piece("spire", gable, 0.5, 0.5, GREEN_ROOF)], body=MARBLE))

    # Towers, a stadium and the leaning tower: slots 31 to 39.
    t.append(BuildingType(5,
                          [storey("floor%d" % i, 0.8, 0.5, "#7fa6c9", 3, win="#d7ecfa", frame="#ffffff44",
                                  door_=i == 1) for i in range(1, 7)] +
                          [storey("floor7", 0.8, 0.5, "#7fa6c9", 3, win="#d7ecfa", frame="#ffffff44",
                                  extra=[rect_at(0, 0.5, 0.07, 0.5, STEEL),
                                         sprite("circle", (0.1, 0.1), BUTTON_RED, ORDER_PIECES, offset=(0, 0.76))])],
                          body="#7fa6c9"))
    t.append(BuildingType(6, [
        Piece("base", 0.8, 0.42, [wall(0.8, 0.42, CONCRETE)] + window_grid(0.8, 0.42, 4, 1) + door(0.42)),
        Piece("shaft1", 0.42, 0.62, [wall(0.42, 0.62, CONCRETE_DARK), rect_at(0, 0, 0.08, 0.62, "#ffffff44")]),
        Piece("shaft2", 0.38, 0.62, [wall(0.38, 0.62, CONCRETE_DARK), rect_at(0, 0, 0.08, 0.62, "#ffffff44")]),
        Piece("shaft3", 0.34, 0.62, [wall(0.34, 0.62, CONCRETE_DARK), rect_at(0, 0, 0.08, 0.62, "#ffffff44")]),
        Piece("pod", 0.76, 0.34, [rect_at(0, 0.52, 0.07, 0.7, "#eeeeee"), rect_at(0, 0.62, 0.07, 0.1, BUTTON_RED),
                                  rect_at(0, 0.37, 0.07, 0.1, BUTTON_RED),
                                  sprite("roundrect", (0.76, 0.34), BUTTON_RED, ORDER_PIECES, corner=0.12),
                                  rect_at(0, 0.02, 0.6, 0.08, "#ffe8a8")])],
        body=CONCRETE_DARK))
    t.append(BuildingType(11, [
        Piece("arches", 0.92, 0.46, [wall(0.92, 0.46, "#e7e2d6")] +
              [sprite("roundrect", (0.11, 0.26), "#6d6a63", ORDER_PIECES, offset=(x, -0.06), corner=0.05)
               for x in (-0.33, -0.165, 0, 0.165, 0.33)]),
        Piece("stands", 0.92, 0.34, [rect_at(x, 0.45, 0.05, 0.6, STEEL) for x in (-0.36, 0.36)] +
              [rect_at(x, 0.74, 0.16, 0.08, "#fff7c2") for x in (-0.36, 0.36)] +
              [sprite("polygon", color="#4a90d9", order=ORDER_PIECES,
                                            points=[(-0.46, -0.17), (0.46, -0.17), (0.4, 0.17), (-0.4, 0.17)],
                                            outline="#00000030", outline_width=0.02),
                                     band(0.84, 0.02, 0.04, "#ffffff88"), band(0.8, 0.1, 0.04, "#ffffff66")],
              points=[(-0.46, -0.17), (0.46, -0.17), (0.4, 0.17), (-0.4, 0.17)])], body="#4a90d9"))
    t.append(BuildingType(15, [
        storey("base", 0.9, 0.6, "#c9b48f", 4, door_=True, trim=GOLD_TRIM),
        storey("step1", 0.76, 0.6, "#d6c29e", 3, trim=GOLD_TRIM),
        storey("step2", 0.62, 0.6, "#e0cfae", 2, trim=GOLD_TRIM),
        storey("step3", 0.48, 0.6, "#eadcbe", 2, trim=GOLD_TRIM),
        roof_piece("crown", hip, 0.36, 0.3, GOLD_TRIM)], body="#d6c29e"))
    tiers = [Piece("tier%d" % i, 0.56 if i < 6 else 0.44, 0.46,
                   [wall(0.56 if i < 6 else 0.44, 0.46, MARBLE), band(0.6 if i < 6 else 0.48, -0.21, 0.04, MARBLE_SHADE)] +
                   [sprite("roundrect", (0.07, 0.24), "#b9ad96", ORDER_PIECES, offset=(x, 0.02), corner=0.035)
                    for x in ((-0.19, -0.063, 0.063, 0.19) if i < 6 else (-0.1, 0.1))]) for i in range(1, 7)]
    t.append(BuildingType(19, tiers + [roof_piece("belfry", hip, 0.4, 0.16, MARBLE_SHADE)],
                          body=MARBLE, tilt=TILT_19))
    return t


def tower01_type():
    """The old brick tower that carries tower01: left and right halves of each course, so that its
    collapse tears away one side and the top."""
    courses = [("tower01_05", "tower01_06"), ("tower01_07a", "tower01_08"), ("tower01_09", "tower01_10"),
               ("tower01_12", "tower01_13"), ("tower01_14", "tower01_15")]
    pieces = [Piece("tower01_01", 0.88, 0.36, [wall(0.88, 0.36, BRICK_DARK)] + door(0.36, w=0.18, h=0.24))]
    y = 0.36
    for left, right in courses:
        for name, x in ((left, -0.22), (right, 0.22)):
            pieces.append(Piece(name, 0.44, 0.34, [wall(0.44, 0.34, BRICK), rect_at(0, 0.02, 0.14, 0.16, WINDOW_DARK),
                                                   band(0.44, -0.15, 0.03, BRICK_DARK)], x=x, bottom=y))
        y += 0.34
    pieces += [
        Piece("tower01_16", 0.8, 0.26, [wall(0.8, 0.26, BRICK_DARK), band(0.8, 0.1, 0.05, CONCRETE)]),
        Piece("tower01_18", 0.6, 0.42, [wall(0.6, 0.42, BRICK), sprite("circle", (0.28, 0.28), "#fffaf0", ORDER_PIECES,
                                                                        outline=TEXT_DARK, outline_width=0.02),
                                        rect_at(0, 0.04, 0.02, 0.1, TEXT_DARK)]),
        roof_piece("tower01_20", hip, 0.66, 0.24, ROOF[1]),
        Piece("tower01_24", 0.2, 0.22, [rect_at(0, 0.24, 0.05, 0.3, GOLD_TRIM), wall(0.2, 0.22, CONCRETE),
                                        rect_at(0, 0, 0.08, 0.12, WINDOW)])]
    return BuildingType(0, pieces, body=BRICK)


# ---- the building object ----

def rotate(p, degrees):
    a = math.radians(degrees)
    return (p[0] * math.cos(a) - p[1] * math.sin(a), p[0] * math.sin(a) + p[1] * math.cos(a))


def piece_object(p, btype, base_level_tilt=0.0):
    size = SIZES[btype.size]
    mass = round(size["mass"] * p.mass_scale, 3)
    col_points = p.points
    art = list(p.art)
    if base_level_tilt and p.bottom == 0.0:
        # The leaning tower's lowest tier: its bottom edge is cut so that it rests flat once tilted.
        bl = rotate((-p.w / 2, 0), -base_level_tilt)
        br = rotate((p.w / 2, 0), -base_level_tilt)
        col_points = [(bl[0], bl[1] - p.h / 2), (br[0], br[1] - p.h / 2), (p.w / 2, p.h / 2), (-p.w / 2, p.h / 2)]
        art[0] = sprite("polygon", color=MARBLE, order=ORDER_PIECES, points=col_points, outline="#0000002a",
                        outline_width=0.02)
    coll = collider("polygon", points=[(round(x, 4), round(y, 4)) for x, y in col_points], friction=PIECE_FRICTION) \
        if col_points else collider("box", (p.w, p.h), friction=PIECE_FRICTION)
    return obj(p.name, pos=(p.x, p.bottom + p.h / 2, 0), tag="buildings",
               comps=[body("dynamic", gravity=REST_GRAVITY, mass=mass, angular_drag=0.2), coll,
                      behaviour(size["sway"])] + art)


def badge(height):
    """The score badge above a building: a gold star and "+N", popped up by the trigger "popup"."""
    star = [(0, 0.2), (0.058, 0.08), (0.19, 0.062), (0.095, -0.03), (0.118, -0.16), (0, -0.1), (-0.118, -0.16),
            (-0.095, -0.03), (-0.19, 0.062), (-0.058, 0.08)]
    return obj("scoreObject", pos=(0, height + 0.4, 0), scale=[0, 0],
               comps=[behaviour("scoreControl"),
                      sprite("roundrect", (0.84, 0.4), "#fff3c4", ORDER_EFFECTS, corner=0.2, outline=GOLD_TRIM,
                             outline_width=0.03)],
               children=[obj("star", pos=(-0.24, 0, 0), comps=[sprite("polygon", color=GOLD, order=ORDER_EFFECTS + 1,
                                                                       points=star, outline="#c98a1a",
                                                                       outline_width=0.015)]),
                         # Its figure is drawn below the screen's canvases, so never over a counter or a dialog.
                         world_canvas("Canvas", order=5, pixels_per_unit=100, pos=(0.1, 0, 0), children=[
                             ui("Text", size=(56, 36), comps=[image("#00000000", corner=0, raycast=False),
                                                              text("+0", 28, TEXT_DARK, bold=True)])])])


def building(name, btype, slot, x=0.0, y=GROUND_Y, rot=0.0, behaviours=(), extra_comps=()):
    """A building root: the glow that takes presses, the press collider and footprint trigger, its
    slot, drag and score badge, and the pieces stacked on its origin (the middle of its base)."""
    size = SIZES[btype.size]
    w, h = btype.width, btype.height
    path_text = "./scoreObject/Canvas/Text"
    comps = [
        sprite("roundrect", (w + 0.14, h + 0.16), "#ffe58a00", ORDER_GLOW, offset=(0, h / 2), corner=0.12),
        collider("box", (w, h), offset=(0, h / 2)),
        collider("box", (w, 0.5), offset=(0, 0.3), trigger=True),
        behaviour("towerScore", scoreText=path_text),
        behaviour("changeHouse", thisShellID=slot),
        behaviour("drag", housePos=[0, 200, 0]),
        behaviour("towerCollapse", maxChance=size["maxChance"], startCollapse=size["startCollapse"]),
    ] + list(behaviours) + list(extra_comps)
    comps[1]["categoryBits"], comps[1]["maskBits"] = PRESS_CATEGORY, PRESS_MASK
    comps[2]["categoryBits"], comps[2]["maskBits"] = FOOTPRINT_CATEGORY, FOOTPRINT_MASK
    pieces = [piece_object(p, btype, btype.tilt) for p in btype.pieces]
    o = obj(name, pos=(x, y, 0), rot=rot, tag=GROUP_TAG[btype.group], comps=comps,
            children=[badge(h)] + pieces + [obj("DragGlow", comps=[
                sprite("roundrect", (w + 0.2, h + 0.22), "#8fd3ff00", ORDER_GLOW + 1, offset=(0, h / 2),
                       corner=0.14)])])
    return o


def animate_building(root):
    """The root's animator (the glow under the pointer, the drag's look) and the badge's."""
    holder = SceneBuilder("building")
    holder.objects = [root]
    path = "/" + root["name"]
    scene = holder
    scene.layer(path, "hover", [
        state("plain", "city:glow_off", [go("over", [("isOver",)])]),
        state("over", "city:glow_on", [go("plain", [("isOver", "ifnot")])]),
    ], {"isOver": False})
    scene.layer(path, "drag", [
        state("idle", "city:drag_idle", [go("blocked", [("isActive",), ("isCollide",)]),
                                          go("held", [("isActive",), ("isCollide", "ifnot")])]),
        state("held", "city:drag_held", [go("idle", [("isActive", "ifnot")]), go("blocked", [("isCollide",)])]),
        state("blocked", "city:drag_blocked", [go("idle", [("isActive", "ifnot")]),
                                                go("held", [("isCollide", "ifnot")])]),
    ], {"isActive": False, "isCollide": False})
    scene.layer(path + "/scoreObject", "badge", [
        state("hidden", "city:badge_hidden"),
        state("pop", "city:badge_pop", [go("hidden", exit_time=1)]),
    ], {"popup": "trigger", "getScore": False}, any_state=[go("pop", [("popup",)])])


def add_shared_clips(scene):
    scene.clip("city:glow_off", 0, [track("color", [[0, 1, 0.9, 0.54, 0]])])
    scene.clip("city:glow_on", 0.6, [track("color", [[0, 1, 0.9, 0.54, 0.18], [0.3, 1, 0.9, 0.54, 0.34],
                                                      [0.6, 1, 0.9, 0.54, 0.18]], ease=True)], loop=True)
    scene.clip("city:drag_idle", 0, [track("color", [[0, 0.56, 0.83, 1, 0]], "DragGlow")])
    scene.clip("city:drag_held", 0, [track("color", [[0, 0.56, 0.83, 1, 0.3]], "DragGlow")])
    scene.clip("city:drag_blocked", 0, [track("color", [[0, 0.95, 0.3, 0.25, 0.4]], "DragGlow")])
    scene.clip("city:badge_hidden", 0, [track("scale", [[0, 0, 0]])])
    scene.clip("city:badge_pop", 1.6, [track("scale", [[0, 0, 0], [0.18, 1.3, 1.3], [0.3, 1, 1], [1.3, 1, 1],
                                                       [1.6, 0, 0]], ease=True)],
               events=[event(1.6, "hideScore")])


# ---- the city's initial layout ----

# Left to right: slot, type (0 is the old brick tower), tint. The open lot between slot 13 and the old
# tower is the park, where a dragged building can be set down.
LAYOUT = [(31, 5, None), (11, 3, None), (21, 1, None), (32, 6, None), (22, 16, None), (13, 9, None),
          ("park", None, None), (33, 0, None), (23, 10, None), (14, 12, "#e6f0ffff"), (24, 2, None), (34, 15, None),
          (39, 11, None)]
GAP = 0.1
PARK_WIDTH = 0.72
# The city starts right of the power buttons, which cover the far left of the ground.
CITY_LEFT = -7.95


def laid_out(type_by_id):
    """x of each slot's building along the city's stretch of ground, from CITY_LEFT."""
    widths = [PARK_WIDTH if s == "park" else type_by_id[t].width for s, t, _ in LAYOUT]
    x = CITY_LEFT
    out = []
    for (slot, t, tint), w in zip(LAYOUT, widths):
        out.append((slot, t, tint, round(x + w / 2, 3)))
        x += w + GAP
    return out


def standing_height(btype):
    """The root's height at which every piece rests on the ground: the base's middle on the ground
    line; tilted, the cut base of the leaning tower lies flat there too."""
    return GROUND_Y


# ---- menus and widgets ----

def clear_image():
    return image("#00000000", corner=0, raycast=False)


def caption(name, value, anchor=(0.5, 0.5), pos=(0, 0), size=(200, 30), font=20, color=TEXT_DARK, bold=False,
            enabled=True, outline=False):
    """A label that lets presses through to the button under it."""
    return ui(name, anchor, pos, size, comps=[clear_image(), text(value, font, color, "center", bold, outline, enabled)])


def main_color(p, btype):
    """The colour of a piece's body: its polygon, or the sprite as large as the piece."""
    for c in p.art:
        if c.get("shape") == "polygon" or (c.get("size") == [p.w, p.h] and "offset" not in c):
            return c["color"]
    return btype.body


def preview(btype, box=(116, 124)):
    """The type's silhouette in widgets: each piece a rectangle in its colour, on a sky tile."""
    scale = min((box[0] - 12) / max(btype.width, 0.5), (box[1] - 10) / btype.height)
    # Widgets do not turn: the leaning tower's tiers are shifted instead.
    lean = -math.tan(math.radians(btype.tilt))
    kids = []
    for i, p in enumerate(btype.pieces):
        color = main_color(p, btype)
        px = p.x + lean * (p.bottom + p.h / 2)
        kids.append(ui("p%d" % i, anchor=(0.5, 0), pos=(px * scale, 5 + (p.bottom + p.h / 2) * scale),
                       size=(max(p.w * scale * (0.8 if p.points else 1), 3), max(p.h * scale, 3)),
                       comps=[image(color, corner=2 if p.points is None else 6, raycast=False)]))
        if p.points is None and p.w > 0.3 and p.h > 0.25:
            kids.append(ui("w%d" % i, anchor=(0.5, 0), pos=(px * scale, 5 + (p.bottom + p.h * 0.55) * scale),
                           size=(p.w * scale * 0.6, max(p.h * scale * 0.3, 2)),
                           comps=[image(WINDOW, corner=1, raycast=False)]))
    return ui("Preview", anchor=(0.5, 1), pos=(0, -12 - box[1] / 2), size=box,
              comps=[image("#d8eefa", corner=10, raycast=False, gradient="#f4fbff")],
              children=[ui("groundline", anchor=(0.5, 0), pos=(0, 2), size=(box[0], 5),
                           comps=[image(GRASS, corner=2, raycast=False)])] + kids)


def menu_button(btype, button_name):
    w, h = 136, 200
    return ui(button_name, size=(w, h), tag="btnTower",
              comps=[image("#fff3dc", corner=16, gradient="#f6dcb0"),
                     button([(".", "OnClick")]),
                     behaviour("buttonTower", thisTowerID=btype.id, thisCost=btype.price)],
              children=[preview(btype),
                        ui("Price", anchor=(0.5, 0), pos=(0, 22), size=(w - 20, 30),
                           comps=[image(TEXT_DARK, corner=14, raycast=False)],
                           children=[ui("coin", anchor=(0, 0.5), pos=(16, 0), size=(20, 20),
                                        comps=[image(GOLD, corner=10, raycast=False)]),
                                     caption("Text", "{:,}".format(btype.price), pos=(10, 0), size=(90, 28), font=19,
                                             color=GOLD, bold=True)]),
                        caption("no gold", en("city.noGold"), anchor=(0.5, 1), pos=(0, -118), size=(w - 6, 26),
                                font=14, color=NO_GOLD, bold=True, enabled=False, outline=True)])


# Each menu's buttons and types, in the list's order.
MENU_BUTTONS = {g: [(row["button"], row["id"]) for row in CATALOGUE if row["group"] == g and row["button"]]
                for g in (1, 2, 3)}
MENU_TITLES = {1: en("city.replaceHouses"), 2: en("city.replaceTown"), 3: en("city.replaceTowers")}


def house_menu(group, type_by_id):
    buttons = MENU_BUTTONS[group]
    gap = 14
    bw = 136
    w = len(buttons) * bw + (len(buttons) - 1) * gap + 60
    h = 330
    kids = [ui("Title-RB", anchor=(0.5, 1), pos=(0, -30), size=(w - 24, 50),
               comps=[image(TITLE_BAR, corner=14, raycast=False)],
               children=[caption("Text", MENU_TITLES[group], size=(w - 120, 44), font=26, color=TEXT_LIGHT,
                                 bold=True)]),
            ui("Button_close", anchor=(1, 1), pos=(-34, -30), size=(42, 42),
               comps=[image(BUTTON_RED, corner=21), button([(SWITCH_MENU, "closeMenu")])],
               children=[caption("Text", "×", size=(40, 40), font=30, color=TEXT_LIGHT, bold=True)])]
    x0 = -(len(buttons) - 1) * (bw + gap) / 2
    for i, (name, type_id) in enumerate(buttons):
        b = menu_button(type_by_id[type_id], name)
        b["rect"]["pos"] = [x0 + i * (bw + gap), -24]
        kids.append(b)
    o = ui("HouseMenu%d" % group, pos=(0, -10), size=(w, h),
           comps=[image(PANEL, corner=22, shadow=True), group_(False)], children=kids)
    o["scale"] = [0, 0]
    return o


def group_(interactable):
    return {"type": "group", "interactable": interactable}


def mode_button(name, label_text, pos, color, method, behaviours):
    return ui(name, anchor=(0, 0), pos=pos, size=(92, 92),
              comps=[image(color, corner=46, gradient=None), button([("/Canvas/" + name, method)])] + behaviours,
              children=[caption("Text", label_text, pos=(0, 2), size=(88, 60), font=46, color=TEXT_LIGHT, bold=True,
                                outline=True)])


def mode_ring(name, pos, color):
    return ui(name, anchor=(0, 0), pos=pos, size=(112, 112), scale=[0.9, 0.9],
              comps=[image(color, corner=56, raycast=False)])


def hint(name, value, pos):
    return ui(name, anchor=(0.5, 1), pos=pos, size=(520, 52), scale=[0, 0],
              comps=[image("#2b2f3add", corner=26, raycast=False)],
              children=[caption("Text", value, size=(500, 44), font=24, color=TEXT_LIGHT, bold=True)])


def label_mode_buttons(scene):
    """A name tag on the lower rim of each mode button, so that the round icons explain themselves."""
    for name, key in (("Button_change", "label.change"), ("Button_move", "label.move")):
        scene.add(ui("label", anchor=(0.5, 0), pos=(0, 2), size=(86, 24),
                     comps=[image("#2b2f3add", corner=12, raycast=False)],
                     children=[keyed(caption("Text", "", size=(84, 22), font=15, color=TEXT_LIGHT, bold=True), key)]),
                  "/Canvas/" + name)


def move_mode_prompt(scene):
    """Move mode's prompt, where change mode shows its own: one text in the device's language, shown
    while the mode is on (the bool "moveHint" of "UI_text")."""
    prompt = hint("MoveHint", "", (0, -205))
    keyed(prompt["children"][0], "city.moveHint")
    scene.add(prompt, "/Canvas/UI_text")
    scene.layer("/Canvas/UI_text", "moveHint", [
        state("off", scene.clip("city:move_hint_hidden", 0, [track("scale", [[0, 0, 0]], "MoveHint")]),
              [go("on", [("moveHint",)])]),
        state("on", scene.clip("city:move_hint_on", 0.25, [track("scale", [[0, 0, 0], [0.18, 1.06, 1.06],
                                                                           [0.25, 1, 1]], "MoveHint", ease=True)]),
              [go("out", [("moveHint", "ifnot")])]),
        state("out", scene.clip("city:move_hint_off", 0.15, [track("scale", [[0, 1, 1], [0.15, 0, 0]], "MoveHint",
                                                                           ease=True)]),
              [go("on", [("moveHint",)]), go("off", exit_time=1)]),
    ], {"moveHint": False})


# ---- the module's entry points ----

def build_main(scene):
    all_types = types()
    type_by_id = {t.id: t for t in all_types}
    old_tower = tower01_type()
    type_by_id[0] = old_tower
    add_shared_clips(scene)

    # The building menus, opened by the buildings of each slot group in change mode.
    # A tap on the shade closes the menus. The button draws nothing itself; its child is the dialogs'
    # shade, which fades with the menus.
    shade = ui("MenuShade", size=(2600, 1600),
               comps=[image("#00000000", corner=0), group_(False), button([(SWITCH_MENU, "closeMenu")])],
               children=[ui("dim", size=(2600, 1600), comps=[image(DIALOG_DIM + "00", corner=0, raycast=False)])])
    dim = DIALOG_DIM_ALPHA
    towers = [None] * 20
    tower_y = [0.0] * 20
    for t in all_types:
        towers[t.id] = "template:Building_T%02d" % t.id
        tower_y[t.id] = standing_height(t)
    origin = [None] * 40
    for slot, t, tint, x in laid_out(type_by_id):
        if slot != "park":
            origin[slot] = "/World/City/Building%d" % slot
    switch = ui("switchMenu", size=(1280, 720),
                comps=[behaviour("newTower", ShellTowerID=[0] * 40, towers=towers, OriginTowers=origin,
                                 towerY=tower_y, saveTowerX=[0.0] * 40, saveTowerY=[0.0] * 40)],
                children=[shade] + [house_menu(g, type_by_id) for g in (1, 2, 3)])
    scene.add(switch, "/Canvas-top")
    for g in (1, 2, 3):
        scene.panel_layer(SWITCH_MENU, "HouseMenu%d" % g, "menuOpening%d" % g)
    shade_closed = scene.clip("city:shade_closed", 0, [track("alpha", [[0, 0]], "MenuShade/dim"),
                                                       track("interactable", [[0, 0]], "MenuShade", step=True)])
    shade_in = scene.clip("city:shade_in", 0.2, [track("alpha", [[0, 0], [0.2, dim]], "MenuShade/dim", ease=True),
                                                 track("interactable", [[0, 0], [0.2, 1]], "MenuShade", step=True)])
    shade_out = scene.clip("city:shade_out", 0.16, [track("alpha", [[0, dim], [0.16, 0]], "MenuShade/dim",
                                                          ease=True),
                                                    track("interactable", [[0, 0]], "MenuShade", step=True)])
    any_open = ["menuOpening", "menuOpening1", "menuOpening2", "menuOpening3"]
    scene.layer(SWITCH_MENU, "MenuShade", [
        state("closed", shade_closed, [go("in", [(p,)]) for p in any_open]),
        state("in", shade_in, [go("out", [(p, "ifnot") for p in any_open])]),
        state("out", shade_out, [go("in", [(p,)]) for p in any_open] + [go("closed", exit_time=1)]),
    ], {"menuOpening": False, "isSwitching": False})

    # The templates behind the menu buttons, each at its standing height.
    for t in all_types:
        root = building("Building_T%02d" % t.id, t, 0, x=0, y=standing_height(t))
        animate_building(root)
        scene.template(root)

    # The city on the ground line.
    city = obj("City")
    scene.add(city, "/World")
    for slot, t, tint, x in laid_out(type_by_id):
        if slot == "park":
            scene.add(park(x), "/World/City")
            continue
        btype = type_by_id[t]
        extra = [behaviour("tower01", maxChance=80)] if t == 0 else []
        if tint:
            extra.append(behaviour("newColor", newcolor=tint))
        root = building("Building%d" % slot, btype, slot, x=x, y=standing_height(btype), behaviours=extra)
        animate_building(root)
        scene.add(root, "/World/City")
    scene.add(balloon(), "/World")

    # Change and edit mode.
    scene.add(mode_ring("active_ChangeMode", (430, 62), "#ffd35a"), "/Canvas")
    scene.add(mode_button("Button_change", "⇄", (430, 62), BUTTON, "isChangeHouse",
                          [behaviour("btn_changeHouse")]), "/Canvas")
    scene.add(mode_ring("active_editMode", (540, 62), "#8fd3ff"), "/Canvas")
    scene.add(mode_button("Button_move", "↔", (540, 62), BUTTON_BLUE, "isEditHouse",
                          [behaviour("btn_editHouse"), behaviour("edit_house")]), "/Canvas")
    for name, param in (("active_ChangeMode", "isActiv_ChangeMode"), ("active_editMode", "isActiv_EditMode")):
        off = scene.clip("city:%s_off" % name, 0, [track("alpha", [[0, 0]]), track("scale", [[0, 0.9, 0.9]])])
        on = scene.clip("city:%s_on" % name, 1.0, [track("alpha", [[0, 0.9], [0.5, 0.45], [1.0, 0.9]], ease=True),
                                                  track("scale", [[0, 1.0, 1.0], [0.5, 1.08, 1.08],
                                                                  [1.0, 1.0, 1.0]], ease=True)], loop=True)
        scene.layer("/Canvas/" + name, "indicator", [
            state("off", off, [go("on", [(param,)])]),
            state("on", on, [go("off", [(param, "ifnot")])]),
        ], {param: False})
    scene.add(ui("UI_text", size=(1280, 720),
                 children=[hint("HintE", en("city.replaceHint"), (0, -205)),
                           hint("HintC", zh("city.replaceHint"), (0, -205))]), "/Canvas")
    for param, child in (("changeB", "HintE"), ("changeC", "HintC")):
        hidden = scene.clip("city:hint_%s_off" % param, 0.15, [track("scale", [[0, 1, 1], [0.15, 0, 0]], child,
                                                                     ease=True)])
        shown = scene.clip("city:hint_%s_on" % param, 0.25, [track("scale", [[0, 0, 0], [0.18, 1.06, 1.06],
                                                                             [0.25, 1, 1]], child, ease=True)])
        scene.layer("/Canvas/UI_text", param, [
            state("off", scene.clip("city:hint_%s_hidden" % param, 0, [track("scale", [[0, 0, 0]], child)]),
                  [go("on", [(param,)])]),
            state("on", shown, [go("out", [(param, "ifnot")])]),
            state("out", hidden, [go("on", [(param,)]), go("off", exit_time=1)]),
        ], {param: False})

    label_mode_buttons(scene)
    move_mode_prompt(scene)

    # The city's name, on a sign at the bottom left.
    scene.add(ui("CityName", anchor=(0, 0), pos=(20, 36), size=(330, 50), pivot=(0, 0),
                 comps=[image("#2b2f3acc", corner=14), behaviour("btn_name", cityNameT="/Canvas/CityName/InputName/cityNameText")],
                 children=[
                     ui("InputName", anchor=(0, 0.5), pos=(10, 0), size=(200, 38), pivot=(0, 0.5),
                        comps=[image("#ffffff22", corner=10),
                               {"type": "input", "text": en("city.nameField"), "limit": 16,
                                "textComponent": "/Canvas/CityName/InputName/cityNameText"}],
                        children=[caption("cityNameText", en("city.nameField"), size=(190, 36), font=24, color=TEXT_LIGHT,
                                          bold=True)]),
                     caption("cityT", en("city.nameSuffix"), anchor=(0, 0.5), pos=(250, 0), size=(70, 36), font=24,
                             color=GOLD, bold=True),
                     ui("Button_saveName", anchor=(1, 0.5), pos=(-4, 0), size=(34, 34), pivot=(1, 0.5),
                        comps=[image(BUTTON_GREEN, corner=17), button([("/Canvas/CityName", "saveCityName")])],
                        children=[caption("Text", "✓", size=(32, 32), font=22, color=TEXT_LIGHT, bold=True)])]),
              "/Canvas")


def park(x):
    """The open lot: lawn, trees and a bench; its probe logs each piece that lands in it."""
    def tree(dx, h, r):
        return [sprite("rect", (0.06, h), "#7a5a3a", ORDER_PIECES, offset=(dx, h / 2)),
                sprite("circle", (r, r), "#5e9e52", ORDER_PIECES, offset=(dx, h + r * 0.3)),
                sprite("circle", (r * 0.7, r * 0.7), "#77b868", ORDER_PIECES, offset=(dx - r * 0.15, h + r * 0.45))]
    art = ([sprite("rect", (PARK_WIDTH, 0.06), "#77b868", ORDER_PIECES, offset=(0, 0.03))] + tree(-0.25, 0.34, 0.36) +
           tree(0.22, 0.44, 0.42) + [sprite("rect", (0.26, 0.05), "#8e6b4a", ORDER_PIECES, offset=(-0.02, 0.12)),
                                     sprite("rect", (0.03, 0.1), "#5a4636", ORDER_PIECES, offset=(-0.13, 0.05)),
                                     sprite("rect", (0.03, 0.1), "#5a4636", ORDER_PIECES, offset=(0.09, 0.05))])
    return obj("Park", pos=(x, GROUND_Y, 0), comps=art, children=[
        obj("ParkProbe", comps=[collider("box", (PARK_WIDTH, 0.6), offset=(0, 0.4), trigger=True),
                                behaviour("tower_collide")])])


def balloon():
    """A hot-air balloon over the city that the player can drag about the sky."""
    return obj("Balloon", pos=(4.6, 2.7, 0), comps=[
        sprite("circle", (0.9, 0.9), "#e8574a", ORDER_HILLS + 5, offset=(0, 0.2)),
        sprite("polygon", color="#f2c14e", order=ORDER_HILLS + 5, points=[(-0.16, 0.2), (0.16, 0.2), (0.1, 0.62),
                                                                         (-0.1, 0.62)]),
        sprite("polygon", color="#e8574a", order=ORDER_HILLS + 5, points=[(-0.42, 0.08), (0.42, 0.08), (0.12, -0.3),
                                                                         (-0.12, -0.3)]),
        sprite("rect", (0.2, 0.14), "#8e6b4a", ORDER_HILLS + 5, offset=(0, -0.44)),
        sprite("rect", (0.02, 0.16), "#5a4636", ORDER_HILLS + 5, offset=(-0.08, -0.32)),
        sprite("rect", (0.02, 0.16), "#5a4636", ORDER_HILLS + 5, offset=(0.08, -0.32)),
        {"type": "collider", "shape": "circle", "radius": 0.5, "offset": [0, 0.1], "categoryBits": PRESS_CATEGORY,
         "maskBits": PRESS_MASK},
        behaviour("drag_house")])
