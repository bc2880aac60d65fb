"""The twelve driving scenes, each a place of its own: the countryside, the city at night, the
snowy valley and the rainy coast to roam; four towns with traffic; two checkpoint routes; the
drift lot; and the town in which the police give chase."""
import math
import random

from scenekit import (ROAD_W, Scene, box, has_template, has_type, light, material, mesh, obj, part, scatter)
from scene_pieces import PARKED, PARKED_PAINTS

# Façade colours of the town's blocks: muted, so that the cars and the lights stand out.
FACADES = ["#c9b8a3", "#b7c2c9", "#d6c7a8", "#a9a59e", "#c7a89a", "#9fb0a3", "#d9d2c5", "#8e9aa6"]

BAY_TOP = 0.16   # a parking bay's floor, just over the pavement beside it

GRASS = {"day": "#6da04b", "night": "#3d5a34", "snow": "#eef2f5", "rain": "#4f6e45"}


# ---- helpers shared by the layouts -----------------------------------------------------------

def ground(s, x0, z0, x1, z1, tint=None, walls=True):
    """The ground to drive on (its top at y = 0) and a low wall round it."""
    tint = tint or GRASS[s.condition]
    w, d = x1 - x0, z1 - z0
    cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
    surface = "Snow" if s.condition == "snow" else "Grass"
    s.add(obj("Ground", pos=(cx, -0.5, cz), scale=(w, 1, d), comps=[mesh("box", tint, surface, shadows=False), box()]))
    if walls:
        s.add(obj("Boundary", kids=boundary_walls(x0, z0, x1, z1)))
    s.map_bounds = (x0, z0, x1, z1)


WALL_H = 2.2   # a car meets the boundary face-on: too tall to climb, with nothing to ride up


def boundary_walls(x0, z0, x1, z1):
    """A concrete wall round the drivable ground, its inner face straight down to the ground so that
    a car stops against it on its wheels; a pale coping shows its top and a steel rail along its
    inner face reads as a barrier from the car."""
    w, d = x1 - x0, z1 - z0
    cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
    edge = []
    # (middle, length along X or Z, the way in)
    for i, (px, pz, sx, sz, nx, nz) in enumerate(((cx, z0, w + 1, 1, 0, 1), (cx, z1, w + 1, 1, 0, -1),
                                                  (x0, cz, 1, d + 1, 1, 0), (x1, cz, 1, d + 1, -1, 0))):
        rail = (sx if nz else 0.12, 0.32, sz if nx else 0.12)
        edge.append(obj("Edge%d" % i, pos=(px, 0, pz), comps=[box((sx, WALL_H + 0.18, sz), (0, (WALL_H + 0.18) / 2, 0))], kids=[
            part("Wall", "box", "#8b877e", (0, WALL_H / 2, 0), (sx, WALL_H, sz), mat="Concrete"),
            part("Coping", "box", "#d4d0c6", (0, WALL_H + 0.09, 0), (sx + 0.2 * abs(nx), 0.18, sz + 0.2 * abs(nz)), mat="Concrete"),
            part("Rail", "box", "#b9c0c8", (nx * 0.56, 0.75, nz * 0.56), rail, mat="Metal", shadows=False),
            part("Kerb", "box", "#f2c230", (nx * 0.53, 0.08, nz * 0.53), (sx if nz else 0.06, 0.16, sz if nx else 0.06), shadows=False),
        ]))
    return edge


def pad(name, tint, x, z, w, d, yaw=0, y=0.01, mat="Default"):
    """A flat patch on the ground (a field, a lake, a parking lot): looks only."""
    return obj(name, pos=(x, y, z), rot=(0, yaw, 0), scale=(w, 0.02, d), comps=[mesh("box", tint, mat, shadows=False)])


def lamps(s, every=36, side=None):
    """Street lamps along the roads, arms over the road; lit in the night scenes."""
    side = side if side is not None else ROAD_W / 2 + 1.2
    kids = []
    for i, (x, z, yaw) in enumerate(s.roads.points_along(every, offset=every / 2, side=side, skip_ends=12)):
        if any(abs(x - jx) < js and abs(z - jz) < js for jx, jz, js in s.roads.junctions):
            continue
        entry = obj("Lamp%d" % i, template="lamp", pos=(x, 0, z), rot=(0, yaw - 90, 0))
        s.lamp_spots.append((x, z))
        if s.night:
            # The lens under the head glows (and blooms) at night.
            entry["set"] = {"Head": {"MeshRenderer": {"material": material("LampGlow")}}}
        if s.night and has_type("Light"):
            # The light itself lights the street.
            entry["children"] = [obj("Glow", pos=(0, 5.7, 1.8), comps=[light("point", [1, 0.86, 0.6, 1], 1.6, range_m=18)])]
        kids.append(entry)
    s.add(obj("Lamps", kids=kids))


def bus_stops(s, every=2):
    """Bus stops beside the streets, one at the middle of every EVERY-th street, facing it, clear
    of the crossings and the buildings."""
    side = ROAD_W / 2 + 2.4
    kids = []
    for (x0, z0, x1, z1, _w) in s.roads.segments[::every]:
        length = math.hypot(x1 - x0, z1 - z0)
        if length < 80:
            continue
        ux, uz = (x1 - x0) / length, (z1 - z0) / length
        x, z = (x0 + x1) / 2 + uz * side, (z0 + z1) / 2 - ux * side
        if any(math.hypot(x - tx, z - tz) < 9 for tx, tz in s.taken):
            continue
        s.taken.append((x, z))
        # Right of the road, its open side (+Z) turned to it.
        kids.append(obj("BusStop%d" % len(kids), template="bus_stop", pos=(x, 0, z),
                        rot=(0, math.degrees(math.atan2(ux, uz)) - 90, 0)))
    s.add(obj("BusStops", kids=kids))


def trees(s, count, area, kind="tree", margin=5, spacing=7):
    kids = []
    for i, (x, z) in enumerate(scatter(s.rng, count, area, s.roads, margin, s.taken, spacing)):
        sc = s.rng.uniform(0.8, 1.3)
        kids.append(obj("Tree%d" % i, template=kind, pos=(x, 0, z), rot=(0, s.rng.uniform(0, 360), 0), scale=(sc, sc, sc)))
    s.add(obj("Trees", kids=kids))


def woods(s, trees_n, bushes_n, kind="tree", spacing=6):
    """More trees and bushes over the open ground, with random numbers of their own so that the
    rest of the layout stays as it is; none within 20 m of the boundary, where a car meets the wall
    face-on."""
    x0, z0, x1, z1 = s.map_bounds
    area = (x0 + 20, z0 + 20, x1 - 20, z1 - 20)
    rng = random.Random(s.key + "/woods")
    # Straight on past every bend and road end the ground stays open for 100 m: room for a car
    # that misses the turn to stop (kept as taken places, dropped again after).
    kept = len(s.taken)
    for (ax, az, bx, bz, w) in s.roads.segments:
        length = math.hypot(bx - ax, bz - az)
        ux, uz = (bx - ax) / length, (bz - az) / length
        for (ex, ez, dx, dz) in ((bx, bz, ux, uz), (ax, az, -ux, -uz)):
            for k in range(0, 101, 4):
                s.taken += [(ex + dx * k + dz * o, ez + dz * k - dx * o) for o in (-6, 0, 6)]
    out = []
    for (x, z) in scatter(rng, trees_n, area, s.roads, 6, s.taken, spacing):
        out.append((x, z, "tree"))
    for (x, z) in scatter(rng, bushes_n, area, s.roads, 4, s.taken, 4):
        out.append((x, z, "bush"))
    placed = s.taken[-len(out):] if out else []
    s.taken = s.taken[:kept] + placed
    kids = []
    for i, (x, z) in enumerate((x, z) for x, z, k in out if k == "tree"):
        sc = rng.uniform(0.8, 1.35)
        kids.append(obj("Tree%d" % i, template=kind, pos=(x, 0, z), rot=(0, rng.uniform(0, 360), 0), scale=(sc, sc, sc)))
    for i, (x, z) in enumerate((x, z) for x, z, k in out if k == "bush"):
        sc = rng.uniform(0.7, 1.3)
        kids.append(obj("Bush%d" % i, template="bush", pos=(x, 0, z), rot=(0, rng.uniform(0, 360), 0), scale=(sc, sc * rng.uniform(0.8, 1.1), sc)))
    s.add(obj("Woods", kids=kids))


def road_signs(s, before=22, side=ROAD_W / 2 + 1.6):
    """A sign on the right of every road, BEFORE metres ahead of where it ends at a junction or a
    bend, turned to the driver coming to it: the priority road on the long straights, a round
    sign before the short ones, and give way (or stop) before a junction where the road meets a
    major one."""
    kids = []
    gives_way = s.roads.minor_mouths()
    for i, (x0, z0, x1, z1, _w) in enumerate(s.roads.segments):
        length = math.hypot(x1 - x0, z1 - z0)
        if length < 3 * before:
            continue
        ux, uz = (x1 - x0) / length, (z1 - z0) / length
        for sd, (ex, ez, dx, dz) in ((1, (x1, z1, -ux, -uz)), (-1, (x0, z0, ux, uz))):
            # Right of the way to the end: SD 1 drives towards (x1, z1), -1 back towards (x0, z0).
            x = ex + dx * before - dz * side
            z = ez + dz * before + dx * side
            if any(math.hypot(x - tx, z - tz) < 6 for tx, tz in s.taken + s.lamp_spots):
                continue
            minor = [stop for mx, mz, stop in gives_way if math.hypot(ex - mx, ez - mz) < 1.0]
            if minor:
                kind = "sign_stop" if minor[0] else "sign_give_way"
            else:
                kind = "sign_priority" if length > 220 else "sign_round"
            kids.append(obj("Sign%d" % len(kids), template=kind, pos=(x, 0, z), rot=(0, math.degrees(math.atan2(dx, dz)), 0)))
            s.taken.append((x, z))
    s.add(obj("Signs", kids=kids))


def snow_banks(s):
    """Ploughed snow in a low bank along both sides of every road."""
    kids = []
    for (x0, z0, x1, z1, w) in s.roads.segments:
        length = math.hypot(x1 - x0, z1 - z0)
        yaw = math.degrees(math.atan2(x1 - x0, z1 - z0))
        ux, uz = (x1 - x0) / length, (z1 - z0) / length
        for sd in (-1, 1):
            off = sd * (w / 2 + 1.1)
            kids.append(obj("Bank", pos=((x0 + x1) / 2 + uz * off, 0, (z0 + z1) / 2 - ux * off), rot=(0, yaw, 0),
                            scale=(1.8, 0.8, length - 4), comps=[mesh("sphere", "#f4f7fb", "Snow", shadows=False)]))
    s.add(obj("SnowBanks", kids=kids))


def guard_rails(s, x0, z0, x1, z1, side):
    """Guard rails along the road from (X0, Z0) to (X1, Z1), SIDE metres to its right."""
    length = math.hypot(x1 - x0, z1 - z0)
    ux, uz = (x1 - x0) / length, (z1 - z0) / length
    yaw = math.degrees(math.atan2(ux, uz))
    n = int(length // 10)
    s.add(obj("GuardRails", kids=[obj("Rail%d" % i, template="guard_rail",
                                      pos=(x0 + ux * (5 + 10 * i) + uz * side, 0, z0 + uz * (5 + 10 * i) - ux * side),
                                      rot=(0, yaw + (0 if side > 0 else 180), 0)) for i in range(n)]))


# The window panes of each building kind, lit at night in some of them.
WINDOWS = {"building_house": ("WindowLeft", "WindowRight"), "building_block": ("WindowsFront", "WindowsBack"),
           "building_tower": ("WindowsFront", "WindowsBack"), "building_shop": ("WindowsFront", "WindowsBack"),
           "building_warehouse": ("WindowsFront",)}


def lit_windows(s, kind, x, z):
    """At night about two buildings in three have their lights on; chosen by place, not by the
    scene's random numbers, so that the rest of the layout stays as it is."""
    if not s.night or kind not in WINDOWS or int(abs(x * 7.3 + z * 13.1)) % 3 == 0:
        return None
    # A house's window and a shop's front are one pane each; the storeys of a block, a tower or a
    # warehouse are a grid of windows, each lit or dark (the texture's bays, 3 m apart).
    lit = "WindowLit" if kind in ("building_house", "building_shop") else "WindowGridLit"
    return {name: {"MeshRenderer": {"material": lit}} for name in WINDOWS[kind]}


def block_buildings(s, x0, z0, x1, z1, kinds, setback=9, gap=4):
    """Buildings round the edge of the block between roads, each facing the street."""
    kids = []
    sizes = {"building_house": (8, 7), "building_block": (16, 14), "building_tower": (14, 14),
             "building_shop": (18, 10), "building_warehouse": (30, 18)}
    edges = ((x0, z0, x1, z0, 180), (x1, z0, x1, z1, 90), (x1, z1, x0, z1, 0), (x0, z1, x0, z0, 270))
    for (ax, az, bx, bz, face) in edges:
        length = math.hypot(bx - ax, bz - az)
        ux, uz = (bx - ax) / length, (bz - az) / length
        # Inwards from this edge of the block.
        nx, nz = -uz, ux
        d = setback + 6
        while True:
            kind = kinds[s.rng.randrange(len(kinds))]
            w, depth = sizes[kind]
            if d + w / 2 > length - setback - 6:
                break
            cx = ax + ux * (d + w / 2) + nx * (setback + depth / 2)
            cz = az + uz * (d + w / 2) + nz * (setback + depth / 2)
            entry = obj("Building", template=kind, pos=(cx, 0, cz), rot=(0, face, 0))
            look = {}
            if kind != "building_house":
                # No two neighbours alike: the wall's colour from the palette, a block or a tower
                # a few storeys taller or lower.
                look["Walls"] = {"MeshRenderer": {"tint": FACADES[s.rng.randrange(len(FACADES))]}}
                if kind in ("building_block", "building_tower"):
                    entry["scale"] = [1, round(s.rng.uniform(0.75, 1.35), 2), 1]
            # Lit windows at night, chosen by place.
            look.update(lit_windows(s, kind, cx, cz) or {})
            if look:
                entry["set"] = look
            kids.append(entry)
            s.taken.append((cx, cz))
            d += w + gap
    return kids


def town_streets(s, xs, zs):
    """A town's street grid: kerbs, pavements, zebras and stop lines."""
    s.roads.town = True
    s.roads.grid_roads(xs, zs)
    s.add(obj("Crossings", kids=s.roads.dressing))


def parked_cars(s, count, side=ROAD_W / 2 + 1.4):
    """Up to COUNT cars parked in bays along the town's streets, in twos and threes, on the right
    of the traffic's way; clear of the crossings, the lamps and the bus stops. Their own random
    numbers, so that the rest of the layout stays as it is."""
    rng = random.Random(s.key + "/parked")
    slots = []
    for (x0, z0, x1, z1, _w) in s.roads.segments:
        length = math.hypot(x1 - x0, z1 - z0)
        for sd in (1, -1):
            d = 22.0
            while d + 12 < length - 22:
                slots.append((x0, z0, x1, z1, length, sd, d))
                d += 26
    rng.shuffle(slots)
    bays, cars = [], []
    for (x0, z0, x1, z1, length, sd, d) in slots:
        if len(cars) >= count:
            break
        ux, uz = (x1 - x0) / length, (z1 - z0) / length
        n = rng.choice((2, 2, 3))
        spots = [(x0 + ux * (d + 3 + 6 * i) + uz * side * sd, z0 + uz * (d + 3 + 6 * i) - ux * side * sd) for i in range(n)]
        if any(math.hypot(x - lx, z - lz) < 4.5 for x, z in spots for lx, lz in s.lamp_spots):
            continue
        if any(math.hypot(x - tx, z - tz) < 7 for x, z in spots for tx, tz in s.taken):
            continue
        yaw = math.degrees(math.atan2(ux, uz)) + (0 if sd > 0 else 180)
        mx, mz = sum(x for x, _ in spots) / n, sum(z for _, z in spots) / n
        bays.append(pad("Bay", "#3a3d42", mx, mz, 2.4, 6 * n - 0.4, yaw=yaw, y=BAY_TOP / 2, mat="Road"))
        bays[-1]["scale"][1] = BAY_TOP
        for x, z in spots:
            kind = rng.choice(sorted(PARKED))
            paint = "ParkedPaint%d" % rng.randrange(PARKED_PAINTS)
            looks = {node: {"MeshRenderer": {"material": paint}} for node in ("paint", "paint/lod1", "paint/lod2")}
            cars.append(obj("Parked", template=kind, pos=(x, BAY_TOP, z), rot=(0, yaw + rng.uniform(-1.5, 1.5), 0), set_=looks))
            s.taken.append((x, z))
    s.add(obj("ParkedCars", kids=bays + cars))


def grid_city(s, xs, zs, kinds, parks=()):
    town_streets(s, xs, zs)
    kids = []
    for i, (xa, xb) in enumerate(zip(xs, xs[1:])):
        for j, (za, zb) in enumerate(zip(zs, zs[1:])):
            if (i, j) in parks:
                cx, cz = (xa + xb) / 2, (za + zb) / 2
                s.add(pad("Park%d_%d" % (i, j), "#eef2f5" if s.condition == "snow" else "#4c8a3c", cx, cz, xb - xa - 14, zb - za - 14, y=0.02))
                trees(s, 18, (xa + 14, za + 14, xb - 14, zb - 14), spacing=9)
                continue
            kids += block_buildings(s, xa + ROAD_W / 2, za + ROAD_W / 2, xb - ROAD_W / 2, zb - ROAD_W / 2, kinds)
    s.add(obj("Buildings", kids=kids))


def slope(name, x, z, yaw, length, rise, width=8):
    """A straight climb of LENGTH metres (along YAW) up RISE metres, solid."""
    angle = math.degrees(math.atan2(rise, length))
    run = math.hypot(length, rise)
    return obj(name, pos=(x, rise / 2 - 0.15, z), rot=(-angle, yaw, 0), scale=(width, 0.3, run),
               comps=[mesh("box", "#8d8a84", "Concrete"), box()])


def props(s, template, points, name):
    s.add(obj(name, kids=[obj("%s%d" % (name, i), template=template, pos=(x, 0, z), rot=(0, yaw, 0))
                         for i, (x, z, yaw) in enumerate(points)]))


def coin_line(s, x, z, yaw, n=3, every=22):
    """Coins placed by hand down the road ahead of the start: the first thing to collect."""
    dx, dz = math.sin(math.radians(yaw)), math.cos(math.radians(yaw))
    s.add(obj("WelcomeCoins", kids=[obj("Coin%d" % i, template="coin", pos=(x + dx * every * (i + 1), 1.0, z + dz * every * (i + 1)),
                                        rot=(0, yaw, 0)) for i in range(n)]))


def police(s, spots, patrol=None):
    """Police cars: they chase the player's car and ram it. With PATROL (a lane's path) they
    drive it until the player comes near."""
    if not has_template("police_car"):
        return
    cars = []
    for i, (x, z, yaw) in enumerate(spots):
        entry = obj("PoliceCar%d" % i, template="police_car", pos=(x, 0.6, z), rot=(0, yaw, 0))
        if patrol:
            entry["set"] = {".": {"PoliceCar": {"patrolPath": patrol}}}
        cars.append(entry)
    s.systems.append(obj("Police", kids=cars))
    s.police_count = len(cars)


def lane(name, points, loop, lights=(), cars=0, speed=40):
    comps = {"type": "TrafficPath", "loop": loop, "speedLimit_kmh": speed, "carCount": cars}
    if cars:
        comps["carTemplates"] = ["traffic_car", "traffic_car_hatch", "traffic_car_van"]
    if lights:
        comps["lights"] = list(lights)
    return obj(name, comps=[comps], kids=[obj("W%d" % i, pos=(x, 0.3, z)) for i, (x, z) in enumerate(points)])


def traffic(s, xs, zs, metres_per_car=150, speed=40):
    """Lanes for a street grid (right-hand traffic): both ways round the edge, both ways along
    every inner street, and lights at every inner crossing, the two roads taking turns."""
    if not (has_template("traffic_light") and has_template("traffic_car")):
        return None
    k = 2.5                      # a lane's middle, right of the road's middle
    m = ROAD_W + 4               # inner lanes end short of the edge road's crossings
    x0, x1, z0, z1 = xs[0], xs[-1], zs[0], zs[-1]
    root = "Traffic"
    lights, lanes = [], []
    light_of = {}                # (street, direction) -> light paths
    h = ROAD_W / 2
    for x in xs[1:-1]:
        for z in zs[1:-1]:
            for tag, px, pz, yaw, offset, street in (
                    ("N", x + h + 0.8, z - h - 1.5, 180, 0, ("x", x, "N")),
                    ("S", x - h - 0.8, z + h + 1.5, 0, 0, ("x", x, "S")),
                    ("E", x - h - 1.5, z - h - 0.8, 270, 13, ("z", z, "E")),
                    ("W", x + h + 1.5, z + h + 0.8, 90, 13, ("z", z, "W"))):
                name = "Light_%d_%d_%s" % (x, z, tag)
                entry = obj(name, template="traffic_light", pos=(px, 0, pz), rot=(0, yaw, 0))
                if offset:
                    entry["set"] = {".": {"TrafficLight": {"offset_s": offset}}}
                lights.append(entry)
                light_of.setdefault(street, []).append("%s/Lights/%s" % (root, name))

    def cars_for(points, loop):
        pts = points + ([points[0]] if loop else [])
        length = sum(math.hypot(bx - ax, bz - az) for (ax, az), (bx, bz) in zip(pts, pts[1:]))
        return max(1, int(length // metres_per_car))

    ring_cw = [(x0 + k, z0 + k), (x0 + k, z1 - k), (x1 - k, z1 - k), (x1 - k, z0 + k)]
    ring_ccw = [(x0 - k, z1 + k), (x0 - k, z0 - k), (x1 + k, z0 - k), (x1 + k, z1 + k)]
    lanes.append(lane("RingInner", ring_cw, True, cars=cars_for(ring_cw, True), speed=speed))
    lanes.append(lane("RingOuter", ring_ccw, True, cars=cars_for(ring_ccw, True), speed=speed))
    for x in xs[1:-1]:
        north = [(x + k, z0 + m), (x + k, z1 - m)]
        south = [(x - k, z1 - m), (x - k, z0 + m)]
        lanes.append(lane("North_%d" % x, north, False, light_of.get(("x", x, "N"), []), cars_for(north, False), speed))
        lanes.append(lane("South_%d" % x, south, False, light_of.get(("x", x, "S"), []), cars_for(south, False), speed))
    for z in zs[1:-1]:
        east = [(x0 + m, z - k), (x1 - m, z - k)]
        west = [(x1 - m, z + k), (x0 + m, z + k)]
        lanes.append(lane("East_%d" % z, east, False, light_of.get(("z", z, "E"), []), cars_for(east, False), speed))
        lanes.append(lane("West_%d" % z, west, False, light_of.get(("z", z, "W"), []), cars_for(west, False), speed))
    s.systems.append(obj(root, kids=[obj("Lights", kids=lights), obj("Lanes", kids=lanes)]))
    s.map_marks += [(e["position"][0], e["position"][2], "#e04040") for e in lights[::4]]
    return root + "/Lanes/RingInner"


def route(s, points, checkpoint_every, first_at):
    """A checkpoint run along POINTS: gates every CHECKPOINT_EVERY metres from FIRST_AT on, and
    the finish at the end."""
    s.roads.path(points)
    gates = []
    walked = 0.0
    next_at = first_at
    for (ax, az), (bx, bz) in zip(points, points[1:]):
        length = math.hypot(bx - ax, bz - az)
        yaw = math.degrees(math.atan2(bx - ax, bz - az))
        # No gate in a bend: at least 25 m from either end of a straight.
        next_at = max(next_at, walked + 25)
        while next_at <= walked + length - 25:
            t = (next_at - walked) / length
            gates.append((ax + (bx - ax) * t, az + (bz - az) * t, yaw))
            next_at += checkpoint_every
        walked += length
    (ax, az), (bx, bz) = points[-2], points[-1]
    end_yaw = math.degrees(math.atan2(bx - ax, bz - az))
    fx = bx - math.sin(math.radians(end_yaw)) * 20
    fz = bz - math.cos(math.radians(end_yaw)) * 20
    s.add(obj("Route", kids=[obj("Checkpoint%d" % (i + 1), template="checkpoint_gate", pos=(x, 0, z), rot=(0, yaw, 0))
                             for i, (x, z, yaw) in enumerate(gates)] +
              [obj("Finish", template="finish_gate", pos=(fx, 0, fz), rot=(0, end_yaw, 0),
                   set_={".": {"fin": {"finiss": "Canvas/FinishPanel"}}})]))
    s.map_marks += [(x, z, "#1f9ed1") for x, z, _ in gates] + [(fx, fz, "#ffffff")]
    # Barriers on the outside of every bend keep a late brake out of the fields.
    bends = []
    for (ax, az), (bx, bz), (cx, cz) in zip(points, points[1:], points[2:]):
        ix, iz = (ax - bx), (az - bz)
        ox, oz = (cx - bx), (cz - bz)
        li, lo = math.hypot(ix, iz), math.hypot(ox, oz)
        out_x, out_z = -(ix / li + ox / lo), -(iz / li + oz / lo)
        lo2 = math.hypot(out_x, out_z) or 1
        ex, ez = bx + out_x / lo2 * 11, bz + out_z / lo2 * 11
        bends.append((ex, ez, math.degrees(math.atan2(out_x, out_z)) + 90))
    props(s, "barrier", bends, "BendBarrier")
    return gates


def spawn_coins_along_roads(s, every=48, side=2.5):
    s.coin_spawns(s.roads.points_along(every, offset=every / 3, side=side))


# ---- free roam -------------------------------------------------------------------------------

def free_day():
    s = Scene("free_day", "SerbesGunduz", 7, "day", 1.0, "ambience_countryside")
    ground(s, -450, -450, 450, 450)
    s.roads.grid_roads([-300, 0, 300], [-250, 0, 250])
    # The village at the crossing.
    houses = []
    for i, along in enumerate((-110, -80, -50, 50, 80, 110)):
        for side in (-1, 1):
            houses.append(obj("House", template="building_house", pos=(side * 17, 0, along), rot=(0, 90 if side < 0 else 270, 0)))
            houses.append(obj("House", template="building_house", pos=(along, 0, side * 17), rot=(0, 0 if side < 0 else 180, 0)))
            s.taken += [(side * 17, along), (along, side * 17)]
    s.add(obj("Village", kids=houses))
    s.add(obj("Fields", kids=[
        pad("Wheat", "#d8c25a", -150, 125, 220, 180), pad("Ploughed", "#8a6a43", 150, -125, 220, 180),
        pad("Meadow", "#86b85a", -150, -125, 220, 180),
        obj("Lake", pos=(160, 0.02, 130), scale=(110, 0.04, 90), comps=[mesh("cylinder", "#3f7fb8", "Water", shadows=False)])]))
    trees(s, 140, (-440, -440, 440, 440))
    woods(s, 320, 160)
    props(s, "hay_bale", [(-120 + i * 6, -70, 0) for i in range(6)], "HayBale")
    props(s, "fence", [(-40, -160 + i * 10.2, 0) for i in range(8)] + [(40, -160 + i * 10.2, 0) for i in range(8)], "Fence")
    props(s, "ramp", [(300, -120, 0), (-300, 120, 180), (160, 0, 90)], "Ramp")
    road_signs(s)
    # A guard rail along the lake's near shore.
    guard_rails(s, 105, 80, 215, 80, 0)
    # Fields fenced along the roads.
    props(s, "fence", [(-255 + i * 10.2, 38, 90) for i in range(21)] + [(45 + i * 10.2, -38, 90) for i in range(21)] +
          [(-255 + i * 10.2, -38, 90) for i in range(21)], "FieldFence")
    # The Phantom waits on a rise in the far corner, off every road: up the slope and into the light.
    s.add(obj("Lookout", kids=[
        obj("Rise", pos=(-395, 2, -395), scale=(40, 4, 40), comps=[mesh("box", "#7c9d58", "Grass"), box()]),
        slope("Climb", -395, -357, 180, 34, 4, width=9),
        obj("PhantomBeacon", template="unlock_beacon", pos=(-395, 4, -400)),
    ]))
    spawn_coins_along_roads(s)
    s.spawn, s.spawn_yaw = (0, 0.6, -215), 0
    coin_line(s, 0, -215, 0)
    return s, 16


def free_night():
    s = Scene("free_night", "SerbesGece", 8, "night", 1.0, "ambience_night")
    ground(s, -300, -300, 300, 300, "#2f3a30")
    grid_city(s, [-240, -120, 0, 120, 240], [-240, -120, 0, 120, 240],
              ["building_block", "building_tower", "building_shop"], parks={(2, 2), (0, 3)})
    lamps(s, every=32)
    parked_cars(s, 18)
    spawn_coins_along_roads(s, every=40)
    s.spawn, s.spawn_yaw = (-240, 0.6, -200), 0
    # Two police cars drive round the park until they see the player.
    k = 2.5
    beat = [(0 + k, 0 + k), (0 + k, 120 - k), (120 - k, 120 - k), (120 - k, 0 + k)]
    s.systems.append(obj("Patrol", kids=[lane("Beat", beat, True, cars=0, speed=35)]))
    police(s, [(k, 40, 0), (120 - k, 80, 180)], patrol="Patrol/Beat")
    return s, 18


def free_snow():
    s = Scene("free_snow", "SerbesGunduzKar", 9, "snow", 0.45, "ambience_wind")
    ground(s, -360, -360, 360, 360)
    valley = [(0, -300), (150, -250), (260, -120), (280, 60), (180, 220), (20, 290), (-160, 240), (-270, 90),
              (-260, -100), (-150, -240)]
    s.roads.path(valley, closed=True)
    s.roads.straight((-270, 90), (280, 60), trim_start=ROAD_W / 2, trim_end=ROAD_W / 2)
    # The village on the valley road.
    cabins = []
    for i, x in enumerate(range(-200, 221, 42)):
        z = 90 + (60 - 90) * (x + 270) / 550
        for side in (-1, 1):
            cabins.append(obj("Cabin", template="building_house", pos=(x, 0, z + side * 16), rot=(0, 0 if side > 0 else 180, 0)))
            s.taken.append((x, z + side * 16))
    s.add(obj("Village", kids=cabins))
    s.add(pad("FrozenLake", "#cfe9f5", -20, -120, 150, 90, mat="Ice"))
    s.taken += [(-20 + dx, -120 + dz) for dx in range(-70, 71, 20) for dz in range(-40, 41, 20)]
    trees(s, 220, (-350, -350, 350, 350), kind="pine_snowy", spacing=6)
    woods(s, 260, 0, kind="pine_snowy")
    props(s, "snowman", [(-30, 40, 180), (60, 110, 200), (-120, 150, 160), (210, 30, 250)], "Snowman")
    props(s, "ramp", [(268, -30, 355)], "Ramp")
    road_signs(s)
    snow_banks(s)
    spawn_coins_along_roads(s)
    s.spawn, s.spawn_yaw = (20, 0.6, -293), math.degrees(math.atan2(150, 50))
    return s, 15


def free_rain():
    s = Scene("free_rain", "SerbesGunduzYagmur", 10, "rain", 0.7, "ambience_rain")
    s.low_side = "east"   # the sea
    ground(s, -320, -420, 205, 420)
    s.add(obj("Sea", pos=(420, -0.6, 0), scale=(430, 0.2, 900), comps=[mesh("box", "#2c5b78", "Water", shadows=False)]))
    town_streets(s, [-200, 0, 170], [-400, -300, -100, 100, 300, 400])
    kids = []
    for za, zb in ((-300, -100), (-100, 100), (100, 300)):
        kids += block_buildings(s, 5, za + 5, 165, zb - 5, ["building_warehouse", "building_shop", "building_block"])
        kids += block_buildings(s, -195, za + 5, -5, zb - 5, ["building_house", "building_shop"])
    s.add(obj("Town", kids=kids))
    # The harbour: containers on the quay and a barrier along the water.
    boxes = [(185, -380 + i * 8, 0) for i in range(5)] + [(185, 330 + i * 8, 0) for i in range(4)]
    props(s, "container", boxes, "Container")
    s.add(obj("Quay", pos=(203, 0.5, 0), scale=(1.2, 1, 838), comps=[mesh("box", "#a9a49a", "Concrete"), box()],
              kids=[part("Stripe", "box", "#d23a2e", (0, 0.3, 0), (1.02, 0.15, 1.0), shadows=False)]))
    s.add(obj("Lighthouse", pos=(190, 0, 405), comps=[box((4, 24, 4), (0, 12, 0))], kids=[
        part("Tower", "cylinder", "#f2f2f2", (0, 11, 0), (4, 22, 4)),
        part("Band", "cylinder", "#c93a32", (0, 15, 0), (4.1, 3, 4.1)),
        part("Lamp", "sphere", "#fff3c4", (0, 23, 0), (2.2, 2.2, 2.2))]))
    trees(s, 70, (-315, -415, -205, 415))
    woods(s, 60, 60)
    lamps(s, every=44)
    bus_stops(s, every=3)
    parked_cars(s, 24)
    spawn_coins_along_roads(s)
    s.spawn, s.spawn_yaw = (170, 0.6, -360), 0
    return s, 16


# ---- checkpoint runs -------------------------------------------------------------------------

def point_day():
    s = Scene("point_day", "PointGunduz", 4, "day", 1.0, "ambience_countryside")
    ground(s, -500, -500, 500, 500)
    course = [(0, -440), (0, 60), (320, 60), (320, 420), (-260, 420), (-260, -120), (-440, -120), (-440, -440)]
    s.gates = route(s, course, checkpoint_every=260, first_at=200)
    s.add(obj("Fields", kids=[pad("Wheat", "#d8c25a", 160, -200, 260, 420), pad("Meadow", "#86b85a", 30, 250, 520, 300)]))
    trees(s, 170, (-490, -490, 490, 490))
    woods(s, 330, 160)
    props(s, "fence", [(12, -420 + i * 10.2, 0) for i in range(45)], "Fence")
    props(s, "hay_bale", [(40 + i * 5, 30, 90) for i in range(4)], "HayBale")
    road_signs(s)
    farm = [obj("Farmhouse", template="building_house", pos=(-300, 0, 380), rot=(0, 90, 0)),
            obj("Barn", template="building_warehouse", pos=(360, 0, 300), rot=(0, 270, 0))]
    s.add(obj("Farm", kids=farm))
    spawn_coins_along_roads(s, every=60)
    s.spawn, s.spawn_yaw = (0, 0.6, -420), 0
    return s, 12


def point_night():
    s = Scene("point_night", "PointGece", 5, "night", 1.0, "ambience_night")
    ground(s, -260, -260, 260, 260, "#2f3a30")
    # In the park the route runs round, the clock's own volume: a hundred seconds for finding it.
    s.bonus_volume = (-50, 0, -50)
    s.taken.append((-50, -50))
    grid_city(s, [-200, -100, 0, 100, 200], [-200, -100, 0, 100, 200],
              ["building_block", "building_tower", "building_shop"], parks={(1, 1)})
    course = [(-200, -200), (-200, 100), (0, 100), (0, -100), (200, -100), (200, 200), (-100, 200), (-100, 0)]
    # The grid already has these streets; the route only adds its gates.
    gates = []
    walked, next_at = 0.0, 150
    for (ax, az), (bx, bz) in zip(course, course[1:]):
        length = math.hypot(bx - ax, bz - az)
        yaw = math.degrees(math.atan2(bx - ax, bz - az))
        next_at = max(next_at, walked + 25)
        while next_at <= walked + length - 25:
            t = (next_at - walked) / length
            gates.append((ax + (bx - ax) * t, az + (bz - az) * t, yaw))
            next_at += 190
        walked += length
    s.add(obj("Route", kids=[obj("Checkpoint%d" % (i + 1), template="checkpoint_gate", pos=(x, 0, z), rot=(0, yaw, 0))
                             for i, (x, z, yaw) in enumerate(gates)] +
              [obj("Finish", template="finish_gate", pos=(-100, 0, 20), rot=(0, 180, 0),
                   set_={".": {"fin": {"finiss": "Canvas/FinishPanel"}}})]))
    s.map_marks += [(x, z, "#1f9ed1") for x, z, _ in gates] + [(-100, 20, "#ffffff")]
    s.gates = gates
    lamps(s, every=30)
    parked_cars(s, 16)
    spawn_coins_along_roads(s, every=50)
    s.spawn, s.spawn_yaw = (-200, 0.6, -185), 0
    return s, 12


# ---- the drift lot ---------------------------------------------------------------------------

def drift():
    s = Scene("drift", "Drif", 15, "day", 1.0, "ambience_crowd")
    ground(s, -200, -200, 200, 200, "#6b8f4e")
    s.add(pad("Lot", "#45484d", 0, 0, 240, 240, y=0.02, mat="Asphalt"))
    # The lot has no roads; its coin spawn points and minimap strips come from its lanes.
    lanes = [(-100, -100, 100, -100, 12), (100, -100, 100, 100, 12), (100, 100, -100, 100, 12),
             (-100, 100, -100, -100, 12), (0, -100, 0, 100, 12)]
    s.roads.segments += lanes
    # Bare footprints (the lot is all tarmac already): a rescued car is put back on one of them.
    for (ax, az, bx, bz, width) in lanes:
        s.roads.objects.append(obj("Lane", pos=((ax + bx) / 2, 0, (az + bz) / 2),
                                   rot=(0, math.degrees(math.atan2(bx - ax, bz - az)), 0),
                                   scale=(width, 1, math.hypot(bx - ax, bz - az))))
    # The arena's paint: both edges of every lane in white, and red and white kerb bands inside the
    # walls.
    paint = []
    for i, (ax, az, bx, bz, width) in enumerate(lanes):
        length = math.hypot(bx - ax, bz - az)
        yaw = math.degrees(math.atan2(bx - ax, bz - az))
        ux, uz = (bx - ax) / length, (bz - az) / length
        for side in (-1, 1):
            ox, oz = uz * side * (width / 2 - 0.3), -ux * side * (width / 2 - 0.3)
            paint.append(pad("LaneLine%d_%d" % (i, side > 0), "#e8e6dc", (ax + bx) / 2 + ox, (az + bz) / 2 + oz,
                             0.3, length + width, yaw=yaw, y=0.035))
    for i, (x, z, w, d) in enumerate(((0, -119.6, 238, 1.6), (0, 119.6, 238, 1.6), (-119.6, 0, 1.6, 238), (119.6, 0, 1.6, 238))):
        paint.append(pad("Kerb%d" % i, "#ffffff", x, z, w, d, y=0.035, mat="Stripes"))
    s.add(obj("Markings", kids=paint))
    walls = []
    for i, (x, z, w, d) in enumerate(((0, -122, 246, 1.2), (0, 122, 246, 1.2), (-122, 0, 1.2, 246), (122, 0, 1.2, 246))):
        walls.append(obj("Wall%d" % i, pos=(x, 0.6, z), scale=(w, 1.2, d), comps=[mesh("box", "#d9d6cf", "Concrete"), box()]))
    s.add(obj("Walls", kids=walls))
    zones = [(-55, -55), (55, -55), (55, 55), (-55, 55)]
    s.add(obj("DriftZones", kids=[obj("DriftZone%d" % (i + 1), template="drift_zone", pos=(x, 0, z)) for i, (x, z) in enumerate(zones)]))
    points = [(0, -60, 0, 10), (95, 0, 0, 25), (0, 95, 90, 50), (-95, 0, 180, 100), (0, 30, 0, 12.5), (30, -95, 90, 75)]
    gates = []
    for i, (x, z, yaw, pts) in enumerate(points):
        gates.append(obj("PointGate%d" % (i + 1), template="point_gate", pos=(x, 0, z), rot=(0, yaw, 0),
                         set_={".": {"pointText": {"levol": "Canvas/Hud/DriftPoints", "cSayi": pts, "score": "DriftScore"}},
                               "Sign": {"Text3D": {"text": "+%s" % ("%g" % pts)}},
                               "SignBack": {"Text3D": {"text": "+%s" % ("%g" % pts)}}}))
    s.add(obj("PointGates", kids=gates))
    cones = []
    for row, z in enumerate((-20, 20)):
        for i in range(8):
            cones.append(obj("Cone", template="cone", pos=(-42 + i * 12, 0, z + (row * 2 - 1) * 3 * (i % 2))))
    for i in range(10):
        a = math.radians(i * 36)
        cones.append(obj("Cone", template="cone", pos=(55 + math.sin(a) * 6, 0, math.cos(a) * 6)))
    s.add(obj("Cones", kids=cones))
    # The stand, with the sponsors' boards scrolling along its front.
    stand = [obj("Step%d" % i, pos=(0, 0.6 + i * 1.2, -140 - i * 2.5), scale=(120, 1.2 + i * 2.4, 3),
                 comps=[mesh("box", "#9ea3a8", "Concrete"), box()]) for i in range(5)]
    stand.append(obj("Boards", pos=(0, 1.2, -126), scale=(110, 1.4, 0.2),
                     comps=[mesh("box", "#ffffff", "Stripes", shadows=False), {"type": "UvScroll", "scrollSpeed_u": 0.25, "scrollSpeed_v": 0}]))
    s.add(obj("Stand", kids=stand))
    s.map_marks += [(x, z, "#e0338f") for x, z in zones] + [(x, z, "#f2c230") for x, z, _, _ in points]
    s.coin_spawns([(x, z, 0) for x in range(-80, 81, 40) for z in range(-80, 81, 40) if (x, z) != (0, -80)])
    s.spawn, s.spawn_yaw = (0, 0.6, -100), 0
    return s, 10


# ---- the police chase ------------------------------------------------------------------------

def police_town():
    """An open yard in the middle of town: room to flee, and for the police to come at the car
    from every side. The town round it has the streets and the buildings."""
    s = Scene("police", "Polis", 6, "day", 1.0, "ambience_city")
    ground(s, -360, -360, 360, 360, "#7a8a6a")
    s.roads.path([(-230, -230), (-230, 230), (230, 230), (230, -230)], closed=True)
    for x in (-230, 230):
        s.roads.straight((x, 230), (x, 340), trim_start=ROAD_W / 2)
        s.roads.straight((x, -230), (x, -340), trim_start=ROAD_W / 2)
    s.add(pad("Yard", "#54575c", 0, 0, 440, 440, y=0.015, mat="Asphalt"))
    kids = []
    for (xa, za, xb, zb) in ((-350, 240, 350, 350), (-350, -350, 350, -240), (-350, -235, -240, 235), (240, -235, 350, 235)):
        kids += block_buildings(s, xa, za, xb, zb, ["building_block", "building_shop", "building_warehouse"], setback=4)
    s.add(obj("Buildings", kids=kids))
    s.add(obj("Fountain", pos=(0, 0, 40), comps=[{"type": "CapsuleCollider", "radius": 6, "height": 3, "center": [0, 1, 0]}],
              kids=[part("Basin", "cylinder", "#c9c4b8", (0, 0.5, 0), (12, 1, 12)), part("Water", "cylinder", "#4a90c8", (0, 1.02, 0), (11, 0.05, 11)),
                    part("Spout", "cylinder", "#c9c4b8", (0, 2, 0), (1.2, 3, 1.2))]))
    # Cover in the yard: container stacks, barrier rows and ramps to jump over a pursuer.
    props(s, "container", [(-120, 90, 0), (-120, 97, 0), (130, -100, 90), (137, -100, 90), (90, 140, 45), (-80, -150, 135)], "Container")
    props(s, "barrier", [(-60 + i * 3.2, -70, 90) for i in range(12)] + [(70, 20 + i * 3.2, 0) for i in range(12)], "Barrier")
    props(s, "ramp", [(-150, -20, 90), (150, 60, 270), (0, 150, 0), (20, -140, 180)], "Ramp")
    s.add(obj("Screens", kids=[obj("Screen%d" % i, pos=(x, 8, z), rot=(0, yaw, 0), scale=(24, 7, 0.3),
                                   comps=[mesh("box", "#ffffff", "Stripes", shadows=False), {"type": "UvScroll"}])
                               for i, (x, z, yaw) in enumerate(((0, 222, 180), (0, -222, 0)))]))
    s.coin_spawns([(x, z, 0) for x in range(-180, 181, 60) for z in range(-180, 181, 60) if abs(x) + abs(z) > 40] +
                  s.roads.points_along(60, offset=20, side=2.5))
    s.spawn, s.spawn_yaw = (0, 0.6, -40), 0
    police(s, [(-190, -190, 45), (190, -190, 315), (0, 200, 180)])
    return s, 14


# ---- traffic ---------------------------------------------------------------------------------

def traffic_town(key, name, index, condition, grip, ambience, xs, zs, kinds, parks=(), police_spots=()):
    s = Scene(key, name, index, condition, grip, ambience)
    pad_m = 60
    ground(s, xs[0] - pad_m, zs[0] - pad_m, xs[-1] + pad_m, zs[-1] + pad_m)
    grid_city(s, xs, zs, kinds, parks)
    lamps(s, every=34 if condition == "night" else 48)
    bus_stops(s)
    # Fewer at night, when every car by a lamp is drawn on its own.
    parked_cars(s, 20 if s.night else 36)
    spawn_coins_along_roads(s, every=46, side=-2.5)
    ring = traffic(s, xs, zs, speed=35 if condition in ("snow", "rain") else 45)
    # On the edge road's right-hand lane, heading north.
    s.spawn, s.spawn_yaw = (xs[0] + 2.5, 0.6, zs[0] + 35), 0
    police(s, police_spots, patrol=ring)
    return s


def traffic_day():
    s = traffic_town("traffic_day", "TrafikGunduz", 11, "day", 1.0, "ambience_city",
                     [-210, -70, 70, 210], [-210, -70, 70, 210],
                     ["building_block", "building_tower", "building_shop"], parks={(1, 1)},
                     police_spots=[(210 - 2.5, 140, 180)])
    return s, 14


def traffic_night():
    s = traffic_town("traffic_night", "TrafikGece", 12, "night", 1.0, "ambience_night",
                     [-250, 0, 250], [-300, -150, 0, 150, 300],
                     ["building_tower", "building_block", "building_shop"])
    return s, 14


def traffic_snow():
    s = traffic_town("traffic_snow", "TrafikGunduzKar", 13, "snow", 0.45, "ambience_wind",
                     [-150, 0, 150], [-200, 0, 200], ["building_house", "building_shop"], parks={(1, 0)})
    trees(s, 60, (-205, -255, 205, 255), kind="pine_snowy", spacing=8)
    woods(s, 60, 0, kind="pine_snowy")
    return s, 12


def traffic_rain():
    s = traffic_town("traffic_rain", "TrafikGunduzYagmur", 14, "rain", 0.7, "ambience_rain",
                     [-300, -100, 100, 300], [-150, 150], ["building_warehouse", "building_shop"])
    props(s, "container", [(-200 + i * 3, -120, 90) for i in range(6)] + [(200, 100 - i * 7, 0) for i in range(5)], "Container")
    return s, 14


LAYOUTS = [free_day, free_night, free_snow, free_rain, point_day, point_night, drift, police_town,
           traffic_day, traffic_night, traffic_snow, traffic_rain]
