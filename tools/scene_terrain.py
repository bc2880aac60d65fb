"""The hills round each driving scene: a heightfield beyond its boundary wall that rises from the
wall's foot to the horizon, so that the flat ground inside (where the car drives, the traffic runs
and the rescue puts it back) reads as a valley floor. The car never reaches it, so it has no
collider. One model a scene, content/terrain/<scene>.glb."""
import math
import os
import tempfile

from modelkit.glb import Material, Mesh, Node, write_glb

REACH_M = 400.0   # how far past the wall the hills go
CELL_M = 40.0     # the grid's spacing
HEIGHT_M = 75.0   # the hills' height far out, before the swell of the land

COLOURS = {"day": "#6a9a4c", "night": "#2c3a2e", "snow": "#e4ebf2", "rain": "#4d6c45"}


def _swell(x, z, seed):
    """Smooth, repeatable rolls of the land, about -1..1."""
    a = seed * 1.37
    return (math.sin(x * 0.011 + a) * math.cos(z * 0.009 - a * 0.7) * 0.6 +
            math.sin((x + z) * 0.023 + a * 2.1) * 0.25 + math.cos((x - z) * 0.041 - a) * 0.15)


class Hills:
    def __init__(self, bounds, seed, low_side=None):
        self.x0, self.z0, self.x1, self.z1 = bounds
        self.seed = seed
        self.low_side = low_side   # "east": the land falls to the sea that way

    def outside_m(self, x, z):
        dx = max(self.x0 - x, 0.0, x - self.x1)
        dz = max(self.z0 - z, 0.0, z - self.z1)
        return math.hypot(dx, dz)

    def height(self, x, z):
        d = self.outside_m(x, z)
        if d <= 0:
            return -0.6   # under the ground plate: hidden
        # Steep enough near the wall to stand over it within the fog of the lower quality levels.
        rise = (1 - math.exp(-d / 170.0)) * min(1.0, d / 30.0)
        h = HEIGHT_M * rise * (0.6 + 0.4 * _swell(x, z, self.seed)) + 4.0 * min(1.0, d / 60) * _swell(z, x, self.seed + 3)
        if self.low_side == "east":
            # Past the quay the land goes down under the water.
            k = min(1.0, max(0.0, (self.x1 + 40 - x) / 80))
            h = h * k - 1.5 * (1 - k)
        return max(h, 0.02 * d - 0.6)

    def normal(self, x, z):
        e = 2.0
        hx = self.height(x + e, z) - self.height(x - e, z)
        hz = self.height(x, z + e) - self.height(x, z - e)
        return (-hx / (2 * e), 1.0, -hz / (2 * e))


def hills_mesh(h):
    xs = _steps(h.x0 - REACH_M, h.x1 + REACH_M)
    zs = _steps(h.z0 - REACH_M, h.z1 + REACH_M)
    m = Mesh()
    ids = {}
    for j, z in enumerate(zs):
        for i, x in enumerate(xs):
            ids[i, j] = m.vertex((x, round(h.height(x, z), 2), z), h.normal(x, z))
    for j in range(len(zs) - 1):
        for i in range(len(xs) - 1):
            corners = [(i, j), (i + 1, j), (i + 1, j + 1), (i, j + 1)]
            if all(h.outside_m(xs[a], zs[b]) <= 0 for a, b in corners):
                continue   # wholly under the drivable ground
            if h.low_side and all(m.pos[ids[c]][1] < -1.0 for c in corners):
                continue   # under the sea
            a, b, c, d = (ids[k] for k in corners)
            # Wound so that the faces look up.
            m.idx += [a, c, b, a, d, c]
    return m


def _steps(lo, hi):
    n = max(1, round((hi - lo) / CELL_M))
    return [lo + (hi - lo) * k / n for k in range(n + 1)]


def terrain_glb(s):
    """The hills' model of scene S as bytes, with its file name under content/."""
    if not getattr(s, "map_bounds", None):
        return None
    h = Hills(s.map_bounds, sum(ord(c) for c in s.key), getattr(s, "low_side", None))
    mat = Material("hills", COLOURS[s.condition], roughness=0.95)
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "t.glb")
        write_glb(path, [Node("hills", parts=[(hills_mesh(h), mat)])], generator="Roadmere tools/make_scenes.py")
        data = open(path, "rb").read()
    return "terrain/%s.glb" % s.key, data
