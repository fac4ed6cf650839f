"""Turns the benchmark JSON files of scripts/bench.sh into the tables of bench/README.md.

Usage: bench_table.py RESULTS_DIR [README]. With README, rewrites only the part of it between the
markers BEGIN and END below, so that the sections others write by hand survive; without, prints it.
"""

import datetime
import json
import os
import platform
import re
import statistics
import sys

out = sys.argv[1]
BEGIN = "<!-- Written by scripts/bench.sh from here to the end marker: edits here are lost. -->"
END = "<!-- End of what scripts/bench.sh writes. -->"


def load(name):
    path = os.path.join(out, name + ".json")
    if not os.path.exists(path):
        return {"context": {}, "benchmarks": []}
    with open(path) as f:
        return json.load(f)


def runs(doc, prefix):
    """The plain runs of a benchmark in order, or its median when only aggregates were reported."""
    plain = [b for b in doc["benchmarks"] if b["name"].startswith(prefix) and b.get("run_type") != "aggregate"]
    return plain or [b for b in doc["benchmarks"] if b["name"].startswith(prefix) and b.get("aggregate_name") == "median"]


def med(doc, prefix, counter):
    values = [b[counter] for b in runs(doc, prefix) if counter in b]
    return statistics.median(values) if values else float("nan")


def time_of(doc, prefix):
    values = [b["real_time"] for b in runs(doc, prefix)]
    return statistics.median(values) if values else float("nan"), (runs(doc, prefix) or [{"time_unit": "ns"}])[0]["time_unit"]


def functions(name, kind="callgrind"):
    """(instructions, function) from callgrind_annotate's table: inclusive ("callgrind") or the
    functions' own ("callgrind.self")."""
    path = os.path.join(out, name + "." + kind + ".txt")
    if not os.path.exists(path):
        return []
    table, started = [], False
    with open(path) as f:
        for line in f:
            if "file:function" in line:
                started = True
                continue
            if not started or line.startswith("-"):
                continue
            if not line.strip():
                if table:
                    break
                continue
            m = re.match(r"\s*([\d,]+)\s+(?:\([^)]*\)\s+)?(.*)$", line)
            if m:
                table.append((int(m.group(1).replace(",", "")), m.group(2)))
    return table


def ir(name, needle):
    """Inclusive instructions of the first function whose name holds needle, over the measured frames."""
    for count, fn in functions(name):
        if needle in fn.split(" [")[0]:
            return count
    return float("nan")


def frames(name):
    doc = load(name + ".counted")
    b = doc["benchmarks"][0] if doc["benchmarks"] else {}
    return b.get("tap_frames", 0), b.get("plain_frames", 0)


def per_frame(name):
    """Instructions of a whole frame, of a tap frame, of a plain frame and of Box2D's steps per frame."""
    taps, plains = frames(name)
    tap, plain = ir(name, "measuredTapFrame"), ir(name, "measuredPlainFrame")
    n = taps + plains
    total = (tap if taps else 0) + (plain if plains else 0)
    return {"frame": total / n if n else float("nan"),
            "tap": tap / taps if taps else float("nan"),
            "plain": plain / plains if plains else float("nan"),
            "step": ir(name, "b2World::Step(") / n if n else float("nan"),
            "toi": ir(name, "b2World::SolveTOI") / n if n else float("nan")}


def top(name, count=8):
    table = []
    for instructions, fn in functions(name, "callgrind.self")[:count]:
        fn, _, library = fn.partition(" [")
        fn = fn.split(":", 1)[1] if ":" in fn else fn
        if fn.startswith("0x"):  # a function of a library without symbols: name the library
            fn = "%s in %s" % (fn, os.path.basename(library.rstrip("]")))
        table.append("| %s | %.0f k |" % (fn.replace("|", "\\|")[:110], instructions / 1e3))
    return table


game, memory, host, physics, render = (load(n) for n in
                                       ("game_bench", "game_bench_memory", "host_bench", "physics_bench",
                                        "render_bench"))
ctx = game.get("context", {})
rows = []


def row(figure, measured, reference, ratio, target, ok):
    rows.append("| %s | %s | %s | %s | %s | %s |" % (figure, measured, reference, ratio, target, "yes" if ok else "**no**"))


f, s = med(game, "QuakeFrame/0/", "frame_us"), med(game, "QuakeFrame/0/", "box2d_us")
row("one frame of scene-main in a magnitude-10 quake, no drawing (means of 150 frames)", "%.0f µs" % f,
    "Box2D's steps in it %.0f µs" % s,
    "%.2f×" % (f / s), "≤ 1.3×", f / s <= 1.3)
d = med(game, "DrawFrame", "draw_ms")
row("one frame drawn at 1280x720 (software)", "%.2f ms" % d, "33.3 ms budget", "%.2f" % (d / 33.33), "≤ 0.25",
    d / 33.33 <= 0.25)
c = med(game, "QuakeCycle", "times_real_time")
row("a whole hand-shaken quake cycle, headless at 1/30 s", "%.0f× real time" % c,
    "%.1f s of game time" % med(game, "QuakeCycle", "game_s_per_quake"), "%.0f×" % c, "≥ 200×", c >= 200)
lf, ff = med(game, "LoadScene", "load_ms"), med(game, "LoadScene", "frame_ms")
row("loading and reloading scene-main on the game thread (a settled frame %.3f ms, just after a load %.3f ms)"
    % (ff, med(game, "LoadScene", "frame_after_load_ms")), "%.2f ms" % lf,
    "one frame at 60 frames per second, 16.7 ms", "%.2f" % (lf / 16.667), "≤ 1.0", lf / 16.667 <= 1.0)
small, big = med(game, "BigCityFrame/1/", "frame_us"), med(game, "BigCityFrame/4/", "frame_us")
row("a city of four times the buildings, one quake frame", "%.0f µs" % big, "shipped city %.0f µs" % small,
    "%.2f×" % (big / small), "≤ 4.5×", big / small <= 4.5)
pt, pp = med(game, "PlayerQuakeFrame/0/", "tap_frame_us"), med(game, "PlayerQuakeFrame/0/", "plain_frame_us")
row("a tap frame of a player's quake (a tap every fifth frame)", "%.0f µs" % pt, "a plain frame %.0f µs" % pp,
    "%.2f×" % (pt / pp), "≤ 1.2×", pt / pp <= 1.2)
pf, old_step = med(game, "PlayerQuakeFrame/0/", "frame_us"), med(game, "PlayerQuakeFrame/1/", "box2d_us")
row("a player's magnitude-10 quake frame, no drawing", "%.0f µs" % pf,
    "Box2D's steps with the full physics %.0f µs" % old_step, "%.2f×" % (pf / old_step), "≤ 0.8×", pf / old_step <= 0.8)

counted = []


def crow(figure, measured, reference, target=None):
    ratio = measured / reference if reference else float("nan")
    counted.append("| %s | %.0f k | %.0f k | %.2f× | %s | %s |" % (
        figure, measured / 1e3, reference / 1e3, ratio, "≤ %.2f×" % target if target else "",
        "" if target is None else ("yes" if ratio <= target else "**no**")))


q0, q1 = per_frame("QuakeFrame-0"), per_frame("QuakeFrame-1")
p0, p1 = per_frame("PlayerQuakeFrame-0"), per_frame("PlayerQuakeFrame-1")
crow("quake frame, full physics, against its Box2D steps", q1["frame"], q1["step"])
crow("quake frame, the game's physics, against its Box2D steps", q0["frame"], q0["step"])
crow("player's quake frame, the game's physics, against Box2D's steps with the full physics", p0["frame"],
     p1["step"], 0.8)
crow("player's quake frame, full physics, against its Box2D steps", p1["frame"], p1["step"])
crow("tap frame against a plain frame, the game's physics", p0["tap"], p0["plain"], 1.2)
crow("tap frame against a plain frame, full physics", p1["tap"], p1["plain"])
crow("Box2D's steps: the game's physics against the full physics (player's quake)", p0["step"], p1["step"])
crow("continuous collision (SolveTOI) in Box2D's steps, full physics", p1["toi"], p1["step"])
crow("continuous collision (SolveTOI) in Box2D's steps, the game's physics", p0["toi"], p0["step"])
scale = []
prev = None
for times in (1, 2, 4, 8):
    quakes = [per_frame("BigCityFrame-%d-%d" % (times, seed))["frame"] for seed in range(1, 40 // times + 1)]
    f = statistics.mean(quakes)
    spread = "%.0f k to %.0f k" % (min(quakes) / 1e3, max(quakes) / 1e3)
    t = med(game, "BigCityFrame/%d/" % times, "frame_us")
    ccd = "%.0f %%" % (100 * med(game, "BigCityFrame/%d/" % times, "continuous_share"))
    if prev:
        r = f / prev
        scale.append("| %d× | %.0f µs | %.0f k | %s | %s | %.2f× | %s |" % (
            times, t, f / 1e3, spread, ccd, r, "yes" if r <= 2.05 else "**no**"))
    else:
        scale.append("| %d× | %.0f µs | %.0f k | %s | %s | | |" % (times, t, f / 1e3, spread, ccd))
    prev = f
mr = med(memory, "ManyQuakes", "last_over_first")
row("memory after 1,000 quakes in one run", "%.0f kB" % med(memory, "ManyQuakes", "rss_last_kb"),
    "after the first: %.0f kB" % med(memory, "ManyQuakes", "rss_first_kb"), "%.3f×" % mr, "≤ 1.1×", mr <= 1.1)

host_rows = []
for name in ("BM_LookupByName", "BM_LookupByPath", "BM_LookupByTag", "BM_MessageByName"):
    t20, unit = time_of(host, name + "/20")
    t2000, _ = time_of(host, name + "/2000")
    host_rows.append("| %s | %.1f %s | %.1f %s | %.2f× |" % (name[3:], t20, unit, t2000, unit, t2000 / t20))
virtual, unit = time_of(host, "BM_DirectVirtualCall")
message, _ = time_of(host, "BM_MessageByName/20")

section = ("""# Benchmarks

Run `./scripts/bench.sh` (it builds the optimised preset, runs every benchmark and rewrites this part of the file).
Each figure is measured beside its reference in the same run, and quoted as a ratio, since absolute
times vary from run to run. Medians of the runs.

- Machine: %s, %s CPUs at %s MHz (%s)
- Date: %s; load average when the tables were written %.1f (times on a loaded machine vary; the
  instruction counts do not)

## The whole game

| Figure | Measured | Reference in the same run | Ratio | Target | Met |
|---|---|---|---|---|---|
%s

## Instructions

Counted by callgrind over the measured frames only (150 frames after the quake reached magnitude 10;
the player's quake taps every fifth frame), per frame, in thousands. "Full physics" is Box2D's usual
settings for every body with every body kept (`PhysicsWorld::Tuning::full()`, benchmark argument 1),
run from the same build in the same run.

| Figure | Measured | Reference | Ratio | Target | Met |
|---|---|---|---|---|---|
%s

The same quake with both physics, as the player sees it (compared by these traces): experience
scored by sunk pieces %s with the game's physics and %s with the full physics; building pieces awake
%s and %s; bodies that fell out of the world and left it %s and %s.

The city at 1, 2, 4 and 8 times the buildings, one quake frame (the game's physics); each size
against the one before, in instructions (target ≤ 2.05×). Which pieces drop in a collapse is drawn at
random, so each size is measured over the quakes of several seeds, 40 / size of them (so that each
size samples as many buildings): times are medians over the first five, instructions the mean over
all, beside their range.

| Buildings | Time | Instructions | Range over the quakes | Steps with continuous collision | Against the one before | Met |
|---|---|---|---|---|---|---|
%s

Where a player's quake frame spends its instructions (self), the game's physics:

| Function | Per 150 frames |
|---|---|
%s

And with the full physics:

| Function | Per 150 frames |
|---|---|
%s

## The host

| Lookup | 20 objects | 2,000 objects | 100× the objects |
|---|---|---|---|
%s

A message by name costs %.1f %s against %.2f %s for a direct virtual call: %.0f× (target ≤ 20×).

Physics: a tower of 200 boxes settling for 300 frames, the host's work around Box2D is %.1f %% of Box2D's
own step (target ≤ 25 %%). Drawing 500 shapes and 50 texts at 1280x720: %.2f ms (target ≤ 8.3 ms).
""" % (platform.node() or "this machine", ctx.get("num_cpus", "?"), ctx.get("mhz_per_cpu", "?"),
       ctx.get("library_build_type", "release") + " benchmark library", datetime.date.today().isoformat(),
       os.getloadavg()[0],
       "\n".join(rows), "\n".join(counted),
       *["%.0f" % med(game, "QuakeFrame/%d/" % a, k) for k in ("experience", "pieces_awake", "bodies_retired")
         for a in (0, 1)], "\n".join(scale), "\n".join(top("PlayerQuakeFrame-0")),
       "\n".join(top("PlayerQuakeFrame-1")), "\n".join(host_rows), message, unit, virtual, unit, message / virtual,
       med(physics, "TowerSettles", "host_pct_of_step"), time_of(render, "BM_DrawCityFrame")[0]))


if len(sys.argv) < 3:
    print(section)
    sys.exit(0)
with open(sys.argv[2]) as f:
    readme = f.read()
start, end = readme.find(BEGIN), readme.find(END)
if start < 0 or end < start:
    sys.exit("%s: the markers of the part scripts/bench.sh writes are missing:\n%s\n%s" % (sys.argv[2], BEGIN, END))
with open(sys.argv[2], "w") as f:
    f.write(readme[:start] + BEGIN + "\n" + section.rstrip("\n") + "\n" + readme[end:])
