"""What every driving scene carries besides its own place: the weather and light, the camera, the
car loader and the damage rig that rides on the loaded car, the coin spawner, the background
sound, and the interface (HUD, minimap, touch pedals, pause and wreck panels)."""
import math

from scenekit import (CARS, action, box, button, has_type, image, label, layout, light, mesh, obj,
                      part, particles, r, ui)

GRIP = {"day": 1.0, "night": 1.0, "snow": 0.45, "rain": 0.7}

# Where the player's car stands; the car loader makes the car as its child.
SPAWN = "PlayerSpawn"
RIG = "CarRig"


def environment(scene):
    comps = []
    if has_type("Environment"):
        look = {"type": "Environment", "condition": scene.condition}
        if scene.condition == "night":
            look.update({"stars": 1, "fog_start_m": 60, "fog_end_m": 380})
        elif scene.condition == "rain":
            look.update({"fog_start_m": 40, "fog_end_m": 300})
        elif scene.condition == "snow":
            # Snow lies thin on what faces up, so that the road stays dark and readable; the fields
            # are white of their own.
            look.update({"fog_start_m": 70, "fog_end_m": 420, "snow_cover": 0.25})
        comps.append(look)
    # The road grip every car of the scene reads when it starts.
    comps.append({"type": "SurfaceGrip", "grip": scene.grip})
    entries = [obj("Environment", comps=comps)]
    if scene.night and has_type("Light"):
        entries.append(obj("Moon", rot=(55, 200, 0), comps=[light("directional", [0.55, 0.62, 0.85, 1], 0.25)]))
    return entries


def camera(spawn, yaw):
    a = math.radians(yaw)
    behind = (spawn[0] - math.sin(a) * 7, 2.6, spawn[2] - math.cos(a) * 7)
    comps = []
    if has_type("Camera"):
        comps.append({"type": "Camera", "priority": 1, "far_m": 900, "fov_deg": 62})
    comps.append({"type": "FollowCamera", "distance": 6.5, "height": 2.4})
    if has_type("CameraViews"):
        # Chase, hood and top view, switched with C, the pad's X or the HUD's view button.
        comps.append({"type": "CameraViews", "buttonText": "Canvas/Hud/ViewButton/Text"})
    return obj("MainCamera", pos=behind, rot=(8, yaw, 0), comps=comps)


def car(spawn, yaw):
    """The spawn point, the car loader and the rig that the link puts on the loaded car: the
    damage sensor with the crash-damage component, the smoke and the explosion."""
    sensor = {"type": "Damage", "cani": 1, "coinsTaken": False, "timeLeft": 0,
              "Bar": "Canvas/Hud/HealthBar", "credit": "Canvas/WreckPanel", "karaDuman": RIG + "/Smoke",
              "patlama": RIG + "/Explosion", "tekerler": RIG + "/Wheels", "damageSon": "Canvas/WreckPanel",
              "zamanSimge": "Canvas/Hud/TimerIcon", "bgSy": "Canvas/Hud/TimerBack",
              "puanVer10": "Canvas/Hud/Award10", "puanVer15": "Canvas/Hud/Award15",
              "puanVer20": "Canvas/Hud/Award20", "puanVer25": "Canvas/Hud/Award25",
              "startText": "Canvas/Hud/TimerText"}
    smoke = [particles("smoke", rate_per_s=14, color=[0.08, 0.08, 0.08, 0.75], end_color=[0.2, 0.2, 0.2, 0],
                       size_m=0.6, end_size_m=2.6, speed_mps=1.6)] if has_type("ParticleSystem") else \
        [mesh("sphere", "#1d1d1d")]
    boom = ([particles("explosion")] if has_type("ParticleSystem") else [mesh("sphere", "#ff7a1a")]) + \
        [{"type": "SoundSource", "clip": "explosion", "play_on_start": True}]
    if has_type("Light"):
        boom.append(light("point", [1, 0.55, 0.2, 1], 3, range_m=14))
    return [
        obj(SPAWN, pos=spawn, rot=(0, yaw, 0)),
        obj("CarLoader", comps=[{"type": "LoadItem", "managerIndex": 0, "itemPosition": SPAWN, "items": CARS}]),
        obj(RIG, comps=[{"type": "PlayerCarLink", "spawnPoint": SPAWN,
                         "carried": [RIG + "/DamageSensor", RIG + "/Smoke", RIG + "/Explosion"],
                         "wheelsPart": "Wheels", "damage": RIG + "/DamageSensor",
                         "reposition": "Canvas/Hud/RefreshButton"}],
            kids=[
                # Stands in for the car's wheels until the link hands Damage the real ones.
                obj("Wheels"),
                # A little wider and longer than any car of the garage, so that a police car
                # touching the car is inside it, and low: a police car's body reaches into it but
                # not its cabin, so one ram is one contact.
                obj("DamageSensor", comps=[box((2.4, 0.65, 5.2), (0, 0.475, 0), trigger=True), sensor]),
                obj("Smoke", pos=(0, 1.1, 1.5), comps=smoke, shown=False),
                obj("Explosion", pos=(0, 1.0, 0), comps=boom, shown=False),
            ]),
    ] + car_effects()


def car_effects():
    """Tyre smoke while the car slides, sparks where it strikes something, tyre marks on the road
    (tracks in snow), the other cars' too, spray from a wet road and a puff from the exhaust at idle."""
    if not (has_type("ParticleSystem") and has_type("CarEffects")):
        return []
    smoke = particles("smoke", play_on_start=False, rate_per_s=36, lifetime_s=1.6, speed_mps=1.2, spread_deg=60,
                      size_m=0.5, end_size_m=2.8, color=[0.86, 0.86, 0.88, 0.45], end_color=[0.92, 0.92, 0.94, 0],
                      gravity_mps2=-0.4, drag=1.5, max_particles=160)
    sparks = particles("explosion", play_on_start=False, loop=False, burst=0, lifetime_s=0.45, speed_mps=7,
                       spread_deg=70, size_m=0.09, end_size_m=0.03, color=[1, 0.82, 0.35, 1], end_color=[1, 0.4, 0.1, 0],
                       gravity_mps2=9.8, drag=0.5, max_particles=120)
    effects = {"type": "CarEffects", "smoke": "CarEffects/TyreSmoke", "sparks": "CarEffects/Sparks"}
    kids = [obj("TyreSmoke", comps=[smoke]), obj("Sparks", comps=[sparks])]
    if has_type("GroundMarks"):
        effects["marks"] = "CarEffects/TyreMarks"
        kids.append(obj("TyreMarks", comps=[{"type": "GroundMarks", "width_m": 0.25, "max_marks": 3072}]))
        # The traffic's and the police cars' marks, a ring of their own: they never take the player's.
        effects["otherMarks"] = "CarEffects/OtherMarks"
        kids.append(obj("OtherMarks", comps=[{"type": "GroundMarks", "width_m": 0.22, "max_marks": 2048}]))
    spray = particles("dust", play_on_start=False, loop=False, lifetime_s=0.6, speed_mps=4.0, spread_deg=35,
                      size_m=0.4, end_size_m=1.5, color=[0.82, 0.86, 0.92, 0.1], end_color=[0.88, 0.9, 0.95, 0],
                      gravity_mps2=4.0, drag=2.5, max_particles=360)
    exhaust = particles("smoke", play_on_start=False, rate_per_s=7, lifetime_s=1.4, speed_mps=0.7, spread_deg=18,
                        size_m=0.07, end_size_m=0.55, color=[0.78, 0.78, 0.8, 0.22], end_color=[0.86, 0.86, 0.88, 0],
                        gravity_mps2=-0.25, drag=1.2, max_particles=24)
    effects.update({"spray": "CarEffects/Spray", "exhaust": "CarEffects/Exhaust"})
    kids += [obj("Spray", comps=[spray]), obj("Exhaust", comps=[exhaust])]
    return [obj("CarEffects", comps=[effects], kids=kids)]


def coins(count):
    return obj("Coins", comps=[{"type": "CoinSpawnSystem", "coinTemplate": "coin", "coinCount": count}])


def systems(scene):
    entries = [obj("GameClock", comps=[{"type": "durdur"}]),
               # The player's keys and pad buttons, from the store, before anything drives.
               obj("Controls", comps=[{"type": "ControlBindingsLink"}]) if has_type("ControlBindingsLink") else None,
               obj("Ambience", tag="Audio", comps=[{"type": "SoundSource", "clip": scene.ambience, "loop": True,
                                                     "play_on_start": True, "volume": 0.45}])]
    return [e for e in entries if e]


def interface_sounds(countdown=None):
    """Taps, coin chimes and, with COUNTDOWN (a label's path), a beep for each of the last seconds."""
    comp = {"type": "InterfaceSounds"}
    if countdown:
        comp["countdown"] = countdown
    return obj("InterfaceSounds", comps=[comp])


# ---- the interface --------------------------------------------------------------------------

DARK = [0.05, 0.07, 0.1, 0.82]
BLUE = "#2e7dd7"
GREEN = "#2fa35a"
GREY = "#6b6f7a"
RED = "#c93a32"


ROAD_ON_MAP = "#d5d9e0"


def map_frame(scene):
    """The square of ground the minimap shows: (centre x, centre z, side)."""
    x0, z0, x1, z1 = scene.map_bounds
    return (x0 + x1) / 2, (z0 + z1) / 2, max(x1 - x0, z1 - z0)


def map_picture(scene, size=300.0):
    """The scene's roads as the minimap draws them: one line a road, one square a junction, in the
    picture's unit box (north up), drawn from the same road data that lays the road tiles."""
    cx, cz, span = map_frame(scene)

    def at(x, z):
        return [r((x - cx) / span + 0.5), r((cz - z) / span + 0.5)]

    shapes = []
    for (ax, az, bx, bz, w) in scene.roads.segments:
        shapes.append({"shape": "line", "points": [at(ax, az), at(bx, bz)], "width": r(max(w / span, 4 / size)),
                       "color": ROAD_ON_MAP})
    for (jx, jz, js) in scene.roads.junctions:
        half = max(js / span, 4 / size) / 2
        (u, v) = at(jx, jz)
        shapes.append({"shape": "rect", "box": [r(u - half), r(v - half), r(u + half), r(v + half)], "color": ROAD_ON_MAP})
    return {"shapes": shapes}


def map_name(scene):
    return "map_" + scene.key


def minimap(scene):
    """The map frame with the scene's road picture, the checkpoints, and dots for the coins, the
    police and the car."""
    cx, cz, span = map_frame(scene)
    size = 300.0
    wmin, wmax = (cx - span / 2, cz - span / 2), (cx + span / 2, cz + span / 2)

    def to_map(x, z):
        return ((x - cx) / span * size, -(z - cz) / span * size)

    kids = [ui("Roads", "stretch", (0, 0), (0, 0), [{"type": "Image", "color": [1, 1, 1, 0.9], "picture": map_name(scene),
                                                      "blocks_pointer": False}])]
    for i, (mx, mz, color) in enumerate(scene.map_marks):
        (px, py) = to_map(mx, mz)
        kids.append(ui("Mark%d" % i, "center", (px, py), (12, 12), [image(color, blocks=False)]))

    def moving(name, tag, count, dot, color):
        if count:
            kids.append(ui(name, "stretch", (0, 0), (0, 0),
                           [{"type": "MapMarks", "tag": tag, "worldMin": list(wmin), "worldMax": list(wmax)}],
                           [ui("Dot%d" % i, "center", (0, 0), (dot, dot), [image(color, blocks=False)], shown=False)
                            for i in range(count)]))

    # Coins kept on the map, and those placed by hand; the police cars of the scene.
    moving("Coins", "Coin", getattr(scene, "coin_count", 0) + 4, 8, "#e0a21a")
    moving("Police", "police", getattr(scene, "police_count", 0), 14, "#4d7cff")
    kids.append(ui("Car", "center", (0, 0), (16, 16), [image("#ffd24a", blocks=False),
                                                       {"type": "MapMarker", "link": RIG, "worldMin": list(wmin),
                                                        "worldMax": list(wmax)}]))
    return ui("MiniMap", "top-left", (30, 30), (size, size), [image([0.1, 0.14, 0.12, 0.7], blocks=False)], kids)


def touch_controls():
    """The pedals under the right thumb, the steering under the left, anchored to the screen's
    corners. On a phone held sideways a reference pixel is about 0.43 CSS pixels: the smallest
    of these is about 55 CSS pixels (a finger's 9 mm is 48), the steering and GAS near 100."""
    def hold(name, control, anchor, pos, size, text, text_size=44):
        return ui(name, anchor, pos, size, [image([0.05, 0.07, 0.1, 0.45]), {"type": "HoldButton", "control": control}],
                  [obj("Text", comps=[layout("stretch", (0, 0), (0, 0)), label(text, text_size)])])
    return [
        hold("SteerLeft", "left", "bottom-left", (30, -30), (230, 230), "<", 64),
        hold("SteerRight", "right", "bottom-left", (280, -30), (230, 230), ">", 64),
        hold("Throttle", "throttle", "bottom-right", (-30, -30), (230, 310), "GAS"),
        hold("Brake", "brake", "bottom-right", (-280, -30), (220, 220), "BRAKE", 40),
        hold("Handbrake", "handbrake", "bottom-right", (-280, -270), (220, 130), "DRIFT", 40),
    ]


def hud(scene, extra):
    kids = [
        minimap(scene),
        button("PauseButton", "top-right", (-30, 30), (125, 125), DARK, "II",
               [action("Canvas/Hud/PauseButton", "ObjectSwitch", "show"), action("GameClock", "durdur", "biDurLa")],
               extra=[{"type": "ObjectSwitch", "target": "Canvas/PausePanel"}]),
        button("RefreshButton", "top-right", (-30, 175), (240, 115), DARK, "Reset car",
               [action("Canvas/Hud/RefreshButton", "refresh", "refreshle")], text_size=36,
               extra=[{"type": "refresh", "araba": SPAWN, "spawnl": SPAWN}]),
        # The timed scene's displays; Damage hides them everywhere else.
        ui("TimerBack", "top", (0, 20), (520, 150), [image(DARK, blocks=False)]),
        ui("TimerIcon", "top", (-200, 45), (56, 56), [image("#ffd24a", blocks=False)]),
        ui("TimerText", "top", (20, 30), (300, 80), [label("0", 64)]),
        ui("HealthBar", "top", (0, 115), (440, 34), [image("#d23a2e", blocks=False, fill=1)]),
        ui("Dash", "bottom", (0, -30), (380, 150), [image(DARK, blocks=False)], [
            ui("Speed", "top", (0, 10), (360, 80), [label("0 km/h", 60)]),
            ui("Gear", "bottom-left", (20, -10), (100, 50), [label("N", 38, align="left")]),
            ui("Revs", "bottom-right", (-20, -22), (200, 22), [image("#ffb02e", blocks=False, fill=0)]),
        ]),
        # The hint names the bound key, or what to tap on a touch screen.
        ui("EngineHint", "bottom", (0, -200), (1000, 60),
           [label("Press E to start the engine", 40, "#ffd24a")] +
           ([{"type": "HintLabel", "hint": "engine"}] if has_type("HintLabel") else []),
           shown=False),
        button("StartEngine", "bottom-right", (-30, -370), (240, 120), GREEN, "START",
               [action("Canvas/Hud", "EngineStart", "StartEngine")], shown=False),
    ] + touch_controls() + hud_extras()
    for n in (10, 15, 20, 25):
        kids.append(ui("Award%d" % n, "center", (0, -220), (600, 130), [image([0.1, 0.1, 0.1, 0.6], blocks=False)],
                       [obj("Text", comps=[layout("stretch", (0, 0), (0, 0)), label("+%d coins" % n, 70, "#ffd24a")])]))
    kids += extra
    comps = [layout("stretch", (0, 0), (0, 0)),
             {"type": "miniMap", "miniMaps": "Canvas/Hud/MiniMap"},
             {"type": "gizle", "refBtn": "Canvas/Hud/RefreshButton"},
             {"type": "EngineStart", "button": "Canvas/Hud/StartEngine"},
             {"type": "Dashboard", "speedLabel": "Canvas/Hud/Dash/Speed", "gearLabel": "Canvas/Hud/Dash/Gear",
              "revsBar": "Canvas/Hud/Dash/Revs", "engineOffHint": "Canvas/Hud/EngineHint"}]
    if has_type("SpeedUnitDisplay"):
        comps.append({"type": "SpeedUnitDisplay"})
    if has_type("TouchScheme"):
        scheme = {"type": "TouchScheme", "leftButton": "Canvas/Hud/SteerLeft", "rightButton": "Canvas/Hud/SteerRight",
                  "wheel": "Canvas/Hud/SteerWheel"}
        if has_type("TiltWheel"):
            scheme["tilt"] = "Canvas/Hud/SteerTilt"
        comps.append(scheme)
    if has_type("DrivingAidsLink"):
        comps.append({"type": "DrivingAidsLink"})
    if has_type("CarRescue"):
        comps.append({"type": "CarRescue", "prompt": "Canvas/Hud/RescuePrompt", "roads": "Roads",
                      "promptText": "Canvas/Hud/RescuePrompt/Text"})
    return obj("Hud", comps=comps, kids=kids)


def hud_extras():
    """Controls of the drive's comforts, each there once the game has its component."""
    kids = []
    if has_type("CameraViews"):
        kids.append(button("ViewButton", "top-right", (-30, 310), (240, 115), DARK, "View",
                           [action("MainCamera", "CameraViews", "NextView")], text_size=36))
    if has_type("TouchWheel") and has_type("TouchScheme"):
        # The steering wheel that takes the place of the left and right buttons when chosen.
        kids.append(ui("SteerWheel", "bottom-left", (30, -30), (480, 230),
                       [image([0.05, 0.07, 0.1, 0.45]), {"type": "TouchWheel", "knob": "Canvas/Hud/SteerWheel/Knob"}],
                       [ui("Knob", "center", (0, 0), (100, 180), [image("#d9dce3", blocks=False)])], shown=False))
    if has_type("TiltWheel") and has_type("TouchScheme"):
        # Tilt steering shows how far the phone is turned where the steering buttons would be;
        # it takes no touches, so a thumb resting there does nothing.
        kids.append(ui("SteerTilt", "bottom-left", (30, -60), (480, 70),
                       [image([0.05, 0.07, 0.1, 0.45], blocks=False), {"type": "TiltWheel", "knob": "Canvas/Hud/SteerTilt/Knob"}],
                       [ui("Knob", "center", (0, 0), (40, 70), [image("#ffd24a", blocks=False)]),
                        ui("Caption", "top", (0, -50), (480, 44), [label("Tilt to steer", 32, "#d9dce3")])],
                       shown=False))
    if has_type("CarRescue"):
        kids.append(button("RescuePrompt", "center", (0, 160), (760, 115), GREEN, "R: back on your wheels",
                           [action("Canvas/Hud", "CarRescue", "Rescue")], text_size=40, shown=False))
    return kids


def resume_clock():
    """The frozen clock of a paused or ended drive runs again before a main-menu button leaves: the
    time scale outlives the load, and the hub and the garage need their game time (the orbit, the
    warning's timeout, the first ad loads)."""
    return action("GameClock", "durdur", "biMaDurLa")


def panel(name, title_path_text, buttons, comps=None, extra_kids=None):
    kids = [ui("Title", "center", (0, -250), (900, 130), [label(title_path_text, 96, "#ffd24a")])]
    kids += extra_kids or []
    kids += buttons
    return obj(name, shown=False, comps=[layout("stretch", (0, 0), (0, 0)), image(DARK)] + (comps or []), kids=kids)


def pause_panel():
    p = "Canvas/PausePanel"
    return panel("PausePanel", "Paused", [
        button("Resume", "center", (0, -90), (520, 115), GREEN, "Resume",
               [action(p, "Pause", "devamEt"), action("GameClock", "durdur", "biMaDurLa")], icon="play"),
        button("Restart", "center", (0, 40), (520, 115), BLUE, "Restart", [action(p, "Pause", "tekrarla")], icon="restart"),
        button("MainMenu", "center", (0, 170), (520, 115), GREY, "Main Menu", [resume_clock(), action(p, "Pause", "AnaMenu")], icon="home"),
        ui("SoundCaption", "center", (0, 290), (520, 60), [label("Sound", 40)]),
        button("SoundOn", "center", (-140, 385), (250, 115), GREY, "ON", [action(p, "Pause", "bgSesAc")], 38),
        button("SoundOff", "center", (140, 385), (250, 115), GREY, "OFF", [action(p, "Pause", "bgSesKapat")], 38),
    ], comps=[{"type": "Pause", "pauseKapat": p, "kontrolsess": p + "/SoundCaption", "tekrarr": p + "/Restart/Text",
               "menugit": p + "/MainMenu/Text", "resume": p + "/Resume/Text",
               "soundOnButton": p + "/SoundOn", "soundOffButton": p + "/SoundOff"}])


def wreck_panel():
    p = "Canvas/WreckPanel"
    return panel("WreckPanel", "Wasted", [
        button("Restart", "center", (0, 60), (520, 115), BLUE, "Restart", [action(p, "credits", "tekrar")], icon="restart"),
        # The wrecked car's damage freezes the clock again in every frame until the scene goes,
        # so the main-menu button stands the damage sensor down before it lets the clock run.
        button("MainMenu", "center", (0, 190), (520, 115), GREY, "Main Menu",
               [action(p + "/MainMenu", "ObjectSwitch", "hide"), resume_clock(), action(p, "credits", "backButton")],
               extra=[{"type": "ObjectSwitch", "target": RIG + "/DamageSensor"}], icon="home"),
    ], comps=[{"type": "credits", "harcandin": p + "/Title", "tekrarr": p + "/Restart/Text",
               "menugit": p + "/MainMenu/Text", "toplam": p + "/Total"}],
        extra_kids=[ui("Total", "center", (0, -110), (900, 80), [label("", 54)])])


def canvas(scene, hud_extra, panels):
    end_panels = ["Canvas/WreckPanel"] + [p for p in ("Canvas/TimeUpPanel", "Canvas/FinishPanel", "Canvas/DriftPanel")
                                          if any(x["name"] == p.split("/")[1] for x in panels)]
    return obj("Canvas", comps=[
        {"type": "UiScaler", "reference_resolution": [1920, 1080], "match": 0.5},
        layout("stretch", (0, 0), (0, 0)),
        # Escape (or the key and pad button the player bound to pause) opens the pause panel, and
        # closes it again while it is up.
        {"type": "KeyShortcut", "key": "escape", "action": "pause", "buttons": ["Canvas/PausePanel/Resume", "Canvas/Hud/PauseButton"],
         "blockedBy": end_panels},
    ], kids=[hud(scene, hud_extra)] + panels + [pause_panel(), wreck_panel()])


# ---- checkpoint runs ------------------------------------------------------------------------

def checkpoint_parts(bonus_volume=None):
    """The countdown, its alarm, its label and the two end panels with their texts."""
    countdown_comps = []
    if bonus_volume:
        countdown_comps.append(box((8, 5, 8), (0, 2.5, 0), trigger=True))
    countdown_comps.append({"type": "sayac", "timeLeft": 40, "text": "Canvas/Hud/Countdown",
                            "bitti": "Canvas/TimeUpPanel", "bamban": "Alarm"})
    marker = [part("Clock", "cylinder", "#ffd24a", (0, 0.05, 0), (6, 0.1, 6), shadows=False)] if bonus_volume else None
    world = [obj("Countdown", tag="sayac", pos=bonus_volume, comps=countdown_comps, kids=marker),
             obj("Alarm", comps=[{"type": "SoundSource", "clip": "alarm", "loop": True}])]
    hud_extra = [ui("Countdown", "top", (0, 30), (700, 100), [label("  40", 72, "#ffffff")]),
                 obj("Texts", comps=[{"type": "checkPointDil", "kazandin": "Canvas/FinishPanel/Title",
                                      "odul": "Canvas/FinishPanel/Prize",
                                      "tekrar1": "Canvas/FinishPanel/Restart/Text",
                                      "tekrar2": "Canvas/TimeUpPanel/Restart/Text",
                                      "menu1": "Canvas/FinishPanel/MainMenu/Text",
                                      "menu2": "Canvas/TimeUpPanel/MainMenu/Text",
                                      "olamaz": "Canvas/TimeUpPanel/Title"}])]
    counter = "Countdown"
    panels = [
        panel("FinishPanel", "Finish!", [
            button("Restart", "center", (0, 60), (520, 110), BLUE, "Restart", [action(counter, "sayac", "Restartla")], icon="restart"),
            button("MainMenu", "center", (0, 190), (520, 110), GREY, "Main Menu", [resume_clock(), action(counter, "sayac", "MenuGit")], icon="home"),
        ], extra_kids=[ui("Prize", "center", (0, -110), (900, 70), [label("Every checkpoint made in time", 44)])]),
        panel("TimeUpPanel", "Time is up!", [
            button("Restart", "center", (0, 60), (520, 110), BLUE, "Restart", [action(counter, "sayac", "Restartla")], icon="restart"),
            button("MainMenu", "center", (0, 190), (520, 110), GREY, "Main Menu", [resume_clock(), action(counter, "sayac", "MenuGit")], icon="home"),
        ]),
    ]
    return world, hud_extra, panels
