#pragma once
// Where the sun's shadow maps lie: one or two cascades, each a square of the sun's view around the
// ground the camera sees. The near one holds the car and what is round it in fine texels, the far
// one the street ahead. Each square keeps its size while the camera turns and moves (it is fitted
// to a circle round the seen ground, not to the view's corners) and is moved only by whole texels,
// so that shadow edges stand still instead of crawling. Backend-neutral, so it can be checked
// without a window.
#include <array>

#include "engine/core/math.h"

namespace rm {

constexpr int kMaxShadowCascades = 2;

struct ShadowCascade {
    Mat4 view_proj{1};  // world to the cascade's clip space (x, y and depth in -1..1)
    Vec3 center{0};     // the middle of the ground circle it covers
    Vec3 sun{0, 1, 0};  // towards the sun
    float half_m = 0;   // half the square's side
    float texel_m = 0;  // one texel's side
};

struct SunShadows {
    int count = 0;
    std::array<ShadowCascade, kMaxShadowCascades> cascades{};
};

struct ShadowFit {
    Vec3 camera{0};
    Vec3 forward{0, 0, 1};
    float tan_half_fov = 0.577f;  // vertical
    float aspect = 16.0f / 9.0f;
    Vec3 sun{0, 1, 0};  // towards the sun
    int cascades = 1;
    int px = 1024;        // one cascade's side in texels
    float reach_m = 40;   // how far ahead the last cascade reaches
};

// The cascades for a view; the near one (if two) reaches kNearCascadeM ahead.
constexpr float kNearCascadeM = 16.0f;
SunShadows fit_sun_shadows(const ShadowFit& fit);

// Whether a caster's bounding sphere can throw a shadow into the cascade: its shadow, from where it
// stands down to kShadowDropM below the camera's ground, crosses the covered square.
constexpr float kShadowDropM = 4.0f;
bool casts_into(const ShadowCascade& c, const Vec3& center, float radius_m);

}  // namespace rm
