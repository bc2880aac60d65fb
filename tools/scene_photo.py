"""Photo mode: a "Photo" button on the pause panel, the photo mode's own bar and the component
that circles the car with the camera and saves the view."""
from scenekit import action, button, has_type, image, label, obj, ui

DARK = [0.05, 0.07, 0.1, 0.6]
GREEN = "#2fa35a"
GREY = "#6b6f7a"
PURPLE = "#7a4fc9"


def photo_bar():
    p = "Canvas/PhotoBar"
    return obj("PhotoBar", shown=False, comps=[
        {"type": "RectLayout", "anchor": "stretch", "position": [0, 0], "size": [0, 0]},
        {"type": "KeyShortcut", "key": "escape", "action": "pause", "buttons": [p + "/Back"]}], kids=[
        ui("Hint", "top", (0, 30), (1200, 70), [label("Drag to turn the camera", 44)]),
        ui("Saved", "top", (0, 110), (1400, 60), [label("", 38, "#ffd24a")], shown=False),
        button("Shoot", "bottom", (-200, -40), (360, 120), GREEN, "Photo", [action("PhotoMode", "PhotoMode", "Shoot")]),
        button("Back", "bottom", (200, -40), (360, 120), GREY, "Back", [action("PhotoMode", "PhotoMode", "Back")]),
    ])


def add_photo(entries):
    """Adds photo mode to a driving scene's ENTRIES (after its canvas)."""
    if not has_type("PhotoMode"):
        return
    canvas = next(e for e in entries if e.get("name") == "Canvas")
    pause = next(c for c in canvas["children"] if c.get("name") == "PausePanel")
    # In a corner of the screen, clear of the panel's column, so that it fits an upright phone too.
    pause["children"].append(button("Photo", "top-left", (40, 40), (300, 110), PURPLE, "Photo",
                                    [action("PhotoMode", "PhotoMode", "Open")]))
    canvas["children"].append(photo_bar())
    p = "Canvas/PhotoBar"
    entries.append(obj("PhotoMode", comps=[{
        "type": "PhotoMode", "pausePanel": "Canvas/PausePanel", "hud": "Canvas/Hud", "bar": p, "camera": "MainCamera",
        "openText": "Canvas/PausePanel/Photo/Text",
        "shootText": p + "/Shoot/Text", "backText": p + "/Back/Text", "hintText": p + "/Hint", "savedText": p + "/Saved"}]))
