"""Mesh building blocks in the game's axes (X right, Y up, Z ahead; metres): lofts through rings
of points, lathes about the X axis (wheels), rounded boxes, and moving, turning and mirroring
meshes. Triangles wind so that (b - a) x (c - a) points outwards."""
import math

from .glb import Mesh, normalize


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def signed_volume(pos, idx):
    v = 0.0
    for t in range(0, len(idx), 3):
        a, b, c = pos[idx[t]], pos[idx[t + 1]], pos[idx[t + 2]]
        v += a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) + a[2] * (b[0] * c[1] - b[1] * c[0])
    return v / 6.0


def grid_surface(grid, closed_u, closed_v, select=None, cap=False):
    """GRID[i][j]: rows i (along the sweep), columns j (around). Returns {key: Mesh} where SELECT(i,
    j) gives the key of the quad from row i to i+1 and column j to j+1 (None: left out). Normals
    are smooth over the whole grid; the winding is made outward by the enclosed volume."""
    rows, cols = len(grid), len(grid[0])
    ni = rows if closed_u else rows - 1
    nj = cols if closed_v else cols - 1
    quads = []
    for i in range(ni):
        for j in range(nj):
            a, b = (i, j), ((i + 1) % rows, j)
            c, d = ((i + 1) % rows, (j + 1) % cols), (i, (j + 1) % cols)
            quads.append((i, j, a, b, c, d))
    # Winding from the volume of the whole surface (caps included when it is a tube).
    flat_idx, lookup = [], {}
    pos = []
    for i in range(rows):
        for j in range(cols):
            lookup[(i, j)] = len(pos)
            pos.append(grid[i][j])
    for (_, _, a, b, c, d) in quads:
        flat_idx += [lookup[a], lookup[b], lookup[c], lookup[a], lookup[c], lookup[d]]
    caps = []
    if cap:
        for row in (0, rows - 1):
            centre = tuple(sum(grid[row][j][k] for j in range(cols)) / cols for k in range(3))
            pos.append(centre)
            ci = len(pos) - 1
            for j in range(cols):
                tri = [ci, lookup[(row, j)], lookup[(row, (j + 1) % cols)]]
                if row == 0:
                    tri = [tri[0], tri[2], tri[1]]
                caps.append(tri)
    vol = signed_volume(pos, flat_idx + [k for t in caps for k in t])
    flip = vol < 0
    # Smooth normals, area weighted.
    nrm = [[0.0, 0.0, 0.0] for _ in pos]
    tris = [flat_idx[t:t + 3] for t in range(0, len(flat_idx), 3)]
    for t in tris:
        if flip:
            t[1], t[2] = t[2], t[1]
        n = cross(sub(pos[t[1]], pos[t[0]]), sub(pos[t[2]], pos[t[0]]))
        for k in t:
            nrm[k][0] += n[0]
            nrm[k][1] += n[1]
            nrm[k][2] += n[2]
    out = {}
    remap = {}
    for qi, (i, j, a, b, c, d) in enumerate(quads):
        key = select(i, j) if select else 0
        if key is None:
            continue
        m = out.setdefault(key, Mesh())
        rm = remap.setdefault(key, {})
        ids = []
        for corner in (a, b, c, d):
            k = lookup[corner]
            if k not in rm:
                uv = (corner[1] / max(1, cols - 1), corner[0] / max(1, rows - 1))
                rm[k] = m.vertex(pos[k], nrm[k], uv)
            ids.append(rm[k])
        t1, t2 = [ids[0], ids[1], ids[2]], [ids[0], ids[2], ids[3]]
        if flip:
            t1, t2 = [t1[0], t1[2], t1[1]], [t2[0], t2[2], t2[1]]
        for t in (t1, t2):
            pa, pb, pc = m.pos[t[0]], m.pos[t[1]], m.pos[t[2]]
            if abs(sum(x * x for x in cross(sub(pb, pa), sub(pc, pa)))) < 1e-14:
                continue  # a quad folded to a line (a loft's pointed end) draws nothing
            m.idx += t
    if cap and caps:
        key = select(-1, -1) if select else 0
        if key is not None:
            m = out.setdefault(key, Mesh())
            for t in caps:
                if flip:
                    t = [t[0], t[2], t[1]]
                pa, pb, pc = pos[t[0]], pos[t[1]], pos[t[2]]
                n = cross(sub(pb, pa), sub(pc, pa))
                if sum(x * x for x in n) < 1e-14:
                    continue
                m.idx += [m.vertex(pos[k], n) for k in t]
    return out


def lathe(profile, segments, select=None, phase=0.0):
    """PROFILE: [(x, r)] revolved about the X axis; a closed profile closes the solid."""
    grid = []
    for s in range(segments):
        a = phase + 2 * math.pi * s / segments
        ca, sa = math.cos(a), math.sin(a)
        grid.append([(x, r * ca, r * sa) for (x, r) in profile])
    return grid_surface(grid, True, False, select)


def rounded_box(hx, hy, hz, roundness=0.25, seg_u=12, seg_v=8):
    """A superellipsoid: a box with rounded edges, HX, HY, HZ its half sizes."""
    e = roundness
    grid = []
    for i in range(seg_v + 1):
        v = -math.pi / 2 + math.pi * i / seg_v
        row = []
        for j in range(seg_u):
            u = 2 * math.pi * j / seg_u + math.pi / seg_u
            cv, sv, cu, su = math.cos(v), math.sin(v), math.cos(u), math.sin(u)

            def f(c):
                return math.copysign(abs(c) ** e, c)
            row.append((hx * f(cv) * f(cu), hy * f(sv), hz * f(cv) * f(su)))
        grid.append(row)
    return grid_surface(grid, False, True)[0]


def box(hx, hy, hz):
    """A plain box with flat faces (split normals)."""
    m = Mesh()
    faces = [((1, 0, 0), (0, 1, 0), (0, 0, 1)), ((-1, 0, 0), (0, 0, 1), (0, 1, 0)),
             ((0, 1, 0), (0, 0, 1), (1, 0, 0)), ((0, -1, 0), (1, 0, 0), (0, 0, 1)),
             ((0, 0, 1), (1, 0, 0), (0, 1, 0)), ((0, 0, -1), (0, 1, 0), (1, 0, 0))]
    h = (hx, hy, hz)
    for n, u, v in faces:
        c = [n[k] * h[k] for k in range(3)]
        ids = []
        for su, sv in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
            p = [c[k] + su * u[k] * h[k] + sv * v[k] * h[k] for k in range(3)]
            ids.append(m.vertex(p, n, ((su + 1) / 2, (sv + 1) / 2)))
        tri = [ids[0], ids[1], ids[2], ids[0], ids[2], ids[3]]
        a, b, cc = m.pos[tri[0]], m.pos[tri[1]], m.pos[tri[2]]
        if sum(cross(sub(b, a), sub(cc, a))[k] * n[k] for k in range(3)) < 0:
            tri = [ids[0], ids[2], ids[1], ids[0], ids[3], ids[2]]
        m.idx += tri
    return m


def transform(m, fn, nfn=None):
    out = Mesh()
    for p, n, uv in zip(m.pos, m.nrm, m.uv):
        out.vertex(fn(p), (nfn or (lambda q: q))(n), uv)
    out.idx = list(m.idx)
    return out


def moved(m, d):
    return transform(m, lambda p: (p[0] + d[0], p[1] + d[1], p[2] + d[2]))


def scaled(m, s):
    inv = (1 / s[0], 1 / s[1], 1 / s[2])
    return transform(m, lambda p: (p[0] * s[0], p[1] * s[1], p[2] * s[2]),
                     lambda n: normalize((n[0] * inv[0], n[1] * inv[1], n[2] * inv[2])))


def turned_x(m, a):
    c, s = math.cos(a), math.sin(a)
    f = lambda p: (p[0], p[1] * c - p[2] * s, p[1] * s + p[2] * c)  # noqa: E731
    return transform(m, f, f)


def turned_y(m, a):
    c, s = math.cos(a), math.sin(a)
    f = lambda p: (p[0] * c + p[2] * s, p[1], -p[0] * s + p[2] * c)  # noqa: E731
    return transform(m, f, f)


def turned_z(m, a):
    c, s = math.cos(a), math.sin(a)
    f = lambda p: (p[0] * c - p[1] * s, p[0] * s + p[1] * c, p[2])  # noqa: E731
    return transform(m, f, f)


def mirrored_x(m):
    """The mesh seen in a mirror across X = 0 (left parts from right ones), still wound outwards."""
    out = transform(m, lambda p: (-p[0], p[1], p[2]), lambda n: (-n[0], n[1], n[2]))
    out.idx = []
    for t in range(0, len(m.idx), 3):
        out.idx += [m.idx[t], m.idx[t + 2], m.idx[t + 1]]
    return out


def merge(*meshes):
    out = Mesh()
    for m in meshes:
        if m is not None:
            out.add(m)
    return out


def cylinder_x(r, half_len, seg=12):
    """A closed cylinder along X."""
    return lathe([(-half_len, 0.0), (-half_len, r), (half_len, r), (half_len, 0.0)], seg)[0]


def cylinder_z(r, half_len, seg=12):
    return turned_y(cylinder_x(r, half_len, seg), math.pi / 2)


def smooth(points, z):
    """Piecewise smooth (smoothstep) interpolation through [(z, v)] sorted by z."""
    if z <= points[0][0]:
        return points[0][1]
    for (z0, v0), (z1, v1) in zip(points, points[1:]):
        if z <= z1:
            t = (z - z0) / max(1e-9, z1 - z0)
            t = t * t * (3 - 2 * t)
            return v0 + (v1 - v0) * t
    return points[-1][1]
