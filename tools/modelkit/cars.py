"""The cars: a body lofted through cross-sections along its length from a few profile curves
(bonnet and boot line, roof line, plan shape, wheel arches), glass where the greenhouse has
windows, and the parts every car shares (wheels with six rim styles, seven spoilers, lamps,
plates, mirrors, grille, exhausts), placed on each car's own surface."""
import math

from .glb import Material, Mesh, Node
from .shapes import (box, cylinder_x, cylinder_z, grid_surface, lathe, merge, mirrored_x, moved,
                     rounded_box, scaled, smooth, turned_x)

# ---- materials ---------------------------------------------------------------------------------
# "paint" and "glass" are the model's own stand-ins; the game puts the shared body paint and window
# tint in their place on the player's car.
PAINT = Material("paint", "#c8ccd2", metallic=0.0, roughness=0.3, clearcoat=1.0)
GLASS = Material("glass", "#202830", metallic=0.0, roughness=0.05, alpha=0.55)
TRIM = Material("trim", "#1c1e22", roughness=0.7)
RUBBER = Material("tyre", "#17181b", roughness=0.92)
SIDEWALL = Material("sidewall", "#232428", roughness=0.85)
CHROME = Material("chrome", "#e8ebef", metallic=1.0, roughness=0.08)
INTERIOR = TRIM  # one dark material for the plastics and the cabin: fewer draws
HEAD = Material("lamp_head", "#f4f6ff", roughness=0.1, emissive="#fff4dc", emissive_strength=2.0)
TAIL = Material("lamp_tail", "#5a0d10", roughness=0.2, emissive="#a01218", emissive_strength=1.0)
BRAKE = Material("lamp_brake", "#ff2a2a", roughness=0.2, emissive="#ff1a1a", emissive_strength=6.0)
REVERSE = Material("lamp_reverse", "#f0f0f0", roughness=0.2, emissive="#ffffff", emissive_strength=4.0)
AMBER = Material("lamp_indicator", "#d07a10", roughness=0.2)  # unlit: the car signals nothing
PLATE = Material("plate", "#f4f4ee", roughness=0.5)
PLATE_BAND = Material("plate_band", "#1d3f9a", roughness=0.5)
GRILLE = TRIM

RIMS = [  # (name, material); metals a little short of pure, so they read under any light
    ("rim_0", Material("rim_silver", "#c4c8cf", metallic=0.8, roughness=0.25)),
    ("rim_1", Material("rim_black", "#2a2c32", metallic=0.5, roughness=0.35)),
    ("rim_2", Material("rim_gold", "#e0ad3c", metallic=0.8, roughness=0.2)),
    ("rim_3", Material("rim_chrome", "#eef1f5", metallic=0.85, roughness=0.05)),
    ("rim_4", Material("rim_red", "#c0262d", metallic=0.4, roughness=0.3, clearcoat=1.0)),
    ("rim_5", Material("rim_bronze", "#9a6a35", metallic=0.8, roughness=0.35)),
]
RIM_HUB = Material("rim_hub", "#3b3f46", metallic=0.8, roughness=0.3)
BRAKE_DISC = Material("brake_disc", "#24262a", metallic=0.6, roughness=0.45)


class CarShape:
    """One car's shape. Lengths in metres; z from the rear (-length/2) to the nose (+length/2)."""

    def __init__(self, name, length, width, wheelbase, wheel_r, track=None, clearance=0.18, **k):
        self.name, self.length, self.width = name, length, width
        self.wheelbase, self.wheel_r = wheelbase, wheel_r
        self.track = track or width - 0.24
        self.clearance = clearance
        self.axle_shift = k.pop("axle_shift", 0.0)  # moves both axles forwards
        self.belt = k.pop("belt")        # [(z, y)] top of the lower body: boot, waist, bonnet
        self.roof = k.pop("roof")        # [(z, y)] the roof line over the greenhouse (None outside it)
        self.cabin = k.pop("cabin")      # (z rear window base, z rear roof end, z windscreen top, z windscreen base)
        self.plan = k.pop("plan", 4.0)   # plan-shape exponent: higher is boxier at the ends
        self.inset = k.pop("inset", 0.1)         # greenhouse base inside the body side
        self.tumble = k.pop("tumble", 0.16)      # the greenhouse narrows this much up to the roof
        self.flare = k.pop("flare", 0.0)         # wider over the wheels (muscle, off-road)
        self.bed = k.pop("bed", None)            # (z from, z to, floor y): an open load bed
        self.tyre_w = k.pop("tyre_w", 0.24)
        self.nose_drop = k.pop("nose_drop", 0.0)
        self.exhausts = k.pop("exhausts", 2)
        self.spoiler_z = k.pop("spoiler_z", None)
        self.bullbar = k.pop("bullbar", False)
        self.roof_rack = k.pop("roof_rack", False)
        self.side_stripe = k.pop("side_stripe", False)
        self.livery = k.pop("livery", False)     # the lower body in its own material (police)
        self.two_door = k.pop("two_door", False)  # one long side window, no B-pillar
        self.stripes = k.pop("stripes", None)     # colour of two racing stripes nose to tail
        self.scoop = k.pop("scoop", False)        # an air scoop on the bonnet
        self.intakes = k.pop("intakes", False)    # air intakes in the flanks ahead of the rear wheels
        assert not k, k

    @property
    def axles(self):
        return (self.axle_shift - self.wheelbase / 2, self.axle_shift + self.wheelbase / 2)

    def half_width(self, z):
        u = min(1.0, abs(z) / (self.length / 2))
        w = self.width / 2 * (1 - u ** self.plan) ** (1 / self.plan)
        for az in self.axles:
            d = (z - az) / (self.wheel_r + 0.25)
            if abs(d) < 1:
                w += self.flare * (1 - d * d) ** 2
        return max(w, 0.004)

    def belt_y(self, z):
        return smooth(self.belt, z)

    def roof_y(self, z):
        zr0, zr1, zf1, zf0 = self.cabin
        if z <= zr0 or z >= zf0:
            return None
        return smooth(self.roof, z)

    def bottom_y(self, z):
        y = self.clearance
        half = self.length / 2
        # Bumpers curve up towards the ends.
        end = max(0.0, (abs(z) - (half - 0.45)) / 0.45)
        y += 0.16 * end ** 2
        for az in self.axles:
            ra = self.wheel_r + 0.05
            if abs(z - az) < ra:
                y = max(y, self.wheel_r + math.sqrt(ra * ra - (z - az) ** 2) * 0.98)
        return min(y, self.belt_y(z) - 0.12)

    def front_z(self, x, y=None):
        """Where the body's nose is at half-width X (the plan shape), a little inside it."""
        lo, hi = 0.0, self.length / 2
        for _ in range(40):
            mid = (lo + hi) / 2
            if self.half_width(mid) > x:
                lo = mid
            else:
                hi = mid
        return lo

    def rear_z(self, x):
        return -self.front_z(x)


# ---- the body loft ------------------------------------------------------------------------------
BAND_LOWER, BAND_DECK, BAND_SIDE, BAND_ROOF = 0, 1, 2, 3


def section(shape, z, detail):
    """The ring of points around the body at Z, and the band of each segment."""
    w = shape.half_width(z)
    y0, y1 = shape.bottom_y(z), shape.belt_y(z)
    roof = shape.roof_y(z)
    if shape.bed and shape.bed[0] < z < shape.bed[1]:
        roof = shape.bed[2]
    wg = max(0.002, w - shape.inset - 0.05 * (1 if roof is None else 0))
    top_rise = 0.0 if roof is None else roof - y1
    h = max(0.02, y1 - y0)
    rb = min(0.12, h * 0.3, w * 0.4)
    rt = min(0.16, h * 0.35, w * 0.35)
    n_arc = 3 if detail == 0 else 2 if detail == 1 else 1
    pts, bands = [], []

    def add(p, band):
        pts.append(p)
        bands.append(band)
    add((0.0, y0), BAND_LOWER)
    add((w * 0.6, y0), BAND_LOWER)
    for k in range(n_arc + 1):
        a = -math.pi / 2 + math.pi / 2 * k / n_arc
        add((w - rb + rb * math.cos(a), y0 + rb + rb * math.sin(a)), BAND_LOWER)
    if detail == 0:
        add((w + 0.006, y0 + rb + (y1 - rt - y0 - rb) * 0.55), BAND_LOWER)
    for k in range(n_arc + 1):
        a = math.pi / 2 * k / n_arc
        add((w - rt + rt * math.cos(a), y1 - rt + rt * math.sin(a)), BAND_DECK if k == n_arc else BAND_LOWER)
    add(((w - rt + wg) / 2, y1 + 0.008), BAND_DECK)
    steps = 3 if detail == 0 else 2 if detail == 1 else 1
    if shape.bed and shape.bed[0] < z < shape.bed[1]:
        # The bed: walls straight down to its floor, and the floor across (as many points as a
        # greenhouse, so that the rings join).
        add((wg, y1 + 0.01), BAND_DECK)
        for k in range(1, steps + 1):
            add((wg - 0.002 * k, y1 + 0.01 + (roof - y1 - 0.01) * k / steps), BAND_DECK)
        add((wg * 0.85 - 0.02, roof), BAND_DECK)
        if detail < 2:
            add((wg * 0.45, roof), BAND_DECK)
        add((0.0, roof), BAND_DECK)
    else:
        wr = max(0.002, wg - shape.tumble * min(1.0, top_rise / 0.35))
        yr = y1 + top_rise
        add((wg, y1 + 0.01), BAND_SIDE)
        for k in range(1, steps + 1):
            t = k / steps
            add((wg + (wr - wg) * t - 0.03 * math.sin(math.pi * t) * min(1, top_rise / 0.3),
                 y1 + 0.01 + (yr - 0.05 * min(1, top_rise / 0.3) - y1 - 0.01) * t), BAND_SIDE if k < steps else BAND_ROOF)
        add((wr * 0.85 - 0.02, yr), BAND_ROOF)
        if detail < 2:
            add((wr * 0.45, yr + 0.015 * min(1, top_rise / 0.2)), BAND_ROOF)
        add((0.0, yr + 0.02 * min(1, top_rise / 0.2)), BAND_ROOF)
    # Mirror to the left side: the ring runs bottom centre, right side, top, left side.
    half = [(x, y) for x, y in pts]
    ring = [(x, y, z) for x, y in half] + [(-x, y, z) for x, y in reversed(half[1:-1])]
    band = bands + list(reversed(bands[1:-1]))
    return ring, band


def stations(shape, detail):
    n = {0: 56, 1: 26, 2: 12, 3: 8}[detail]
    half = shape.length / 2
    zs = []
    for i in range(n + 1):
        t = i / n
        zs.append(-half * math.cos(math.pi * t) * 0.999)  # denser at the ends
    # Sharp steps in the roof line want stations at the cabin's corners.
    zs += [c for c in shape.cabin]
    if shape.bed:
        zs += [shape.bed[0] - 0.005, shape.bed[0] + 0.005, shape.bed[1] - 0.005, shape.bed[1] + 0.005]
    zs = sorted(set(round(z, 4) for z in zs))
    return zs


def body(shape, detail, livery=False):
    """{"paint": Mesh, "glass": Mesh} for the body at a level of detail; with LIVERY the lower
    body is apart as "livery"."""
    zs = stations(shape, detail)
    rings, bands = [], None
    for z in zs:
        r, b = section(shape, z, detail)
        rings.append(r)
        bands = b
    cols = len(rings[0])
    zr0, zr1, zf1, zf0 = shape.cabin
    bpillar = (zr1 + zf1) / 2

    def select(i, j):
        if i < 0:
            return "paint"
        z = (zs[i] + zs[i + 1]) / 2
        band = bands[j] if j < len(bands) else bands[-1]
        nxt = bands[(j + 1) % cols]
        if band == BAND_ROOF and nxt == BAND_ROOF:
            # The roof's outermost segment frames the windows as a pillar.
            edge = j == 0 or bands[j - 1] != BAND_ROOF or bands[(j + 2) % cols] != BAND_ROOF
            if not edge and (zf1 + 0.03 < z < zf0 - 0.03 or zr0 + 0.03 < z < zr1 - 0.03):
                return "glass"
        if band == BAND_SIDE and zr1 - 0.12 < z < zf1 + 0.02 and (shape.two_door or abs(z - bpillar) > 0.05):
            if not (shape.bed and shape.bed[0] - 0.1 < z):
                return "glass"
        if shape.livery and band == BAND_LOWER and shape.clearance + 0.08 < rings[i][j][1] < shape.belt_y(z) - 0.12:
            return "livery"
        return "paint"
    return grid_surface(rings, False, True, select, cap=True)


# ---- parts --------------------------------------------------------------------------------------
def tyre(shape, detail):
    r, w = shape.wheel_r, shape.tyre_w
    seg = {0: 28, 1: 14, 2: 8, 3: 6}[detail]
    inner = r * 0.68
    if detail == 0:
        prof = [(-w / 2 + 0.01, inner), (-w / 2, inner + 0.03), (-w / 2 - 0.006, r * 0.86), (-w / 2 + 0.02, r - 0.01),
                (-w / 4, r), (w / 4, r), (w / 2 - 0.02, r - 0.01), (w / 2 + 0.006, r * 0.86), (w / 2, inner + 0.03),
                (w / 2 - 0.01, inner)]
    elif detail < 3:
        prof = [(-w / 2, inner), (-w / 2, r * 0.9), (-w / 2 + 0.03, r), (w / 2 - 0.03, r), (w / 2, r * 0.9), (w / 2, inner)]
    else:  # far away: a closed wheel, the rim left out
        prof = [(-w / 2, 0.0), (-w / 2, r * 0.9), (-w / 2 + 0.03, r), (w / 2 - 0.03, r), (w / 2, r * 0.9), (w / 2, 0.0)]
    tread = {}

    def select(i, j):
        band = prof[j][1] >= r - 0.011 and prof[j + 1][1] >= r - 0.011
        return "tread" if band else "side"
    parts = lathe(prof, seg, select)
    out = []
    if "tread" in parts:
        t = parts["tread"]
        if detail == 0:
            # Tread blocks: every other segment of the running surface a little lower.
            for k, p in enumerate(t.pos):
                ang = math.atan2(p[2], p[1])
                s = int(((ang + math.pi) / (2 * math.pi)) * seg * 2 + 0.5)
                if s % 4 in (1, 2) and abs(p[0]) < w / 4 + 0.001:
                    f = (r - 0.008) / r
                    t.pos[k] = (p[0], p[1] * f, p[2] * f)
        out.append((t, RUBBER))
    out.append((parts["side"], SIDEWALL))
    return out


def rim(style, shape, detail):
    """Rim STYLE (0-5) facing +X (the right-hand side of the car), as [(Mesh, Material)]."""
    r = shape.wheel_r * 0.66
    w = shape.tyre_w * 0.92
    name, mat = RIMS[style]
    if detail >= 3:
        return []  # the far wheel is closed (see tyre)
    seg = {0: 24, 1: 12, 2: 8, 3: 6}[detail]
    depth = [0.012, 0.01, 0.01, 0.045, 0.012, 0.018][style]  # how far the face sits inside the lip
    # The barrel: the lip, then the inside of the rim back into the wheel (open in the middle, so
    # that the spokes stand against the dark brake disc behind them).
    barrel = lathe([(-w / 2, r), (w / 2 - 0.01, r), (w / 2, r * 0.97), (w / 2 - 0.012, r * 0.9),
                    (w / 2 - depth, r * 0.88), (-w / 2 + 0.02, r * 0.86)], seg)[0]
    disc = lathe([(-w / 2 + 0.03, r * 0.86), (-w / 2 + 0.04, r * 0.8), (-w / 2 + 0.04, r * 0.25),
                  (-w / 2 + 0.03, 0.0)], max(8, seg // 2))[0]
    if detail > 0:
        face = lathe([(w / 2, r), (w / 2 - 0.02, r * 0.2), (w / 2 - 0.02, 0.0)], seg)[0]
        return [(merge(barrel, face), mat)]
    face_x = w / 2 - depth
    hub = lathe([(face_x - 0.03, r * 0.3), (face_x + 0.02, r * 0.28), (face_x + 0.035, r * 0.18),
                 (face_x + 0.04, 0.0)], 16)[0]
    spokes = []

    def spoke(a, width, thick=0.025, inner=0.25, outer=0.9, x=face_x, twist=0.0):
        length = r * (outer - inner)
        m = box(thick, length / 2, width / 2)
        if twist:
            m = turned_x(m, twist)
        m = moved(m, (x, r * (inner + outer) / 2, 0))
        return turned_x(m, a)
    if style == 0:  # five broad spokes
        spokes = [spoke(2 * math.pi * k / 5, r * 0.32) for k in range(5)]
    elif style == 1:  # ten thin spokes
        spokes = [spoke(2 * math.pi * k / 10, r * 0.12) for k in range(10)]
    elif style == 2:  # mesh: two crossed rings of thin spokes
        for k in range(12):
            a = 2 * math.pi * k / 12
            spokes.append(spoke(a, r * 0.07, 0.015, twist=0.5, x=face_x + 0.005))
            spokes.append(spoke(a, r * 0.07, 0.015, twist=-0.5, x=face_x - 0.005))
    elif style == 3:  # deep dish with six short spokes
        spokes = [spoke(2 * math.pi * k / 6, r * 0.2, 0.02, 0.25, 0.62) for k in range(6)]
        spokes.append(lathe([(face_x - 0.01, r * 0.86), (face_x + 0.005, r * 0.84), (face_x + 0.005, r * 0.6),
                             (face_x - 0.01, r * 0.58)], seg)[0])
    elif style == 4:  # three-blade turbine
        spokes = [spoke(2 * math.pi * k / 3, r * 0.42, 0.03, twist=0.9) for k in range(3)]
    else:  # a steel disc with round holes
        disc = lathe([(face_x, r * 0.86), (face_x + 0.012, r * 0.7), (face_x + 0.012, r * 0.3)], seg)[0]
        spokes = [disc]
        for k in range(8):
            a = 2 * math.pi * k / 8
            hole = turned_x(moved(cylinder_x(r * 0.09, 0.004, 8), (face_x + 0.014, r * 0.52, 0)), a)
            spokes.append(hole)
    parts = [(merge(barrel, *spokes), mat)]
    parts.append((hub, RIM_HUB if style not in (3, 5) else mat))
    parts.append((disc, BRAKE_DISC))
    return parts


_SIDES = {}


def side(parts_fn, key, left):
    """PARTS_FN() for the right-hand side, mirrored for the left; made once a key, so that both
    wheels of a side share their meshes."""
    k = key + (left,)
    if k not in _SIDES:
        parts = parts_fn()
        _SIDES[k] = [(mirrored_x(m) if left else m, mat) for m, mat in parts]
    return _SIDES[k]


def wheel(shape, corner, rims=True, levels=(0, 1, 2)):
    """wheel_fl and friends: the tyre and every rim style, each with its levels of detail."""
    left = corner[1] == "l"
    front = corner[0] == "f"
    z = shape.axles[1] if front else shape.axles[0]
    x = shape.track / 2 * (-1 if left else 1)
    n = Node("wheel_" + corner, t=(x, shape.wheel_r, z))
    n.add(with_lods("tyre", lambda d: side(lambda: tyre(shape, d), (shape.name, "tyre", d), left), levels))
    for s in (range(6) if rims else [0]):
        n.add(with_lods(RIMS[s][0], lambda d, s=s: side(lambda: rim(s, shape, d), (shape.name, s, d), left), levels))
    return n


def wing(span, chord, thick, y, z, pitch=0.12):
    """An aerofoil across the car, SPAN wide."""
    prof = [(0.0, 0.0), (0.15, 0.55), (0.4, 0.7), (0.75, 0.45), (1.0, 0.08), (1.0, -0.02), (0.7, -0.15),
            (0.3, -0.2), (0.08, -0.12)]
    rows = []
    for k in range(2):
        x = -span / 2 if k == 0 else span / 2
        ring = []
        for u, v in prof:
            zz = z + chord * (0.5 - u)
            yy = y + thick * v + (u - 0.5) * chord * pitch
            ring.append((x, yy, zz))
        rows.append(ring)
    return grid_surface(rows, False, True, cap=True)[0]


def spoilers(shape):
    """spoiler_1 to spoiler_7 at the back of the boot; painted parts under "paint" children."""
    z = shape.spoiler_z if shape.spoiler_z is not None else shape.rear_z(0.3) + 0.22
    y = shape.belt_y(z)
    w = shape.half_width(z) * 2 - 0.12
    out = []

    def node(i, painted, black):
        n = Node("spoiler_%d" % i, [(m, TRIM) for m in black if m is not None], t=(0, y, z))
        if painted:
            n.add(Node("paint", [(merge(*painted), PAINT)]))
        return n

    def struts(h, x, lean=0.0):
        return [moved(rounded_box(0.02, h / 2, 0.06, 0.4, 8, 6), (sx, h / 2, lean)) for sx in (-x, x)]

    def plates(h, x, zc=0.0, d=0.36):
        return [moved(rounded_box(0.012, h / 2, d / 2, 0.4, 8, 6), (sx, 0, zc)) for sx in (-x, x)]
    # 1: a lip on the boot's edge, in the body colour.
    out.append(node(1, [wing(w * 0.92, 0.16, 0.05, 0.02, -0.02, pitch=0.25)], []))
    # 2: a low wing on two short struts.
    out.append(node(2, [], [wing(w * 0.9, 0.26, 0.05, 0.16, 0.0)] + struts(0.15, w * 0.3)))
    # 3: a high wing in the body colour on black struts.
    out.append(node(3, [wing(w * 0.92, 0.3, 0.06, 0.36, 0.0)], struts(0.35, w * 0.32)))
    # 4: a wide wing with end plates.
    out.append(node(4, [], [wing(w * 1.02, 0.34, 0.06, 0.24, 0.0)] + struts(0.23, w * 0.3) +
                    [moved(m, (0, 0.24, 0)) for m in plates(0.18, w * 0.51)]))
    # 5: a ducktail: the boot's edge swept up, in the body colour.
    duck = wing(w * 0.98, 0.42, 0.09, 0.04, 0.08, pitch=0.32)
    out.append(node(5, [duck], []))
    # 6: a two-element wing.
    out.append(node(6, [], [wing(w * 0.9, 0.28, 0.05, 0.2, 0.02), wing(w * 0.9, 0.18, 0.04, 0.31, -0.1, pitch=0.35)] +
                    struts(0.2, w * 0.3) + [moved(m, (0, 0.25, -0.03)) for m in plates(0.16, w * 0.46, 0, 0.42)]))
    # 7: a tall racing wing on swan-neck struts, with big end plates.
    necks = []
    for sx in (-w * 0.25, w * 0.25):
        necks.append(moved(rounded_box(0.02, 0.26, 0.05, 0.4, 8, 6), (sx, 0.26, 0.06)))
        necks.append(moved(rounded_box(0.02, 0.03, 0.12, 0.4, 8, 6), (sx, 0.52, -0.02)))
    out.append(node(7, [], [wing(w * 1.08, 0.42, 0.07, 0.56, -0.05, pitch=0.16)] + necks +
                    [moved(m, (0, 0.56, -0.05)) for m in plates(0.26, w * 0.54, 0, 0.5)]))
    return out


def lamp(hx, hy, hz, detail=0):
    if detail >= 2:
        return box(hx, hy, hz)
    return rounded_box(hx, hy, hz, 0.3, 10 if detail == 0 else 6, 4)


def lamps(shape, levels=(0, 1, 2)):
    """Head, tail, brake, reverse and indicator lamps, each its own node with coarser levels."""
    nodes = []
    hx = shape.width * 0.13
    xh = shape.half_width(shape.length / 2 - 0.5) * 0.66
    yh = shape.belt_y(shape.length / 2 - 0.25) - 0.1 - shape.nose_drop
    zh = shape.front_z(xh + hx * 0.7)
    xt = shape.half_width(-shape.length / 2 + 0.5) * 0.72
    yt = shape.belt_y(-shape.length / 2 + 0.2) - 0.1
    zt = shape.rear_z(xt + hx * 0.7)

    out = []
    # Both lamps of a pair draw the same mesh (in one instanced draw).
    heads = {d: [(lamp(hx, 0.055, 0.06, d), HEAD)] for d in set(levels)}
    tails = {d: [(lamp(hx * 0.95, 0.06, 0.05, d), TAIL)] for d in set(levels)}
    for sx, nm in ((-1, "l"), (1, "r")):
        n = with_lods("lamp_head_" + nm, lambda d: heads[d], levels)
        n.t = (sx * xh, yh, zh - 0.02)
        out.append(n)
    for sx, nm in ((-1, "l"), (1, "r")):
        n = with_lods("lamp_tail_" + nm, lambda d: tails[d], levels)
        n.t = (sx * xt, yt, zt + 0.02)
        out.append(n)
    # Brake lamps sit over the tail lamps (a little further out) and high in the rear window.
    zr0 = shape.cabin[0]
    ry = shape.roof_y(zr0 + 0.12) or shape.belt_y(zr0)
    brake = [((hx * 0.6, 0.045, 0.05), (sx * (xt + hx * 0.3), yt, zt + 0.012)) for sx in (-1, 1)]
    brake.append(((0.16, 0.018, 0.02), (0, ry - 0.04, zr0 + 0.1)))
    out.append(with_lods("lamp_brake", lambda d: [(merge(*[moved(lamp(*h, detail=d), c) for h, c in brake]), BRAKE)], levels))
    rev = [((hx * 0.28, 0.035, 0.05), (sx * (xt - hx * 0.55), yt, zt + 0.01)) for sx in (-1, 1)]
    out.append(with_lods("lamp_reverse", lambda d: [(merge(*[moved(lamp(*h, detail=d), c) for h, c in rev]), REVERSE)], levels))
    for sx, nm in ((-1, "l"), (1, "r")):
        ind = [((0.05, 0.025, 0.04), (sx * (xh + hx + 0.03), yh - 0.02, shape.front_z(xh + hx + 0.08) - 0.02)),
               ((0.05, 0.025, 0.04), (sx * (xt - hx - 0.02), yt - 0.07, shape.rear_z(xt) + 0.02))]
        out.append(with_lods("lamp_indicator_" + nm,
                             lambda d, ind=ind: [] if d >= 3 else
                             [(merge(*[moved(lamp(*h, detail=d), c) for h, c in ind]), AMBER)], levels))
    return out


def plate(z, y, facing):
    """A plate's board, 52 by 12 cm, with the blue band on the left as the reader sees it."""
    board = box(0.26, 0.06, 0.008)
    # The reader's left: +X for one who faces the car's front, -X for one behind it.
    band = moved(box(0.03, 0.058, 0.002), (0.23 * facing, 0, 0.008 * facing))
    return Node("plate_front" if facing > 0 else "plate_rear", [(board, PLATE), (band, PLATE_BAND)], t=(0, y, z))


def trim(shape, detail):
    """Bumpers, grille, mirrors, exhausts, wheel wells and the cabin's inside, in their materials."""
    parts = {}

    def put(mat, m):
        parts.setdefault(mat.name, (mat, []))[1].append(m)
    half = shape.length / 2
    w = shape.width / 2
    # Wheel wells: dark liners between the tyres, so that nobody sees through the arches.
    for az in shape.axles:
        put(TRIM, moved(box(shape.track / 2 - shape.tyre_w / 2 - 0.02, shape.wheel_r * 0.55, shape.wheel_r + 0.04),
                        (0, shape.wheel_r * 1.2, az)))
    # Bumpers: a dark lower lip at each end.
    for sgn in (1, -1):
        zb = (shape.front_z(w * 0.8) if sgn > 0 else shape.rear_z(w * 0.8)) - sgn * 0.06
        if detail < 3:
            put(TRIM, moved(rounded_box(w * 0.86, 0.05, 0.09, 0.3, 16 if detail == 0 else 8, 6),
                            (0, shape.clearance + 0.1, zb)))
    if detail >= 2:
        return parts
    # Grille between the head lamps.
    yg = shape.belt_y(half - 0.25) - 0.2 - shape.nose_drop
    zg = shape.front_z(w * 0.4) - 0.02
    put(GRILLE, moved(rounded_box(w * 0.42, 0.075, 0.04, 0.3, 12, 6), (0, yg, zg)))
    if detail == 0:
        for k in range(4):
            put(CHROME, moved(box(w * 0.4, 0.006, 0.008), (0, yg - 0.05 + k * 0.033, zg + 0.035)))
    # Mirrors on the doors by the windscreen's foot.
    zf0 = shape.cabin[3]
    ym = shape.belt_y(zf0 - 0.15) + 0.1
    for sx in (-1, 1):
        xm = shape.half_width(zf0 - 0.15) - shape.inset + 0.12
        put(PAINT, moved(rounded_box(0.09, 0.055, 0.05, 0.35, 10, 6), (sx * xm, ym, zf0 - 0.18)))
        put(TRIM, moved(box(0.05, 0.012, 0.02), (sx * (xm - 0.1), ym - 0.02, zf0 - 0.16)))
    # Exhausts under the back.
    zt = shape.rear_z(0.6) + 0.02
    xs = [0.45] if shape.exhausts == 1 else [-0.45, 0.45] if shape.exhausts == 2 else [-0.5, -0.38, 0.38, 0.5]
    for x in xs:
        put(CHROME, moved(cylinder_z(0.045, 0.11, 14), (x * w / 0.9, shape.clearance + 0.1, zt)))
        put(INTERIOR, moved(cylinder_z(0.034, 0.112, 10), (x * w / 0.9, shape.clearance + 0.1, zt)))
    # The cabin's inside: a dark tub and two seats, seen through the glass.
    zr0, zr1, zf1, zf0 = shape.cabin
    yb = shape.belt_y((zr1 + zf1) / 2)
    inner = shape.half_width((zr1 + zf1) / 2) - shape.inset - 0.08
    # The tub stays below the lowest belt over the cabin, so that it never shows through the body.
    low = min(shape.belt_y(zr1 + (zf1 - zr1) * k / 8) for k in range(9)) - 0.03
    put(INTERIOR, moved(box(inner, 0.14, (zf1 - zr1) / 2), (0, low - 0.14, (zr1 + zf1) / 2)))
    zs = zf1 - (zf1 - zr1) * 0.55
    for sx in (-1, 1):
        put(INTERIOR, moved(rounded_box(0.22, 0.28, 0.07, 0.3, 8, 6), (sx * inner * 0.45, yb + 0.12, zs)))
    if shape.bullbar:
        zb = shape.front_z(w * 0.5) + 0.08
        for sx in (-0.45, 0.45):
            put(TRIM, moved(box(0.03, 0.22, 0.03), (sx * w, shape.clearance + 0.3, zb)))
        put(TRIM, moved(box(w * 0.5, 0.03, 0.03), (0, shape.clearance + 0.5, zb)))
        put(TRIM, moved(box(w * 0.55, 0.03, 0.03), (0, shape.clearance + 0.2, zb)))
    if shape.intakes and detail < 2:
        zi = shape.axles[0] + shape.wheel_r + 0.45
        yi = (shape.bottom_y(zi) + shape.belt_y(zi)) / 2
        for sx in (-1, 1):
            put(TRIM, moved(rounded_box(0.04, 0.1, 0.28, 0.3, 8, 6), (sx * (shape.half_width(zi) - 0.015), yi, zi)))
    if shape.roof_rack:
        zm = (zr1 + zf1) / 2
        ry = shape.roof_y(zm) + 0.06
        rw = shape.half_width(zm) - shape.inset - shape.tumble - 0.06
        for sx in (-1, 1):
            put(TRIM, moved(box(0.02, 0.02, (zf1 - zr1) / 2), (sx * rw, ry, zm)))
        for k in range(3):
            put(TRIM, moved(box(rw, 0.015, 0.02), (0, ry, zr1 + 0.15 + k * (zf1 - zr1 - 0.3) / 2)))
    return parts


def with_lods(name, make, levels):
    """Node NAME drawing MAKE(levels[0]), with lod1 and lod2 children of the coarser ones."""
    n = Node(name, make(levels[0]))
    n.add(Node("lod1", make(levels[1])), Node("lod2", make(levels[2])))
    return n


def trim_node(shape, levels):
    """The trim under "body" (its painted pieces, the mirrors, go with the body shell)."""
    def parts(d):
        return [(merge(*ms), mat) for mat, ms in trim(shape, d).values() if mat is not PAINT]
    return [with_lods("body", parts, levels)]


def painted_trim(shape, d):
    ms = trim(shape, d).get(PAINT.name)
    out = list(ms[1]) if ms else []
    if shape.scoop and d < 3:
        zs = shape.length / 2 - 1.0
        out.append(moved(rounded_box(0.3, 0.05, 0.42, 0.35, 12, 6), (0, shape.belt_y(zs) + 0.03, zs)))
    return out


def top_y(shape, z):
    """The height of the car's top along its middle at Z (roof, bonnet or boot)."""
    r = shape.roof_y(z)
    y = shape.belt_y(z) + 0.008 if r is None else r + 0.02 * min(1, (r - shape.belt_y(z)) / 0.2)
    return y


def stripes(shape, colour):
    """Two racing stripes over the bonnet, roof and boot."""
    mat = Material("stripe", colour, roughness=0.3, clearcoat=1.0)
    zr0, zr1, zf1, zf0 = shape.cabin
    half = shape.length / 2 - 0.12
    pieces = []
    # Over the boot, the roof and the bonnet; the glass between stays clear.
    for a, b in ((-half, zr0 - 0.02), (zr1 + 0.02, zf1 - 0.02), (zf0 + 0.02, half)):
        zs = [z for z in stations(shape, 0) if a < z < b]
        if len(zs) < 2:
            continue
        rows = [[(x, top_y(shape, z) + 0.006, z) for x in (-0.22, -0.1)] for z in zs]
        piece = grid_surface(rows, False, False)[0]
        piece.nrm = [(0.0, 1.0, 0.0)] * len(piece.nrm)  # flat strips: their normals point up
        pieces += [piece, mirrored_x(piece)]
    return Node("stripes", [(merge(*pieces), mat)])


def body_nodes(shape, levels, livery=None):
    bodies = {d: body(shape, d) for d in set(levels)}
    for d, b in bodies.items():  # the mirrors are painted with the body, in the same draw
        b["paint"] = merge(b["paint"], *painted_trim(shape, d))
    out = []
    for key, name, mat in (("paint", "paint", PAINT), ("glass", "glass", GLASS), ("livery", "livery", livery)):
        if key in bodies[levels[0]]:
            out.append(with_lods(name, lambda d, k=key, m=mat: [(bodies[d][k], m)] if k in bodies[d] else [], levels))
    return out


def plates(shape):
    yf = shape.clearance + 0.24
    yr = shape.belt_y(-shape.length / 2 + 0.2) - 0.3
    return [plate(shape.front_z(0.3) + 0.012, yf, 1), plate(shape.rear_z(0.3) - 0.012, yr, -1)]


def car(shape, levels=(0, 1, 2), rims=True, with_spoilers=True, livery=None, extra=()):
    """The whole car: the list of its top nodes, every named part among them."""
    nodes = body_nodes(shape, levels, livery)
    nodes += trim_node(shape, levels)
    nodes += lamps(shape, levels)
    nodes += plates(shape)
    nodes += [wheel(shape, c, rims, levels) for c in ("fl", "fr", "rl", "rr")]
    if with_spoilers:
        nodes += spoilers(shape)
    if shape.stripes:
        nodes.append(stripes(shape, shape.stripes))
    nodes += list(extra)
    return nodes
