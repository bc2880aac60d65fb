"""Street furniture as models: the street lamp, its post, arm and housing one mesh of one metal,
its lens apart (the node `Head`, which a night scene gives the glowing material). A night street
has dozens of lamps, each lit by its own neighbours: two parts a lamp, not four, halve their draws."""
import math

from .glb import Material, Node
from .plants import revolved
from .shapes import box, merge, moved, turned_y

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


STREET = {"lamp": lamp, "road_lines": road_lines, "crossing": crossing, "paint_strip": paint_strip,
          "give_way": give_way}
