// What the renderer works out on the CPU for its physically based shading: colours from sRGB to
// linear, what a material's properties become, the sky's diffuse light as spherical harmonics and
// the split-sum lookup of the specular term.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/environment.h"
#include "engine/render/ibl.h"
#include "engine/render/material.h"

namespace rm::test {
namespace {

TEST(Shading, SrgbColoursAreLinearisedOnTheStandardCurve) {
    struct Case {
        float srgb, linear;
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{0.04045f, 0.04045f / 12.92f}, Case{0.5f, 0.21404f},
                         Case{0.8f, 0.60383f}, Case{-0.2f, 0}, Case{1.5f, 1}})
        EXPECT_NEAR(srgb_to_linear(c.srgb), c.linear, 1e-4f) << c.srgb;
}

TEST(Shading, MaterialPropertiesBecomeMetallicRoughnessCoatAndEmission) {
    Material m;
    m.set_color("_Color", {0.5f, 1, 0, 0.6f});
    m.set_float("_Glossiness", 0.75f);
    m.set_float("_Metallic", 1.4f);
    m.set_float("_ClearCoat", 1);
    ShadingParams p = shading_params(m);
    EXPECT_NEAR(p.base.x, 0.21404f, 1e-4f);
    EXPECT_FLOAT_EQ(p.base.y, 1);
    EXPECT_FLOAT_EQ(p.base.w, 0.6f) << "alpha is kept as authored: glass stays see-through";
    EXPECT_FLOAT_EQ(p.metallic, 1) << "clamped";
    EXPECT_FLOAT_EQ(p.roughness, 0.25f);
    EXPECT_FLOAT_EQ(p.coat, 1);
    EXPECT_FLOAT_EQ(p.coat_roughness, 0.05f + 0.5f * 0.25f);
    EXPECT_EQ(p.emission, Vec3(0)) << "no emission colour, no glow";

    // Full gloss still leaves a little roughness, so that the sun's highlight is not a point.
    m.set_float("_Glossiness", 1);
    EXPECT_FLOAT_EQ(shading_params(m).roughness, kMinRoughness);

    m.set_color("_EmissionColor", {1, 0.5f, 0, 1});
    p = shading_params(m);
    EXPECT_FLOAT_EQ(p.emission.x, kDefaultEmissionStrength);
    EXPECT_NEAR(p.emission.y, 0.21404f * kDefaultEmissionStrength, 1e-4f);
    m.set_float("_EmissionStrength", 1.5f);
    EXPECT_FLOAT_EQ(shading_params(m).emission.x, 1.5f);

    // A material that says nothing: white, matte, no metal, no coat.
    p = shading_params(Material{});
    EXPECT_EQ(p.base, Vec4(1));
    EXPECT_FLOAT_EQ(p.roughness, 1);
    EXPECT_FLOAT_EQ(p.metallic, 0);
    EXPECT_FLOAT_EQ(p.coat, 0);
}

TEST(Shading, OnlyRoughPlainFacesTakeTheSkysReflectionFromItsGradient) {
    struct Case {
        const char* what;
        float gloss, metallic, coat;
        bool blurred;
    };
    for (const Case c : {Case{"asphalt", 0.25f, 0, 0, true}, Case{"grass", 0.1f, 0, 0, true},
                         Case{"a material that says nothing", 0, 0, 0, true}, Case{"a plain wall", 0.3f, 0, 0, true},
                         Case{"a satin wall", 0.35f, 0, 0, false}, Case{"glass", 0.9f, 0.1f, 0, false},
                         Case{"rough metal", 0.2f, 0.8f, 0, false}, Case{"matte paint under varnish", 0.2f, 0, 1, false},
                         Case{"a parked car's paint", 0.65f, 0.2f, 0, false}}) {
        Material m;
        m.set_float("_Glossiness", c.gloss);
        m.set_float("_Metallic", c.metallic);
        m.set_float("_ClearCoat", c.coat);
        EXPECT_EQ(reflects_sky_blurred(shading_params(m)), c.blurred) << c.what;
    }
}

TEST(Shading, HarmonicsOfASkyGiveItsIrradiance) {
    // A uniform sky lights every face with its own colour.
    const Sh9 uniform = sh9_irradiance(sh9_project([](Vec3) { return Vec3(0.2f, 0.5f, 1); }));
    for (const Vec3 n : {Vec3(0, 1, 0), Vec3(0, -1, 0), Vec3(1, 0, 0), glm::normalize(Vec3(1, 1, -1))}) {
        const Vec3 e = sh9_eval(uniform, n);
        EXPECT_NEAR(e.x, 0.2f, 2e-3f);
        EXPECT_NEAR(e.y, 0.5f, 2e-3f);
        EXPECT_NEAR(e.z, 1.0f, 4e-3f);
    }
    // A white upper half and a black lower one: a face tilted by theta from straight up gets
    // (1 + cos theta) / 2 of it, exactly representable in the first two bands.
    const Sh9 half = sh9_irradiance(sh9_project([](Vec3 d) { return Vec3(d.y > 0 ? 1.0f : 0.0f); }, 64));
    for (const float deg : {0.0f, 45.0f, 90.0f, 135.0f, 180.0f}) {
        const float t = glm::radians(deg);
        const Vec3 n(std::sin(t), std::cos(t), 0);
        EXPECT_NEAR(sh9_eval(half, n).x, (1 + std::cos(t)) / 2, 0.02f) << deg << " degrees";
    }
}

TEST(Shading, TheDaySkyLightsFromAboveAndReflectsItsOwnColours) {
    EnvironmentLook day;
    ASSERT_TRUE(environment_preset("day", day));
    const SkyColors sky = sky_colors(day, day.sun_direction(), Vec3(1));
    // The sky's gradient meets its colours overhead and at the horizon, and the ground below.
    const Vec3 away_from_sun = glm::normalize(Vec3(-day.sun_direction().x, 0, -day.sun_direction().z));
    EXPECT_LT(glm::length(sky_radiance(sky, away_from_sun) - sky.horizon), 1e-3f);
    EXPECT_LT(glm::length(sky_radiance(sky, Vec3(0, -1, 0)) - sky.ground), 1e-3f);
    const Vec3 top = sky_radiance(sky, Vec3(0, 1, 0));
    EXPECT_NEAR(top.z, sky.zenith.z, 0.05f);
    EXPECT_GT(top.z, top.x) << "blue overhead";

    const Sh9 sh = sh9_irradiance(sh9_project([&](Vec3 d) { return sky_radiance(sky, d); }, 32));
    const Vec3 up = sh9_eval(sh, Vec3(0, 1, 0)), down = sh9_eval(sh, Vec3(0, -1, 0));
    EXPECT_GT(up.z, down.z * 1.5f) << "the sky above is brighter than the ground below";
    EXPECT_GT(up.z, up.x) << "and bluer";
    // Facing the sun's side of the sky gets its glow.
    const Vec3 sun_side = glm::normalize(Vec3(day.sun_direction().x, 0, day.sun_direction().z));
    EXPECT_GT(sh9_eval(sh, sun_side).x, sh9_eval(sh, -sun_side).x);
}

TEST(Shading, BrdfLookupStaysWithinEnergyAndFollowsRoughnessAndAngle) {
    constexpr int n = 16;
    const std::vector<float> lut = brdf_lookup(n, 128);
    ASSERT_EQ(lut.size(), static_cast<std::size_t>(n * n * 2));
    auto at = [&](int nv, int rough) { return Vec2(lut[(rough * n + nv) * 2], lut[(rough * n + nv) * 2 + 1]); };
    for (int r = 0; r < n; ++r)
        for (int v = 0; v < n; ++v) {
            const Vec2 ab = at(v, r);
            EXPECT_GE(ab.x, 0);
            EXPECT_GE(ab.y, 0);
            EXPECT_LE(ab.x + ab.y, 1.001f) << "a mirror cannot reflect more than comes in";
        }
    // Smooth and head on: nearly all reflected, and the colour is the material's (little bias).
    EXPECT_GT(at(n - 1, 0).x + at(n - 1, 0).y, 0.95f);
    EXPECT_LT(at(n - 1, 0).y, 0.02f);
    // At a grazing angle Fresnel takes over: the bias grows.
    EXPECT_GT(at(0, 0).y, at(n - 1, 0).y + 0.2f);
    // Rough surfaces lose light to shadowing between their facets.
    EXPECT_LT(at(n / 2, n - 1).x + at(n / 2, n - 1).y, at(n / 2, 0).x + at(n / 2, 0).y);
}

}  // namespace
}  // namespace rm::test
