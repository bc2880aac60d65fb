#!/usr/bin/env python3
"""Turns rm_bench's JSON output into the README's benchmark table: one row per measurement, with
the figure, the target where one is set, and how it grows with the size it is measured at."""
import json
import re
import sys
from collections import OrderedDict

UNIT = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}

# What each benchmark measures, its target, and what its argument is.
KNOWN = OrderedDict([
    ("BM_StoreSetIntExisting", ("settings store: set int, existing key", "under 100 ns, no allocation", None)),
    ("BM_StoreSetFloatExisting", ("settings store: set float, existing key", "under 100 ns, no allocation", None)),
    ("BM_StoreGetFloatExisting", ("settings store: get float, existing key", "under 100 ns, no allocation", None)),
    ("BM_StoreSetTextExisting", ("settings store: set text, existing key", "", None)),
    ("BM_StoreFlush20Keys", ("settings store: flush of 20 changed keys", "", None)),
    ("BM_StoreFlushHandOver20Keys", ("settings store: a frame's timed flush of 20 changed keys (handed to the writer)",
                                     "under 50 µs", None)),
    ("BM_StoreWriterAgainstRawSqlite", ("settings store: the writer's transaction of 20 keys against a bare SQLite "
                                        "transaction of the same upserts, same journal and sync", "at most 2× (ratio)", None)),
    ("BM_LoadLargestScene", ("load of the largest scene file", "", None)),
    ("BM_LoadSiblings", ("loader: N objects side by side, each with a child and a reference", "linear in N", "siblings")),
    ("BM_LoadTemplateTree", ("loader: a tree of template instances N levels deep", "linear in objects", "levels")),
    ("BM_HubFrameHeadless", ("one headless frame of the hub", "", None)),
    ("BM_GarageFrameRefresh", ("garage: per-frame refresh", "under 50 µs at 1,000 cars", "cars")),
    ("BM_DriveLogic", ("driving scene frame: game logic", "logic + physics under 1 ms, heaviest scene", "scene")),
    ("BM_DrivePhysics", ("driving scene frame: one physics step", "logic + physics under 1 ms, heaviest scene", "scene")),
    ("BM_CoinsLogic", ("free roam frame logic with N coins", "", "coins")),
    ("BM_CoinsPhysics", ("free roam physics step with N coins", "", "coins")),
    ("BM_PointerRouting", ("pointer routing to the widgets, heaviest scene", "", "scene")),
    ("BM_HeadlessDriveFrame", ("whole headless driving frame, heaviest scene", "", "scene")),
    ("BM_TrafficLogic", ("traffic frame logic with N traffic cars", "", "cars")),
    ("BM_TrafficPhysics", ("traffic physics step with N traffic cars", "", "cars")),
    ("BM_TrafficFrameHeadless", ("traffic scene, whole headless frame with N cars", "", "cars")),
    ("BM_TrafficPhysicsStep", ("traffic scene, physics step with N cars", "", "cars")),
    ("BM_FrameAgainstRawBullet", ("heaviest scene (TrafikGece): one headless frame against a bare Bullet step of the same bodies",
                                  "at most 1.2× the bare step (ratio)", None)),
    ("BM_DriveAgainstRawBullet", ("heaviest scene (TrafikGece): a second of a scripted drive through the scenario runner "
                                  "against the bare Bullet world's steps of that second", "at least 0.8× as fast (ratio)", None)),
    ("BM_Window_FirstHubFrame", ("window: process start to the first drawn hub frame", "under 0.5 s", None)),
    ("BM_Window_DrivingFps", ("window: 1280×720 frames per second, heaviest drive, quality level N",
                              "60 or more at level 2", "level")),
    ("BM_Window_MemoryOverTenLoads", ("window: resident memory over ten scene loads", "under 200 MB, not growing", None)),
    ("BM_RecordFrame", ("drive tape: the player's car's pose taken in one frame (a sample every third)", "", None)),
    ("BM_GhostOfTwoMinutes", ("ghost of a two-minute run: encoding it; file_KiB is its size on disk", "", None)),
    ("BM_AppStartToHub", ("full app start to the hub, headless", "", None)),
    ("BM_SceneLoad", ("load of a scene and its first frame", "", "scene")),
    ("BM_HeaviestDrive10000Frames", ("10,000 headless frames of the heaviest driving scene", "", None)),
    ("BM_MemoryOver1000Loads", ("resident memory over 1,000 scene loads, headless", "flat", None)),
    ("BM_AudioFrame32Sources", ("sound: one frame (1/60 s) with 32 sources through OpenAL, N of them synthesised",
                                "well under 1 ms", "streamed")),
])

# How the fixed-size measurements grow, where the figure does not show it by itself.
GROWS = {
    "BM_StoreSetIntExisting": "flat in the number of keys (hash lookup)",
    "BM_StoreSetFloatExisting": "flat in the number of keys (hash lookup)",
    "BM_StoreGetFloatExisting": "flat in the number of keys (hash lookup)",
    "BM_StoreSetTextExisting": "with the text's length once it outgrows the stored one",
    "BM_StoreFlush20Keys": "with the changed keys; the disk sync dominates",
    "BM_StoreFlushHandOver20Keys": "with the changed keys (a copy of each); flat in the disk",
    "BM_StoreWriterAgainstRawSqlite": "with the changed keys; the disk syncs dominate both",
    "BM_LoadLargestScene": "with the scene's objects",
    "BM_HubFrameHeadless": "with the hub's widgets",
    "BM_LoadTemplateTree": "linear in objects (×4 a level): ns_per_object stays flat",
    "BM_DriveLogic": "with the scene's components; see coins and traffic below",
    "BM_DrivePhysics": "with the scene's bodies; see coins and traffic below",
    "BM_PointerRouting": "with the pointers that move; flat in the scene's objects",
    "BM_Window_FirstHubFrame": "mostly the window and GL set-up",
    "BM_Window_DrivingFps": "falls with the quality level (shadows, lights, particles)",
    "BM_AppStartToHub": "with the hub scene; the store and build list are small",
    "BM_SceneLoad": "with the scene's objects (the traffic and night scenes are largest)",
    "BM_HeaviestDrive10000Frames": "linear in frames: no per-frame growth",
    "BM_MemoryOver1000Loads": "flat: the growth from load 100 to 1,000 is in the figure",
    "BM_Window_MemoryOverTenLoads": "flat: the growth between loads 3 and 9 is in the figure",
    "BM_AudioFrame32Sources": "with the synthesised sources; OpenAL's own mixing is the figure at 0",
}

SKIP_COUNTERS = {"iterations", "real_time", "cpu_time", "time_unit", "repetitions", "threads",
                 "repetition_index", "family_index", "per_family_instance_index", "run_name", "run_type",
                 "aggregate_name", "name", "label", "error_occurred", "error_message", "skipped",
                 "aggregate_unit"}


def seconds(b):
    return b["real_time"] * UNIT.get(b.get("time_unit", "ns"), 1e-9)


def figure(s):
    if s < 1e-6:
        return f"{s * 1e9:.0f} ns"
    if s < 1e-3:
        return f"{s * 1e6:.1f} µs"
    if s < 1:
        return f"{s * 1e3:.2f} ms"
    return f"{s:.2f} s"


def counters(b):
    out = []
    for k, v in b.items():
        if k in SKIP_COUNTERS or not isinstance(v, (int, float)):
            continue
        out.append(f"{k} {v:.1f}" if isinstance(v, float) else f"{k} {v}")
    return ", ".join(out)


def growth(rows):
    """How a family grows with its size argument: the ratio of the last figure to the first."""
    sized = [(a, s) for a, s, _ in rows if a is not None]
    if len(sized) < 2:
        return ""
    (a0, s0), (a1, s1) = sized[0], sized[-1]
    if s0 <= 0 or a0 <= 0:
        return ""
    return f"×{s1 / s0:.1f} from {a0:,} to {a1:,} (size ×{a1 / a0:.0f})"


def main(path):
    data = json.load(open(path))
    families = OrderedDict()
    for b in data["benchmarks"]:
        if b.get("run_type") == "aggregate":
            continue
        base = b["name"].split("/")[0]
        m = re.match(r"[^/]+/(\d+)", b["name"])
        arg = int(m.group(1)) if m else None
        families.setdefault(base, []).append((arg, b))
    print("| benchmark | figure | target | how it grows |")
    print("|---|---|---|---|")
    order = [k for k in KNOWN if k in families] + [k for k in families if k not in KNOWN]
    for base in order:
        what, target, argname = KNOWN.get(base, (base, "", None))
        rows = [(a, seconds(b), b) for a, b in families[base]]
        grows = growth(rows) if argname in ("cars", "coins", "siblings") else GROWS.get(base, "")
        for a, s, b in rows:
            label = what
            if argname == "scene":
                label = f"{what}: {b.get('label', a)}"
            elif argname is not None and a is not None:
                label = f"{what} ({argname} {a})" if argname != "level" else what.replace("level N", f"level {a}")
            elif b.get("label"):
                label = f"{what} ({b['label']})"
            if b.get("error_occurred") or b.get("skipped"):
                why = b.get("error_message", "").strip().splitlines()
                fig = "skipped: " + (why[-1].strip() if why else "").replace("|", "/")
            else:
                fig = figure(s)
                extra = counters(b)
                if extra:
                    fig += f"; {extra}"
            print(f"| {label} | {fig} | {target} | {grows} |")
            target = target if argname is None else ""
            grows = ""


if __name__ == "__main__":
    main(sys.argv[1])
