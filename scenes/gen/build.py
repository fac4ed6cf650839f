"""Writes scenes/scene-main.json and scenes/scene-title.json from the area modules.

Each area module may define build_main(scene) and build_title(scene). They run in AREAS order;
the order fixes creation order where it matters (see base.py).

  build.py                 writes the scene files
  build.py --check         fails when a committed file differs from what the modules make, when a file
                           does not expand to the modules' tree, or when a file breaks scenes/scene.schema.json
  build.py --expanded DIR  writes each scene's plain tree, every instance written out, into DIR
"""

import importlib
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import writer  # noqa: E402
from common import SceneBuilder  # noqa: E402

AREAS = ["base", "economy", "quake", "city", "disasters", "traffic", "title"]
SCENES = os.path.dirname(HERE)


def modules():
    for area in AREAS:
        if os.path.exists(os.path.join(HERE, area + ".py")):
            yield importlib.import_module(area)


def scenes():
    """The scenes the modules build, each with the name of its file."""
    main_scene = SceneBuilder("scene-main")
    title_scene = SceneBuilder("scene-title")
    loaded = list(modules())
    for m in loaded:
        if hasattr(m, "build_main"):
            m.build_main(main_scene)
    for m in loaded:
        if hasattr(m, "finish_main"):
            m.finish_main(main_scene)
    out = [(main_scene, "scene-main.json")]
    if any(hasattr(m, "build_title") for m in loaded):
        for m in loaded:
            if hasattr(m, "build_title"):
                m.build_title(title_scene)
        out.append((title_scene, "scene-title.json"))
    return out


def main():
    args = sys.argv[1:]
    built = scenes()
    if "--expanded" in args:
        where = args[args.index("--expanded") + 1]
        os.makedirs(where, exist_ok=True)
        for scene, name in built:
            with open(os.path.join(where, name), "w", encoding="utf-8") as f:
                f.write(scene.dumps_expanded())
        return
    if "--check" not in args:
        for scene, name in built:
            scene.write(os.path.join(SCENES, name))
        return
    for scene, name in built:
        check(scene, os.path.join(SCENES, name))
    check_schema()


def check(scene, file):
    """Fails when the committed file differs from what the modules make, or stands for another tree."""
    with open(file, encoding="utf-8") as f:
        committed = f.read()
    if committed != scene.dumps():
        sys.exit(file + " is out of date: run python3 scenes/gen/build.py and commit the result")
    written = json.loads(committed)
    if writer.expand(written) != scene.to_json():
        sys.exit(file + ": its instances do not expand to the objects the modules build")
    twice = writer.written_twice(written)
    if twice:
        sys.exit(file + ": subtrees written more than once: " + ", ".join(twice[:5]))


def check_schema():
    """Every scene file, generated or written by hand, against the format's schema."""
    try:
        import jsonschema
    except ImportError:
        sys.exit("python3-jsonschema is missing: run scripts/install-deps.sh")

    with open(os.path.join(SCENES, "scene.schema.json"), encoding="utf-8") as f:
        schema = json.load(f)
    jsonschema.Draft202012Validator.check_schema(schema)
    validator = jsonschema.Draft202012Validator(schema)
    files = sorted(os.path.join(SCENES, n) for n in os.listdir(SCENES) if n.endswith(".json") and n != "scene.schema.json")
    tests = os.path.join(os.path.dirname(SCENES), "tests", "scenes")
    files += sorted(os.path.join(tests, n) for n in os.listdir(tests) if n.endswith(".json"))
    for file in files:
        with open(file, encoding="utf-8") as f:
            doc = json.load(f)
        errors = sorted(validator.iter_errors(doc), key=lambda e: list(e.absolute_path))
        if errors:
            e = errors[0]
            where = "/" + "/".join(str(p) for p in e.absolute_path)
            sys.exit("%s: %s: %s (%d schema errors)" % (os.path.relpath(file), where, e.message, len(errors)))


if __name__ == "__main__":
    main()
