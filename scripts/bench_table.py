"""Turns the benchmark JSON files of scripts/bench.sh into the table of bench/README.md."""

import datetime
import json
import os
import platform
import statistics
import sys

out = sys.argv[1]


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


game, memory, host, physics, render = (load(n) for n in
                                       ("game_bench", "game_bench_memory", "host_bench", "physics_bench",
                                        "render_bench"))
ctx = game.get("context", {})
rows = []


def row(figure, measured, reference, ratio, target, ok):
    rows.append("| %s | %s | %s | %s | %s | %s |" % (figure, measured, reference, ratio, target, "yes" if ok else "**no**"))


f, s = med(game, "QuakeFrame", "frame_us"), med(game, "QuakeFrame", "box2d_us")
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
row("loading and reloading scene-main", "%.2f ms" % lf,
    "one settled frame %.3f ms (just after a load: %.3f ms)" % (ff, med(game, "LoadScene", "frame_after_load_ms")),
    "%.0f frames" % (lf / ff), "≤ 10 frames", lf / ff <= 10)
small, big = med(game, "BigCityFrame/0", "frame_us"), med(game, "BigCityFrame/1", "frame_us")
row("a city of four times the buildings, one quake frame", "%.0f µs" % big, "shipped city %.0f µs" % small,
    "%.2f×" % (big / small), "≤ 4.5×", big / small <= 4.5)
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

print("""# Benchmarks

Run `./scripts/bench.sh` (it builds the optimised preset, runs every benchmark and rewrites this file).
Each figure is measured beside its reference in the same run, and quoted as a ratio, since absolute
times vary from run to run. Medians of the runs.

- Machine: %s, %s CPUs at %s MHz (%s)
- Date: %s

## The whole game

| Figure | Measured | Reference in the same run | Ratio | Target | Met |
|---|---|---|---|---|---|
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
       "\n".join(rows), "\n".join(host_rows), message, unit, virtual, unit, message / virtual,
       med(physics, "TowerSettles", "host_pct_of_step"), time_of(render, "BM_DrawCityFrame")[0]))
