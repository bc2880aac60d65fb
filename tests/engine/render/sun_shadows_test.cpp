// Where the sun's shadow cascades lie: they cover the ground the camera sees, the near one finer,
// and they neither change size as the camera turns nor move by less than a texel as it drives, so
// that shadow edges stand still.
#include "engine/render/sun_shadows.h"

#include <gtest/gtest.h>

#include <cmath>

namespace rm {
namespace {

ShadowFit chase_view(Vec3 camera, Vec3 forward, int cascades) {
    ShadowFit f;
    f.camera = camera;
    f.forward = glm::normalize(forward);
    f.tan_half_fov = std::tan(glm::radians(30.0f));
    f.aspect = 16.0f / 9.0f;
    f.sun = glm::normalize(Vec3(0.4f, 0.5f, 0.6f));
    f.cascades = cascades;
    f.px = 1024;
    f.reach_m = 60;
    return f;
}

// A world point in a cascade's texels (x, y) and its depth.
Vec3 texel_of(const ShadowCascade& c, Vec3 p, int px) {
    const Vec4 q = c.view_proj * Vec4(p, 1);
    return {(q.x * 0.5f + 0.5f) * static_cast<float>(px), (q.y * 0.5f + 0.5f) * static_cast<float>(px), q.z};
}

bool inside(const ShadowCascade& c, Vec3 p) {
    const Vec4 q = c.view_proj * Vec4(p, 1);
    return std::abs(q.x) < 1 && std::abs(q.y) < 1 && std::abs(q.z) < 1;
}

TEST(SunShadows, TheCascadesCoverTheCarNearAndTheStreetAheadCoarser) {
    const ShadowFit f = chase_view({0, 2.5f, 0}, {0, -0.15f, 1}, 2);
    const SunShadows s = fit_sun_shadows(f);
    ASSERT_EQ(s.count, 2);
    const ShadowCascade& near = s.cascades[0];
    const ShadowCascade& far = s.cascades[1];
    EXPECT_LT(near.texel_m, far.texel_m * 0.5f) << "the near cascade is the fine one";
    EXPECT_LT(near.texel_m, 0.05f) << "a car's shadow needs texels of a few centimetres";
    // The car ahead of the camera, its roof, and the ground beside and just behind the camera.
    for (Vec3 p : {Vec3(0, 0, 6), Vec3(0, 1.5f, 6), Vec3(3, 0, 0), Vec3(0, 0, -2)})
        EXPECT_TRUE(inside(near, p)) << p.x << " " << p.y << " " << p.z;
    // Ahead and to the side, at the edge of what the view shows, up to the reach.
    for (Vec3 p : {Vec3(0, 0, 58), Vec3(25, 0, 35), Vec3(-25, 0, 35), Vec3(0, 12, 40)})
        EXPECT_TRUE(inside(far, p)) << p.x << " " << p.y << " " << p.z;
    EXPECT_FALSE(inside(near, Vec3(0, 0, 55))) << "the near cascade is only near";

    const SunShadows one = fit_sun_shadows(chase_view({0, 2.5f, 0}, {0, -0.15f, 1}, 1));
    ASSERT_EQ(one.count, 1);
    for (Vec3 p : {Vec3(0, 0, 6), Vec3(0, 0, 58), Vec3(25, 0, 35)}) EXPECT_TRUE(inside(one.cascades[0], p));
}

TEST(SunShadows, TurningKeepsTheSizeAndDrivingMovesByWholeTexels) {
    const Vec3 ground(10.3f, 0, 14.7f);
    const ShadowFit start = chase_view({0, 2.5f, 0}, {0, -0.15f, 1}, 2);
    const SunShadows a = fit_sun_shadows(start);
    for (Vec3 forward : {Vec3(1, -0.1f, 0.2f), Vec3(-0.7f, -0.3f, -0.7f)}) {
        const SunShadows t = fit_sun_shadows(chase_view(start.camera, forward, 2));
        for (int i = 0; i < 2; ++i) EXPECT_FLOAT_EQ(t.cascades[i].half_m, a.cascades[i].half_m) << i;
    }
    // Driving on a little (less than a texel and more than one): the same point of the ground
    // lands on the same place within its texel, in both cascades.
    for (float step : {0.013f, 0.37f, 2.9f}) {
        ShadowFit moved = start;
        moved.camera += Vec3(step, 0, step * 0.6f);
        const SunShadows b = fit_sun_shadows(moved);
        for (int i = 0; i < 2; ++i) {
            const Vec3 p = texel_of(a.cascades[i], ground, start.px), q = texel_of(b.cascades[i], ground, start.px);
            for (int k = 0; k < 2; ++k) {
                const float d = q[k] - p[k];
                EXPECT_NEAR(d, std::round(d), 2e-3f) << "cascade " << i << " step " << step << " axis " << k;
            }
        }
    }
}

TEST(SunShadows, CastersOutsideTheSquareCountOnlyWhereTheirShadowCanReachIt) {
    const SunShadows s = fit_sun_shadows(chase_view({0, 2.5f, 0}, {0, -0.15f, 1}, 2));
    const ShadowCascade& near = s.cascades[0];
    const Vec3 sun = glm::normalize(Vec3(0.4f, 0.5f, 0.6f));
    EXPECT_TRUE(casts_into(near, Vec3(0, 0, 6), 2));
    // A tall thing towards the sun, well outside the ground circle, shadows into it.
    EXPECT_TRUE(casts_into(near, near.center + sun * 60.0f, 3));
    // One as far off to the side does not.
    const Vec3 side = glm::normalize(glm::cross(sun, Vec3(0, 1, 0)));
    EXPECT_FALSE(casts_into(near, near.center + side * 60.0f, 3));
    // A big one whose edge reaches the square does.
    EXPECT_TRUE(casts_into(near, near.center + side * (near.half_m + 5), 8));

    // Under a low sun, a tree far off towards it is in the square's column of the sun's view, but
    // its shadow ends long before the square; a tower as far off reaches it.
    ShadowFit low = chase_view({0, 2.5f, 0}, {0, -0.15f, 1}, 2);
    low.sun = glm::normalize(Vec3(0.6f, std::tan(glm::radians(20.0f)), 0.8f));
    const SunShadows lows = fit_sun_shadows(low);
    const ShadowCascade& n = lows.cascades[0];
    const Vec3 towards = glm::normalize(Vec3(n.sun.x, 0, n.sun.z));
    const Vec3 tree = Vec3(n.center.x, 0, n.center.z) + towards * 50.0f + Vec3(0, 3, 0);
    EXPECT_FALSE(casts_into(n, tree, 3));
    EXPECT_TRUE(casts_into(n, tree + Vec3(0, 17, 0), 20));
}

}  // namespace
}  // namespace rm
