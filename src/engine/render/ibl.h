#pragma once
// Light from the sky, worked out on the CPU: the procedural sky's colour in any direction (the same
// gradient the sky pass and the environment cube draw), its diffuse light as nine spherical
// harmonics, and the lookup of the split-sum specular term that the mesh shader multiplies the
// prefiltered environment with. All colours here are linear.
#include <array>
#include <functional>
#include <vector>

#include "engine/core/math.h"

namespace rm {

struct EnvironmentLook;

// sRGB-authored colour to linear light, per channel (the exact piecewise curve).
float srgb_to_linear(float c);
Vec3 srgb_to_linear(const Color& c);

// The sky as the renderer draws it, in linear colours.
struct SkyColors {
    Vec3 zenith{0.3f};
    Vec3 horizon{0.6f};
    Vec3 ground{0.1f};
    Vec3 sun_direction{0, 1, 0};  // towards the sun
    Vec3 sun_color{1};            // colour times intensity
};
SkyColors sky_colors(const EnvironmentLook& look, Vec3 sun_direction, Vec3 sun_color);

// Light from the sky along unit DIR (towards the sky), without the sun's disc (the sun lights
// directly) and without the stars.
Vec3 sky_radiance(const SkyColors& sky, Vec3 dir);

// Nine real spherical harmonics coefficients (bands 0 to 2), one colour each.
struct Sh9 {
    std::array<Vec3, 9> c{};
};
// Projects RADIANCE (a function of the unit direction) by numerical integration over a grid of
// STEPS x 2*STEPS directions.
Sh9 sh9_project(const std::function<Vec3(Vec3)>& radiance, int steps = 48);
// The irradiance divided by pi of projected radiance: what a white matte face facing N receives,
// so that a uniform sky of colour C gives C. Evaluate it with sh9_eval.
Sh9 sh9_irradiance(const Sh9& radiance);
Vec3 sh9_eval(const Sh9& sh, Vec3 n);

// The split-sum lookup of GGX with Smith visibility: for u = cos(view, normal) along x and
// roughness along y, SIZE x SIZE texels of (scale, bias) so that the reflectance of a surface of
// specular colour F0 is F0 * scale + bias. Row-major, two floats a texel.
std::vector<float> brdf_lookup(int size, int samples);

}  // namespace rm
