"""Writes scenes/scene-main.json and scenes/scene-title.json from the area modules.

Each area module may define build_main(scene) and build_title(scene). They run in AREAS order;
the order fixes creation order where it matters (see base.py).
"""

import importlib
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from common import SceneBuilder  # noqa: E402

AREAS = ["base", "economy", "quake", "city", "disasters", "traffic", "title"]


def modules():
    for area in AREAS:
        if os.path.exists(os.path.join(HERE, area + ".py")):
            yield importlib.import_module(area)


def main():
    out = os.path.dirname(HERE)
    check = "--check" in sys.argv[1:]
    main_scene = SceneBuilder("scene-main")
    title_scene = SceneBuilder("scene-title")
    loaded = list(modules())
    for m in loaded:
        if hasattr(m, "build_main"):
            m.build_main(main_scene)
    for m in loaded:
        if hasattr(m, "finish_main"):
            m.finish_main(main_scene)
    write(main_scene, os.path.join(out, "scene-main.json"), check)
    if any(hasattr(m, "build_title") for m in loaded):
        for m in loaded:
            if hasattr(m, "build_title"):
                m.build_title(title_scene)
        write(title_scene, os.path.join(out, "scene-title.json"), check)


def write(scene, file, check):
    """Writes the scene, or with --check fails when the committed file differs from what the modules make."""
    if not check:
        scene.write(file)
        return
    with open(file, encoding="utf-8") as f:
        committed = f.read()
    if committed != scene.dumps():
        sys.exit(file + " is out of date: run python3 scenes/gen/build.py and commit the result")


if __name__ == "__main__":
    main()
