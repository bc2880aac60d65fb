"""Parked cars: a traffic car's body, glass and trim, its wheels and lamps, baked into a few meshes
with few materials (the paint, the glass, the dark parts, the bright parts, the tail lamps) at each
level of detail. A parked car never moves a wheel or lights a lamp, so its parts need not be
apart; a street of them costs a handful of draws a car rather than twenty."""
from .glb import Material, Mesh, Node, normalize

DARK = Material("parked_dark", "#1c1e22", roughness=0.8)
BRIGHT = Material("parked_bright", "#c9cdd3", metallic=0.85, roughness=0.25)
RED = Material("parked_tail", "#6a1014", roughness=0.25)

# The traffic car's materials, by name, and what a parked car draws them with (None: its own).
GROUPS = {"paint": None, "glass": None, "trim": DARK, "tyre": DARK, "sidewall": DARK, "rim_hub": DARK,
          "brake_disc": DARK, "chrome": BRIGHT, "rim_silver": BRIGHT, "lamp_head": BRIGHT, "plate": BRIGHT,
          "plate_band": BRIGHT, "lamp_indicator": BRIGHT, "lamp_tail": RED}
# Parts a parked car does not show (the lamps that only light when it brakes or backs).
LEFT_OUT = ("lamp_brake", "lamp_reverse")


def _rotate(q, v):
    x, y, z, w = q
    # v + 2 w (q x v) + 2 q x (q x v)
    cx, cy, cz = y * v[2] - z * v[1], z * v[0] - x * v[2], x * v[1] - y * v[0]
    ddx, ddy, ddz = y * cz - z * cy, z * cx - x * cz, x * cy - y * cx
    return (v[0] + 2 * (w * cx + ddx), v[1] + 2 * (w * cy + ddy), v[2] + 2 * (w * cz + ddz))


def _placed(fn_pos, fn_nrm, node):
    t = node.t or (0, 0, 0)
    r = node.r or (0, 0, 0, 1)
    s = node.s or (1, 1, 1)

    def pos(p):
        q = _rotate(r, (p[0] * s[0], p[1] * s[1], p[2] * s[2]))
        return fn_pos((q[0] + t[0], q[1] + t[1], q[2] + t[2]))

    def nrm(n):
        return fn_nrm(_rotate(r, normalize((n[0] / s[0], n[1] / s[1], n[2] / s[2]))))
    return pos, nrm


def _level_parts(node, level):
    lods = {c.name: c for c in node.children if c.name in ("lod1", "lod2")}
    if level == 0 or not lods:
        return node.parts
    if "lod%d" % level in lods:
        return lods["lod%d" % level].parts
    return lods["lod1"].parts


def _gather(node, level, pos, nrm, out):
    if node.name.startswith("spoiler_") or node.name in LEFT_OUT or node.name in ("rim_1", "rim_2", "rim_3", "rim_4", "rim_5"):
        return
    p, n = _placed(pos, nrm, node)
    for mesh, mat in _level_parts(node, level):
        key = mat.name if GROUPS.get(mat.name, DARK) is None else GROUPS.get(mat.name, DARK).name
        target = out.setdefault(key, (Mesh(), mat if GROUPS.get(mat.name, DARK) is None else GROUPS.get(mat.name, DARK)))[0]
        base = len(target.pos)
        for v, vn, uv in zip(mesh.pos, mesh.nrm, mesh.uv):
            target.vertex(p(v), n(vn), uv)
        target.idx += [i + base for i in mesh.idx]
    for c in node.children:
        if c.name not in ("lod1", "lod2"):
            _gather(c, level, p, n, out)


def parked(nodes):
    """The traffic car NODES as a parked car: nodes paint and glass (the templates' materials take
    them) and body, each with lod1 and lod2."""
    levels = []
    for level in (0, 1, 2):
        out = {}
        for node in nodes:
            _gather(node, level, lambda v: v, lambda v: v, out)
        levels.append(out)
    result = []
    for name, keys in (("paint", ("paint",)), ("glass", ("glass",)), ("body", (DARK.name, BRIGHT.name, RED.name))):
        parts = [[levels[lv][k] for k in keys if k in levels[lv]] for lv in range(3)]
        node = Node(name, parts=parts[0])
        node.add(Node("lod1", parts=parts[1]), Node("lod2", parts=parts[2]))
        result.append(node)
    return result
