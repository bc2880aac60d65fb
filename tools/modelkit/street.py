"""Street furniture as models: the street lamp, its post, arm and housing one mesh of one metal,
its lens apart (the node `Head`, which a night scene gives the glowing material). A night street
has dozens of lamps, each lit by its own neighbours: two parts a lamp, not four, halve their draws."""
import math

from .glb import Material, Mesh, Node
from .plants import revolved
from .shapes import box, cross, merge, moved, sub, turned_y

LAMP_METAL = Material("lamp_metal", "#474c54", metallic=0.8, roughness=0.4)
LAMP_LENS = Material("lamp_lens", "#fff3c4", roughness=0.3)


def lamp():
    """A lamp 6 m tall, its arm reaching 1.8 m out over the road (+Z)."""
    post = revolved([(0.0, 0.0), (0.0, 0.13), (0.5, 0.11), (6.05, 0.08), (6.05, 0.0)], 10)
    arm = moved(box(0.06, 0.06, 0.95), (0, 6.0, 0.9))
    housing = merge(moved(box(0.28, 0.06, 0.45), (0, 6.02, 1.8)), moved(box(0.22, 0.03, 0.38), (0, 6.1, 1.8)))
    return [Node("body", parts=[(merge(post, arm, housing), LAMP_METAL)]),
            Node("Head", parts=[(moved(box(0.23, 0.04, 0.38), (0, 5.92, 1.8)), LAMP_LENS)])]


ROAD_PAINT = Material("road_paint", "#e8e6dc", roughness=0.7)
ROAD_W, TILE = 10.0, 60.0   # as the scenes' road tiles (tools/scenekit.py)
PAINT_Y = 0.045              # the paint's middle, over the tarmac's top at 0.04


def road_lines():
    """A road tile's paint as one mesh: both edge lines and the two dashes of the middle line."""
    parts = [moved(box(0.075, 0.005, TILE / 2), (side * (ROAD_W / 2 - 0.4), PAINT_Y, 0)) for side in (-1, 1)]
    parts += [moved(box(0.1, 0.005, 4.0), (0, PAINT_Y, z)) for z in (-TILE / 4, TILE / 4)]
    return [Node("paint", parts=[(merge(*parts), ROAD_PAINT)])]


def crossing():
    """Where a street leaves a town junction (the street runs off along +Z): a zebra of nine bars
    across it and, before it, the stop line of the lane coming in (on its left seen from the
    junction: the traffic keeps right). One mesh."""
    half = ROAD_W / 2
    y = PAINT_Y + 0.002
    parts = [moved(box(0.25, 0.005, 1.5), (-4.0 + i, y, half + 2.1)) for i in range(9)]
    parts.append(moved(box((half - 0.4) / 2, 0.005, 0.2), (-half / 2 - 0.1, y, half + 4.3)))
    return [Node("paint", parts=[(merge(*parts), ROAD_PAINT)])]


def paint_strip():
    """A square metre of road paint, for the country junctions' lines: each copy is scaled to its
    width and length and turned to its way, so that every edge line, corner and stop line of a
    place is one instanced draw. Its middle at the origin, the same height as the crossings'."""
    return [Node("paint", parts=[(moved(box(0.5, 0.0025, 0.5), (0, PAINT_Y + 0.002, 0)), ROAD_PAINT)])]


def give_way():
    """Where a minor country road meets a major one (the minor road runs off along +Z from the
    junction's edge at Z = 0): the double broken line across the lane coming in (at -X: the
    traffic keeps right), the centre line's last dash up to it, and the triangle in the lane before
    it, its point towards the coming driver. One mesh."""
    y = PAINT_Y + 0.002
    lane_in, lane_out = -(ROAD_W / 2 - 0.5), -0.1   # from the edge line to the centre
    parts = []
    for z in (0.35, 0.85):   # two rows of 0.6 m marks with 0.3 m gaps, 0.2 m wide
        x = lane_in
        while x + 0.6 <= lane_out + 0.01:
            parts.append(moved(box(0.3, 0.0025, 0.1), (x + 0.3, y, z)))
            x += 0.9
    parts.append(moved(box(0.05, 0.0025, 2.0), (0, y, 1.15 + 2.0)))
    # The triangle: its base 1.4 m across the lane, 11 m before the line, its point 3.5 m further.
    cx, base_z, length, half_base = (lane_in + lane_out) / 2, 11.0, 3.5, 0.7
    parts.append(moved(box(half_base, 0.0025, 0.08), (cx, y, base_z)))
    side = math.hypot(half_base, length)
    for s in (-1, 1):
        a = math.atan2(-s * half_base, length)
        parts.append(moved(turned_y(box(0.08, 0.0025, side / 2), a), (cx + s * half_base / 2, y, base_z + length / 2)))
    return [Node("paint", parts=[(merge(*parts), ROAD_PAINT)])]


SIGN_RED = Material("sign_red", "#c8262c", roughness=0.5)
SIGN_WHITE = Material("sign_white", "#f4f4f0", roughness=0.5)


def slab(points, z0, z1):
    """A flat board: the convex outline POINTS (x, y) from Z0 at the back to Z1 at the front,
    its faces flat and its rim hard-edged."""
    m = Mesh()

    def face(corners, n):
        ids = [m.vertex(c, n, (0.5 + c[0], 0.5 + c[1])) for c in corners]
        for k in range(1, len(ids) - 1):
            tri = [ids[0], ids[k], ids[k + 1]]
            a, b, c = (m.pos[i] for i in tri)
            if sum(cross(sub(b, a), sub(c, a))[j] * n[j] for j in range(3)) < 0:
                tri = [tri[0], tri[2], tri[1]]
            m.idx += tri
    face([(x, y, z1) for x, y in points], (0, 0, 1))
    face([(x, y, z0) for x, y in points], (0, 0, -1))
    for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
        n = (by - ay, -(bx - ax), 0)
        if n[0] * (ax + bx) + n[1] * (ay + by) < 0:   # outwards, away from the middle
            n = (-n[0], -n[1], 0)
        face([(ax, ay, z0), (bx, by, z0), (bx, by, z1), (ax, ay, z1)], n)
    return m


def polygon(n, radius, turn=0.0):
    return [(radius * math.sin(turn + 2 * math.pi * k / n), radius * math.cos(turn + 2 * math.pi * k / n)) for k in range(n)]


def sign_give_way():
    """The give-way sign's board (its face to +Z, its middle at the origin): a triangle on its
    point, a red rim round a white face."""
    red = slab(polygon(3, 0.52, math.pi), -0.015, 0.0)
    white = slab(polygon(3, 0.34, math.pi), 0.0, 0.006)
    return [Node("board", parts=[(red, SIGN_RED), (white, SIGN_WHITE)])]


def sign_stop():
    """The stop sign's board: a red octagon inside a thin white rim (no bar across it: that would
    read as no entry)."""
    white = slab(polygon(8, 0.42, math.pi / 8), -0.015, 0.0)
    red = slab(polygon(8, 0.38, math.pi / 8), 0.0, 0.005)
    return [Node("board", parts=[(red, SIGN_RED), (white, SIGN_WHITE)])]


STREET = {"lamp": lamp, "sign_give_way": sign_give_way, "sign_stop": sign_stop, "road_lines": road_lines, "crossing": crossing, "paint_strip": paint_strip,
          "give_way": give_way}
