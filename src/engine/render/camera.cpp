/*
 * Turns a camera's settings into a moving scene object, and that object into view and projection
 * matrices. on_create() parses the mode string into mode_, which place() reads; on_start() places
 * at once and on_frame() eases from there. place() writes its result into the object's own
 * transform, and view() reads it back, so the matrices follow the object however it was moved. The
 * two lookups at the end pick the drawing camera by the same rule, one by a fresh search and one
 * from a cached list.
 */
#include "engine/render/camera.h"

#include <cmath>

#include "engine/core/world.h"
#include "engine/scene/type_registry.h"

namespace rm {

void Camera::describe(TypeBuilder<Camera>& t) {
    t.field("fov_deg", &Camera::fov_deg);
    t.field("min_horizontal_fov_deg", &Camera::min_horizontal_fov_deg);
    t.field("near_m", &Camera::near_m);
    t.field("far_m", &Camera::far_m);
    t.field("priority", &Camera::priority);
    t.field("mode", &Camera::mode);
    t.field("target", &Camera::target).optional();
    t.field("target_tag", &Camera::target_tag);
    t.field("distance_m", &Camera::distance_m);
    t.field("height_m", &Camera::height_m);
    t.field("look_height_m", &Camera::look_height_m);
    t.field("stiffness", &Camera::stiffness);
    t.field("orbit_speed_deg_s", &Camera::orbit_speed_deg_s);
    t.op("follow_tag", &Camera::follow_tag);
    t.op("set_mode", &Camera::set_mode);
}

void Camera::on_create() { set_mode(mode); }

// Keeps the string mode and the enum mode_ in step: an unknown name is rewritten to "fixed" in
// both.
void Camera::set_mode(std::string m) {
    if (m == "fixed") mode_ = Mode::fixed;
    else if (m == "follow") mode_ = Mode::follow;
    else if (m == "look") mode_ = Mode::look;
    else if (m == "orbit") mode_ = Mode::orbit;
    else {
        world().log().warning("RENDER: unknown camera mode '" + m + "' on '" + object().path() + "'; fixed");
        mode_ = Mode::fixed;
        m = "fixed";
    }
    mode = std::move(m);
}

void Camera::set_target(SceneObject* obj) {
    target = ObjectRef(obj);
    had_target_ = false;  // the next placement jumps to the new target
}

void Camera::follow_tag(std::string tag) {
    target_tag = std::move(tag);
    // resolve_target() stops at a live target, so the old one must be dropped before the new tag
    // is looked up.
    target = ObjectRef();
    next_lookup_s_ = 0;
    had_target_ = false;
}

bool Camera::resolve_target() {
    if (target.get()) return true;
    if (target_tag.empty()) return false;
    // A tag lookup walks the scene, so it is tried a few times a second, not every frame.
    const double now = world().time().real_s;
    if (now < next_lookup_s_) return false;
    // Set before the search so that a miss waits too: after a failed try at 10.0 s the next one
    // runs at 10.25 s.
    next_lookup_s_ = now + 0.25;
    if (SceneObject* found = world().find_by_tag(target_tag)) {
        target = ObjectRef(found);
        had_target_ = false;
        return true;
    }
    return false;
}

void Camera::on_start() { place(0, true); }

void Camera::on_frame() { place(world().time().real_frame_s, false); }

void Camera::place(float dt_s, bool snap) {
    // Without a target the object stays where it was last put.
    if (mode_ == Mode::fixed || !resolve_target()) return;
    SceneObject& self = object();
    const SceneObject& t = *target.get();
    if (!had_target_) snap = true;
    had_target_ = true;
    const Vec3 focus = t.position() + Vec3(0, look_height_m, 0);
    Vec3 at = self.position();

    if (mode_ == Mode::follow) {
        // Behind the target along its heading on the ground, so that a car on a slope or rolling
        // over does not swing the camera under the road.
        Vec3 heading = t.forward();
        heading.y = 0;
        // A target facing straight up or down has no heading on the ground, and normalizing a zero
        // vector would give NaN.
        if (glm::length(heading) < 1e-4f) heading = Vec3(0, 0, 1);
        heading = glm::normalize(heading);
        const Vec3 wanted = t.position() - heading * distance_m + Vec3(0, height_m, 0);
        // Exponential easing covers the same share of the gap per second at any frame rate. With
        // stiffness 5 and a 1/60 s frame, k = 1 - exp(-0.083), about 0.08 of the gap.
        const float k = (snap || stiffness <= 0) ? 1.0f : 1.0f - std::exp(-stiffness * dt_s);
        at = at + (wanted - at) * k;
    } else if (mode_ == Mode::orbit) {
        orbit_deg_ = std::fmod(orbit_deg_ + orbit_speed_deg_s * dt_s, 360.0f);
        const float r = glm::radians(orbit_deg_);
        // Measured from the world's axes, not the target's heading: 0 degrees is on its +Z side,
        // 90 on its +X side.
        at = t.position() + Vec3(std::sin(r) * distance_m, height_m, std::cos(r) * distance_m);
    }
    self.set_position(at);
    const Vec3 dir = focus - at;
    if (glm::length(dir) > 1e-4f) self.set_rotation(look_rotation(glm::normalize(dir)));
}

Mat4 Camera::view() const {
    const SceneObject& o = object();
    const Vec3 p = o.position();
    const Quat q = o.rotation();
    // Left-handed, as the scenes are laid out: +X right, +Y up, +Z forward.
    return glm::lookAtLH(p, p + q * Vec3(0, 0, 1), q * Vec3(0, 1, 0));
}

// Converts the horizontal floor to a vertical angle and takes the wider of the two. With a floor
// of 60 at aspect 0.5, tan(30) / 0.5 = 1.155 gives about 98 degrees, which beats a fov_deg of 60;
// at aspect 2 it gives about 32 and fov_deg stands.
float Camera::vertical_fov_deg(float aspect) const {
    float v = fov_deg;
    if (min_horizontal_fov_deg > 0) {
        const float half_h = glm::radians(std::clamp(min_horizontal_fov_deg, 5.0f, 170.0f)) * 0.5f;
        v = std::max(v, glm::degrees(2.0f * std::atan(std::tan(half_h) / std::max(0.01f, aspect))));
    }
    return std::clamp(v, 5.0f, 150.0f);
}

Mat4 Camera::projection(float aspect, float far_limit_m) const {
    const float n = std::max(0.01f, near_m);
    // Keeps far at least 0.1 m past near, so the depth range cannot collapse when the limit is
    // tiny.
    const float f = std::max(n + 0.1f, std::min(far_m, far_limit_m));
    return glm::perspectiveLH_NO(glm::radians(vertical_fov_deg(aspect)), std::max(0.01f, aspect), n, f);
}

Camera* active_camera(const World& world) {
    Camera* best = nullptr;
    for (Camera* c : world.find_all<Camera>())
        if (c->active() && (!best || c->priority >= best->priority)) best = c;
    return best;
}

Camera* ActiveCamera::get(const World& world) {
    // Both counters start at ~0, so the first call finds a difference and fills the list. Hidden
    // cameras are listed too, since showing one later is judged by active() below, not by a new
    // search.
    if (components_ != world.component_changes() || tree_ != world.tree_changes()) {
        components_ = world.component_changes();
        tree_ = world.tree_changes();
        cameras_.clear();
        for (Camera* c : world.find_all<Camera>(true)) cameras_.emplace_back(c);
    }
    // As active_camera(): a shown camera is an active one, and the last of the highest priority wins.
    Camera* best = nullptr;
    for (const Ref<Camera>& r : cameras_)
        if (Camera* c = r.get(); c && c->active() && (!best || c->priority >= best->priority)) best = c;
    return best;
}

Quat look_rotation(const Vec3& dir, const Vec3& up) {
    Vec3 f = glm::normalize(dir);
    // Within about 2.6 degrees of UP the cross product nearly vanishes, so +Z stands in as the up
    // hint. DIR must not be zero; place() checks that before calling.
    Vec3 u = std::abs(glm::dot(f, glm::normalize(up))) > 0.999f ? Vec3(0, 0, 1) : up;
    const Vec3 r = glm::normalize(glm::cross(u, f));
    u = glm::cross(f, r);
    return glm::quat_cast(glm::mat3(r, u, f));
}

}  // namespace rm
