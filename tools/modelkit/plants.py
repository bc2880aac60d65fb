"""Trees and bushes for the driving scenes: a broadleaf tree, a pine and a bush, each with two
coarser levels (`lod1`, `lod2`) so that a forest costs little past the first few trees. All trees
of a kind share their meshes and materials, which the renderer draws as one instanced call a
level. Built in the game's axes (Y up), standing on Y = 0."""
import math

from .glb import Material, Node
from .shapes import grid_surface, merge, moved

BARK = Material("bark", "#6b4a2f", roughness=0.9)
LEAVES = Material("leaves", "#3f7d3a", roughness=0.8)
NEEDLES = Material("needles", "#2f5b3a", roughness=0.85)
SHRUB = Material("shrub", "#4d7a3a", roughness=0.85)


def revolved(profile, segments, lump=0.0, phase=0.0):
    """PROFILE: [(height, radius)] turned about the Y axis in SEGMENTS steps; LUMP makes the
    radius swell and sink round it (a crown of leaves is not a ball)."""
    grid = []
    for s in range(segments):
        a = phase + 2 * math.pi * s / segments
        ca, sa = math.cos(a), math.sin(a)
        row = []
        for (h, r) in profile:
            k = 1 + lump * math.sin(3 * a + h * 1.7) * math.sin(2.3 * h + a)
            row.append((r * k * ca, h, r * k * sa))
        grid.append(row)
    return grid_surface(grid, True, False)[0]


def blob(cx, cy, cz, rx, ry, rings, segments, lump):
    profile = [(-ry, 0.0)] + [(-ry * math.cos(math.pi * i / rings), rx * math.sin(math.pi * i / rings))
                              for i in range(1, rings)] + [(ry, 0.0)]
    return moved(revolved(profile, segments, lump), (cx, cy, cz))


def trunk(r0, r1, height, segments):
    return revolved([(0.0, 0.0), (0.0, r0), (height, r1), (height, 0.0)], segments)


def leveled(name, levels):
    """A node drawing LEVELS[0] with coarser children lod1, lod2: each level a list of (mesh, material)."""
    node = Node(name, parts=levels[0])
    for i, parts in enumerate(levels[1:], 1):
        node.add(Node("lod%d" % i, parts=parts))
    return node


def cluster(main, sides, rings, segments, masses):
    """A mass of foliage: the MAIN blob (x, y, z, radius across, half height, lumpiness) and, when MASSES is
    more than one, the smaller SIDES round it at one ring and two segments fewer."""
    parts = [blob(*main[:5], rings, segments, main[5])]
    if masses > 1:
        parts += [blob(*b[:5], rings - 1, segments - 2, b[5]) for b in sides]
    return merge(*parts)


def tree():
    """A broadleaf tree about 6.5 m tall: a trunk and a crown of three swelling masses."""
    def crown(rings, segments, masses):
        return cluster((0, 4.3, 0, 2.0, 1.7, 0.1), ((0.9, 5.2, 0.4, 1.3, 1.1, 0.08), (-0.8, 4.9, -0.6, 1.35, 1.15, 0.08)),
                       rings, segments, masses)
    return [leveled("tree", [
        [(trunk(0.24, 0.16, 3.6, 8), BARK), (crown(8, 12, 3), LEAVES)],
        [(trunk(0.24, 0.16, 3.6, 5), BARK), (crown(5, 8, 1), LEAVES)],
        [(trunk(0.24, 0.16, 3.2, 3), BARK), (blob(0, 4.4, 0, 2.1, 1.9, 3, 5, 0.0), LEAVES)]])]


def pine():
    """A pine about 7 m tall: three stacked cones of needles on a trunk."""
    def cones(segments, layers):
        tiers = ((1.2, 1.9, 2.6), (2.7, 1.45, 2.3), (4.1, 1.0, 2.6))[:layers]
        if layers == 1:
            tiers = ((1.2, 1.8, 5.6),)
        return merge(*[revolved([(y, 0.0), (y, r), (y + h * 0.25, r * 0.92), (y + h, 0.0)], segments, 0.05 if segments > 5 else 0)
                       for (y, r, h) in tiers])
    return [leveled("pine", [
        [(trunk(0.2, 0.12, 2.0, 7), BARK), (cones(12, 3), NEEDLES)],
        [(trunk(0.2, 0.12, 2.0, 4), BARK), (cones(7, 3), NEEDLES)],
        [(cones(5, 1), NEEDLES)]])]


def bush():
    """A shrub about a metre high and two across."""
    def masses(rings, segments, n):
        return cluster((0, 0.55, 0, 1.0, 0.6, 0.12), ((0.6, 0.45, 0.3, 0.6, 0.45, 0.1), (-0.5, 0.4, -0.35, 0.55, 0.4, 0.1)),
                       rings, segments, n)
    return [leveled("bush", [[(masses(6, 10, 3), SHRUB)], [(masses(4, 6, 1), SHRUB)],
                             [(blob(0, 0.5, 0, 1.0, 0.55, 2, 4, 0.0), SHRUB)]])]


PLANTS = {"tree": tree, "pine": pine, "bush": bush}
