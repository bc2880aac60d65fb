#!/usr/bin/env python3
"""Writes the car models (content/cars/*.glb): the eight cars of the garage, the traffic cars and
the police car; and the trees, bushes, street lamps and road paint of the driving scenes (content/props/*.glb). The game reads only the .glb files; run this again after changing a shape:

    python3 tools/make_models.py            # write every model, and say its triangles per level
    python3 tools/make_models.py --check    # fail if the files in content/cars differ from a fresh run

See tools/modelkit/README.md for the node names the game finds."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))

from modelkit.cars import (AMBER, TRIM, Material, Node, CarShape, car, merge, moved,  # noqa: E402
                           rounded_box)
from modelkit.glb import Mesh  # noqa: E402
from modelkit.glb import write_glb  # noqa: E402
from modelkit.parked import parked  # noqa: E402
from modelkit.plants import PLANTS  # noqa: E402
from modelkit.street import STREET  # noqa: E402

CONTENT = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "content")
OUT = os.path.join(CONTENT, "cars")
PROPS = os.path.join(CONTENT, "props")  # trees, bushes, street lamps, the roads' paint

# The garage's catalogue, one silhouette each.
CARS = {
    # Small, free: a short hatchback with a steep tail.
    "sprinter": CarShape("sprinter", 3.8, 1.74, 2.45, 0.31, clearance=0.17, plan=5,
                     belt=[(-1.9, 0.86), (-1.6, 0.95), (0.8, 0.93), (1.45, 0.82), (1.9, 0.64)],
                     cabin=(-1.72, -1.45, 0.2, 1.0),
                     roof=[(-1.72, 0.95), (-1.45, 1.44), (-0.9, 1.48), (0.2, 1.46), (1.0, 0.93)],
                     spoiler_z=-1.55),
    # The free workhorse: a pickup with a cab and an open bed.
    "bulldog": CarShape("bulldog", 5.0, 1.96, 3.1, 0.38, clearance=0.28, plan=7, flare=0.03, tyre_w=0.28,
                    belt=[(-2.5, 1.02), (-2.35, 1.1), (1.0, 1.1), (1.7, 1.05), (2.5, 0.84)],
                    cabin=(-0.72, -0.66, 0.35, 1.05),
                    roof=[(-0.72, 1.1), (-0.66, 1.84), (0.35, 1.86), (1.05, 1.1)],
                    bed=(-2.38, -0.76, 0.66), spoiler_z=-0.9),
    # A family saloon with a proper boot.
    "comet": CarShape("comet", 4.5, 1.8, 2.7, 0.32, clearance=0.16, plan=4.5,
                  belt=[(-2.25, 0.8), (-1.95, 0.93), (-1.2, 0.95), (1.0, 0.9), (1.7, 0.8), (2.25, 0.6)],
                  cabin=(-1.5, -0.9, 0.35, 1.1),
                  roof=[(-1.5, 0.95), (-0.9, 1.38), (0.35, 1.42), (1.1, 0.9)]),
    # An off-roader: tall, square, on big tyres, with a bull bar and a roof rack.
    "tundra": CarShape("tundra", 4.5, 1.92, 2.7, 0.4, clearance=0.32, plan=7, flare=0.05, tyre_w=0.3,
                   belt=[(-2.25, 1.04), (-2.1, 1.12), (1.2, 1.12), (1.8, 1.08), (2.25, 0.9)],
                   cabin=(-2.06, -1.9, 0.55, 1.2),
                   roof=[(-2.06, 1.12), (-1.95, 1.9), (0.55, 1.92), (1.2, 1.12)],
                   inset=0.07, tumble=0.1, bullbar=True, roof_rack=True, spoiler_z=-1.95),
    # A sports coupé: low, with a long rear window and a short tail.
    "vortex": CarShape("vortex", 4.4, 1.9, 2.6, 0.33, clearance=0.13, plan=3.5, flare=0.02, tyre_w=0.26,
                   belt=[(-2.2, 0.76), (-1.9, 0.86), (-0.8, 0.88), (0.8, 0.78), (1.6, 0.68), (2.2, 0.5)],
                   cabin=(-1.55, -0.6, 0.15, 1.0),
                   roof=[(-1.55, 0.86), (-0.6, 1.25), (0.15, 1.28), (1.0, 0.8)], tumble=0.22, two_door=True),
    # The muscle car: a long bonnet, a short cabin set back, wide hips.
    "mamba": CarShape("mamba", 4.9, 1.92, 2.85, 0.34, clearance=0.15, plan=6, flare=0.06, tyre_w=0.3,
                  belt=[(-2.45, 0.84), (-2.2, 0.93), (-0.4, 0.95), (1.8, 0.93), (2.45, 0.8)],
                  cabin=(-1.55, -1.0, -0.2, 0.55),
                  roof=[(-1.55, 0.94), (-1.0, 1.32), (-0.2, 1.34), (0.55, 0.95)], nose_drop=0.02,
                  two_door=True, stripes="#f2f2f2", scoop=True),
    # A big van with windows all along.
    "atlas": CarShape("atlas", 5.2, 2.0, 3.3, 0.36, clearance=0.2, plan=8, tyre_w=0.26,
                  belt=[(-2.6, 1.08), (-2.45, 1.14), (1.3, 1.1), (1.9, 1.0), (2.6, 0.8)],
                  cabin=(-2.5, -2.44, 1.5, 2.15),
                  roof=[(-2.5, 1.14), (-2.44, 2.12), (1.5, 2.14), (2.15, 1.08)], inset=0.04, tumble=0.07,
                  spoiler_z=-2.4),
    # The supercar nobody sells: very low and wide, the cabin far forward.
    "phantom": CarShape("phantom", 4.6, 2.05, 2.7, 0.34, clearance=0.11, plan=3.2, flare=0.05, tyre_w=0.3,
                    axle_shift=-0.1,
                    belt=[(-2.3, 0.8), (-1.9, 0.9), (-0.6, 0.86), (0.7, 0.68), (1.6, 0.58), (2.3, 0.42)],
                    cabin=(-1.3, -0.5, 0.2, 1.05),
                    roof=[(-1.3, 0.88), (-0.5, 1.13), (0.2, 1.15), (1.05, 0.7)], tumble=0.26, exhausts=4,
                    two_door=True, intakes=True),
}

# Traffic: cheaper levels (lod0 is the player's lod1; lod2 the coarsest, for a far street), one
# rim, no spoilers.
TRAFFIC = {
    "traffic_saloon": CARS["comet"],
    "traffic_hatch": CARS["sprinter"],
    "traffic_van": CARS["atlas"],
}
TRAFFIC_LEVELS = (1, 2, 3)

POLICE_BLUE = Material("police_livery", "#12306e", metallic=0.3, roughness=0.35, clearcoat=1.0)
BAR_RED = Material("lightbar_red", "#ff2020", roughness=0.2, emissive="#ff1010", emissive_strength=8.0)
BAR_BLUE = Material("lightbar_blue", "#2050ff", roughness=0.2, emissive="#1a40ff", emissive_strength=8.0)
BAR_OFF_RED = Material("lightbar_red_off", "#5a1414", roughness=0.2)
BAR_OFF_BLUE = Material("lightbar_blue_off", "#142050", roughness=0.2)


POLICE_SHAPE = CarShape("police", 4.6, 1.84, 2.75, 0.33, clearance=0.17, plan=4.5, livery=True,
                   belt=[(-2.3, 0.82), (-2.0, 0.95), (-1.2, 0.97), (1.0, 0.92), (1.7, 0.82), (2.3, 0.62)],
                   cabin=(-1.5, -0.9, 0.35, 1.1),
                   roof=[(-1.5, 0.97), (-0.9, 1.42), (0.35, 1.46), (1.1, 0.92)])


def police():
    shape = POLICE_SHAPE
    zm = -0.25
    y = shape.roof_y(zm) + 0.02
    bar = Node("lightbar", [(rounded_box(0.6, 0.04, 0.14, 0.3, 12, 6), TRIM)], t=(0, y, zm))
    bar.add(Node("lightbar_red_off", [(moved(rounded_box(0.26, 0.05, 0.12, 0.3, 10, 6), (-0.3, 0.06, 0)), BAR_OFF_RED)]),
            Node("lightbar_blue_off", [(moved(rounded_box(0.26, 0.05, 0.12, 0.3, 10, 6), (0.3, 0.06, 0)), BAR_OFF_BLUE)]),
            Node("lightbar_red", [(moved(rounded_box(0.265, 0.055, 0.125, 0.3, 10, 6), (-0.3, 0.06, 0)), BAR_RED)]),
            Node("lightbar_blue", [(moved(rounded_box(0.265, 0.055, 0.125, 0.3, 10, 6), (0.3, 0.06, 0)), BAR_BLUE)]))
    return car(shape, TRAFFIC_LEVELS, rims=False, with_spoilers=False, livery=POLICE_BLUE, extra=[bar])


SHOW_FLOOR = Material("showroom_floor", "#1e2024", metallic=0.0, roughness=0.12, clearcoat=1.0)
SHOW_WALL = Material("showroom_wall", "#3a3d44", roughness=0.6)
SHOW_STRIP = Material("showroom_light", "#ffffff", roughness=0.4, emissive="#f2f6ff", emissive_strength=5.0)
SHOW_RING = Material("showroom_ring", "#d8dbe0", metallic=0.9, roughness=0.1)


def showroom():
    """The garage's room: a round floor that curves up into a low wall (no corner to catch the
    eye), slim light columns standing round it against the dark studio sky, and the chrome ring
    round the turntable. Seen from inside, so its faces turn inwards. The wall stays low: above
    it the sky, which costs a software renderer far less to draw than lit walls would."""
    import math
    from modelkit.shapes import cross, lathe, sub, turned_z
    prof = [(0.0, 0.0), (6.0, 0.0), (10.5, 0.0)]
    for k in range(1, 7):  # the cove: a quarter circle of 2 m up into the wall
        a = math.pi / 2 * k / 6
        prof.append((10.5 + 2.0 * math.sin(a), 2.0 - 2.0 * math.cos(a)))
    prof += [(12.5, 2.6)]
    # lathe() turns (x, r) about X; here (height, radius) about Y, then inwards.
    room = lathe([(y, r) for r, y in prof], 48)[0]
    room = turned_z(room, math.pi / 2)

    def inward(p, n):
        # Faces and normals turned to the room's inside: up from the floor, in towards the middle.
        want = (-p[0], 0.0, -p[2]) if p[1] > 0.01 else (0.0, 1.0, 0.0)
        return n if n[0] * want[0] + n[1] * want[1] + n[2] * want[2] >= 0 else (-n[0], -n[1], -n[2])
    floor = Mesh()
    wall = Mesh()
    for t in range(0, len(room.idx), 3):
        tri = room.idx[t:t + 3]
        target = floor if max(room.pos[i][1] for i in tri) < 0.01 else wall
        a, b, c = (room.pos[i] for i in tri)
        face = cross(sub(b, a), sub(c, a))
        centre = tuple((a[k] + b[k] + c[k]) / 3 for k in range(3))
        if sum(x * y for x, y in zip(face, inward(centre, face))) < 0 or face != inward(centre, face):
            tri = [tri[0], tri[2], tri[1]]
        base = len(target.pos)
        for i in tri:
            target.vertex(room.pos[i], inward(room.pos[i], room.nrm[i]))
        target.idx += [base, base + 1, base + 2]
    # A band of light along the wall's top, all the way round.
    band = turned_z(lathe([(2.52, 12.42), (2.52, 12.38), (2.64, 12.38), (2.64, 12.42)], 96)[0], math.pi / 2)
    # The chrome ring round the turntable's edge (the turntable's top is 0.2 m above the floor).
    ring = lathe([(-0.05, 3.22), (0.05, 3.22), (0.05, 3.34), (-0.05, 3.34)], 64)[0]
    ring = turned_z(ring, math.pi / 2)
    return [Node("floor", [(floor, SHOW_FLOOR)]), Node("walls", [(wall, SHOW_WALL), (band, SHOW_STRIP)]),
            Node("ring", [(ring, SHOW_RING)], t=(0, 0.1, 0))]


def turned_y_deg(m, deg):
    import math
    from modelkit.shapes import turned_y
    return turned_y(m, math.radians(deg))


def models():
    out = {"showroom": showroom()}
    for name, shape in CARS.items():
        out["car_" + name] = car(shape)
    for name, shape in TRAFFIC.items():
        out[name] = car(shape, TRAFFIC_LEVELS, rims=False, with_spoilers=False)
        # The same car standing at the kerb, its parts baked together.
        out[name.replace("traffic_", "parked_")] = parked(out[name])
    out["police"] = police()
    return out


def triangles(nodes, level):
    """Triangles drawn at LEVEL with every part shown except the hidden variants (rims 1-5, spoilers)."""
    total = 0

    def walk(n, hidden_ok):
        nonlocal total
        if n.name.startswith("spoiler_") or n.name in ("rim_1", "rim_2", "rim_3", "rim_4", "rim_5", "lamp_reverse",
                                                       "lamp_brake"):
            return
        lods = {c.name: c for c in n.children if c.name in ("lod1", "lod2")}
        if level == 0 or not lods:
            total += sum(m.triangles() for m, _ in n.parts)
        for c in n.children:
            if c.name in lods:
                if c.name == "lod%d" % level:
                    total += sum(m.triangles() for m, _ in c.parts)
                continue
            walk(c, hidden_ok)
    for n in nodes:
        walk(n, False)
    return total


def main():
    check = "--check" in sys.argv[1:]
    stale = []
    plants = {name: make() for name, make in {**PLANTS, **STREET}.items()}
    for folder, name, nodes in [(OUT, n, m) for n, m in models().items()] + [(PROPS, n, m) for n, m in plants.items()]:
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, name + ".glb")
        tmp = path + ".new"
        size = write_glb(tmp, nodes)
        old = open(path, "rb").read() if os.path.exists(path) else None
        new = open(tmp, "rb").read()
        if check:
            os.remove(tmp)
            if old != new:
                stale.append(name)
            continue
        os.replace(tmp, path)
        print("content/%s/%s.glb: %d KB, triangles %d / %d / %d" %
              (os.path.basename(folder), name, size // 1024, triangles(nodes, 0), triangles(nodes, 1), triangles(nodes, 2)))
    if stale:
        sys.exit("make_models: out of date: " + ", ".join(stale))


if __name__ == "__main__":
    main()
