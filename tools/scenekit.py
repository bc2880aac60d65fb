"""Building blocks for the driving scenes: object entries, components, road networks and the
pieces every driving scene shares (the car and its damage rig, coins, the camera, the HUD, the
pause and wreck panels).

Coordinates are metres: +X right (east), +Y up, +Z forward (north). A heading (yaw) is in degrees
clockwise from +Z seen from above, so 90 faces +X.
"""
import json
import math
import os
import random
import re

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), ".."))
CONTENT = os.path.join(ROOT, "content")

# The cars of the garage catalogue, in its order; LoadItem must list them the same way.
CARS = ["car_sprinter", "car_bulldog", "car_comet", "car_tundra",
        "car_vortex", "car_mamba", "car_atlas", "car_phantom"]

COIN_VALUE = 10  # coins one pickup adds to the total the garage spends


def _registered_types():
    """Component names registered by the program, read from its registration functions, so that
    the scenes only name types the game knows (a missing one is a load error)."""
    names = set()
    for folder, _, files in os.walk(os.path.join(ROOT, "src")):
        for f in files:
            if f.endswith(".cpp"):
                text = open(os.path.join(folder, f), encoding="utf-8").read()
                names.update(re.findall(r'types\.add<[\w:]+>\("(\w+)"\)', text))
    # Registration functions that nothing calls yet do not count.
    engine = open(os.path.join(ROOT, "src/engine/engine_types.cpp"), encoding="utf-8").read()
    if "register_render_types" not in engine:
        names -= {"Camera", "Light", "Environment", "ParticleSystem"}
    return names


TYPES = _registered_types()


def has_type(name):
    return name in TYPES


def has_template(name):
    return os.path.exists(os.path.join(CONTENT, "templates", name + ".json"))


def _materials():
    try:
        return set(json.load(open(os.path.join(CONTENT, "materials.json"), encoding="utf-8")))
    except (OSError, ValueError):
        return {"Default"}


MATERIALS = _materials()


def material(name):
    """A surface material when content/materials.json has it, else the plain one tinted."""
    return name if name in MATERIALS else "Default"


# ---- entries --------------------------------------------------------------------------------

def r(v):
    """Rounds numbers so that the files stay small and stable."""
    if isinstance(v, float):
        v = round(v, 3)
        return int(v) if v == int(v) else v
    if isinstance(v, (list, tuple)):
        return [r(x) for x in v]
    return v


def obj(name, pos=None, rot=None, scale=None, tag=None, shown=None, comps=None, kids=None,
        template=None, set_=None):
    o = {"name": name}
    if template:
        o["template"] = template
    if tag:
        o["tag"] = tag
    if shown is not None:
        o["shown"] = shown
    if pos is not None:
        o["position"] = r(list(pos))
    if rot is not None and any(rot):
        o["rotation"] = r(list(rot))
    if scale is not None:
        o["scale"] = r(list(scale))
    if comps:
        o["components"] = comps
    if set_:
        o["set"] = set_
    if kids:
        o["children"] = kids
    return o


def mesh(shape, tint, mat="Default", shadows=True):
    c = {"type": "MeshRenderer", "mesh": shape, "material": material(mat), "tint": tint}
    if not shadows:
        c["cast_shadows"] = False
    return c


def box(size=None, center=None, trigger=False):
    c = {"type": "BoxCollider"}
    if size is not None:
        c["size"] = r(list(size))
    if center is not None:
        c["center"] = r(list(center))
    if trigger:
        c["isTrigger"] = True
    return c


def part(name, shape, tint, pos, scale, rot=None, mat="Default", collide=False, shadows=True):
    """A visible part; with COLLIDE a solid box of the same size."""
    comps = [mesh(shape, tint, mat, shadows)]
    if collide:
        comps.append(box())
    return obj(name, pos=pos, rot=rot, scale=scale, comps=comps)


def light(kind, color, intensity, range_m=None, angle=None, shadows=None):
    c = {"type": "Light", "kind": kind, "color": color, "intensity": intensity}
    if range_m is not None:
        c["range_m"] = range_m
    if angle is not None:
        c["spot_angle_deg"] = angle
    if shadows is not None:
        c["cast_shadows"] = shadows
    return c


def particles(kind, **over):
    c = {"type": "ParticleSystem", "kind": kind}
    c.update(over)
    return c


def label(text, size=40, color=None, align=None):
    c = {"type": "Label", "text": text, "font_size": size}
    if color:
        c["color"] = color
    if align:
        c["align"] = align
    return c


def layout(anchor, pos=(0, 0), size=(100, 100)):
    return {"type": "RectLayout", "anchor": anchor, "position": list(pos), "size": list(size)}


def image(color, blocks=True, fill=None):
    c = {"type": "Image", "color": color}
    if not blocks:
        c["blocks_pointer"] = False
    if fill is not None:
        c["fill_amount"] = fill
    return c


def action(target, component, op, arg=None):
    a = {"target": target, "component": component, "op": op}
    if arg is not None:
        a["arg"] = arg
    return a


def button(name, anchor, pos, size, color, text, actions, text_size=44, shown=None, extra=None, icon=None):
    """A button with its text; with ICON (a picture's name) the picture sits at its left and the
    text beside it."""
    comps = [layout(anchor, pos, size), image(color), {"type": "Button", "on_click": actions}]
    if extra:
        comps += extra
    kids = [obj("Text", comps=[layout("stretch", (0, 0), (0, 0)), label(text, text_size)])]
    if icon:
        side = round(size[1] * 0.56)
        kids = [icon_part(icon, side, size[1])] + [obj("Text", comps=[
            {"type": "RectLayout", "anchor": "stretch", "position": [side // 2 + 8, 0], "size": [-(side + 16), 0]},
            label(text, text_size)])]
    return obj(name, shown=shown, comps=comps, kids=kids)


def icon_part(picture, side, height):
    """A button's icon: PICTURE, SIDE units square, at the left of a button HEIGHT units high."""
    return obj("Icon", comps=[layout("left", ((height - side) // 2 + 6, 0), (side, side)),
                              {"type": "Image", "color": "#ffffff", "picture": picture, "blocks_pointer": False}])


def ui(name, anchor, pos, size, comps=None, kids=None, shown=None):
    return obj(name, shown=shown, comps=[layout(anchor, pos, size)] + (comps or []), kids=kids)


def yaw_vec(yaw):
    a = math.radians(yaw)
    return math.sin(a), math.cos(a)


# ---- road networks --------------------------------------------------------------------------

ROAD_W = 10.0     # metres, two lanes
TILE = 60.0       # length of one straight road piece


class Roads:
    """Collects road segments and junctions, lays the tiles, and knows where spawn points, lamps
    and the minimap's strips go."""

    def __init__(self):
        self.segments = []   # (x0, z0, x1, z1, width)
        self.junctions = []  # (x, z, size)
        self.objects = []
        # In a town the streets have kerbs and pavements, and the crossings zebras and stop lines.
        self.town = False
        self.dressing = []   # the pavements' corners and the crossings' paint, beside the road pieces
        self.country = []    # the junctions out of town, which take country paint once every road is in

    def straight(self, a, b, width=ROAD_W, trim_start=0.0, trim_end=0.0):
        """A road from point A to point B (x, z); trims leave room for junction tiles."""
        (x0, z0), (x1, z1) = a, b
        dx, dz = x1 - x0, z1 - z0
        length = math.hypot(dx, dz)
        ux, uz = dx / length, dz / length
        x0, z0 = x0 + ux * trim_start, z0 + uz * trim_start
        x1, z1 = x1 - ux * trim_end, z1 - uz * trim_end
        length -= trim_start + trim_end
        yaw = math.degrees(math.atan2(ux, uz))
        n = max(1, round(length / TILE))
        piece = length / n
        for i in range(n):
            cx = x0 + ux * piece * (i + 0.5)
            cz = z0 + uz * piece * (i + 0.5)
            self.objects.append(obj("Road", template="road_street" if self.town else "road_straight",
                                    pos=(cx, 0, cz), rot=(0, yaw, 0),
                                    scale=(width / ROAD_W, 1, piece / TILE)))
        self.segments.append((x0, z0, x1, z1, width))

    def grid_roads(self, xs, zs, width=ROAD_W):
        """A street grid: roads along every X of XS and every Z of ZS, junction tiles where they
        cross and at the corners."""
        half = width / 2
        for x in xs:
            for z0, z1 in zip(zs, zs[1:]):
                self.straight((x, z0), (x, z1), width, half, half)
        for z in zs:
            for x0, x1 in zip(xs, xs[1:]):
                self.straight((x0, z), (x1, z), width, half, half)
        for x in xs:
            for z in zs:
                self.junction((x, z), width)

    def path(self, points, width=ROAD_W, closed=False):
        """A road through POINTS with a junction tile at every bend."""
        pts = list(points) + ([points[0]] if closed else [])
        half = width / 2
        for i, (a, b) in enumerate(zip(pts, pts[1:])):
            first, last = i == 0 and not closed, i == len(pts) - 2 and not closed
            self.straight(a, b, width, 0 if first else half, 0 if last else half)
        bends = pts[1:-1] if not closed else pts[:-1]
        for p in bends:
            self.junction(p, width)

    def junction(self, p, size=ROAD_W):
        self.objects.append(obj("Junction", template="road_junction", pos=(p[0], 0, p[1]),
                                scale=(size / ROAD_W, 1, size / ROAD_W)))
        self.junctions.append((p[0], p[1], size))
        if self.town and size == ROAD_W:
            self.dress_junction(p)
        elif size == ROAD_W:
            self.country.append(p)

    def arms(self, p):
        """The headings (0, 90, 180, 270) of the streets that leave the junction at P."""
        out = set()
        half = ROAD_W / 2
        for (x0, z0, x1, z1, _w) in self.segments:
            for (ax, az), (bx, bz) in (((x0, z0), (x1, z1)), ((x1, z1), (x0, z0))):
                if math.hypot(ax - p[0], az - p[1]) < half + 0.5:
                    yaw = round(math.degrees(math.atan2(bx - ax, bz - az))) % 360
                    if yaw % 90 == 0:
                        out.add(yaw)
        return out

    def dress_junction(self, p):
        """A town crossing: a zebra and a stop line across every street that leaves it, and the
        pavement carried across where none does (the streets' own pavements meet at its corners)."""
        arms = self.arms(p)
        for yaw in (0, 90, 180, 270):
            piece = "crossing" if yaw in arms else "pavement_end"
            self.dressing.append(obj("Crossing" if yaw in arms else "PavementEnd", template=piece,
                                     pos=(p[0], 0, p[1]), rot=(0, yaw, 0)))

    def country_arms(self, p):
        """The roads that leave the junction at P, at any heading: (unit vector out, where the
        road's tile begins in metres from P, the road's length), in the order of their headings."""
        out = []
        for (x0, z0, x1, z1, _w) in self.segments:
            for (ax, az), (bx, bz) in (((x0, z0), (x1, z1)), ((x1, z1), (x0, z0))):
                d = math.hypot(ax - p[0], az - p[1])
                if d < ROAD_W / 2 + 0.5:
                    length = math.hypot(bx - ax, bz - az)
                    out.append(((bx - ax) / length, (bz - az) / length, d, length))
        return sorted(out, key=lambda a: math.atan2(a[0], a[1]) % (2 * math.pi))

    @staticmethod
    def major_arms(arms):
        """Which of a junction's ARMS (as country_arms gives them) are the major road: the two most
        nearly in line (the longer road where two pairs are as straight); at a bend both arms."""
        if len(arms) <= 2:
            return set(range(len(arms)))
        pairs = [(i, j) for i in range(len(arms)) for j in range(i + 1, len(arms))]

        def rank(ij):
            (ax, az, _d, al), (bx, bz, _e, bl) = arms[ij[0]], arms[ij[1]]
            return round(ax * bx + az * bz, 3), -(al + bl)
        return set(min(pairs, key=rank))

    def minor_mouths(self):
        """Where the minor roads of the junctions out of town begin (x, z, stop): their drivers give
        way, or stop where two roads cross."""
        out = []
        for p in self.country:
            arms = self.country_arms(p)
            major = self.major_arms(arms)
            out += [(p[0] + ux * d, p[1] + uz * d, len(arms) > 3) for k, (ux, uz, d, _l) in enumerate(arms) if k not in major]
        return out

    def finish_country(self):
        """Once every road is in: the tarmac of the junctions out of town where roads meet at a
        slant, and their paint (see country_markings)."""
        for p in self.country:
            arms = self.country_arms(p)
            if all(abs(ux) < 1e-6 or abs(uz) < 1e-6 for ux, uz, _d, _l in arms):
                continue
            # Where roads meet at a slant the square tile leaves notches of verge and sticks out in
            # teeth: a round one as wide as the road instead, and each road carried on to the middle
            # (the asphalt is laid in world metres, so the overlaps do not show).
            for o in self.objects:
                if o.get("template") == "road_junction" and o["position"] == r([p[0], 0, p[1]]):
                    o["template"] = "road_bend"
            for ux, uz, d, _l in arms:
                self.objects.append(obj("Road", template="road_junction", pos=(p[0] + ux * d / 2, 0, p[1] + uz * d / 2),
                                        rot=(0, round(math.degrees(math.atan2(ux, uz)), 3), 0),
                                        scale=(1, 1, round(d / ROAD_W, 3))))
        return self.country_markings()

    def country_markings(self):
        """The paint of the junctions out of town, as a player knows it from country roads: the
        edge lines carried round a bend and along the far side of a T, broken where a side road
        comes in; on the side road a give-way line (a stop line where two roads cross) across the
        lane that comes in; and the centre line stopping short of the junction, never across it."""
        out = []
        edge = ROAD_W / 2 - 0.4   # as the road tiles' edge lines (tools/modelkit/street.py)

        def strip(name, a, b, width, beyond_b=0.0):
            """A line WIDTH wide from A to B (x, z), carried BEYOND_B metres past B."""
            (ax, az), (bx, bz) = a, b
            length = math.hypot(bx - ax, bz - az)
            if length < 0.05:
                return
            ux, uz = (bx - ax) / length, (bz - az) / length
            bx, bz = bx + ux * beyond_b, bz + uz * beyond_b
            out.append(obj(name, template="paint_strip", pos=(round((ax + bx) / 2, 3), 0, round((az + bz) / 2, 3)),
                           rot=(0, round(math.degrees(math.atan2(ux, uz)), 3), 0),
                           scale=(width, 1, round(length + beyond_b, 3))))

        for p in self.country:
            arms = self.country_arms(p)
            if len(arms) < 2:
                continue
            major = self.major_arms(arms)
            for k, (ux, uz, d, _l) in enumerate(arms):
                # The next arm round (to the right of this one, seen leaving the junction).
                n = (k + 1) % len(arms)
                vx, vz, e, _m = arms[n]
                if k in major and n in major:
                    # This arm's right edge line and the next one's left meet: round the corner.
                    a = (p[0] + ux * d + uz * edge, p[1] + uz * d - ux * edge)
                    b = (p[0] + vx * e - vz * edge, p[1] + vz * e + vx * edge)
                    cross = ux * vz - uz * vx
                    if abs(cross) < 0.05:
                        strip("EdgeLine", a, b, 0.15)
                        continue
                    # Where the two lines, followed into the junction, meet.
                    t = ((b[0] - a[0]) * vz - (b[1] - a[1]) * vx) / (-ux * vz + uz * vx)
                    s = ((b[0] - a[0]) * uz - (b[1] - a[1]) * ux) / (-ux * vz + uz * vx)
                    if t < 0 or s < 0:
                        continue   # a sharp bend: the roads' own lines already cross
                    x = (a[0] - ux * t, a[1] - uz * t)
                    # Each piece carried half a line's width past the corner, so that it is square.
                    strip("EdgeLine", a, x, 0.15, beyond_b=0.075)
                    strip("EdgeLine", b, x, 0.15, beyond_b=0.075)
            if len(arms) == 2:
                continue
            stop = len(arms) > 3
            for k, (ux, uz, d, _l) in enumerate(arms):
                if k in major:
                    continue
                yaw = round(math.degrees(math.atan2(ux, uz)), 3)
                mouth = (p[0] + ux * d, p[1] + uz * d)
                if not stop:
                    out.append(obj("GiveWay", template="give_way", pos=(mouth[0], 0, mouth[1]), rot=(0, yaw, 0)))
                    continue
                # A stop line across the lane coming in (left of the road seen leaving: the traffic
                # keeps right), and the centre line's last dash up to it.
                def at(along, across):
                    return (mouth[0] + ux * along + uz * across, mouth[1] + uz * along - ux * across)
                strip("StopLine", at(0.35, -edge + 0.075), at(0.35, -0.1), 0.3)
                strip("CentreLine", at(0.5, 0), at(4.5, 0), 0.1)
        return out

    def points_along(self, every, offset=0.0, side=0.0, skip_ends=15.0):
        """Points every EVERY metres along the roads, SIDE metres right of the middle, with
        their heading."""
        out = []
        for (x0, z0, x1, z1, _w) in self.segments:
            length = math.hypot(x1 - x0, z1 - z0)
            ux, uz = (x1 - x0) / length, (z1 - z0) / length
            yaw = math.degrees(math.atan2(ux, uz))
            d = skip_ends + offset
            while d <= length - skip_ends:
                out.append((x0 + ux * d + uz * side, z0 + uz * d - ux * side, yaw))
                d += every
        return out

    def near_road(self, x, z, margin):
        for (x0, z0, x1, z1, w) in self.segments:
            if _dist_to_segment(x, z, x0, z0, x1, z1) < w / 2 + margin:
                return True
        for (jx, jz, s) in self.junctions:
            if abs(x - jx) < s / 2 + margin and abs(z - jz) < s / 2 + margin:
                return True
        return False

    def bounds(self):
        xs = [v for s in self.segments for v in (s[0], s[2])]
        zs = [v for s in self.segments for v in (s[1], s[3])]
        return min(xs), min(zs), max(xs), max(zs)


def _dist_to_segment(px, pz, x0, z0, x1, z1):
    dx, dz = x1 - x0, z1 - z0
    ll = dx * dx + dz * dz
    t = 0 if ll == 0 else max(0, min(1, ((px - x0) * dx + (pz - z0) * dz) / ll))
    return math.hypot(px - (x0 + t * dx), pz - (z0 + t * dz))


def scatter(rng, count, area, roads, margin, taken, spacing):
    """Up to COUNT points in AREA (x0, z0, x1, z1) away from roads and from each other."""
    out = []
    tries = 0
    while len(out) < count and tries < count * 40:
        tries += 1
        x = rng.uniform(area[0], area[2])
        z = rng.uniform(area[1], area[3])
        if roads.near_road(x, z, margin):
            continue
        if any(math.hypot(x - tx, z - tz) < spacing for tx, tz in taken):
            continue
        taken.append((x, z))
        out.append((x, z))
    return out


# ---- shared scene parts ---------------------------------------------------------------------

class Scene:
    """One driving scene being put together."""

    def __init__(self, key, name, index, condition, grip, ambience):
        self.key, self.name, self.index = key, name, index
        self.condition = condition      # day, night, snow, rain
        self.grip = grip
        self.ambience = ambience
        self.rng = random.Random(key)   # the same layout every time the tool runs
        self.roads = Roads()
        self.world = []      # ground, buildings, props
        self.spawn_points = []
        self.hud_extra = []  # checkpoint and drift labels, panels
        self.panels = []
        self.systems = []    # countdown, police, traffic
        self.taken = []      # places already used by scattered things
        self.lamp_spots = []  # where the street lamps stand
        self.map_bounds = None
        self.map_marks = []   # (x, z, colour) dots on the minimap: checkpoints, the finish

    @property
    def night(self):
        return self.condition == "night"

    @property
    def engine_off(self):
        return self.index >= 7

    def add(self, *entries):
        self.world.extend(entries)

    def coin_spawns(self, points):
        for i, (x, z, yaw) in enumerate(points):
            self.spawn_points.append(obj("SpawnPoint%d" % i, tag="SpawnPoint", pos=(x, 1.0, z), rot=(0, yaw, 0)))
