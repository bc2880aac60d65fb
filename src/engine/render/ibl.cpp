#include "engine/render/ibl.h"

#include <algorithm>
#include <cmath>

#include "engine/render/environment.h"

namespace rm {

namespace {
constexpr float kPi = 3.14159265358979f;

// The real spherical harmonics basis, bands 0 to 2, at unit direction D.
std::array<float, 9> sh_basis(Vec3 d) {
    return {0.282095f,
            0.488603f * d.y,
            0.488603f * d.z,
            0.488603f * d.x,
            1.092548f * d.x * d.y,
            1.092548f * d.y * d.z,
            0.315392f * (3 * d.z * d.z - 1),
            1.092548f * d.x * d.z,
            0.546274f * (d.x * d.x - d.y * d.y)};
}

float radical_inverse(unsigned bits) {
    bits = (bits << 16u) | (bits >> 16u);
    bits = ((bits & 0x55555555u) << 1u) | ((bits & 0xAAAAAAAAu) >> 1u);
    bits = ((bits & 0x33333333u) << 2u) | ((bits & 0xCCCCCCCCu) >> 2u);
    bits = ((bits & 0x0F0F0F0Fu) << 4u) | ((bits & 0xF0F0F0F0u) >> 4u);
    bits = ((bits & 0x00FF00FFu) << 8u) | ((bits & 0xFF00FF00u) >> 8u);
    return static_cast<float>(bits) * 2.3283064365386963e-10f;
}
}  // namespace

float srgb_to_linear(float c) {
    c = std::clamp(c, 0.0f, 1.0f);
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

Vec3 srgb_to_linear(const Color& c) { return {srgb_to_linear(c.r), srgb_to_linear(c.g), srgb_to_linear(c.b)}; }

SkyColors sky_colors(const EnvironmentLook& look, Vec3 sun_direction, Vec3 sun_color) {
    SkyColors s;
    s.zenith = srgb_to_linear(look.sky);
    // The sky meets the fog at the horizon, so that far things fade into it.
    s.horizon = srgb_to_linear(look.fog);
    // The ground as seen in reflections: its bounce colour, lifted towards the horizon's light that
    // falls on it, so that the lower half of a car does not mirror a black floor.
    s.ground = glm::mix(srgb_to_linear(look.ground), s.horizon, 0.25f);
    s.sun_direction = glm::normalize(sun_direction);
    s.sun_color = sun_color;
    return s;
}

Vec3 sky_radiance(const SkyColors& sky, Vec3 d) {
    // Keep in step with the GLSL sky_gradient() in gl_shaders.cpp.
    const Vec3 h = glm::sqrt(sky.horizon);
    Vec3 c = d.y >= 0 ? glm::mix(h, glm::sqrt(sky.zenith), std::sqrt(d.y))
                      : glm::mix(h, glm::sqrt(sky.ground), std::min(1.0f, -d.y * 6));
    c *= c;
    const float s = std::max(glm::dot(d, sky.sun_direction), 0.0f);
    const float s2 = s * s, s4 = s2 * s2, s8 = s4 * s4;
    c += sky.sun_color * (s8 * s4 * 0.18f);
    return c;
}

Sh9 sh9_project(const std::function<Vec3(Vec3)>& radiance, int steps) {
    Sh9 out;
    steps = std::max(steps, 4);
    const float dt = kPi / static_cast<float>(steps), dp = 2 * kPi / static_cast<float>(2 * steps);
    for (int i = 0; i < steps; ++i) {
        const float theta = (static_cast<float>(i) + 0.5f) * dt;
        const float weight = std::sin(theta) * dt * dp;  // the solid angle of one cell
        for (int j = 0; j < 2 * steps; ++j) {
            const float phi = (static_cast<float>(j) + 0.5f) * dp;
            const Vec3 d(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
            const Vec3 l = radiance(d) * weight;
            const auto y = sh_basis(d);
            for (int k = 0; k < 9; ++k) out.c[k] += l * y[k];
        }
    }
    return out;
}

Sh9 sh9_irradiance(const Sh9& r) {
    // The cosine lobe's bands (pi, 2pi/3, pi/4), divided by pi.
    static constexpr float band[9] = {1, 2.0f / 3, 2.0f / 3, 2.0f / 3, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f};
    Sh9 out;
    for (int k = 0; k < 9; ++k) out.c[k] = r.c[k] * band[k];
    return out;
}

Vec3 sh9_eval(const Sh9& sh, Vec3 n) {
    const auto y = sh_basis(n);
    Vec3 v(0);
    for (int k = 0; k < 9; ++k) v += sh.c[k] * y[k];
    return v;
}

std::vector<float> brdf_lookup(int size, int samples) {
    std::vector<float> out(static_cast<std::size_t>(size * size * 2));
    for (int j = 0; j < size; ++j) {
        const float rough = std::max(0.045f, (static_cast<float>(j) + 0.5f) / static_cast<float>(size));
        const float a = rough * rough;
        const float k = a * 0.5f;  // Smith's k for light from all round
        for (int i = 0; i < size; ++i) {
            const float nv = std::max(1e-3f, (static_cast<float>(i) + 0.5f) / static_cast<float>(size));
            const Vec3 v(std::sqrt(1 - nv * nv), 0, nv);
            float scale = 0, bias = 0;
            for (int s = 0; s < samples; ++s) {
                const float u1 = (static_cast<float>(s) + 0.5f) / static_cast<float>(samples);
                const float u2 = radical_inverse(static_cast<unsigned>(s));
                // A half vector drawn from the GGX distribution around the normal (+Z).
                const float phi = 2 * kPi * u2;
                const float cos_t = std::sqrt((1 - u1) / (1 + (a * a - 1) * u1));
                const float sin_t = std::sqrt(1 - cos_t * cos_t);
                const Vec3 h(sin_t * std::cos(phi), sin_t * std::sin(phi), cos_t);
                const Vec3 l = 2 * glm::dot(v, h) * h - v;
                const float nl = std::max(l.z, 0.0f), nh = std::max(h.z, 0.0f), vh = std::max(glm::dot(v, h), 0.0f);
                if (nl <= 0) continue;
                const float g = (nv / (nv * (1 - k) + k)) * (nl / (nl * (1 - k) + k));
                const float g_vis = g * vh / std::max(nh * nv, 1e-6f);
                const float fc = std::pow(1 - vh, 5.0f);
                scale += (1 - fc) * g_vis;
                bias += fc * g_vis;
            }
            const std::size_t at = static_cast<std::size_t>((j * size + i) * 2);
            out[at] = std::clamp(scale / static_cast<float>(samples), 0.0f, 1.0f);
            out[at + 1] = std::clamp(bias / static_cast<float>(samples), 0.0f, 1.0f);
        }
    }
    return out;
}

}  // namespace rm
