#pragma once
// The pools of light that street lamps throw on the ground, worked out once into a map seen from
// above: every lamp that stands still (no body of its own or above it) adds the light it gives an
// upward face at its foot, with a point light's falloff, its shade sending the light down. The long meshes of a street
// (the road, the pavements, the ground), which a handful of real lights per mesh cannot cover, read
// the map instead, so that every lamp lights the road under it at every quality level.
// Backend-neutral, so it can be checked without a window.
#include <cstdint>
#include <vector>

#include "engine/core/math.h"

namespace rm {

struct PoolLamp {
    Vec3 position{0};
    Vec3 linear{1};   // colour times intensity, linear light
    float range_m = 10;
    float ground_y = 0;  // where its light lands: the foot of the lamp
};

struct LampPools {
    int width = 0, height = 0;  // 0: no lamps
    Vec2 origin{0};             // the map's corner (x, z) in the world
    float texel_m = 0.5f;
    // Per texel, x across, then z: the light on an upward face (rgb) and the height of the ground
    // it was worked out for (the lamps' feet, weighted by their light).
    std::vector<float> rgba;
    // The light at world X, Z from the nearest texel (zero off the map).
    Vec3 at(float x, float z) const;
};

// The light a street lamp gives an upward face D metres below it and R metres out from under it:
// a point light's, its shade sending it down.
float pool_light(float range_m, float drop_m, float out_m);

// Most texels a side; a larger street gets coarser texels.
constexpr int kMaxPoolPx = 1024;
void bake_lamp_pools(const std::vector<PoolLamp>& lamps, LampPools& out, float texel_m = 0.5f);

// Changes whenever any lamp of the map changes (place, colour, reach) or one comes or goes.
std::uint64_t lamp_pools_key(const std::vector<PoolLamp>& lamps);

}  // namespace rm
