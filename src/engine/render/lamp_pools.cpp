/*
 * Adds up the light of many lamps into one top-down texel map that can be read back by world
 * position. bake_lamp_pools sizes the map around the lamps' ranges, then sums pool_light for each
 * lamp over the texels it can reach, and last turns the summed heights into averages.
 * LampPools::at reads the finished map, and lamp_pools_key condenses the lamp list into a number
 * to compare with an earlier one.
 */
#include "engine/render/lamp_pools.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace rm {

namespace {
constexpr float kShadeGain = 2.5f;
}

// Zero at or beyond the range and for a lamp level with or below its ground. With range 10, drop 5
// and out 0, x2 is 0.25, fall is 0.5625 / 2 = 0.281, and the result about 0.70.
float pool_light(float range_m, float drop_m, float out_m) {
    // As the mesh shader lights a face from a point light (the falloff of the distance, times the
    // cosine of the angle the light comes in at), with a street lamp's shade that sends its light
    // down: twice more the cosine, and what the shade keeps from the sky and the sides (some
    // half of it) added there, so that each lamp throws a bright pool with darker road between.
    const float d2 = drop_m * drop_m + out_m * out_m;
    const float x2 = d2 / (range_m * range_m);
    if (x2 >= 1 || drop_m <= 0) return 0;
    const float fall = (1 - x2) * (1 - x2) / (1 + 4 * x2);
    const float cosine = drop_m / std::sqrt(std::max(d2, 1e-8f));
    return kShadeGain * fall * cosine * cosine * cosine;
}

Vec3 LampPools::at(float x, float z) const {
    if (width <= 0) return Vec3(0);
    // Floor, not a bare cast, which rounds towards zero: 0.2 m left of the map at 0.5 m texels is
    // -0.4, which must become -1 and not texel 0.
    const int i = static_cast<int>(std::floor((x - origin.x) / texel_m));
    const int j = static_cast<int>(std::floor((z - origin.y) / texel_m));
    if (i < 0 || j < 0 || i >= width || j >= height) return Vec3(0);
    const float* p = &rgba[(static_cast<std::size_t>(j) * static_cast<std::size_t>(width) + static_cast<std::size_t>(i)) * 4];
    return {p[0], p[1], p[2]};
}

void bake_lamp_pools(const std::vector<PoolLamp>& lamps, LampPools& out, float texel_m) {
    out.rgba.clear();
    // Emptied before the early return, so that a street without lamps leaves no old map behind.
    out.width = out.height = 0;
    if (lamps.empty()) return;
    Vec2 lo(1e30f), hi(-1e30f);
    for (const PoolLamp& l : lamps) {
        lo = glm::min(lo, Vec2(l.position.x, l.position.z) - l.range_m);
        hi = glm::max(hi, Vec2(l.position.x, l.position.z) + l.range_m);
    }
    const float side = std::max(hi.x - lo.x, hi.y - lo.y);
    // A span of 2048 m makes 2 m texels, whatever finer size was asked for.
    out.texel_m = std::max(texel_m, side / static_cast<float>(kMaxPoolPx));
    out.origin = lo;
    out.width = std::clamp(static_cast<int>(std::ceil((hi.x - lo.x) / out.texel_m)), 1, kMaxPoolPx);
    out.height = std::clamp(static_cast<int>(std::ceil((hi.y - lo.y) / out.texel_m)), 1, kMaxPoolPx);
    out.rgba.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4, 0.0f);
    std::vector<float> weight(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height), 0.0f);
    for (const PoolLamp& l : lamps) {
        const float drop = l.position.y - l.ground_y;
        // Where the range sphere cuts the ground: range 10 and drop 6 reach 8 m. A lamp higher
        // than its range reaches nothing and is skipped.
        const float reach = std::sqrt(std::max(0.0f, l.range_m * l.range_m - drop * drop));
        if (reach <= 0) continue;
        const int i0 = std::max(0, static_cast<int>((l.position.x - reach - out.origin.x) / out.texel_m));
        const int i1 = std::min(out.width - 1, static_cast<int>((l.position.x + reach - out.origin.x) / out.texel_m));
        const int j0 = std::max(0, static_cast<int>((l.position.z - reach - out.origin.y) / out.texel_m));
        const int j1 = std::min(out.height - 1, static_cast<int>((l.position.z + reach - out.origin.y) / out.texel_m));
        const float strength = l.linear.r + l.linear.g + l.linear.b;
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i) {
                // At the texel's middle.
                const float x = out.origin.x + (static_cast<float>(i) + 0.5f) * out.texel_m - l.position.x;
                const float z = out.origin.y + (static_cast<float>(j) + 0.5f) * out.texel_m - l.position.z;
                const float e = pool_light(l.range_m, drop, std::sqrt(x * x + z * z));
                if (e <= 0) continue;
                const std::size_t t = static_cast<std::size_t>(j) * static_cast<std::size_t>(out.width) + static_cast<std::size_t>(i);
                float* p = &out.rgba[t * 4];
                p[0] += l.linear.r * e;
                p[1] += l.linear.g * e;
                p[2] += l.linear.b * e;
                // The height is summed weighted by light and divided by the weight at the end:
                // feet at 0 and 2 m with weights 3 and 1 give 0.5 m.
                p[3] += l.ground_y * e * strength;
                weight[t] += e * strength;
            }
    }
    for (std::size_t t = 0; t < weight.size(); ++t) out.rgba[t * 4 + 3] = weight[t] > 0 ? out.rgba[t * 4 + 3] / weight[t] : 0.0f;
}

std::uint64_t lamp_pools_key(const std::vector<PoolLamp>& lamps) {
    // FNV-1a over the lamps' numbers.
    std::uint64_t h = 1469598103934665603ull ^ lamps.size();
    for (const PoolLamp& l : lamps) {
        // Copied value by value, so no struct padding gets into the hash. The lamps' order counts
        // too.
        const float v[9] = {l.position.x, l.position.y, l.position.z, l.linear.r, l.linear.g, l.linear.b, l.range_m, l.ground_y, 0};
        unsigned char bytes[sizeof v];
        std::memcpy(bytes, v, sizeof v);
        for (unsigned char b : bytes) h = (h ^ b) * 1099511628211ull;
    }
    return h;
}

}  // namespace rm
