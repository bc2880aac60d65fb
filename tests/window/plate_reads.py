#!/usr/bin/env python3
"""Checks a screenshot of two number plates each showing the letter F (window_plate.json): the
left one a rear plate seen from behind, the right one a front plate seen from ahead. An F reads
the right way when its stem is on its left, so its ink leans left of the letter's own middle; in
a mirror it leans right. Each plate is found by its blue band, which is on the reader's left of
a plate that reads right; the picture is read through ImageMagick as a PPM."""
import subprocess
import sys


def rgb(path):
    data = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True, capture_output=True).stdout
    parts, pos = [], 0
    while len(parts) < 4:  # P6, width, height, maximum
        while data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        parts.append(data[start:pos])
    w, h = int(parts[1]), int(parts[2])
    px = data[pos + 1:pos + 1 + w * h * 3]
    return w, h, lambda x, y: tuple(px[(y * w + x) * 3:(y * w + x) * 3 + 3])


def grey(c):
    return (c[0] + c[1] + c[2]) / 3


def band_patch(pixels):
    """The largest upright connected patch of PIXELS (taller than wide), or None."""
    left = set(pixels)
    best = None
    while left:
        seed = left.pop()
        patch, todo = [seed], [seed]
        while todo:
            x, y = todo.pop()
            for n in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
                if n in left:
                    left.remove(n)
                    patch.append(n)
                    todo.append(n)
        xs = [x for x, _ in patch]
        ys = [y for _, y in patch]
        upright = max(ys) - min(ys) >= max(xs) - min(xs)
        if len(patch) >= 10 and upright and (best is None or len(patch) > len(best)):
            best = patch
    return best


def find_plate(w, h, at, x0, x1):
    """The band's box and the board's columns in the strip X0..X1, or None."""
    # The band is a deep blue; the sky is a paler one, with more green in it.
    blue = [(x, y) for y in range(h) for x in range(x0, x1)
            if at(x, y)[2] > 30 and at(x, y)[2] > 2 * at(x, y)[0] and at(x, y)[2] > 1.6 * at(x, y)[1]]
    if len(blue) < 10:
        return None
    # Other deep blues can show too (glass reflecting the sky): the band is the largest patch of
    # blue that stands upright, as a plate's band does.
    patch = band_patch(blue)
    xs, ys = sorted(x for x, _ in (patch or blue)), sorted(y for _, y in (patch or blue))
    if patch:  # the band itself, edge to edge
        bx0, bx1, by0, by1 = xs[0], xs[-1], ys[0], ys[-1]
    else:  # the middle of the cluster, so that a stray blue pixel elsewhere does not stretch it
        bx0, bx1 = xs[len(xs) // 10], xs[len(xs) * 9 // 10]
        by0, by1 = ys[len(ys) // 10], ys[len(ys) * 9 // 10]
    row = by0 + 2  # above the letter, which is shorter than the board
    # The board runs on from the band to one side, one even brightness all along: the longer
    # even run from the band is the board (a lamp beside the plate makes only a short one).
    def run(start, step):
        first = grey(at(start, row))
        x, n = start, 0
        while x0 <= x < x1 and abs(grey(at(x, row)) - first) < 0.2 * first + 4:
            x += step
            n += 1
        return n, x - step, first
    right_run, right_end, right_grey = run(min(x1 - 1, bx1 + 3), 1)
    left_run, left_end, left_grey = run(max(x0, bx0 - 3), -1)
    if right_run >= left_run:
        left, right, light = bx0, right_end, 0.5 * right_grey
    else:
        left, right, light = left_end, bx1, 0.5 * left_grey
    return (bx0, by0, bx1, by1), (left, right), light


def main(path):
    w, h, at = rgb(path)
    ok = True
    for name, x0, x1 in (("rear plate, seen from behind", 0, w // 2), ("front plate, seen from ahead", w // 2, w)):
        found = find_plate(w, h, at, x0, x1)
        if not found:
            print("%s: no plate found" % name)
            ok = False
            continue
        (bx0, by0, bx1, by1), (left, right), light = found
        band_left = (bx0 + bx1) / 2 < (left + right) / 2
        # The letter: dark pixels on the board, away from the band and the board's edges.
        ink = [x for y in range(by0 + 1, by1) for x in range(left + 2, right - 1)
               if not bx0 - 2 <= x <= bx1 + 2 and grey(at(x, y)) < light * 1.2]
        if len(ink) < 8:
            print("%s: no letter on the plate (board %d..%d, %d dark pixels)" % (name, left, right, len(ink)))
            ok = False
            continue
        lo, hi = min(ink), max(ink)
        share = (sum(ink) / len(ink) - lo) / max(1, hi - lo)
        reads = share < 0.47 and band_left
        print("%s: band on the %s, the letter's ink at %.2f of its width: %s" %
              (name, "left" if band_left else "right", share, "reads right" if reads else "MIRRORED"))
        ok = ok and reads
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main(sys.argv[1])
