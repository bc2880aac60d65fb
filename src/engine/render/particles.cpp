/*
 * Turns a named look into moving particles. ParticleSystem lays its own settings over a preset
 * once, at creation, and each frame hands the result to its ParticleField, which drops the dead,
 * moves the living and then emits. Weather takes a longer path: its box is fitted to the particle
 * budget, filled in advance, and wrapped round the camera after the step. Size and colour are not
 * stored but derived from age when asked for. All chance comes from one generator in the field, so
 * the order of draws decides what a run looks like.
 */
#include "engine/render/particles.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/quality.h"
#include "engine/scene/type_registry.h"

namespace rm {

// Each branch starts from EmitterLook's defaults and sets only what differs, so a changed default
// reaches every kind that does not name that value.
bool particle_preset(std::string_view kind, EmitterLook& out) {
    EmitterLook l;
    if (kind == "smoke" || kind.empty()) {
        l.rate_per_s = 16, l.lifetime_s = 2.6f, l.speed_mps = 1.1f, l.spread_deg = 25;
        l.size_m = 0.45f, l.end_size_m = 2.2f, l.gravity_mps2 = -0.5f, l.drag = 0.7f;
        l.color = {0.42f, 0.42f, 0.45f, 0.55f}, l.end_color = {0.62f, 0.62f, 0.65f, 0};
        l.area_m = {0.3f, 0.1f, 0.3f}, l.max_particles = 200;
    } else if (kind == "explosion") {
        // No rate and no loop: all particles come from play()'s burst. Where the budget allows
        // 300, two quick plays fit (280), and a third adds only 20.
        l.rate_per_s = 0, l.burst = 140, l.loop = false, l.lifetime_s = 1.4f, l.speed_mps = 9;
        l.spread_deg = 180, l.size_m = 0.9f, l.end_size_m = 3.0f, l.gravity_mps2 = 1.5f, l.drag = 2.4f;
        l.color = {1.0f, 0.78f, 0.28f, 1}, l.end_color = {0.22f, 0.18f, 0.17f, 0};
        l.area_m = {0.6f, 0.4f, 0.6f}, l.max_particles = 300, l.glows = true;
    } else if (kind == "dust") {
        l.rate_per_s = 30, l.lifetime_s = 1.6f, l.speed_mps = 1.5f, l.spread_deg = 70;
        l.size_m = 0.35f, l.end_size_m = 1.8f, l.gravity_mps2 = -0.2f, l.drag = 1.5f;
        l.color = {0.78f, 0.74f, 0.68f, 0.45f}, l.end_color = {0.85f, 0.82f, 0.78f, 0};
        l.area_m = {0.4f, 0.1f, 0.4f}, l.max_particles = 200;
    } else if (kind == "snow") {
        // Steady snow would be 450 * 8 = 3600 particles, above its own limit of 3000, so even at
        // full budget fit_weather shrinks the box to about 0.94 of each side.
        l.rate_per_s = 450, l.lifetime_s = 8, l.speed_mps = 0.35f, l.spread_deg = 180;
        l.size_m = 0.09f, l.end_size_m = 0.09f, l.velocity_mps = {0.4f, -1.3f, 0.1f};
        l.color = {1, 1, 1, 0.95f}, l.end_color = {1, 1, 1, 0.95f};
        l.area_m = {36, 18, 36}, l.around_camera = true, l.max_particles = 3000;
    } else if (kind == "rain") {
        // Rain wants 2400 * 1.2 = 2880 particles, just inside its limit, so it can keep its full
        // box.
        l.rate_per_s = 2400, l.lifetime_s = 1.2f, l.speed_mps = 0.3f, l.spread_deg = 180;
        l.size_m = 0.025f, l.end_size_m = 0.025f, l.velocity_mps = {0.6f, -17, 0.3f};
        l.color = {0.72f, 0.78f, 0.88f, 0.5f}, l.end_color = {0.72f, 0.78f, 0.88f, 0.5f};
        l.area_m = {28, 16, 28}, l.around_camera = true, l.streaks = true, l.max_particles = 3000;
    } else {
        particle_preset("smoke", out);
        return false;
    }
    out = l;
    return true;
}

EmitterLook fit_weather(const EmitterLook& look, int cap) {
    EmitterLook l = look;
    // At least 1, so that a look with no rate or no lifetime does not divide by zero.
    const float wanted = std::max(1.0f, look.rate_per_s * look.lifetime_s);
    // Density goes with volume, hence the cube root: rain wanting 2880 with a cap of 360 has an
    // eighth of the particles and gets half of each side, 14 by 8 by 14 m. Below 0.35 the box
    // stops shrinking and the weather thins out instead.
    l.area_m *= std::clamp(std::cbrt(static_cast<float>(cap) / wanted), 0.35f, 1.0f);
    return l;
}

// ---- simulation -------------------------------------------------------------------------------

float ParticleField::random01() {
    // xorshift32: cheap, and a fixed seed keeps runs repeatable.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // The top 24 bits fit a float exactly, so the result is at least 0 and stays below 1. The
    // state must not be seeded with 0, which xorshift can never leave.
    return static_cast<float>(rng_ >> 8) / static_cast<float>(1u << 24);
}

Vec3 ParticleField::random_direction(const Vec3& axis, float spread_deg) {
    // Uniform over the spherical cap of half-angle SPREAD around AXIS.
    const float cos_max = std::cos(glm::radians(std::clamp(spread_deg, 0.0f, 180.0f)));
    // Area on a sphere is proportional to height along the axis, so an even draw of z spreads
    // directions evenly. A spread of 60 degrees gives z from 0.5 to 1; 180 covers the full sphere.
    const float z = 1.0f - random01() * (1.0f - cos_max);
    const float phi = random01() * 6.2831853f;
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    // A zero axis cannot be normalized, so up takes its place.
    const Vec3 a = glm::length(axis) > 1e-5f ? glm::normalize(axis) : Vec3(0, 1, 0);
    // Crossing a nearly vertical axis with Y gives almost nothing to normalize, so X is used
    // there.
    const Vec3 t = std::abs(a.y) < 0.99f ? glm::normalize(glm::cross(a, Vec3(0, 1, 0))) : Vec3(1, 0, 0);
    const Vec3 b = glm::cross(a, t);
    return t * (r * std::cos(phi)) + b * (r * std::sin(phi)) + a * z;
}

void ParticleField::spawn(const EmitterLook& look, const Vec3& origin, const Vec3& axis) {
    Particle p;
    // Subtracting 0.5 centres the box on the origin, reaching half of area_m to each side.
    p.position = origin + (Vec3(random01(), random01(), random01()) - 0.5f) * look.area_m;
    // Speed varies from 0.6 to 1.4 times the look's value, 0.66 to 1.54 m/s for smoke. The steady
    // velocity is added afterwards and does not vary.
    p.velocity = random_direction(axis, look.spread_deg) * look.speed_mps * (0.6f + 0.8f * random01()) + look.velocity_mps;
    p.age_s = 0;
    p.lifetime_s = look.lifetime_s * (0.75f + 0.5f * random01());
    p.size_jitter = 0.7f + 0.6f * random01();
    particles_.push_back(p);
}

void ParticleField::emit(int n, const EmitterLook& look, const Vec3& origin, const Vec3& axis, int cap) {
    // What does not fit under the cap is dropped, not kept for later; a negative count emits
    // nothing.
    const int room = std::max(0, cap - static_cast<int>(particles_.size()));
    n = std::min(n, room);
    for (int i = 0; i < n; ++i) spawn(look, origin, axis);
}

void ParticleField::prewarm(const EmitterLook& look, const Vec3& origin, const Vec3& axis, int cap) {
    // Makes the call from on_frame cheap to repeat: only an empty field is filled.
    if (!particles_.empty()) return;
    const int n = std::min(cap, static_cast<int>(look.rate_per_s * look.lifetime_s));
    for (int i = 0; i < n; ++i) {
        spawn(look, origin, axis);
        Particle& p = particles_.back();
        // The age stays below the lifetime, and the particle moves along a straight line for that
        // time. Drag and gravity are left out, which suits the snow and rain presets, as they set
        // neither.
        p.age_s = random01() * p.lifetime_s;
        p.position += p.velocity * p.age_s;
    }
}

void ParticleField::step(float dt_s, const EmitterLook& look, const Vec3& origin, const Vec3& axis, bool emitting,
                         int cap) {
    if (dt_s <= 0) return;
    // Exponential decay makes two half steps slow a particle as much as one whole step, so drag
    // does not depend on frame rate. Drag 2.4 over 0.1 s leaves about 0.79 of the speed.
    const float damp = look.drag > 0 ? std::exp(-look.drag * dt_s) : 1.0f;
    const Vec3 fall(0, -look.gravity_mps2 * dt_s, 0);
    for (std::size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age_s += dt_s;
        if (p.age_s >= p.lifetime_s) {
            // The last particle fills the gap, and i stays put so that it gets its own update this
            // step. Removal is quick but does not keep the order.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        // Drag slows what the particle gained from its burst, not the steady fall of weather.
        p.velocity = look.velocity_mps + (p.velocity - look.velocity_mps) * damp + fall;
        p.position += p.velocity * dt_s;
        ++i;
    }
    // The cap can fall between steps, as with a lower quality level; the surplus goes at once.
    if (particles_.size() > static_cast<std::size_t>(std::max(0, cap)))
        particles_.resize(static_cast<std::size_t>(std::max(0, cap)));
    if (!emitting || !look.loop) {
        // The owed fraction is forgotten, so a later start does not inherit it.
        carry_ = 0;
        return;
    }
    // Smoke at 16 a second owes about 0.27 particles per frame at 60 frames a second. The fourth
    // frame reaches 1.07, emits one and carries 0.07 on; without the carry it would never emit.
    carry_ += look.rate_per_s * dt_s;
    const int n = static_cast<int>(carry_);
    carry_ -= static_cast<float>(n);
    emit(n, look, origin, axis, cap);
}

void ParticleField::wrap_around(const Vec3& center, const EmitterLook& look) {
    const Vec3 half = look.area_m * 0.5f;
    for (Particle& p : particles_)
        for (int k = 0; k < 3; ++k) {
            const float span = look.area_m[k];
            // A box flat in this axis has nothing to wrap into, and fmod by zero gives no number.
            if (span <= 0) continue;
            float d = p.position[k] - center[k];
            if (d < -half[k] || d > half[k]) {
                // Measured from the box's low side; fmod keeps the sign, so a negative remainder
                // gets one span added. With a span of 28, an offset of -15 becomes -1, then 27,
                // and lands at +13. Jumps of several spans, as when the camera is moved far, work
                // the same way.
                d = std::fmod(d + half[k], span);
                if (d < 0) d += span;
                p.position[k] = center[k] - half[k] + d;
            }
        }
}

float ParticleField::size_of(const Particle& p, const EmitterLook& look) {
    // A particle without a lifetime counts as at its end. Smoke halfway through its life measures
    // 0.45 + 1.75 * 0.5 = 1.325 m before jitter.
    const float t = p.lifetime_s > 0 ? std::clamp(p.age_s / p.lifetime_s, 0.0f, 1.0f) : 1.0f;
    return (look.size_m + (look.end_size_m - look.size_m) * t) * p.size_jitter;
}

Color ParticleField::color_of(const Particle& p, const EmitterLook& look) {
    const float t = p.lifetime_s > 0 ? std::clamp(p.age_s / p.lifetime_s, 0.0f, 1.0f) : 1.0f;
    const Vec4 c = glm::mix(look.color.vec(), look.end_color.vec(), t);
    // Weather fades in over its first half second, so wrapped or fresh flakes do not pop.
    const float fade_in = look.around_camera ? std::clamp(p.age_s * 2.0f, 0.0f, 1.0f) : 1.0f;
    return {c.r, c.g, c.b, c.a * fade_in};
}

// ---- the component ----------------------------------------------------------------------------

void ParticleSystem::describe(TypeBuilder<ParticleSystem>& t) {
    t.field("kind", &ParticleSystem::kind);
    t.field("play_on_start", &ParticleSystem::play_on_start);
    t.field("rate_per_s", &ParticleSystem::rate_per_s);
    t.field("lifetime_s", &ParticleSystem::lifetime_s);
    t.field("speed_mps", &ParticleSystem::speed_mps);
    t.field("spread_deg", &ParticleSystem::spread_deg);
    t.field("size_m", &ParticleSystem::size_m);
    t.field("end_size_m", &ParticleSystem::end_size_m);
    t.field("gravity_mps2", &ParticleSystem::gravity_mps2);
    t.field("drag", &ParticleSystem::drag);
    t.field("burst", &ParticleSystem::burst);
    t.field("max_particles", &ParticleSystem::max_particles);
    t.field("color", &ParticleSystem::color);
    t.field("end_color", &ParticleSystem::end_color);
    t.field("area_m", &ParticleSystem::area_m);
    t.field("velocity_mps", &ParticleSystem::velocity_mps);
    t.field("loop", &ParticleSystem::loop);
    t.field("around_camera", &ParticleSystem::around_camera);
    t.op("play", &ParticleSystem::play);
    t.op("stop", &ParticleSystem::stop);
    t.op("emit", &ParticleSystem::emit);
    t.op("clear", &ParticleSystem::clear);
}

// Runs from on_create alone, so settings changed later do not reach look_. Streaks and glows have
// no setting and come from the preset only.
void ParticleSystem::resolve_look() {
    EmitterLook l;
    if (!particle_preset(kind, l))
        world().log().warning("RENDER: unknown particle kind '" + kind + "' on '" + object().path() + "'; smoke");
    l.rate_per_s = rate_per_s.or_else(l.rate_per_s);
    l.lifetime_s = lifetime_s.or_else(l.lifetime_s);
    l.speed_mps = speed_mps.or_else(l.speed_mps);
    l.spread_deg = spread_deg.or_else(l.spread_deg);
    l.size_m = size_m.or_else(l.size_m);
    l.end_size_m = end_size_m.or_else(l.end_size_m);
    l.gravity_mps2 = gravity_mps2.or_else(l.gravity_mps2);
    l.drag = drag.or_else(l.drag);
    l.burst = burst.or_else(l.burst);
    l.max_particles = max_particles.or_else(l.max_particles);
    l.color = color.or_else(l.color);
    l.end_color = end_color.or_else(l.end_color);
    l.area_m = area_m.or_else(l.area_m);
    l.velocity_mps = velocity_mps.or_else(l.velocity_mps);
    l.loop = loop.or_else(l.loop);
    l.around_camera = around_camera.or_else(l.around_camera);
    look_ = l;
}

void ParticleSystem::on_create() { resolve_look(); }

void ParticleSystem::on_enable() {
    if (play_on_start) play();
}

// Living particles vanish at once here, whereas stop() lets them finish their lives.
void ParticleSystem::on_disable() {
    emitting_ = false;
    field_.clear();
}

int ParticleSystem::cap() const {
    return std::max(0, std::min(look_.max_particles, world().quality().current().particle_budget));
}

void ParticleSystem::play() {
    emitting_ = true;
    // Every call adds a burst, even while already playing.
    if (look_.burst > 0) emit(static_cast<float>(look_.burst));
}

void ParticleSystem::stop() { emitting_ = false; }

void ParticleSystem::emit(float count) {
    if (!active()) return;
    const SceneObject& o = object();
    // The count loses its fraction, 2.9 giving 2. emitting_ is not consulted, so this also works
    // on a stopped system.
    field_.emit(static_cast<int>(count), look_, o.position(), o.up(), cap());
}

void ParticleSystem::on_frame() {
    const float dt = world().time().frame_s;
    const SceneObject& o = object();
    if (!look_.around_camera) {
        field_.step(dt, look_, o.position(), o.up(), emitting_, cap());
        return;
    }
    Vec3 center = o.position();
    // Without an active camera the weather falls around the object itself.
    if (const Camera* cam = camera_.get(world())) center = cam->object().position();
    const int n = cap();
    const EmitterLook l = fit_weather(look_, n);
    // Waiting for a positive dt keeps a frozen game from filling the field.
    if (emitting_ && dt > 0) field_.prewarm(l, center, Vec3(0, -1, 0), n);
    field_.step(dt, l, center, Vec3(0, -1, 0), emitting_, n);
    // Wrapping comes last because both the particles' motion and the camera's can leave some
    // outside the box.
    field_.wrap_around(center, l);
}

}  // namespace rm
