"""Traffic and scenery: the road with its two lanes and their spawners, the vehicle templates, the
railway over the gorge with its bridge, train and zones, the parked police car, the balanced rocks on
the gorge's rim, the clouds, the tap ripple and the screen shade.

Wiring the code leaves to the scene is listed in docs/scene-notes-traffic.md.
"""

from common import *  # noqa: F401,F403

# ---- names the code and the other areas rely on ----

ROCK_TEMPLATE = "template:rockFx"   # the disasters' rock burst
TRAIN_TEMPLATE = "TrainGroup"       # its running copy is "TrainGroup(Clone)"
RIPPLE_TEMPLATE = "ClickWave"

# ---- collision filters ----
# Each lane is a world of its own: its road pieces and vehicles touch one another and nothing else,
# so the two lanes pass in front of each other and of the ground. The railway likewise; the zones
# sense only train cars; the floor far down the gorge catches falling bridge pieces, train cars and
# rocks, but not vehicles, which fall on until they are removed.
LANE_A = 0x0002
LANE_B = 0x0004
RAIL = 0x0020
ZONE = 0x0040
FLOOR = 0x0080
ROCKS = 0x0200
KERB = 0x0400
PRESS_ONLY = 0x0008  # touches nothing; takes presses (as the city's press colliders)

# ---- layout (world units) ----

KERB_Y = -2.12          # the road's far edge, where the police car is parked
ROAD_TOP = -2.12
ROAD_BOTTOM = -3.18
LANE_LINE_Y = -2.7
BALLAST_BOTTOM = -3.62
TRUSS_BOTTOM = -4.35
FLOOR_Y = -12.0
ROAD_PIT_Y = -22.0
ROAD_WEST, ROAD_EAST = -16.0, 16.0
RAIL_WEST, RAIL_EAST = -14.0, 24.0
GORGE_W, GORGE_E = BRIDGE_X
GORGE_MID = (GORGE_W + GORGE_E) / 2
QUAY_TOP_Y = -2.15      # the harbour's quay, the gorge's eastern rim
# The road over the fault line: this stretch of each lane is its spawner's collider, switched off by a
# bought fault so that vehicles drop into the crack.
FAULT_X = (-1.9, -0.5)
WHEEL_R = 0.13
WHEEL_DROP = 0.2        # wheel centres below a vehicle's origin
VEHICLE_LIFT = WHEEL_DROP + WHEEL_R + 0.02   # a vehicle's origin above its lane
TRAIN_LIFT = 0.4        # a train car's origin above the rail
TRAIN_START = (-2.8, RAIL_Y + TRAIN_LIFT)
SPAWN_A_X = 12.6        # CarsA sends vehicles left from just off the right edge, wide screens too
SPAWN_B_X = -12.8       # CarsB sends them right from just off the left edge

# ---- drawing orders of this area ----

ORDER_CLOUDS_HIGH = ORDER_SKY + 2
ORDER_CLOUDS_LOW = ORDER_HILLS + 2
ORDER_GORGE = ORDER_SEA + 1          # the chasm's back wall; boulders fall in front of it
ORDER_ROCK_STACK = ORDER_SEA + 2
ORDER_CLIFF = ORDER_SEA + 7          # the cliff faces, over the harbour's land
ORDER_PIER = ORDER_SEA + 8
ORDER_PARKED = ORDER_VEHICLES - 2
ORDER_LANE_A = ORDER_VEHICLES
ORDER_LANE_B = ORDER_VEHICLES + 4
ORDER_SIGNAL = ORDER_ROAD - 1

# ---- colours of this area ----

ASPHALT = ROAD
ASPHALT_DARK = "#3a3a41"
KERB_STONE = "#c9c4b8"
BALLAST = "#8d8275"
BALLAST_DARK = "#6c6258"
SLEEPER = "#5b4636"
RAIL_STEEL = "#b8c0c8"
GIRDER = "#5d6f82"
GIRDER_DARK = "#44536a"
PIER_STONE = "#a59c8e"
PIER_DARK = "#7d7468"
GORGE_BACK = "#4a3528"
GORGE_DEEP = "#1e140e"
CLIFF = "#7a6043"
CLIFF_DARK = "#5a4530"
RIVER = "#3f8fcf"
TYRE = "#2b2b30"
HUB = "#c7ccd2"
GLASS_CAR = "#9fd3f0"
GLASS_CAR_DARK = "#5f93b8"
HEADLIGHT = "#fff4c2"
TAILLIGHT = "#e0483c"
CLOUD = "#ffffff"
CLOUD_SHADE = "#e3eef7"
LAMP_OFF = "#fff8e6"
CLEAR = "#00000000"


def rect_sprite(w, h, color, order, at=(0, 0), gradient=None):
    return sprite("rect", (w, h), color, order, offset=at, gradient=gradient)


def filtered(c, category, mask):
    c["categoryBits"], c["maskBits"] = category, mask
    return c


# ---- the road ----

def lane_road(name, lane_y, x0, x1, category):
    """A stretch of one lane's road surface: a thin static box whose top is the lane's wheel line."""
    return obj(name, pos=((x0 + x1) / 2, lane_y - 0.1, 0),
               comps=[filtered(collider("box", (x1 - x0, 0.2), friction=0.5), category, category)])


def road_art(x0, x1, order=ORDER_ROAD):
    """Asphalt from the kerb to the railway, with the lane line, the kerb and the edge line."""
    w, cx = x1 - x0, (x0 + x1) / 2
    dashes = []
    x = x0 + 0.3
    while x + 0.6 < x1:
        dashes.append(rect_sprite(0.6, 0.05, ROAD_LINE, order + 1, (x + 0.3 - cx, LANE_LINE_Y)))
        x += 1.2
    return [rect_sprite(w, ROAD_TOP - ROAD_BOTTOM, ASPHALT, order, (0, (ROAD_TOP + ROAD_BOTTOM) / 2),
                        gradient=ASPHALT_DARK),
            rect_sprite(w, 0.08, KERB_STONE, order + 1, (0, ROAD_TOP + 0.02)),
            rect_sprite(w, 0.03, "#d8d2c0", order + 1, (0, ROAD_BOTTOM + 0.06))] + dashes


def road():
    """Both lanes across the screen, and the spawners. Each lane's surface is split where the bridge
    and the fault cross it: the bridge pieces carry it over the gorge, the spawner's own collider over
    the fault line."""
    stretches = [(ROAD_WEST, FAULT_X[0]), (FAULT_X[1], GORGE_W), (GORGE_E, ROAD_EAST)]
    pieces = []
    for lane, lane_y, category in (("A", ROAD_A_Y, LANE_A), ("B", ROAD_B_Y, LANE_B)):
        for i, (x0, x1) in enumerate(stretches):
            pieces.append(lane_road("road%s-%d" % (lane, i + 1), lane_y, x0, x1, category))
    art = []
    for i, (x0, x1) in enumerate([(ROAD_WEST, GORGE_W), (GORGE_E, ROAD_EAST)]):
        art.append(obj("asphalt%d" % (i + 1), pos=((x0 + x1) / 2, 0, 0), comps=road_art(x0, x1)))
    fault_w, fault_x = FAULT_X[1] - FAULT_X[0], (FAULT_X[0] + FAULT_X[1]) / 2
    cars_a = obj("CarsA", pos=(fault_x, ROAD_A_Y, 0), comps=[
        filtered(collider("box", (fault_w, 0.2), offset=(0, -0.1), friction=0.5), LANE_A, LANE_A),
        behaviour("new_car", cars=["template:" + n for n in LANE_A_VEHICLES],
                  startcarpos=["/World/Road/CarsA/startPoint"]),
    ], children=[obj("startPoint", pos=(SPAWN_A_X - fault_x, VEHICLE_LIFT, 0))])
    cars_b = obj("CarsB", pos=(fault_x, ROAD_B_Y, 0), comps=[
        filtered(collider("box", (fault_w, 0.2), offset=(0, -0.1), friction=0.5), LANE_B, LANE_B),
        behaviour("new_CarB", cars=["template:" + n for n in LANE_B_VEHICLES],
                  startcarpos=["/World/Road/CarsB/startPoint"]),
    ], children=[obj("startPoint", pos=(SPAWN_B_X - fault_x, VEHICLE_LIFT, 0))])
    return obj("Road", children=art + pieces + [cars_a, cars_b])


# ---- vehicles ----
# Shapes are drawn facing right (x forward) and mirrored for the vehicles that drive left. A vehicle's
# origin is the middle of its body; its wheels stand WHEEL_DROP + WHEEL_R below it.

def mirror(points, facing):
    pts = [(round(x * facing, 4), round(y, 4)) for x, y in points]
    return pts if facing > 0 else list(reversed(pts))


def vehicle_art(kind, colour, facing, order):
    """Sprites and colliders of one vehicle kind. Returns (sprites, colliders, mass)."""
    f = facing
    dark = shade(colour)
    sprites, colliders = [], []

    def poly(points, color, o=order, gradient=None):
        sprites.append(sprite("polygon", color=color, order=o, points=mirror(points, f), gradient=gradient))

    def box_collider(w, h, at):
        colliders.append(collider("box", (w, h), offset=(at[0] * f, at[1]), friction=0.4))

    def wheel(x):
        sprites.append(sprite("circle", (WHEEL_R * 2, WHEEL_R * 2), TYRE, order + 1, offset=(x * f, -WHEEL_DROP)))
        sprites.append(sprite("circle", (WHEEL_R, WHEEL_R), HUB, order + 1, offset=(x * f, -WHEEL_DROP)))
        colliders.append(collider("circle", radius=WHEEL_R, offset=(x * f, -WHEEL_DROP), friction=0.4))

    def lamp(x, y, w, h, color):
        sprites.append(sprite("roundrect", (w, h), color, order + 1, offset=(x * f, y), corner=0.02))

    if kind == "sedan":
        poly([(-0.7, -0.2), (0.7, -0.2), (0.72, -0.02), (0.6, 0.06), (0.26, 0.09), (-0.52, 0.09), (-0.7, 0.02)],
             colour, gradient=dark)
        poly([(-0.46, 0.08), (0.24, 0.08), (0.08, 0.33), (-0.32, 0.33)], colour)
        poly([(-0.4, 0.1), (-0.1, 0.1), (-0.1, 0.28), (-0.29, 0.28)], GLASS_CAR, order + 1)
        poly([(-0.05, 0.1), (0.19, 0.1), (0.06, 0.28), (-0.05, 0.28)], GLASS_CAR, order + 1)
        lamp(0.66, -0.06, 0.08, 0.06, HEADLIGHT)
        lamp(-0.67, -0.04, 0.06, 0.07, TAILLIGHT)
        box_collider(1.4, 0.29, (0, -0.06))
        colliders.append(collider("polygon", points=mirror([(-0.46, 0.08), (0.24, 0.08), (0.08, 0.33),
                                                            (-0.32, 0.33)], f)))
        wheel(0.44), wheel(-0.44)
        return sprites, colliders, 20
    if kind == "hatch":
        poly([(-0.56, -0.2), (0.58, -0.2), (0.6, 0.0), (0.48, 0.08), (-0.56, 0.1)], colour, gradient=dark)
        poly([(-0.55, 0.08), (0.2, 0.08), (0.02, 0.36), (-0.5, 0.36)], colour)
        poly([(-0.47, 0.12), (-0.16, 0.12), (-0.16, 0.31), (-0.45, 0.31)], GLASS_CAR, order + 1)
        poly([(-0.11, 0.12), (0.13, 0.12), (0.0, 0.31), (-0.11, 0.31)], GLASS_CAR, order + 1)
        lamp(0.55, -0.05, 0.07, 0.06, HEADLIGHT)
        lamp(-0.54, -0.02, 0.05, 0.08, TAILLIGHT)
        box_collider(1.16, 0.3, (0, -0.05))
        colliders.append(collider("polygon", points=mirror([(-0.55, 0.08), (0.2, 0.08), (0.02, 0.36),
                                                            (-0.5, 0.36)], f)))
        wheel(0.36), wheel(-0.36)
        return sprites, colliders, 16
    if kind == "van":
        poly([(-0.72, -0.2), (0.72, -0.2), (0.74, 0.05), (0.5, 0.42), (-0.72, 0.46)], colour, gradient=dark)
        poly([(0.3, 0.12), (0.62, 0.12), (0.46, 0.36), (0.3, 0.38)], GLASS_CAR, order + 1)
        for x in (-0.6, -0.3, 0.0):
            poly([(x, 0.16), (x + 0.24, 0.16), (x + 0.24, 0.36), (x, 0.36)], GLASS_CAR_DARK, order + 1)
        sprites.append(rect_sprite(1.44, 0.05, "#ffffff88", order + 1, (0, -0.02)))
        lamp(0.7, -0.06, 0.07, 0.07, HEADLIGHT)
        lamp(-0.7, -0.02, 0.05, 0.1, TAILLIGHT)
        colliders.append(collider("polygon", points=mirror([(-0.72, -0.2), (0.72, -0.2), (0.74, 0.05),
                                                            (0.5, 0.42), (-0.72, 0.46)], f)))
        wheel(0.46), wheel(-0.46)
        return sprites, colliders, 24
    if kind == "sport":
        poly([(-0.72, -0.18), (0.74, -0.18), (0.76, -0.06), (0.5, 0.03), (0.12, 0.08), (-0.55, 0.07),
              (-0.72, 0.0)], colour, gradient=dark)
        poly([(-0.38, 0.06), (0.14, 0.06), (-0.02, 0.24), (-0.26, 0.24)], colour)
        poly([(-0.32, 0.08), (0.08, 0.08), (-0.04, 0.2), (-0.24, 0.2)], GLASS_CAR, order + 1)
        sprites.append(rect_sprite(0.22, 0.04, dark, order + 1, (-0.62 * f, 0.1)))
        lamp(0.7, -0.08, 0.1, 0.04, HEADLIGHT)
        lamp(-0.69, -0.06, 0.06, 0.05, TAILLIGHT)
        box_collider(1.46, 0.24, (0, -0.06))
        colliders.append(collider("polygon", points=mirror([(-0.38, 0.06), (0.14, 0.06), (-0.02, 0.24),
                                                            (-0.26, 0.24)], f)))
        wheel(0.46), wheel(-0.46)
        return sprites, colliders, 18
    if kind == "taxi":
        s, c, m = vehicle_art("sedan", colour, facing, order)
        s.append(sprite("roundrect", (0.26, 0.09), "#2b2b30", order + 1, offset=(-0.12 * f, 0.38), corner=0.03))
        s.append(rect_sprite(0.2, 0.03, GOLD, order + 1, (-0.12 * f, 0.38)))
        s.append(rect_sprite(1.2, 0.05, "#2b2b30", order + 1, (0, -0.1)))
        return s, c, m
    if kind == "boxtruck":
        poly([(0.42, -0.2), (1.05, -0.2), (1.08, 0.08), (0.95, 0.45), (0.42, 0.48)], colour, gradient=dark)
        poly([(0.66, 0.18), (0.98, 0.18), (0.9, 0.4), (0.66, 0.4)], GLASS_CAR, order + 1)
        sprites.append(sprite("roundrect", (1.5, 0.78), "#f4f1ea", order, offset=(-0.35 * f, 0.18), corner=0.04,
                              gradient="#d6d0c4"))
        sprites.append(rect_sprite(1.3, 0.12, colour, order + 1, (-0.35 * f, 0.22)))
        sprites.append(rect_sprite(2.2, 0.06, "#3c3c44", order + 1, (-0.02 * f, -0.2)))
        lamp(1.04, -0.08, 0.07, 0.07, HEADLIGHT)
        lamp(-1.08, -0.1, 0.05, 0.09, TAILLIGHT)
        box_collider(1.5, 0.78, (-0.35, 0.18))
        colliders.append(collider("polygon", points=mirror([(0.42, -0.2), (1.05, -0.2), (1.08, 0.08),
                                                            (0.95, 0.45), (0.42, 0.48)], f)))
        wheel(0.78), wheel(-0.2), wheel(-0.72)
        return sprites, colliders, 32
    if kind == "tanker":
        poly([(0.5, -0.2), (1.1, -0.2), (1.12, 0.06), (1.0, 0.42), (0.5, 0.44)], colour, gradient=dark)
        poly([(0.72, 0.16), (1.02, 0.16), (0.94, 0.37), (0.72, 0.37)], GLASS_CAR, order + 1)
        sprites.append(rect_sprite(1.62, 0.08, "#3c3c44", order, (-0.3 * f, -0.16)))
        sprites.append(sprite("roundrect", (1.56, 0.56), "#dfe4ea", order, offset=(-0.32 * f, 0.14), corner=0.26,
                              gradient="#aab4bf"))
        sprites.append(rect_sprite(1.3, 0.08, colour, order + 1, (-0.32 * f, 0.14)))
        lamp(1.1, -0.08, 0.07, 0.07, HEADLIGHT)
        lamp(-1.1, -0.08, 0.05, 0.09, TAILLIGHT)
        box_collider(1.56, 0.56, (-0.32, 0.14))
        colliders.append(collider("polygon", points=mirror([(0.5, -0.2), (1.1, -0.2), (1.12, 0.06),
                                                            (1.0, 0.42), (0.5, 0.44)], f)))
        wheel(0.84), wheel(-0.3), wheel(-0.78)
        return sprites, colliders, 34
    if kind == "police":
        s, c, m = vehicle_art("sedan", "#f7f7f4", facing, order)
        s.append(rect_sprite(0.84, 0.09, "#1f3a6b", order + 1, (0.02 * f, -0.08)))
        return s, c, m
    raise ValueError(kind)


def shade(hex_colour, k=0.72):
    r, g, b = int(hex_colour[1:3], 16), int(hex_colour[3:5], 16), int(hex_colour[5:7], 16)
    return "#%02x%02x%02x" % (int(r * k), int(g * k), int(b * k))


# The vehicle templates: name, behaviour, kind, colour. CarsA's drive left, CarsB's right.
LANE_A_TYPES = [("carA-sedan", "car_move", "sedan", "#d9534f"),
                ("carA-hatch", "car_move", "hatch", "#f5c542"),
                ("carA-van", "car_move", "van", "#4a90d9"),
                ("truckA-box", "truck_move", "boxtruck", "#3f9a5a")]
LANE_B_TYPES = [("carB-sport", "car_moveB", "sport", "#8e6bbf"),
                ("carB-taxi", "car_moveB", "taxi", "#f2b632"),
                ("carB-sedan", "car_moveB", "sedan", "#3bb3a8"),
                ("truckB-tanker", "truck_moveB", "tanker", "#e8744a")]
LANE_A_VEHICLES = [s[0] for s in LANE_A_TYPES]
LANE_B_VEHICLES = [s[0] for s in LANE_B_TYPES]


def vehicle(name, cls, kind, colour, lane):
    facing, category, order = (-1, LANE_A, ORDER_LANE_A) if lane == "A" else (1, LANE_B, ORDER_LANE_B)
    sprites, colliders, mass = vehicle_art(kind, colour, facing, order)
    for c in colliders:
        filtered(c, category, category)
    tag = "cars" if cls.startswith("car") else None
    return obj(name, tag=tag, comps=[body("dynamic", gravity=1.5, mass=mass, angular_drag=0.4)] + colliders +
               sprites + [behaviour(cls, rockFx=ROCK_TEMPLATE)])


def police_car():
    """A patrol car parked on the kerb at the bridge head; a press during any quake bounces it. Its light
    bar blinks on its own."""
    x = GORGE_W - 1.3
    sprites, colliders, mass = vehicle_art("police", "#f7f7f4", -1, ORDER_PARKED)
    for c in colliders:
        filtered(c, KERB, KERB | FLOOR)
    bar = obj("lightBar", pos=(0, 0.37, 0), comps=[behaviour("Ani_play")], children=[
        obj("red", pos=(-0.07, 0, 0), comps=[sprite("roundrect", (0.12, 0.07), "#ff4a3a", ORDER_PARKED + 2,
                                                    corner=0.02)]),
        obj("blue", pos=(0.07, 0, 0), comps=[sprite("roundrect", (0.12, 0.07), "#3a7bff", ORDER_PARKED + 2,
                                                     corner=0.02)]),
    ])
    car = obj("PoliceCar", pos=(x, KERB_Y + VEHICLE_LIFT, 0),
              comps=[body("dynamic", gravity=1.5, mass=mass, angular_drag=0.4)] + colliders + sprites +
              [behaviour("carClick")], children=[bar])
    kerb = obj("parkingKerb", pos=(x, KERB_Y - 0.1, 0),
               comps=[filtered(collider("box", (1.9, 0.2), friction=0.6), KERB, KERB)])
    return [kerb, car]


def police_lights(scene):
    path = "/World/Road/PoliceCar/lightBar"
    flash = scene.clip("traffic:police lights", 0.6, [
        track("alpha", [[0, 1], [0.3, 0.25]], "red", step=True),
        track("alpha", [[0, 0.25], [0.3, 1]], "blue", step=True),
    ], loop=True)
    scene.layer(path, "flash", [state("flash", flash)], {})


# ---- the railway ----

def rail_art(x0, x1, order=ORDER_RAIL):
    """Ballast, sleepers and the rail line on solid ground."""
    w, cx = x1 - x0, (x0 + x1) / 2
    art = [rect_sprite(w, ROAD_BOTTOM - BALLAST_BOTTOM, BALLAST, order, (0, (ROAD_BOTTOM + BALLAST_BOTTOM) / 2),
                       gradient=BALLAST_DARK)]
    x = x0 + 0.15
    while x < x1:
        art.append(rect_sprite(0.12, 0.06, SLEEPER, order + 1, (x - cx, RAIL_Y - 0.07)))
        x += 0.32
    art.append(rect_sprite(w, 0.05, RAIL_STEEL, order + 2, (0, RAIL_Y - 0.025), gradient="#8a939c"))
    return art


def rail_bed(name, x0, x1):
    return obj(name, pos=((x0 + x1) / 2, RAIL_Y - 0.1, 0),
               comps=[filtered(collider("box", (x1 - x0, 0.2), friction=0.0), RAIL, RAIL)])


def zone(name, cls, x0, x1, y0, y1):
    return obj(name, pos=((x0 + x1) / 2, (y0 + y1) / 2, 0),
               comps=[filtered(collider("box", (x1 - x0, y1 - y0), trigger=True), ZONE, RAIL),
                      behaviour(cls)])


def railway():
    """The track on both banks, the controller with its start point and the track across the gorge,
    and the three zones: the brake zone well before the bridge, the arrival zone at the bridge head,
    the crash zone down in the gorge."""
    art = [obj("trackWest", pos=((RAIL_WEST + GORGE_W) / 2, 0, 0), comps=rail_art(RAIL_WEST, GORGE_W)),
           obj("trackEast", pos=((GORGE_E + RAIL_EAST) / 2, 0, 0), comps=rail_art(GORGE_E, RAIL_EAST))]
    beds = [rail_bed("railWest", RAIL_WEST, GORGE_W), rail_bed("railEast", GORGE_E, RAIL_EAST)]
    start = (TRAIN_START[0] - GORGE_MID, TRAIN_START[1] - RAIL_Y)
    controller = obj("TrainGroup", pos=(GORGE_MID, RAIL_Y, 0), comps=[
        filtered(collider("box", (GORGE_E - GORGE_W, 0.2), offset=(0, -0.1), friction=0.0), RAIL, RAIL),
        behaviour("train", TrainInst="template:" + TRAIN_TEMPLATE, trainPosition="/World/Railway/TrainGroup/TrainStart"),
    ], children=[obj("TrainStart", pos=start + (0,))])
    car_band = (RAIL_Y, RAIL_Y + 0.8)
    zones = [zone("TrainBrake", "train_break", -1.6, -0.8, *car_band),
             zone("TrainArrive", "train_in", GORGE_W - 0.7, GORGE_W - 0.1, *car_band),
             zone("TrainCrash", "train_crash", GORGE_W, GORGE_E, -11.0, -6.0)]
    return obj("Railway", children=art + beds + [controller] + zones)


def signal(name, x):
    """A warning signal on the kerb at a bridge head: a post and two lamps tagged "wave", which a kick
    turns red; they blink on their own."""
    return obj(name, pos=(x, KERB_Y + 0.04, 0), comps=[
        rect_sprite(0.05, 0.78, "#3c3c44", ORDER_SIGNAL, (0, 0.39)),
        sprite("roundrect", (0.34, 0.16), "#2b2b30", ORDER_SIGNAL, offset=(0, 0.74), corner=0.05),
        sprite("polygon", color="#f5c542", order=ORDER_SIGNAL, points=[(-0.14, 0.42), (0.14, 0.42), (0, 0.6)],
               outline="#2b2b30", outline_width=0.02),
        behaviour("Ani_play"),
    ], children=[
        obj("lampL", tag="wave", pos=(-0.08, 0.74, 0),
            comps=[sprite("circle", (0.1, 0.1), LAMP_OFF, ORDER_SIGNAL + 1)]),
        obj("lampR", tag="wave", pos=(0.08, 0.74, 0),
            comps=[sprite("circle", (0.1, 0.1), LAMP_OFF, ORDER_SIGNAL + 1)]),
    ])


def signal_blink(scene, path):
    blink = scene.clip("traffic:signal blink " + path.rsplit("/", 1)[1], 1.2, [
        track("alpha", [[0, 1], [0.6, 0.35]], "lampL", step=True),
        track("alpha", [[0, 0.35], [0.6, 1]], "lampR", step=True),
    ], loop=True)
    scene.layer(path, "blink", [state("blink", blink)], {})


# ---- the gorge and the bridge ----

def gorge():
    """The chasm between the city and the harbour: its back wall, the two cliff faces, the river and
    the bridge's pier, which stays standing when the deck falls."""
    back = [(GORGE_W, GROUND_Y), (GORGE_E - 0.1, QUAY_TOP_Y), (GORGE_E - 0.25, -2.8), (GORGE_E - 0.5, -3.6),
            (GORGE_E - 0.4, -4.3), (GORGE_E - 0.75, -5.0), (GORGE_E - 0.85, -5.8), (GORGE_W + 0.85, -5.8),
            (GORGE_W + 0.7, -4.9), (GORGE_W + 0.35, -4.1), (GORGE_W + 0.5, -3.3), (GORGE_W + 0.2, -2.6)]
    west = [(GORGE_W - 0.3, GROUND_Y), (GORGE_W, GROUND_Y), (GORGE_W + 0.2, -2.6), (GORGE_W + 0.5, -3.3),
            (GORGE_W + 0.35, -4.1), (GORGE_W + 0.7, -4.9), (GORGE_W + 0.85, -5.8), (GORGE_W - 0.3, -5.8)]
    east = [(GORGE_E - 0.1, QUAY_TOP_Y), (GORGE_E + 0.2, QUAY_TOP_Y), (GORGE_E + 0.2, -5.8),
            (GORGE_E - 0.85, -5.8), (GORGE_E - 0.75, -5.0), (GORGE_E - 0.4, -4.3), (GORGE_E - 0.5, -3.6),
            (GORGE_E - 0.25, -2.8)]
    strata = [sprite("polygon", color="#00000022", order=ORDER_CLIFF, points=[(x0, y), (x1, y + 0.05),
                                                                             (x1, y - 0.06), (x0, y - 0.1)])
              for x0, x1, y in [(GORGE_W - 0.3, GORGE_W + 0.35, -3.0), (GORGE_W - 0.3, GORGE_W + 0.6, -4.4),
                                (GORGE_E - 0.45, GORGE_E + 0.2, -3.2), (GORGE_E - 0.7, GORGE_E + 0.2, -4.6)]]
    river = [(GORGE_W + 0.8, -5.45), (GORGE_MID, -5.4), (GORGE_E - 0.8, -5.45), (GORGE_E - 0.85, -5.8),
             (GORGE_W + 0.85, -5.8)]
    pier = obj("pier", pos=(GORGE_MID, 0, 0), comps=[
        sprite("polygon", color=PIER_STONE, order=ORDER_PIER, gradient=PIER_DARK,
               points=[(-0.22, TRUSS_BOTTOM), (0.22, TRUSS_BOTTOM), (0.32, -5.8), (-0.32, -5.8)]),
        rect_sprite(0.6, 0.1, PIER_DARK, ORDER_PIER, (0, TRUSS_BOTTOM - 0.04)),
    ])
    # Far below the screen a floor holds what falls (rail spans, train cars, boulders, the police car),
    # and the gorge's walls keep a fallen train down there while its push goes on. Vehicles fall through
    # and are removed below y -15; the road pieces that carried them come to rest deeper still, so that
    # no vehicle stays on one out of sight.
    catches = RAIL | ROCKS | KERB
    width = GORGE_E - GORGE_W + 1.0
    bottom = [obj("gorgeFloor", pos=(0, FLOOR_Y, 0),
                  comps=[filtered(collider("box", (40, 1), friction=0.8), FLOOR, catches)]),
              obj("roadPit", pos=(GORGE_MID, ROAD_PIT_Y, 0),
                  comps=[filtered(collider("box", (width, 1), friction=0.8), FLOOR, LANE_A | LANE_B)])]
    bottom += [obj("gorgeWall%s" % side, pos=(x, FLOOR_Y + 3, 0),
                   comps=[filtered(collider("box", (0.4, 6), friction=0.8), FLOOR, catches)])
               for side, x in (("West", GORGE_MID - width / 2), ("East", GORGE_MID + width / 2))]
    return obj("Gorge", comps=[
        sprite("polygon", color=GORGE_BACK, order=ORDER_GORGE, points=back, gradient=GORGE_DEEP),
        sprite("polygon", color=CLIFF, order=ORDER_CLIFF, points=west, gradient=CLIFF_DARK),
        sprite("polygon", color=CLIFF, order=ORDER_CLIFF, points=east, gradient=CLIFF_DARK),
        sprite("polygon", color=RIVER, order=ORDER_CLIFF, points=river, gradient=SEA_DEEP),
    ] + strata, children=[pier] + bottom)


def bridge_piece(name, x0, x1, collider_y, collider_h, category, art):
    """A piece of the bridge deck, tagged "bridge": kinematic until the bridge gives way, when the train
    controller makes it dynamic and it falls into the gorge with whatever it carries."""
    cx = (x0 + x1) / 2
    return obj(name, tag="bridge", pos=(cx, collider_y, 0), comps=[
        body("kinematic", gravity=1.0, density=2.0, angular_drag=0.3),
        filtered(collider("box", (x1 - x0 - 0.02, collider_h), offset=(0, -collider_h / 2), friction=0.5),
                 category, category | FLOOR),
    ] + art)


def asphalt_at(y):
    """The road's colour at height y: its shade runs from the kerb to the railway, so that the bridge's
    lane pieces continue the road's shading instead of each starting it again."""
    t = min(max((ROAD_TOP - y) / (ROAD_TOP - ROAD_BOTTOM), 0.0), 1.0)
    a, b = ASPHALT.lstrip("#"), ASPHALT_DARK.lstrip("#")
    return "#" + "".join("%02x" % round(int(a[i:i + 2], 16) + (int(b[i:i + 2], 16) - int(a[i:i + 2], 16)) * t)
                         for i in (0, 2, 4))


def lane_deck_art(x0, x1, lane_y, top, bottom, railing):
    w = x1 - x0
    art = [rect_sprite(w, top - bottom, asphalt_at(top), ORDER_ROAD, (0, (top + bottom) / 2 - lane_y),
                       gradient=asphalt_at(bottom))]
    if railing:
        art.append(rect_sprite(w, 0.08, KERB_STONE, ORDER_ROAD + 1, (0, top + 0.02 - lane_y)))
        art.append(rect_sprite(w, 0.04, GIRDER, ORDER_ROAD + 1, (0, top + 0.26 - lane_y)))
        x = -w / 2 + 0.12
        while x < w / 2:
            art.append(rect_sprite(0.04, 0.26, GIRDER, ORDER_ROAD + 1, (x, top + 0.13 - lane_y)))
            x += 0.4
    else:
        art.append(rect_sprite(w - 0.3, 0.05, ROAD_LINE, ORDER_ROAD + 1, (0, top - lane_y)))
        art.append(rect_sprite(w, 0.03, "#d8d2c0", ORDER_ROAD + 1, (0, bottom + 0.06 - lane_y)))
    return art


def rail_deck_art(x0, x1):
    """A steel span: the deck with sleepers and rail, and a Warren truss below it."""
    w = x1 - x0
    top, bottom = ROAD_BOTTOM, BALLAST_BOTTOM
    art = [rect_sprite(w, top - bottom, GIRDER, ORDER_RAIL, (0, (top + bottom) / 2 - RAIL_Y), gradient=GIRDER_DARK)]
    x = -w / 2 + 0.15
    while x < w / 2:
        art.append(rect_sprite(0.12, 0.06, SLEEPER, ORDER_RAIL + 1, (x, -0.07)))
        x += 0.32
    art.append(rect_sprite(w, 0.05, RAIL_STEEL, ORDER_RAIL + 2, (0, -0.025), gradient="#8a939c"))
    low, high = TRUSS_BOTTOM - RAIL_Y, bottom - RAIL_Y
    art.append(rect_sprite(w, 0.07, GIRDER_DARK, ORDER_RAIL, (0, low + 0.035)))
    # Two diagonals and a post per span, as thin polygons.
    t = 0.035
    for a, b in (((-w / 2, high), (0, low)), ((0, low), (w / 2, high))):
        art.append(sprite("polygon", color=GIRDER, order=ORDER_RAIL,
                          points=[(a[0] - t, a[1]), (a[0] + t, a[1]), (b[0] + t, b[1]), (b[0] - t, b[1])]))
    art.append(rect_sprite(0.05, high - low, GIRDER, ORDER_RAIL, (-w / 2 + 0.03, (high + low) / 2)))
    return art


def bridge():
    """The deck over the gorge: four rail spans and two road pieces for each lane, all tagged "bridge"."""
    pieces = []
    span = (GORGE_E - GORGE_W) / 4
    for i in range(4):
        x0 = GORGE_W + i * span
        # The span's top sits a hair under the track, so that the train runs on the controller's
        # track collider while the bridge holds.
        pieces.append(bridge_piece("bridgeRail-%d" % (i + 1), x0, x0 + span, RAIL_Y - 0.02, 0.25, RAIL,
                                   rail_deck_art(x0, x0 + span)))
    half = (GORGE_E - GORGE_W) / 2
    for lane, lane_y, category, top, bottom in (("A", ROAD_A_Y, LANE_A, ROAD_TOP, LANE_LINE_Y),
                                                ("B", ROAD_B_Y, LANE_B, LANE_LINE_Y, ROAD_BOTTOM)):
        for i in range(2):
            x0 = GORGE_W + i * half
            pieces.append(bridge_piece("bridgeRoad%s-%d" % (lane, i + 1), x0, x0 + half, lane_y, 0.2, category,
                                       lane_deck_art(x0, x0 + half, lane_y, top, bottom, lane == "A")))
    return obj("Bridge", children=pieces)


# ---- the train ----

def coach_art(length, colour, stripe, roof, loco):
    h = length / 2
    art = []
    if loco:
        art += [sprite("polygon", color=colour, order=ORDER_TRAIN, gradient=shade(colour),
                       points=[(-h, -0.2), (h - 0.05, -0.2), (h, -0.08), (h - 0.12, 0.2), (h - 0.55, 0.24),
                               (h - 0.55, 0.45), (-h, 0.45)]),
                rect_sprite(length - 0.2, 0.07, stripe, ORDER_TRAIN + 1, (-0.08, 0.0)),
                sprite("roundrect", (0.3, 0.18), GLASS_CAR, ORDER_TRAIN + 1, offset=(h - 0.72, 0.25), corner=0.03),
                sprite("polygon", color=GLASS_CAR, order=ORDER_TRAIN + 1,
                       points=[(h - 0.5, 0.06), (h - 0.2, 0.06), (h - 0.16, 0.18), (h - 0.5, 0.2)]),
                rect_sprite(length - 0.6, 0.06, roof, ORDER_TRAIN + 1, (-0.28, 0.47)),
                sprite("circle", (0.09, 0.09), HEADLIGHT, ORDER_TRAIN + 2, offset=(h - 0.04, -0.05)),
                rect_sprite(0.12, 0.14, "#3c3c44", ORDER_TRAIN, (-h + 0.35, 0.55))]
        for x in (-h + 0.25, -h + 0.6):
            art.append(sprite("roundrect", (0.22, 0.16), GLASS_CAR_DARK, ORDER_TRAIN + 1, offset=(x, 0.26),
                              corner=0.03))
    else:
        art += [sprite("roundrect", (length, 0.62), colour, ORDER_TRAIN, offset=(0, 0.12), corner=0.07,
                       gradient=shade(colour, 0.82)),
                rect_sprite(length, 0.08, stripe, ORDER_TRAIN + 1, (0, -0.04)),
                sprite("roundrect", (length - 0.06, 0.08), roof, ORDER_TRAIN + 1, offset=(0, 0.45), corner=0.03)]
        n = 4
        for i in range(n):
            x = -h + 0.2 + i * (length - 0.4) / (n - 1)
            art.append(sprite("roundrect", (0.22, 0.17), GLASS_CAR_DARK, ORDER_TRAIN + 1, offset=(x, 0.23),
                              corner=0.03))
    art.append(rect_sprite(0.1, 0.06, "#3c3c44", ORDER_TRAIN, (-h - 0.05, -0.12)))
    for x in (-h + 0.3, h - 0.3):
        art.append(sprite("circle", (0.24, 0.24), TYRE, ORDER_TRAIN + 1, offset=(x, -0.28)))
        art.append(sprite("circle", (0.11, 0.11), "#b5533c", ORDER_TRAIN + 2, offset=(x, -0.28)))
    return art


def train_badge(score):
    """The badge of a scoring car: a star and its figure on a world canvas, popped by "popup"."""
    return obj("scoreObject", pos=(0, 0.95, 0), scale=[0, 0], children=[
        world_canvas(order=5, pixels_per_unit=100, children=[
            ui("star", pos=(-28, 0), size=(42, 42), comps=[image(GOLD, corner=21, raycast=False, icon="★")]),
            ui("Text", pos=(20, 0), size=(70, 40), comps=[image(CLEAR, corner=0, raycast=False),
                                                          text("+%d" % score, 28, GOLD, bold=True, outline=True)]),
        ]),
    ])


# The cars, front to back: name, length, colour, stripe, roof, mass, score.
TRAIN_CARS = [("train-01", 1.7, "#b5533c", GOLD, "#5a4636", 3.0, 10),
              ("train-02", 1.5, "#f5dcb0", "#3f9a5a", "#8a939c", 2.0, 6),
              ("train-03", 1.5, "#f5dcb0", "#3f9a5a", "#8a939c", 2.0, 6),
              ("train-04", 1.5, "#f5dcb0", "#3f9a5a", "#8a939c", 2.0, 6)]
COUPLING_GAP = 0.16


def train_template():
    """The train: four cars tagged "train", each joined to the one in front at its coupling; every car
    scores when it falls and kicks when pressed."""
    cars, x, prev = [], 0.0, None
    for name, length, colour, stripe, roof, mass, score in TRAIN_CARS:
        if prev is not None:
            x -= prev[1] / 2 + COUPLING_GAP + length / 2
        comps = [body("dynamic", gravity=1.0, drag=0.25, mass=mass, angular_drag=0.3)]
        h = length / 2
        comps.append(filtered(collider("box", (length, 0.5), offset=(0, 0.1), friction=0.0), RAIL,
                              RAIL | ZONE | FLOOR))
        for wx in (-h + 0.3, h - 0.3):
            comps.append(filtered(collider("circle", radius=0.12, offset=(wx, -0.28), friction=0.0), RAIL,
                                  RAIL | ZONE | FLOOR))
        if prev is not None:
            gap = COUPLING_GAP / 2
            comps.append(joint("revolute", other="../" + prev[0], anchor=(h + gap, -0.1),
                               other_anchor=(-prev[1] / 2 - gap, -0.1)))
        comps += coach_art(length, colour, stripe, roof, name == "train-01")
        comps += [behaviour("trainScore", thisScore=score, scoreText="./scoreObject/Canvas/Text"),
                  behaviour("train_click", rockFx=ROCK_TEMPLATE)]
        cars.append(obj(name, tag="train", pos=(round(x, 4), 0, 0), comps=comps, children=[train_badge(score)]))
        prev = (name, length)
    return obj(TRAIN_TEMPLATE, children=cars)


def badge_animation(scene):
    hidden = scene.clip("traffic:badge hidden", 0, [track("scale", [[0, 0, 0]])])
    pop = scene.clip("traffic:badge pop", 0.9, [
        track("scale", [[0, 0, 0], [0.18, 1.25, 1.25], [0.3, 1, 1]], ease=True),
        track("position", [[0, 0, 0.95], [0.9, 0, 1.35]], ease=True),
    ])
    return [{"type": "animator", "params": {"popup": "trigger", "getScore": False}, "layers": [
        {"name": "badge", "states": [state("hidden", hidden, [go("pop", [("popup",)]), go("pop", [("getScore",)])]),
                                     state("pop", pop)]}]}]


# ---- scenery ----

def boulder_points(w, h):
    return [(round(a, 4), round(b, 4)) for a, b in
            [(-w / 2, -h / 2 + 0.07), (-w / 2 + 0.09, -h / 2), (w / 2 - 0.07, -h / 2), (w / 2, -h / 2 + 0.1),
             (w / 2 - 0.03, h / 2 - 0.07), (w / 2 - 0.13, h / 2), (-w / 2 + 0.11, h / 2), (-w / 2, h / 2 - 0.1)]]


def balanced_rocks():
    """Boulders balanced on a sandstone pillar on the gorge's eastern rim. The pillar's press area covers
    the stack; with Super shake a press during a hand-shaken quake kicks every boulder into the gorge."""
    x, top = GORGE_E - 0.62, -1.78
    boulders = []
    for i, (dx, y, w, h, colour) in enumerate([(0.0, 0.2, 0.46, 0.38, "#b3a79a"),
                                               (0.02, 0.545, 0.36, 0.3, "#9e9183"),
                                               (0.0, 0.82, 0.26, 0.24, "#c2b6a8")]):
        pts = boulder_points(w, h)
        boulders.append(obj("boulder%d" % (i + 1), pos=(dx, y, 0), comps=[
            body("dynamic", gravity=1.0, density=3.0, angular_drag=0.3),
            filtered(collider("polygon", points=pts, friction=0.9), ROCKS, ROCKS | FLOOR),
            sprite("polygon", color=colour, order=ORDER_ROCK_STACK, points=pts, gradient=shade(colour, 0.75),
                   outline="#5e5248", outline_width=0.02),
            sprite("circle", (w * 0.3, w * 0.22), "#ffffff33", ORDER_ROCK_STACK, offset=(-w * 0.18, h * 0.18)),
        ]))
    pillar = [(-0.2, -0.36), (0.24, -0.36), (0.2, -0.12), (0.15, 0.0), (-0.14, 0.0), (-0.17, -0.14)]
    return obj("BalancedRocks", pos=(x, top, 0), comps=[
        sprite("polygon", color="#c9a77c", order=ORDER_ROCK_STACK + 1, gradient="#9c7b56", points=pillar,
               outline="#6e5438", outline_width=0.02),
        filtered(collider("box", (0.6, 1.3), offset=(0, 0.5)), PRESS_ONLY, 0),
        behaviour("shake_click", rockFx=ROCK_TEMPLATE),
    ], children=[obj("ledge", comps=[filtered(collider("box", (0.3, 0.1), offset=(0, -0.05)), ROCKS, ROCKS)])] +
        boulders)


def cloud(name, cls, scale, puffs, order):
    comps = [sprite("roundrect", (1.9, 0.42), CLOUD, order, offset=(0, 0.0), corner=0.21, gradient=CLOUD_SHADE)]
    for dx, dy, d in puffs:
        comps.append(sprite("circle", (d, d), CLOUD, order, offset=(dx, dy)))
    return obj(name, scale=[scale, scale], comps=comps + [behaviour(cls)])


def clouds():
    high = [cloud("cloudHigh%d" % (i + 1), "cloud_move", s, p, ORDER_CLOUDS_HIGH) for i, (s, p) in enumerate([
        (1.0, [(-0.5, 0.2, 0.7), (0.05, 0.35, 0.9), (0.55, 0.18, 0.6)]),
        (0.8, [(-0.35, 0.25, 0.8), (0.3, 0.2, 0.65)]),
        (1.25, [(-0.6, 0.15, 0.55), (-0.1, 0.32, 0.85), (0.45, 0.28, 0.75), (0.8, 0.1, 0.4)]),
    ])]
    low = [cloud("cloudLow%d" % (i + 1), "cloud_move02", s, p, ORDER_CLOUDS_LOW) for i, (s, p) in enumerate([
        (0.7, [(-0.4, 0.2, 0.6), (0.2, 0.28, 0.75)]),
        (0.9, [(-0.55, 0.12, 0.5), (-0.05, 0.3, 0.8), (0.5, 0.16, 0.55)]),
        (0.6, [(-0.2, 0.22, 0.7), (0.4, 0.14, 0.5)]),
    ])]
    for c in low:
        for comp in c["components"]:
            if comp.get("type") == "sprite":
                comp["color"] = "#ffffffcc"
    return obj("Clouds", children=high + low)


def ripple_template():
    """The ripple of a tap with Super shake: a ring spreading from the touch; its clip ends by calling
    `destory`."""
    return obj(RIPPLE_TEMPLATE, comps=[
        sprite("circle", (1, 1), "#ffffff66", ORDER_EFFECTS),
        particles("ripple", loop=False, duration=0.04, rate=60, lifetime=0.7, speed=0.0, spread=0, gravity=0,
                  size=0.6, color="#fff3d6ff", colorEnd="#fff3d600"),
        behaviour("Cwave"),
    ])


def ripple_animation(scene):
    spread = scene.clip("traffic:ripple", 0.7, [
        track("scale", [[0, 0.2, 0.2], [0.7, 2.2, 2.2]], ease=True),
        track("alpha", [[0, 0.45], [0.7, 0]]),
    ], events=[event(0.7, "destory")])
    return {"type": "animator", "layers": [{"name": "ripple", "states": [state("spread", spread)]}]}


TOUCH_MARK_TEMPLATE = "TouchMark"


def touch_mark(scene):
    """The mark of every tap that shakes the city: a small warm dot that pops and fades in a third of a
    second, smaller and quicker than Super shake's ripple. Its clip ends by calling `destory`."""
    pop = scene.clip("traffic:touch mark", 0.3, [
        track("scale", [[0, 0.5, 0.5], [0.12, 1.15, 1.15], [0.3, 1.3, 1.3]], ease=True),
        track("alpha", [[0, 0.9], [0.3, 0]], ease=True),
    ], events=[event(0.3, "destory")])
    scene.template(obj(TOUCH_MARK_TEMPLATE, comps=[
        sprite("circle", (0.36, 0.36), "#fff1c4", ORDER_EFFECTS + 1, outline="#f5a742", outline_width=0.05),
        behaviour("Cwave"),
        {"type": "animator", "layers": [{"name": "mark", "states": [state("pop", pop)]}]},
    ]))
    taps = next(c for c in scene.find("/World/TapEffects")["components"] if c.get("behaviour") == "Click")
    taps["fields"]["touchMark"] = "template:" + TOUCH_MARK_TEMPLATE


def screen_shade():
    """A soft shade along the bottom of the screen under the buttons, fitted to the screen's width."""
    # Far wider than the canvas: `resize` narrows it on screens narrower than 16:9, where the canvas
    # keeps its full width, and its sides lie off the screen on every other shape.
    return ui("ScreenShade", anchor=(0.5, 0), pos=(0, 0), size=(4096, 170), pivot=(0.5, 0), comps=[
        {"type": "scaler", "reference": [1280, 720]},
        image("#1a1e2a03", corner=0, gradient="#1a1e2a66", raycast=False),
        behaviour("resize"),
    ])


# ---- the module's steps ----

def build_main(scene):
    badge = badge_animation(scene)
    train = train_template()
    for car in train["children"]:
        car["children"][0]["components"] = list(badge)
    scene.template(train)
    for types, lane in ((LANE_A_TYPES, "A"), (LANE_B_TYPES, "B")):
        for name, cls, kind, colour in types:
            scene.template(vehicle(name, cls, kind, colour, lane))
    ripple = ripple_template()
    ripple["components"].append(ripple_animation(scene))
    scene.template(ripple)

    scene.add(clouds(), "/World")
    scene.add(gorge(), "/World")
    scene.add(road(), "/World")
    for o in police_car():
        scene.add(o, "/World/Road")
    police_lights(scene)
    scene.add(railway(), "/World")
    scene.add(bridge(), "/World")
    for name, x in (("SignalWest", GORGE_W - 0.22), ("SignalEast", GORGE_E + 0.3)):
        scene.add(signal(name, x), "/World/Railway")
        signal_blink(scene, "/World/Railway/" + name)
    scene.add(balanced_rocks(), "/World")
    scene.add(obj("TapEffects", comps=[behaviour("Click", clickwave="template:" + RIPPLE_TEMPLATE)]), "/World")
    touch_mark(scene)


def finish_main(scene):
    """The screen shade goes first on "/Canvas", under every button."""
    canvas = scene.find("/Canvas")
    canvas.setdefault("children", []).insert(0, screen_shade())
