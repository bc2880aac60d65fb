"""The ghost of a checkpoint run or of a drift session: the component that tapes the run and
drives the kept best run beside the player, the gap label under a checkpoint run's countdown and
the ghost's own dot on the minimap."""
from scenekit import has_type, image, label, obj, ui


def _child(entry, name):
    return next((k for k in entry.get("children", []) if k.get("name") == name), None)


def add_ghost(entries):
    """Adds the ghost to a checkpoint scene's or the drift lot's ENTRIES (after its canvas and its
    run record or drift score)."""
    raced = next((e["name"] for e in entries if e.get("name") in ("RunRecord", "DriftScore")), None)
    if not has_type("GhostRun") or raced is None:
        return
    canvas = next(e for e in entries if e.get("name") == "Canvas")
    hud = _child(canvas, "Hud")
    minimap = _child(hud, "MiniMap")
    car_dot = _child(minimap, "Car")
    marker = next(c for c in car_dot["components"] if c["type"] == "MapMarker")
    # Drawn before the player's dot, so the player's stays on top where both meet.
    minimap["children"].insert(minimap["children"].index(car_dot), ui(
        "Ghost", "center", (0, 0), (14, 14), [image([0.75, 0.9, 1.0, 0.8], blocks=False),
                                             dict(marker, ghost="Ghost")], shown=False))
    if raced == "RunRecord":
        hud["children"].append(ui("GhostGap", "top", (0, 130), (500, 70), [label("", 54, "#bfe3ff")], shown=False))
        comp = {"type": "GhostRun", "run": raced, "cars": "CarLoader", "gapText": "Canvas/Hud/GhostGap"}
    else:
        comp = {"type": "GhostRun", "drift": raced, "cars": "CarLoader"}
    comp["mapDot"] = "Canvas/Hud/MiniMap/Ghost"
    entries.append(obj("Ghost", comps=[comp]))
