"""The shared pieces of the driving scenes, written as templates (content/templates/*.json): road
tiles, buildings, trees, lamps, barriers, gates, coins and the volumes of the checkpoint and drift
modes."""
import math

from scenekit import (COIN_VALUE, ROAD_W, TILE, box, mesh, obj, part)

ASPHALT = "#3a3d42"
CONCRETE = "#a9a49a"


def road_straight():
    # The tarmac, and its paint as one model (edge lines and dashes): one draw a tile, not four.
    lines = {"name": "Lines", "model": {"file": "props/road_lines.glb", "shadows": False}}
    return obj("road_straight", kids=[
        part("Asphalt", "box", ASPHALT, (0, 0.02, 0), (ROAD_W, 0.04, TILE), mat="Road", shadows=False), lines])


# Pavements are drawn in the walls' plain stone (the Facade material, tinted): beside the houses
# they join the walls' instanced draws rather than add their own.
PAVING = "#918e87"
KERB_H = 0.15    # a kerb's height over the road
KERB_W = 0.2
PAVEMENT_W = 3.2


def kerb_and_pavement(side, length):
    """The pavement along a street's edge (SIDE -1 left, 1 right), LENGTH metres along Z, its face
    to the road the kerb. Looks only: the drivable ground stays the flat plate under it."""
    x = side * (ROAD_W / 2 + (PAVEMENT_W + KERB_W) / 2)
    return [part("Pavement" + ("Left" if side < 0 else "Right"), "box", PAVING, (x, KERB_H / 2, 0),
                 (PAVEMENT_W + KERB_W, KERB_H, length), mat="Facade", shadows=False)]


def road_street():
    """A town street: the road tile with a kerb and a pavement on either side."""
    street = road_straight()
    street["name"] = "road_street"
    street["children"] += kerb_and_pavement(-1, TILE) + kerb_and_pavement(1, TILE)
    return street


def crossing():
    """The paint where a street leaves a town junction (+Z): a zebra across it and the stop line
    of the lane that comes in, one model."""
    c = obj("crossing")
    c["model"] = {"file": "props/crossing.glb", "shadows": False}
    return c


def paint_strip():
    """A square metre of road paint that a country junction's lines are made of, each copy scaled
    and turned to its place; all of a scene's copies draw as one."""
    c = obj("paint_strip")
    c["model"] = {"file": "props/paint_strip.glb", "shadows": False}
    return c


def give_way():
    """The paint where a minor country road meets a major one (the minor road runs off along +Z
    from the junction's edge): the broken double line across its lane in, the triangle before it."""
    c = obj("give_way")
    c["model"] = {"file": "props/give_way.glb", "shadows": False}
    return c


def pavement_end():
    """The pavement carried across the side of a town junction that no street leaves (+Z)."""
    w = ROAD_W + 2 * (KERB_W + PAVEMENT_W)
    return obj("pavement_end", kids=[
        part("Pavement", "box", PAVING, (0, KERB_H / 2, ROAD_W / 2 + (KERB_W + PAVEMENT_W) / 2),
             (w, KERB_H, KERB_W + PAVEMENT_W), mat="Facade", shadows=False)])


def road_junction():
    return obj("road_junction", kids=[
        part("Asphalt", "box", ASPHALT, (0, 0.021, 0), (ROAD_W, 0.042, ROAD_W), mat="Road", shadows=False)])


def road_bend():
    """A junction where country roads meet at a slant: a round of tarmac as wide as the road, which
    the roads' own ends, carried to its middle, meet without a notch or a corner sticking out."""
    return obj("road_bend", kids=[
        part("Asphalt", "cylinder", ASPHALT, (0, 0.021, 0), (ROAD_W, 0.042, ROAD_W), mat="Road", shadows=False)])


def building(name, w, h, d, wall, roof, windows):
    """A block with its walls solid, a roof slab and a glazed band up each long face."""
    band = h - 2.6
    return obj(name, kids=[
        obj("Walls", pos=(0, h / 2, 0), scale=(w, h, d), comps=[mesh("box", wall, "Facade"), box()]),
        part("Roof", "box", roof, (0, h + 0.15, 0), (w + 0.4, 0.3, d + 0.4)),
        part("WindowsFront", "box", windows, (0, 1.6 + band / 2, d / 2 + 0.03), (w * 0.8, band, 0.05), mat="Glass", shadows=False),
        part("WindowsBack", "box", windows, (0, 1.6 + band / 2, -d / 2 - 0.03), (w * 0.8, band, 0.05), mat="Glass", shadows=False),
        # The ground floor: a door with a canopy over it.
        part("Door", "box", "#3b2f28", (0, 1.1, d / 2 + 0.04), (2.0, 2.2, 0.06), shadows=False),
        part("Canopy", "box", roof, (0, 2.5, d / 2 + 0.6), (3.2, 0.15, 1.2)),
    ])


def house():
    # A gable roof from two tilted slabs over a small solid house.
    return obj("building_house", kids=[
        obj("Walls", pos=(0, 2, 0), scale=(8, 4, 7), comps=[mesh("box", "#e9dfc8", "Facade"), box()]),
        part("RoofLeft", "box", "#9c3b2e", (-2.1, 4.9, 0), (4.8, 0.25, 7.6), rot=(0, 0, 28)),
        part("RoofRight", "box", "#9c3b2e", (2.1, 4.9, 0), (4.8, 0.25, 7.6), rot=(0, 0, -28)),
        part("Door", "box", "#5b3a22", (0, 1.1, 3.52), (1.1, 2.2, 0.06), shadows=False),
        part("WindowLeft", "box", "#9fc3dd", (-2.4, 2.4, 3.52), (1.4, 1.1, 0.06), shadows=False),
        part("WindowRight", "box", "#9fc3dd", (2.4, 2.4, 3.52), (1.4, 1.1, 0.06), shadows=False),
        part("Chimney", "box", "#7d6e62", (2.5, 5.6, -1.5), (0.8, 1.6, 0.8)),
    ])


def trunk_collider(width, height):
    """A tree stands as solid as its trunk: a straight-sided block as wide as the trunk and as tall
    as the crown, so that a car meets a wall of wood; a rounded foot would lift it like a ramp."""
    return box((width, height, width), (0, height / 2, 0))


def plant(name, model, collider=None):
    """A tree or a bush from its model (content/props/): every one of a kind shares the model's
    meshes and materials, so that a wood is drawn as a few instanced calls."""
    t = obj(name, comps=[collider] if collider else None)
    t["model"] = {"file": model}
    return t


def tree():
    return plant("tree", "props/tree.glb", trunk_collider(0.5, 4))


def pine(snowy):
    # Snow lies on the needles where the weather says so; the snowy pine is the same tree.
    return plant("pine_snowy" if snowy else "pine", "props/pine.glb", trunk_collider(0.45, 5))


def bush():
    return plant("bush", "props/bush.glb", box((1.6, 0.9, 1.6), (0, 0.45, 0)))


def lamp():
    # The light itself is added by night scenes, as a child named "Glow"; they give the lens
    # ("Head") its glow.
    t = obj("lamp", comps=[box((0.22, 6, 0.22), (0, 3, 0))])
    t["model"] = {"file": "props/lamp.glb", "require": ["body", "Head"]}
    return t


def traffic_light():
    """A signal on its pole facing the traffic it holds (+Z): a dark housing on a backboard, three
    lamps under their visors. A lamp is tinted by the light; its lens, shown only while it is lit,
    glows in its colour."""
    kids = [part("Backboard", "box", "#2a2c30", (0, 0, -0.08), (0.56, 1.14, 0.04), mat="Metal", shadows=False),
            part("Housing", "box", "#1c1d20", (0, 0, 0), (0.4, 1.0, 0.3), mat="Metal")]
    for name, y, glow in (("Red", 0.3, "SignalRed"), ("Amber", 0.0, "SignalAmber"), ("Green", -0.3, "SignalGreen")):
        kids.append(part("Visor" + name, "box", "#1c1d20", (0, y + 0.12, 0.24), (0.28, 0.03, 0.18), shadows=False))
        lens = part("Lens", "sphere", "#ffffff", (0, 0, 0.012), (1.06, 1.06, 1.0), mat=glow, shadows=False)
        lens["shown"] = False
        lamp = part(name, "sphere", "#1f1f1f", (0, y, 0.16), (0.22, 0.22, 0.08), shadows=False)
        lamp["children"] = [lens]
        kids.append(lamp)
    return obj("traffic_light", comps=[{"type": "TrafficLight", "greenTime_s": 10, "amberTime_s": 3, "redTime_s": 13,
                                        "redLamp": "Head/Red", "amberLamp": "Head/Amber", "greenLamp": "Head/Green"}],
               kids=[obj("Pole", pos=(0, 1.6, 0), scale=(0.16, 3.2, 0.16),
                         comps=[mesh("cylinder", "#4a4d52", "Metal"), box((1, 1, 1))]),
                     part("Foot", "cylinder", "#3a3d42", (0, 0.1, 0), (0.3, 0.2, 0.3), mat="Metal", shadows=False),
                     obj("Head", pos=(0, 3.1, 0), kids=kids)])


# The parked cars: the traffic's models standing still (content/cars/parked_*.glb, their parts
# baked together), in paints of their own (ParkedPaint0 …). (collider middle, collider size)
PARKED = {"parked_saloon": ((0, 0.9, 0), (1.8, 1.04, 4.5)),
          "parked_hatch": ((0, 0.925, 0), (1.74, 1.11, 3.8)),
          "parked_van": ((0, 1.28, 0), (2.0, 1.72, 5.2))}
PARKED_PAINTS = 5  # white, silver, black, blue, red: a few groups of draws, a street of colours


def parked_car(name):
    """A car parked at the kerb: solid, never moving; the placing scene sets its paint on the
    nodes paint, paint/lod1 and paint/lod2."""
    centre, size = PARKED[name]
    car = obj(name, comps=[box(size, centre)])
    car["model"] = {"file": "cars/%s.glb" % name, "paint": "ParkedPaint0", "glass": "TrafficGlass",
                    "require": ["paint", "glass", "body"]}
    return car


def sign_post(board_kids, height=2.3):
    """A road sign: a steel post and its board at HEIGHT, the face to +Z (the driver it speaks to).
    Not solid: a thin post at the roadside would only catch a car that runs wide at the start."""
    return [part("Post", "cylinder", "#8a9099", (0, height / 2, 0), (0.08, height, 0.08), mat="Metal"),
            obj("Board", pos=(0, height, 0.06), kids=board_kids)]


def sign_priority():
    # The priority road: a yellow diamond in a white one.
    return obj("sign_priority", kids=sign_post([
        part("Back", "box", "#7d838b", (0, 0, -0.03), (0.58, 0.58, 0.02), rot=(0, 0, 45), mat="Metal"),
        part("Edge", "box", "#f4f4f0", (0, 0, 0), (0.56, 0.56, 0.03), rot=(0, 0, 45), shadows=False),
        part("Face", "box", "#f2c230", (0, 0, 0.02), (0.38, 0.38, 0.03), rot=(0, 0, 45), shadows=False)]))


def sign_board_model(name, model, height=2.3):
    """A sign whose board is a model (content/props/): every copy shares its meshes."""
    board = obj("Face")
    board["model"] = {"file": model}
    return obj(name, kids=sign_post([board], height))


def sign_give_way():
    # Give way: a white triangle on its point in a red rim, before a side road's give-way line.
    return sign_board_model("sign_give_way", "props/sign_give_way.glb")


def sign_stop():
    # Stop: a red octagon, before the stop line where a side road crosses the major one.
    return sign_board_model("sign_stop", "props/sign_stop.glb")


def sign_round():
    # A round sign: a red ring on a white face (cars slow down here), its back grey.
    return obj("sign_round", kids=sign_post([
        part("Back", "cylinder", "#7d838b", (0, 0, -0.03), (0.72, 0.02, 0.72), rot=(90, 0, 0), mat="Metal"),
        part("Ring", "cylinder", "#c8262c", (0, 0, 0), (0.7, 0.03, 0.7), rot=(90, 0, 0), shadows=False),
        part("Face", "cylinder", "#f4f4f0", (0, 0, 0.02), (0.5, 0.03, 0.5), rot=(90, 0, 0), shadows=False),
        part("Bar", "box", "#1c1d20", (0, 0, 0.04), (0.3, 0.07, 0.01), shadows=False)]))


def guard_rail():
    # Ten metres of steel rail on posts beside a country road; solid, low enough to see over.
    kids = [part("Rail", "box", "#b9c0c8", (0, 0.6, 0), (0.08, 0.3, 10), mat="Metal")]
    kids += [part("Post%d" % i, "box", "#6b717a", (-0.1, 0.35, z), (0.1, 0.7, 0.1), mat="Metal") for i, z in enumerate((-4.5, -1.5, 1.5, 4.5))]
    return obj("guard_rail", comps=[box((0.3, 0.8, 10), (0, 0.4, 0))], kids=kids)


def barrier():
    return obj("barrier", comps=[box((0.6, 0.9, 3), (0, 0.45, 0))], kids=[
        part("Block", "box", CONCRETE, (0, 0.45, 0), (0.6, 0.9, 3), mat="Concrete"),
        part("Stripe", "box", "#d23a2e", (0, 0.7, 0), (0.62, 0.15, 3.02), shadows=False),
    ])


def cone():
    # Light enough to be knocked about by a sliding car.
    return obj("cone", comps=[box((0.4, 0.7, 0.4), (0, 0.35, 0)), {"type": "RigidBody", "mass": 3}], kids=[
        part("Body", "cylinder", "#ff7a1a", (0, 0.35, 0), (0.35, 0.7, 0.35)),
        part("Band", "cylinder", "#f6f6f6", (0, 0.45, 0), (0.3, 0.12, 0.3), shadows=False),
        part("Base", "box", "#222222", (0, 0.02, 0), (0.5, 0.04, 0.5), shadows=False),
    ])


def hay_bale():
    # Pushed around by a car but never rolling over.
    return obj("hay_bale", comps=[box((1.6, 1.2, 1.2), (0, 0.6, 0)), {"type": "RigidBody", "mass": 60},
                                  {"type": "DsableRigidBody"}], kids=[
        part("Body", "cylinder", "#d9b95b", (0, 0.6, 0), (1.2, 1.6, 1.2), rot=(0, 0, 90))])


def crate():
    return obj("crate", comps=[box((1.2, 1.2, 1.2), (0, 0.6, 0)), {"type": "RigidBody", "mass": 25},
                               {"type": "DsableRigidBody"}], kids=[
        part("Body", "box", "#a0713f", (0, 0.6, 0), (1.2, 1.2, 1.2))])


def container():
    return obj("container", comps=[box((2.5, 2.6, 6), (0, 1.3, 0))], kids=[
        part("Body", "box", "#2f6fa8", (0, 1.3, 0), (2.5, 2.6, 6), mat="Metal"),
        part("Doors", "box", "#26598a", (0, 1.3, 3.02), (2.3, 2.4, 0.05), shadows=False)])


def ramp():
    # A 12-degree slab to drive up; the solid box is tilted with it.
    return obj("ramp", kids=[
        obj("Slab", pos=(0, 1.05, 0), rot=(-12, 0, 0), scale=(6, 0.4, 10),
            comps=[mesh("box", "#8d8a84", "Concrete"), box()]),
        part("StripeLeft", "box", "#f2c230", (-2.9, 1.3, 0), (0.2, 0.05, 10), rot=(-12, 0, 0), shadows=False),
        part("StripeRight", "box", "#f2c230", (2.9, 1.3, 0), (0.2, 0.05, 10), rot=(-12, 0, 0), shadows=False),
    ])


def gate_posts(banner_tint, banner_kids=None):
    """Two posts on their feet and a banner with pale edges over a road; no solid parts, so
    nothing is hit in passing."""
    return [
        part("FootLeft", "box", "#4a4f57", (-6.2, 0.2, 0), (0.8, 0.4, 0.8), mat="Metal"),
        part("FootRight", "box", "#4a4f57", (6.2, 0.2, 0), (0.8, 0.4, 0.8), mat="Metal"),
        part("PostLeft", "cylinder", "#e4e4e4", (-6.2, 2.8, 0), (0.4, 5.6, 0.4), mat="Metal"),
        part("PostRight", "cylinder", "#e4e4e4", (6.2, 2.8, 0), (0.4, 5.6, 0.4), mat="Metal"),
        obj("Banner", pos=(0, 5.2, 0), scale=(12.8, 1.1, 0.2), comps=[mesh("box", banner_tint)], kids=banner_kids),
        part("BannerTop", "box", "#f4f4f4", (0, 5.8, 0), (12.8, 0.12, 0.24), shadows=False),
        part("BannerBottom", "box", "#f4f4f4", (0, 4.6, 0), (12.8, 0.12, 0.24), shadows=False),
    ]


def checkpoint_gate():
    return obj("checkpoint_gate", comps=[box((12, 6, 3), (0, 3, 0), trigger=True), {"type": "CheckPoint"}],
               kids=gate_posts("#1f9ed1"))


def finish_gate():
    # The finish panel is the scene's; the placing scene sets "finiss".
    squares = [part("Square%d" % i, "box", "#111111" if i % 2 else "#fafafa", (-0.4375 + i * 0.125, 0, -0.6),
                    (0.125, 1, 0.2), shadows=False) for i in range(8)]
    return obj("finish_gate", comps=[box((12, 6, 3), (0, 3, 0), trigger=True), {"type": "fin"}],
               kids=gate_posts("#fafafa", squares))


def coin():
    # A gold disc standing on its edge and turning: a raised face inside a thinner, darker rim.
    return obj("coin", tag="Coin",
               comps=[{"type": "SphereCollider", "radius": 1.1, "isTrigger": True},
                      {"type": "AddCoins", "AddTo": "Coins", "amount": COIN_VALUE}],
               kids=[obj("Spin", comps=[{"type": "Spin", "degreesPerSecond": 140}], kids=[
                   part("Rim", "cylinder", "#d99a1e", (0, 0, 0), (1.0, 0.08, 1.0), rot=(90, 0, 0), mat="Gold"),
                   part("Face", "cylinder", "#ffd34a", (0, 0, 0), (0.78, 0.11, 0.78), rot=(90, 0, 0), mat="Gold"),
                   part("Mark", "box", "#f7e08a", (0, 0, 0), (0.14, 0.42, 0.125), mat="Gold", shadows=False)])])


def drift_zone():
    """A ring of markers on the lot; a body inside reveals the flags and the sign."""
    marks = []
    for i in range(12):
        a = math.radians(i * 30)
        marks.append(part("Mark%d" % i, "box", "#f2c230", (math.sin(a) * 11, 0.05, math.cos(a) * 11),
                          (1.6, 0.02, 0.5), rot=(0, i * 30 + 90, 0), shadows=False))
    reveal = obj("Reveal", kids=[
        part("FlagLeft", "box", "#e0338f", (-11, 3, 0), (0.2, 6, 0.2)),
        part("FlagRight", "box", "#e0338f", (11, 3, 0), (0.2, 6, 0.2)),
        obj("Sign", pos=(0, 6.5, 0), comps=[{"type": "Text3D", "text": "DRIFT ZONE", "color": [1, 0.2, 0.6, 1], "size": 1.6}]),
    ])
    marks.insert(0, part("Pad", "cylinder", "#5b2f4a", (0, 0.03, 0), (22, 0.02, 22), shadows=False))
    marks.insert(1, part("Centre", "cylinder", "#e0338f", (0, 0.045, 0), (2.4, 0.02, 2.4), shadows=False))
    return obj("drift_zone", comps=[box((22, 4, 22), (0, 2, 0), trigger=True), {"type": "driftTrigget", "dusus": "Reveal"}],
               kids=[obj("Markings", kids=marks), reveal])


def point_gate():
    # The placing scene sets the label ("levol") and the points ("cSayi"), and the sign's text.
    return obj("point_gate", comps=[box((8, 5, 2), (0, 2.5, 0), trigger=True),
                                    {"type": "pointText", "cSayi": 0}], kids=[
        part("PostLeft", "cylinder", "#f2c230", (-4.2, 1.5, 0), (0.3, 3, 0.3), shadows=False),
        part("PostRight", "cylinder", "#f2c230", (4.2, 1.5, 0), (0.3, 3, 0.3), shadows=False),
        obj("Sign", pos=(0, 3.4, 0), comps=[{"type": "Text3D", "text": "+0", "color": [1, 0.85, 0.1, 1], "size": 1.2}]),
        # Text reads the right way from one side only: the back carries it turned round, so that a
        # car coming through from either side reads its points.
        obj("SignBack", pos=(0, 3.4, 0.02), rot=(0, 180, 0),
            comps=[{"type": "Text3D", "text": "+0", "color": [1, 0.85, 0.1, 1], "size": 1.2}]),
    ])


def unlock_beacon():
    # Entering the light gives the car that is not for coins; the beacon goes with it.
    return obj("unlock_beacon", comps=[box((6, 4, 6), (0, 2, 0), trigger=True), {"type": "UnlockItem", "itemName": "Phantom"}],
               kids=[
                   part("Pad", "cylinder", "#7a4cff", (0, 0.05, 0), (6, 0.1, 6), shadows=False),
                   obj("Star", pos=(0, 2.2, 0), comps=[{"type": "ViewItem", "sensitivity": 1.5, "counterclockwise": False}],
                       kids=[part("Arm1", "box", "#b79bff", (0, 0, 0), (2.4, 0.4, 0.4)),
                             part("Arm2", "box", "#b79bff", (0, 0, 0), (0.4, 2.4, 0.4))]),
                   obj("Name", pos=(0, 4.2, 0), comps=[{"type": "Text3D", "text": "PHANTOM", "color": [0.75, 0.6, 1, 1], "size": 0.8}]),
               ])


def snowman():
    return obj("snowman", comps=[{"type": "SphereCollider", "radius": 0.8, "center": [0, 0.8, 0]}], kids=[
        part("Base", "sphere", "#f7f9fb", (0, 0.7, 0), (1.5, 1.4, 1.5)),
        part("Middle", "sphere", "#f7f9fb", (0, 1.8, 0), (1.1, 1.0, 1.1)),
        part("Head", "sphere", "#f7f9fb", (0, 2.6, 0), (0.75, 0.75, 0.75)),
        part("Nose", "box", "#f08a24", (0, 2.6, 0.45), (0.1, 0.1, 0.35), shadows=False),
    ])


def fence():
    return obj("fence", comps=[box((0.2, 1.2, 10), (0, 0.6, 0))], kids=[
        part("RailTop", "box", "#f1efe8", (0, 1.0, 0), (0.1, 0.12, 10)),
        part("RailLow", "box", "#f1efe8", (0, 0.5, 0), (0.1, 0.12, 10)),
        part("PostA", "box", "#f1efe8", (0, 0.6, -4.9), (0.15, 1.2, 0.15)),
        part("PostB", "box", "#f1efe8", (0, 0.6, 0), (0.15, 1.2, 0.15)),
        part("PostC", "box", "#f1efe8", (0, 0.6, 4.9), (0.15, 1.2, 0.15)),
    ])


def bus_stop():
    # A shelter facing the road (+Z): a roof on two posts, a glass back, a bench and the sign.
    return obj("bus_stop", comps=[box((3.6, 2.6, 1.4), (0, 1.3, 0))], kids=[
        part("Roof", "box", "#3d424a", (0, 2.55, 0), (3.8, 0.12, 1.6), mat="Metal"),
        part("PostLeft", "box", "#6b717a", (-1.75, 1.25, -0.6), (0.1, 2.5, 0.1), mat="Metal"),
        part("PostRight", "box", "#6b717a", (1.75, 1.25, -0.6), (0.1, 2.5, 0.1), mat="Metal"),
        part("Back", "box", "#9fc3dd", (0, 1.35, -0.62), (3.4, 1.9, 0.04), mat="Glass", shadows=False),
        part("Bench", "box", "#8a5a3a", (0, 0.5, -0.35), (2.6, 0.08, 0.4)),
        part("Sign", "box", "#2f6fd1", (2.1, 2.2, 0.5), (0.06, 0.6, 0.6), shadows=False),
        part("SignPole", "cylinder", "#6b717a", (2.1, 1.1, 0.5), (0.08, 2.2, 0.08), mat="Metal"),
    ])


def all_templates():
    return {
        "road_straight": road_straight(),
        "road_junction": road_junction(),
        "road_bend": road_bend(),
        "road_street": road_street(),
        "crossing": crossing(),
        "pavement_end": pavement_end(),
        "paint_strip": paint_strip(),
        "give_way": give_way(),
        "building_house": house(),
        "building_block": building("building_block", 16, 14, 14, "#c9b8a3", "#6c625a", "#7aa7c7"),
        "building_tower": building("building_tower", 14, 36, 14, "#8ea3b5", "#4d5a66", "#cfe6f5"),
        "building_shop": building("building_shop", 18, 5, 10, "#d8cfc0", "#3f6d5a", "#a9d1e6"),
        "building_warehouse": building("building_warehouse", 30, 9, 18, "#9a9e9f", "#5e6466", "#6d7b83"),
        "tree": tree(),
        "pine": pine(False),
        "pine_snowy": pine(True),
        "bush": bush(),
        "lamp": lamp(),
        "traffic_light": traffic_light(),
        "barrier": barrier(),
        "sign_priority": sign_priority(),
        "sign_round": sign_round(),
        "sign_give_way": sign_give_way(),
        "sign_stop": sign_stop(),
        "guard_rail": guard_rail(),
        **{name: parked_car(name) for name in PARKED},
        "cone": cone(),
        "hay_bale": hay_bale(),
        "crate": crate(),
        "container": container(),
        "ramp": ramp(),
        "fence": fence(),
        "bus_stop": bus_stop(),
        "snowman": snowman(),
        "checkpoint_gate": checkpoint_gate(),
        "finish_gate": finish_gate(),
        "coin": coin(),
        "drift_zone": drift_zone(),
        "point_gate": point_gate(),
        "unlock_beacon": unlock_beacon(),
    }
