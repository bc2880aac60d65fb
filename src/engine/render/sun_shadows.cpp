#include "engine/render/sun_shadows.h"

#include <algorithm>
#include <cmath>

namespace rm {

namespace {

// The eye of the sun's view stands this far back along the light from the covered ground, and
// sees twice as deep: tall buildings and the hills behind the ground still cast into it.
constexpr float kSunBackM = 200.0f;

// The smallest circle round the ground seen up to DISTANCE_M ahead (a wedge of the view's
// half-width angle), with a margin round the camera for what is beside and just behind it.
// Returns the circle's centre's distance ahead and its radius.
Vec2 ground_circle(float distance_m, float tan_half_width) {
    const float c = std::cos(std::atan(tan_half_width));
    // Through the camera and both far corners; a wide view (over 120 degrees) is a circle round
    // the camera.
    float ahead = c > 0.5f ? distance_m / (2 * c) : 0.0f;
    float radius = c > 0.5f ? ahead : distance_m;
    const float margin = 3.0f + 0.1f * distance_m;
    // Sizes in whole metres upwards, so that a view that widens a little (the speed's field of
    // view) does not change the texels' size every frame.
    radius = std::ceil(radius + margin);
    return {ahead, radius};
}

ShadowCascade cascade(const ShadowFit& f, const Vec3& flat_forward, float distance_m) {
    const Vec2 circle = ground_circle(distance_m, f.tan_half_fov * f.aspect);
    ShadowCascade c;
    c.center = f.camera + flat_forward * circle.x;
    c.half_m = circle.y;
    c.texel_m = 2 * c.half_m / static_cast<float>(std::max(1, f.px));
    const Vec3 sun = glm::normalize(f.sun);
    c.sun = sun;
    const Vec3 up = std::abs(sun.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    const Mat4 lv = glm::lookAtLH(c.center + sun * kSunBackM, c.center, up);
    const Mat4 lp = glm::orthoLH_NO(-c.half_m, c.half_m, -c.half_m, c.half_m, 1.0f, 2 * kSunBackM);
    // Snap to whole texels: the world's origin lands on the same texel corner wherever the camera
    // is, so every other point does too.
    const Vec4 o = lp * lv * Vec4(0, 0, 0, 1);
    const float texels = static_cast<float>(std::max(1, f.px)) * 0.5f;
    const Vec2 snapped = glm::round(Vec2(o) * texels) / texels;
    Mat4 snap(1);
    snap[3] = Vec4(snapped.x - o.x, snapped.y - o.y, 0, 1);
    c.view_proj = snap * lp * lv;
    return c;
}

}  // namespace

SunShadows fit_sun_shadows(const ShadowFit& f) {
    SunShadows s;
    Vec3 flat(f.forward.x, 0, f.forward.z);
    flat = glm::length(flat) > 1e-3f ? glm::normalize(flat) : Vec3(0, 0, 1);
    s.count = std::clamp(f.cascades, 1, kMaxShadowCascades);
    if (s.count == 1) {
        s.cascades[0] = cascade(f, flat, f.reach_m);
    } else {
        s.cascades[0] = cascade(f, flat, std::min(kNearCascadeM, f.reach_m * 0.5f));
        s.cascades[1] = cascade(f, flat, f.reach_m);
    }
    return s;
}

bool casts_into(const ShadowCascade& c, const Vec3& center, float radius_m) {
    // The sun's view is orthographic: across it, a sphere stays a circle of the same radius.
    const Vec4 p = c.view_proj * Vec4(center, 1);
    const float r = radius_m / c.half_m;
    if (!(std::abs(p.x) <= 1 + r && std::abs(p.y) <= 1 + r && p.z <= 1 + r)) return false;
    // Along the light the square reaches far towards the sun, where a low sun finds trees and
    // houses whose shadows end long before it: the shadow on the ground runs from the caster's
    // foot away from the sun, as far as the sun's height lets it; keep those whose run crosses
    // the square's circle.
    if (c.sun.y < 0.05f) return true;
    const float ground = c.center.y - kShadowDropM;
    const float height = std::max(0.0f, center.y + radius_m - ground);
    const Vec2 from(center.x, center.z);
    const Vec2 to = from - Vec2(c.sun.x, c.sun.z) * (height / c.sun.y);
    const Vec2 mid(c.center.x, c.center.z);
    const Vec2 seg = to - from;
    const float len2 = glm::dot(seg, seg);
    const float t = len2 > 1e-6f ? std::clamp(glm::dot(mid - from, seg) / len2, 0.0f, 1.0f) : 0.0f;
    const float reach = c.half_m * 1.415f + radius_m;
    return glm::length(from + seg * t - mid) <= reach;
}

}  // namespace rm
