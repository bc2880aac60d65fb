#!/usr/bin/env python3
"""Writes the driving scenes (content/scenes/*.json named in content/build.json) and the templates
they share (content/templates/), the hills round each (content/terrain/*.glb), and the minimaps'
road pictures (content/maps.json). The game reads only the JSON; run this again after changing a
layout or a piece:

    python3 tools/make_scenes.py            # write every driving scene and piece
    python3 tools/make_scenes.py --check    # fail if the files in content/ differ from a fresh run
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))

from scenekit import CONTENT, obj  # noqa: E402
from scene_common import (camera, canvas, car, checkpoint_parts, coins, environment, interface_sounds,  # noqa: E402
                          map_name, map_picture, systems)
from scene_layouts import LAYOUTS  # noqa: E402
from scene_pieces import all_templates  # noqa: E402
from scenekit import label, ui  # noqa: E402
from scene_extras import run_record  # noqa: E402
from scene_drift import drift_parts  # noqa: E402
from scene_ghost import add_ghost  # noqa: E402
from scene_photo import add_photo  # noqa: E402
from scene_replay import add_replay  # noqa: E402
from scene_terrain import terrain_glb  # noqa: E402


def assemble(s, coin_count):
    s.coin_count = coin_count
    entries = environment(s)
    entries.append(camera(s.spawn, s.spawn_yaw))
    entries += systems(s)
    # The loader comes before the rig, so the car exists when the rig looks for it.
    entries += car(s.spawn, s.spawn_yaw)
    entries.append(coins(coin_count))
    entries.append(obj("SpawnPoints", kids=s.spawn_points))
    entries.append(obj("Roads", kids=s.roads.objects))
    entries += s.world
    hud_extra, panels = [], []
    if s.name.startswith("Point"):
        world, hud_extra, panels = checkpoint_parts(getattr(s, "bonus_volume", None))
        entries += world
        entries += run_record(s, panels)
    if s.name == "Drif":
        hud_extra.append(ui("DriftPoints", "top", (0, 150), (600, 110), [label("", 86, "#ffd24a")]))
        world, hud, drift_panels = drift_parts()
        entries += world
        hud_extra += hud
        panels += drift_panels
    entries += s.systems
    entries.append(canvas(s, hud_extra, panels))
    entries.append(interface_sounds("Canvas/Hud/Countdown" if s.name.startswith("Point") else None))
    add_ghost(entries)
    add_replay(entries)
    add_photo(entries)
    return {"objects": entries}


def dump(data):
    # One object entry per line at the leaves keeps diffs readable without bloating the files.
    return json.dumps(data, indent=1, ensure_ascii=False) + "\n"


def outputs():
    files = {}
    for name, t in all_templates().items():
        files[os.path.join("templates", name + ".json")] = dump(t)
    build = json.load(open(os.path.join(CONTENT, "build.json"), encoding="utf-8"))
    scene_files = {e["name"]: e["file"] for e in build["scenes"]}
    indices = {e["name"]: i for i, e in enumerate(build["scenes"])}
    maps = {}
    for layout in LAYOUTS:
        s, coin_count = layout()
        if indices.get(s.name) != s.index:
            sys.exit("make_scenes: '%s' is at build index %s, the layout expects %d" % (s.name, indices.get(s.name), s.index))
        markings = s.roads.finish_country()
        if markings:
            s.add(obj("RoadMarkings", kids=markings))
        hills = terrain_glb(s)
        if hills:
            files[hills[0]] = hills[1]
            s.add(obj("Hills", kids=[{"name": "Land", "model": {"file": hills[0], "shadows": False}}]))
        files[scene_files[s.name]] = dump(assemble(s, coin_count))
        maps[map_name(s)] = map_picture(s)
    # The minimaps' road pictures (read with content/pictures.json).
    files["maps.json"] = dump(maps)
    return files


def main():
    check = "--check" in sys.argv[1:]
    stale = []
    for rel, text in outputs().items():
        path = os.path.join(CONTENT, rel)
        binary = isinstance(text, bytes)
        old = (open(path, "rb").read() if binary else open(path, encoding="utf-8").read()) if os.path.exists(path) else None
        if old == text:
            continue
        if check:
            stale.append(rel)
        else:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(text if binary else text.encode("utf-8"))
            print("wrote content/%s (%d KB)" % (rel, len(text if binary else text.encode()) // 1024))
    if stale:
        sys.exit("make_scenes: out of date: " + ", ".join(stale))


if __name__ == "__main__":
    main()
