"""The drift lot's score: the board at the top of the screen (the session's time left, its total
and the best session), the running chain under the gates' pop-up, the lost chain's message, and
the panel at the end of a session."""
from scenekit import action, button, has_type, image, label, obj, ui
from scene_common import BLUE, DARK, GREY, panel, resume_clock

SESSION_S = 120
H = "Canvas/Hud"
P = "Canvas/DriftPanel"
PAUSE = "Canvas/PausePanel"


def drift_parts():
    """World entries, HUD entries and panels of the lot's score (nothing when the game has none)."""
    if not has_type("DriftScore"):
        return [], [], []
    hud = [
        ui("DriftBoard", "top", (0, 14), (620, 132), [image(DARK, blocks=False)]),
        ui("DriftTime", "top", (0, 18), (300, 70), [label("2:00", 58)]),
        ui("DriftTotal", "top", (-150, 86), (300, 56), [label("Total 0", 38)]),
        ui("DriftBest", "top", (150, 86), (300, 56), [label("Best 0", 38, "#9fb3d1")]),
        ui("DriftChain", "top", (0, 262), (800, 92), [label("", 74, "#ff9d3a")], shown=False),
        ui("DriftLost", "top", (0, 262), (1000, 80), [label("", 56, "#ff5a4a")], shown=False),
    ]
    panels = [panel("DriftPanel", "Session over", [
        button("Restart", "center", (0, 60), (520, 110), BLUE, "Restart", [action(PAUSE, "Pause", "tekrarla")], icon="restart"),
        button("MainMenu", "center", (0, 190), (520, 110), GREY, "Main Menu",
               [resume_clock(), action(PAUSE, "Pause", "AnaMenu")], icon="home"),
    ], extra_kids=[ui("Score", "center", (0, -120), (900, 84), [label("", 66)]),
                   ui("Best", "center", (0, -45), (900, 64), [label("", 46, "#ffd24a")])])]
    comp = {"type": "DriftScore", "sessionS": SESSION_S, "timeText": H + "/DriftTime", "totalText": H + "/DriftTotal",
            "bestText": H + "/DriftBest", "chainText": H + "/DriftChain", "lostText": H + "/DriftLost",
            "popUpText": H + "/DriftPoints", "panel": P, "panelTitle": P + "/Title", "panelScore": P + "/Score",
            "panelBest": P + "/Best", "restartText": P + "/Restart/Text", "menuText": P + "/MainMenu/Text"}
    if has_type("GhostRun"):
        comp["ghost"] = "Ghost"
    return [obj("DriftScore", comps=[comp])], hud, panels
