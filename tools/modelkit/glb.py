"""A small glTF 2.0 binary writer: meshes (positions, normals, UVs, 16-bit indices), PBR
metallic-roughness materials (with emissive strength and clear-coat), and a node tree with names
and translation/rotation/scale. Standard library only, so that the models build on any machine
with Python 3 and give the same bytes every time."""
import json
import math
import struct

ARRAY_BUFFER = 34962
ELEMENT_ARRAY_BUFFER = 34963
FLOAT = 5126
UNSIGNED_SHORT = 5123
UNSIGNED_INT = 5125


def srgb_to_linear(c):
    c = max(0.0, min(1.0, c))
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def hex_rgb(h):
    h = h.lstrip("#")
    return tuple(int(h[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


class Material:
    """Colours are given as authored (sRGB hex); glTF stores them linear."""

    def __init__(self, name, color="#ffffff", metallic=0.0, roughness=0.5, alpha=1.0, emissive=None,
                 emissive_strength=1.0, clearcoat=None, texture=None, double_sided=False):
        self.name = name
        self.color, self.metallic, self.roughness, self.alpha = color, metallic, roughness, alpha
        self.emissive, self.emissive_strength = emissive, emissive_strength
        self.clearcoat, self.texture, self.double_sided = clearcoat, texture, double_sided

    def to_json(self, used):
        r, g, b = (srgb_to_linear(c) for c in hex_rgb(self.color))
        m = {"name": self.name, "pbrMetallicRoughness": {
            "baseColorFactor": [round(r, 5), round(g, 5), round(b, 5), self.alpha],
            "metallicFactor": self.metallic, "roughnessFactor": self.roughness}}
        if self.alpha < 1:
            m["alphaMode"] = "BLEND"
        if self.double_sided:
            m["doubleSided"] = True
        ext = {}
        if self.emissive:
            m["emissiveFactor"] = [round(srgb_to_linear(c), 5) for c in hex_rgb(self.emissive)]
            if self.emissive_strength != 1.0:
                ext["KHR_materials_emissive_strength"] = {"emissiveStrength": self.emissive_strength}
        if self.clearcoat is not None:
            ext["KHR_materials_clearcoat"] = {"clearcoatFactor": self.clearcoat, "clearcoatRoughnessFactor": 0.05}
        if ext:
            m["extensions"] = ext
            used.update(ext.keys())
        if self.texture:
            m["extras"] = {"texture": self.texture}
        return m


class Mesh:
    """Triangles with per-vertex normals and UVs; add() merges parts of one material."""

    def __init__(self):
        self.pos, self.nrm, self.uv, self.idx = [], [], [], []

    def add(self, other):
        base = len(self.pos)
        self.pos += other.pos
        self.nrm += other.nrm
        self.uv += other.uv
        self.idx += [i + base for i in other.idx]
        return self

    def triangles(self):
        return len(self.idx) // 3

    def vertex(self, p, n, uv=(0.0, 0.0)):
        self.pos.append(tuple(p))
        self.nrm.append(normalize(n))
        self.uv.append(tuple(uv))
        return len(self.pos) - 1


def normalize(v):
    l = math.sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2])
    if l < 1e-12:
        return (0.0, 1.0, 0.0)
    return (v[0] / l, v[1] / l, v[2] / l)


class Node:
    def __init__(self, name, parts=None, t=None, r=None, s=None, children=None):
        self.name = name
        self.parts = parts or []  # [(Mesh, Material)]
        self.t, self.r, self.s = t, r, s
        self.children = children or []

    def add(self, *kids):
        self.children += [k for k in kids if k is not None]
        return self

    def walk(self):
        yield self
        for c in self.children:
            yield from c.walk()


def write_glb(path, roots, generator="Roadmere tools/make_models.py"):
    bin_data = bytearray()
    views, accessors, meshes, materials, nodes = [], [], [], [], []
    mat_index, used_ext = {}, set()

    def view(data, target):
        while len(bin_data) % 4:
            bin_data.append(0)
        views.append({"buffer": 0, "byteOffset": len(bin_data), "byteLength": len(data), "target": target})
        bin_data.extend(data)
        return len(views) - 1

    def accessor(values, kind, comps):
        flat = [c for v in values for c in v]
        data = struct.pack("<%df" % len(flat), *flat)
        a = {"bufferView": view(data, ARRAY_BUFFER), "componentType": FLOAT, "count": len(values), "type": kind}
        if kind == "VEC3" and comps == 3:  # positions carry their bounds
            a["min"] = [min(v[i] for v in values) for i in range(3)]
            a["max"] = [max(v[i] for v in values) for i in range(3)]
        accessors.append(a)
        return len(accessors) - 1

    def index_accessor(idx, count):
        wide = count > 65535
        data = struct.pack("<%d%s" % (len(idx), "I" if wide else "H"), *idx)
        accessors.append({"bufferView": view(data, ELEMENT_ARRAY_BUFFER),
                          "componentType": UNSIGNED_INT if wide else UNSIGNED_SHORT, "count": len(idx), "type": "SCALAR"})
        return len(accessors) - 1

    def material(m):
        if m.name not in mat_index:
            mat_index[m.name] = len(materials)
            materials.append(m.to_json(used_ext))
        return mat_index[m.name]

    mesh_cache = {}

    def mesh_of(node):
        key = tuple((id(m), id(mat)) for m, mat in node.parts)
        if key in mesh_cache:
            return mesh_cache[key]
        prims = []
        for m, mat in node.parts:
            if not m.idx:
                continue
            # Built in the game's axes (X right, Z ahead); glTF's models face +Z with X to their
            # left, so X is mirrored and each triangle's winding turned back.
            pos = [(round(-p[0], 5), round(p[1], 5), round(p[2], 5)) for p in m.pos]
            nrm = [(-n[0], n[1], n[2]) for n in m.nrm]
            idx = []
            for t in range(0, len(m.idx), 3):
                idx += [m.idx[t], m.idx[t + 2], m.idx[t + 1]]
            # No UVs: the cars' materials are plain colours, and the download stays small.
            prims.append({"attributes": {"POSITION": accessor(pos, "VEC3", 3),
                                         "NORMAL": accessor(nrm, "VEC3", 0)},
                          "indices": index_accessor(idx, len(m.pos)), "material": material(mat)})
        if not prims:
            mesh_cache[key] = None
            return None
        meshes.append({"name": node.name, "primitives": prims})
        mesh_cache[key] = len(meshes) - 1
        return mesh_cache[key]

    def add_node(n):
        j = {"name": n.name}
        nodes.append(j)
        i = len(nodes) - 1
        if n.t and any(abs(c) > 1e-9 for c in n.t):
            j["translation"] = [round(-n.t[0], 5), round(n.t[1], 5), round(n.t[2], 5)]
        if n.r:  # (x, y, z, w) in the game's axes; mirrored in X
            j["rotation"] = [round(n.r[0], 7), round(-n.r[1], 7), round(-n.r[2], 7), round(n.r[3], 7)]
        if n.s:
            j["scale"] = list(n.s)
        if n.parts:
            mi = mesh_of(n)
            if mi is not None:
                j["mesh"] = mi
        if n.children:
            j["children"] = [add_node(c) for c in n.children]
        return i

    scene_nodes = [add_node(r) for r in roots]
    while len(bin_data) % 4:
        bin_data.append(0)
    doc = {"asset": {"version": "2.0", "generator": generator}, "scene": 0, "scenes": [{"nodes": scene_nodes}],
           "nodes": nodes, "meshes": meshes, "materials": materials, "accessors": accessors,
           "bufferViews": views, "buffers": [{"byteLength": len(bin_data)}]}
    if used_ext:
        doc["extensionsUsed"] = sorted(used_ext)
    text = json.dumps(doc, separators=(",", ":")).encode()
    while len(text) % 4:
        text += b" "
    total = 12 + 8 + len(text) + 8 + len(bin_data)
    with open(path, "wb") as f:
        f.write(struct.pack("<III", 0x46546C67, 2, total))
        f.write(struct.pack("<II", len(text), 0x4E4F534A))
        f.write(text)
        f.write(struct.pack("<II", len(bin_data), 0x004E4942))
        f.write(bin_data)
    return total
