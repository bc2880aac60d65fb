"""Watching the drive again: the component that tapes every drive, a "Replay" button on each end
panel (finish, time up, wreck, the drift session's end) and the replay's own bar of controls along the bottom."""
from scenekit import action, button, has_type, image, label, obj, ui

DARK = [0.05, 0.07, 0.1, 0.82]
BLUE = "#2e7dd7"
GREY = "#6b6f7a"
PURPLE = "#7a4fc9"

END_PANELS = ("FinishPanel", "TimeUpPanel", "WreckPanel", "DriftPanel")


def _child(entry, name):
    return next((k for k in entry.get("children", []) if k.get("name") == name), None)


def controls_bar():
    r = "Replay"
    p = "Canvas/ReplayPanel"

    def small(name, x, text, op, w=170):
        return button(name, "bottom", (x, -30), (w, 100), BLUE, text, [action(r, "Replay", op)], text_size=40)

    return obj("ReplayPanel", shown=False, comps=[{"type": "RectLayout", "anchor": "stretch", "position": [0, 0], "size": [0, 0]},
                                                   {"type": "KeyShortcut", "key": "escape", "action": "pause",
                                                    "buttons": [p + "/Close"]}], kids=[
        # Along the whole bottom edge, whatever the screen's shape.
        obj("Bar", comps=[{"type": "RectLayout", "anchor_min": [0, 1], "anchor_max": [1, 1], "pivot": [0.5, 1],
                           "position": [0, 0], "size": [0, 160]}, image(DARK, blocks=False)]),
        ui("Time", "top", (0, 30), (700, 80), [label("0:00.0 / 0:00.0", 52)]),
        ui("Speed", "top", (0, 110), (300, 60), [label("1\u00d7", 44, "#ffd24a")]),
        small("Slow", -760, "0.5\u00d7", "Slow"),
        small("Normal", -570, "1\u00d7", "Normal"),
        small("Fast", -380, "2\u00d7", "Fast"),
        small("Play", -160, "II", "PlayPause", w=200),
        button("View", "bottom", (200, -30), (420, 100), PURPLE, "Camera: Chase", [action(r, "Replay", "NextView")], text_size=38),
        button("Close", "bottom", (640, -30), (360, 100), GREY, "Close", [action(r, "Replay", "Close")], text_size=40),
    ])


def add_replay(entries):
    """Adds the replay to a driving scene's ENTRIES (after its canvas)."""
    if not has_type("Replay"):
        return
    canvas = next(e for e in entries if e.get("name") == "Canvas")
    panels = [c for c in canvas["children"] if c.get("name") in END_PANELS]
    for p in panels:
        p["children"].append(button("Replay", "center", (0, 320), (520, 110), PURPLE, "Replay",
                                    [action("Replay", "Replay", "Watch")]))
    canvas["children"].append(controls_bar())
    p = "Canvas/ReplayPanel"
    entries.append(obj("Replay", comps=[{
        "type": "Replay", "endPanels": ["Canvas/" + x["name"] for x in panels], "hud": "Canvas/Hud", "rest": ["CarRig/DamageSensor"], "panel": p,
        "camera": "MainCamera", "timeText": p + "/Time", "speedText": p + "/Speed", "playText": p + "/Play/Text",
        "viewText": p + "/View/Text", "closeText": p + "/Close/Text",
        "slowButton": p + "/Slow", "normalButton": p + "/Normal", "fastButton": p + "/Fast",
        "watchTexts": ["Canvas/%s/Replay/Text" % x["name"] for x in panels]}]))
    if any(e.get("name") == "Ghost" for e in entries):
        entries[-1]["components"][0]["ghost"] = "Ghost"
