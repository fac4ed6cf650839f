"""The frame of "scene-main": the HUD canvas, the camera, the landscape and the button canvas.

Root order is creation order: "Canvas-top" comes first so that "energy" and "gold" (its first
children, added by the economy module) exist before "Main Camera" reads them at creation.
"""

from common import *  # noqa: F401,F403


def build_main(scene):
    scene.add(obj("Canvas-top", comps=[{"type": "canvas", "order": 20}, screen_scaler()]))
    scene.add(obj("Main Camera", pos=(0, 0, CAMERA_Z), tag="MainCamera", comps=[fitted_camera(SKY_TOP)]))
    scene.add(landscape())
    scene.add(obj("Canvas", comps=[{"type": "canvas", "order": 10}, screen_scaler()]))


def landscape():
    """Sky, far hills, the ground the city stands on; the sea, road and railway come from their areas."""
    hills_far = [(-13, GROUND_Y), (-11, 1.2), (-8.5, 2.4), (-6, 1.0), (-3.5, 2.0), (-1, 0.6), (2, 1.8),
                 (5, 0.8), (8, 2.2), (11, 1.0), (13, GROUND_Y)]
    hills_near = [(-13, GROUND_Y), (-10, 0.2), (-7.5, -0.4), (-4, 0.4), (-1.5, -0.6), (1.5, 0.1), (4.5, -0.5),
                  (7, 0.3), (10, -0.3), (13, GROUND_Y)]
    return obj("World", children=[
        obj("Sky", pos=(0, 1.5, 0), comps=[sprite("rect", (40, 16), SKY_TOP, ORDER_SKY, gradient=SKY_BOTTOM)]),
        obj("Sun", pos=(6.8, 4.0, 0), comps=[sprite("circle", (1.3, 1.3), "#fff1a8", ORDER_SKY + 1)]),
        obj("HillsFar", comps=[sprite("polygon", color=HILL_FAR, order=ORDER_HILLS, points=hills_far)]),
        obj("HillsNear", comps=[sprite("polygon", color=HILL_NEAR, order=ORDER_HILLS + 1, points=hills_near)]),
        obj("Ground", pos=(CITY_X[0] + (BRIDGE_X[0] - CITY_X[0]) / 2 - 0.3, GROUND_Y - 4, 0),
            comps=[sprite("rect", (BRIDGE_X[0] - CITY_X[0] + 4.6, 8), GROUND, ORDER_BUILDINGS - 2,
                          gradient="#6b553b"),
                   body("static"), collider("box", (BRIDGE_X[0] - CITY_X[0] + 4.6, 8))],
            children=[obj("Grass", pos=(0, 3.93, 0),
                          comps=[sprite("rect", (BRIDGE_X[0] - CITY_X[0] + 4.6, 0.14), GRASS,
                                        ORDER_BUILDINGS - 1)])]),
        bedrock(),
    ])


def bedrock():
    """The rock under the gorge's floor and the harbour, across every screen's width: a window taller
    than 16:9 looks deeper into the ground, and what falls past the gorge's floor goes out of view
    behind it."""
    height = BEDROCK_TOP - BEDROCK_BOTTOM
    return obj("Bedrock", pos=(0, BEDROCK_TOP - height / 2, 0),
               comps=[sprite("rect", (2 * MAX_HALF_WIDTH + 8, height), "#5e4a33", ORDER_TRAIN + 1,
                             gradient="#3b2e20")])
