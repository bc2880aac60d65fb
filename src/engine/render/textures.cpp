/*
 * Paints small square textures from formulas instead of image files. generate_texture finds a name
 * in the table and runs its maker, which hands paint a function giving each texel's colour. The
 * irregular patterns draw on hash through rnd, noise and fbm with constant seeds, so a name yields
 * the same pixels on every call. The table and the list of names are built once on first use and
 * then kept, but pixels are painted anew for each request.
 */
#include "engine/render/textures.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace rm {

namespace {

struct Rgb {
    float r, g, b;
};

Rgb mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb scale(Rgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }

std::uint32_t hash(int x, int y, std::uint32_t seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}
// Keeps the low 24 bits, which a float holds exactly, and divides by their largest value, so both
// 0 and 1 can come out.
float rnd(int x, int y, std::uint32_t seed) { return static_cast<float>(hash(x, y, seed) & 0xffffff) / 16777215.0f; }

// Value noise that tiles every PERIOD cells.
float noise(float x, float y, int period, std::uint32_t seed) {
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    // In C++ the remainder keeps the sign of cx, so the period is added and the remainder taken
    // again: with period 8, cell -1 becomes 7 and cell 8 becomes 0, which makes the two edges
    // meet.
    auto at = [&](int cx, int cy) { return rnd(((cx % period) + period) % period, ((cy % period) + period) % period, seed); };
    // Smoothed weights have no slope at cell borders, which softens the grid; 0.25 becomes
    // 0.15625.
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return a + (b - a) * sy;
}
// A few octaves of noise over the unit square (u, v in 0..1), tiling.
float fbm(float u, float v, int base, std::uint32_t seed) {
    float sum = 0, amp = 0.5f, total = 0;
    // Each octave doubles the cells and halves the weight. The period follows the frequency, so
    // each one tiles over the unit square. The weights 0.5 to 0.0625 add up to 0.9375, and
    // dividing by that keeps the result in 0 to 1.
    for (int o = 0, p = base; o < 4; ++o, p *= 2, amp *= 0.5f) {
        sum += noise(u * p, v * p, p, seed + o) * amp;
        total += amp;
    }
    return sum / total;
}

TextureImage paint(int size, const std::function<Rgb(float u, float v, int x, int y)>& fn) {
    TextureImage img;
    img.width = img.height = size;
    img.rgba.resize(static_cast<std::size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Sampling at texel centres keeps u and v strictly between 0 and 1, so a pattern's
            // cell index such as u * 8 cut to an integer stays within 0 to 7.
            const Rgb c = fn((x + 0.5f) / size, (y + 0.5f) / size, x, y);
            std::uint8_t* p = &img.rgba[(static_cast<std::size_t>(y) * size + x) * 4];
            p[0] = static_cast<std::uint8_t>(std::clamp(c.r, 0.0f, 1.0f) * 255 + 0.5f);
            p[1] = static_cast<std::uint8_t>(std::clamp(c.g, 0.0f, 1.0f) * 255 + 0.5f);
            p[2] = static_cast<std::uint8_t>(std::clamp(c.b, 0.0f, 1.0f) * 255 + 0.5f);
            p[3] = 255;
        }
    return img;
}

Rgb asphalt(float u, float v) {
    // In a 256-texel texture the second term is one random value per texel, a fine grain over the
    // broader noise. Together they vary the brightness from 0.8 to 1.2.
    const float n = fbm(u, v, 16, 11) * 0.5f + rnd(static_cast<int>(u * 256), static_cast<int>(v * 256), 5) * 0.5f;
    return scale({0.34f, 0.34f, 0.36f}, 0.8f + 0.4f * n);
}

struct Named {
    const char* name;
    std::function<TextureImage()> make;
};

// A new texture needs only an entry here, as both public functions read this table. Entries hold
// functions, so building it paints nothing.
const std::vector<Named>& table() {
    static const std::vector<Named> t = {
        {"checker", [] { return paint(64, [](float u, float v, int, int) {
             const bool odd = (static_cast<int>(u * 8) + static_cast<int>(v * 8)) % 2;
             return odd ? Rgb{1, 1, 1} : Rgb{0.7f, 0.7f, 0.72f}; }); }},
        {"asphalt", [] { return paint(256, [](float u, float v, int, int) { return asphalt(u, v); }); }},
        {"road", [] { return paint(256, [](float u, float v, int, int) {
             Rgb c = asphalt(u, v);
             const Rgb paint_c{0.92f, 0.92f, 0.88f};
             const bool edge = std::abs(u - 0.06f) < 0.012f || std::abs(u - 0.94f) < 0.012f;
             const bool middle = std::abs(u - 0.5f) < 0.01f && std::fmod(v, 0.5f) < 0.3f;
             if (edge || middle) c = mix(c, paint_c, 0.85f + 0.15f * rnd(static_cast<int>(u * 256), static_cast<int>(v * 256), 9));
             return c; }); }},
        {"grass", [] { return paint(256, [](float u, float v, int x, int y) {
             const float n = fbm(u, v, 8, 21);
             const float blade = rnd(x, y, 3);
             return mix(Rgb{0.22f, 0.42f, 0.14f}, Rgb{0.42f, 0.62f, 0.22f}, n * 0.7f + blade * 0.3f); }); }},
        {"dirt", [] { return paint(256, [](float u, float v, int x, int y) {
             const float n = fbm(u, v, 8, 31);
             Rgb c = mix(Rgb{0.42f, 0.33f, 0.22f}, Rgb{0.62f, 0.5f, 0.35f}, n);
             // Dividing by 3 makes blocks of three by three texels share one value; about 3 in 100
             // become brighter specks.
             if (rnd(x / 3, y / 3, 7) > 0.97f) c = scale(c, 1.35f);
             return c; }); }},
        {"concrete", [] { return paint(256, [](float u, float v, int, int) {
             Rgb c = scale({0.78f, 0.77f, 0.74f}, 0.85f + 0.2f * fbm(u, v, 16, 41));
             // Darkens the first two texels along two sides only, so repeated tiles show one joint
             // between slabs rather than a double one.
             if (u < 0.008f || v < 0.008f) c = scale(c, 0.7f);
             return c; }); }},
        {"bricks", [] { return paint(256, [](float u, float v, int, int) {
             const float rows = 16, cols = 8;
             const int row = static_cast<int>(v * rows);
             const float su = u * cols + (row % 2 ? 0.5f : 0.0f);
             const float fu = su - std::floor(su), fv = v * rows - static_cast<float>(row);
             // A brick is 32 by 16 texels, so the unequal fractions 0.06 and 0.12 both come to
             // joints two texels wide.
             if (fu < 0.06f || fv < 0.12f) return Rgb{0.8f, 0.78f, 0.74f};
             const float k = 0.85f + 0.3f * rnd(static_cast<int>(su), row, 51);
             return scale(mix(Rgb{0.72f, 0.36f, 0.28f}, Rgb{0.8f, 0.45f, 0.35f}, fbm(u, v, 32, 52)), k); }); }},
        {"facade", [] { return paint(256, [](float u, float v, int, int) {
             // Four rows of four windows; each window a dark pane with a light frame.
             const float fu = u * 4 - std::floor(u * 4), fv = v * 4 - std::floor(v * 4);
             const bool frame = fu > 0.18f && fu < 0.82f && fv > 0.2f && fv < 0.78f;
             const bool pane = fu > 0.22f && fu < 0.78f && fv > 0.24f && fv < 0.74f;
             if (pane) {
                 const float lit = rnd(static_cast<int>(u * 4), static_cast<int>(v * 4), 61);
                 return lit > 0.7f ? Rgb{0.95f, 0.85f, 0.55f} : mix(Rgb{0.16f, 0.2f, 0.27f}, Rgb{0.35f, 0.42f, 0.5f}, fv);
             }
             if (frame) return Rgb{0.9f, 0.9f, 0.9f};
             return scale({0.92f, 0.9f, 0.86f}, 0.9f + 0.1f * fbm(u, v, 16, 62)); }); }},
        {"windows_lit", [] { return paint(256, [](float u, float v, int, int) {
             // A storey's windows at night, eight bays of eight storeys: about three in five lit,
             // in warm or cooler light, some half behind a blind; the others dark glass; dark
             // frames and spandrels between them.
             const int bay = static_cast<int>(u * 8), storey = static_cast<int>(v * 8);
             const float fu = u * 8 - static_cast<float>(bay), fv = v * 8 - static_cast<float>(storey);
             const bool pane = fu > 0.14f && fu < 0.86f && fv > 0.22f && fv < 0.86f;
             if (!pane) return scale({0.1f, 0.11f, 0.13f}, 0.85f + 0.3f * fbm(u, v, 16, 101));
             if (std::abs(fu - 0.5f) < 0.025f) return Rgb{0.12f, 0.12f, 0.13f};  // the mullion
             // One value per window keeps its whole pane alike: below 0.4 is dark, up to 0.85
             // warm, the rest cooler. The blind and the brightness use other seeds, so they do not
             // follow from this choice.
             const float lit = rnd(bay, storey, 102);
             if (lit < 0.4f) return mix(Rgb{0.05f, 0.06f, 0.08f}, Rgb{0.12f, 0.14f, 0.18f}, fv);
             const Rgb light = lit < 0.85f ? Rgb{1.0f, 0.82f, 0.52f} : Rgb{0.85f, 0.9f, 1.0f};
             // A blind drawn down part of the way: dimmer above it.
             const float blind = rnd(bay, storey, 103) < 0.3f ? 0.55f : 1.0f;
             return scale(light, (fv > 0.6f ? blind : 1.0f) * (0.8f + 0.2f * rnd(bay, storey, 104))); }); }},
        {"stripes", [] { return paint(128, [](float u, float v, int, int) {
             return std::fmod(u + v, 0.5f) < 0.25f ? Rgb{0.85f, 0.1f, 0.1f} : Rgb{0.95f, 0.95f, 0.95f}; }); }},
        {"finish", [] { return paint(128, [](float u, float v, int, int) {
             const bool odd = (static_cast<int>(u * 8) + static_cast<int>(v * 2)) % 2;
             return odd ? Rgb{0.05f, 0.05f, 0.05f} : Rgb{0.97f, 0.97f, 0.97f}; }); }},
        {"bark", [] { return paint(128, [](float u, float v, int, int) {
             // Eight times as many cells across as along stretch the noise into streaks that run
             // with v.
             const float n = noise(u * 24, v * 3, 24, 71) * 0.6f + fbm(u, v, 8, 72) * 0.4f;
             // Light and near grey: the tree's own tint gives the brown (a dark pattern times a dark
             // tint would be black).
             return mix(Rgb{0.5f, 0.46f, 0.42f}, Rgb{0.82f, 0.76f, 0.68f}, n); }); }},
        {"leaves", [] { return paint(128, [](float u, float v, int, int) {
             // Squaring below pushes middling values towards shade: n of 0.5 gives 0.4, and full
             // light is reached near 0.79.
             const float n = fbm(u, v, 8, 81);
             // Clumps of light and shade round white, so that the crown's tint decides its green.
             return mix(Rgb{0.5f, 0.56f, 0.42f}, Rgb{0.96f, 1.0f, 0.82f}, std::min(1.0f, n * n * 1.6f)); }); }},
        {"metal", [] { return paint(128, [](float u, float v, int, int) {
             const float n = noise(u * 2, v * 96, 2, 91);
             return scale({0.85f, 0.86f, 0.88f}, 0.9f + 0.1f * n); }); }},
    };
    return t;
}

}  // namespace

// Names must match exactly; for an unknown one out is left untouched.
bool generate_texture(std::string_view name, TextureImage& out) {
    for (const Named& n : table())
        if (name == n.name) {
            out = n.make();
            return true;
        }
    return false;
}

const std::vector<std::string>& texture_names() {
    // Keeps the table's order. The static lives as long as the program, so callers may hold the
    // reference.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (const Named& n : table()) v.emplace_back(n.name);
        return v;
    }();
    return names;
}

}  // namespace rm
