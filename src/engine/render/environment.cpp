/*
 * Works out how the world looks under a named condition and drops snow or rain around the camera.
 * resolve() starts from the condition's preset, lays the scene's own settings over it, clamps the
 * result and stores it in look_, then prepares the weather's emitter. It runs from on_create() and
 * set_condition(), so a setting changed directly shows up at the next of these. on_frame() then
 * moves the particles by what resolve() left in look_ and weather_look_.
 */
#include "engine/render/environment.h"

#include <cmath>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/quality.h"
#include "engine/scene/type_registry.h"

namespace rm {

// Elevation lifts the vector off the ground and azimuth turns it from +Z towards +X. The defaults,
// 50 and 35 degrees, give about (0.37, 0.77, 0.53).
Vec3 EnvironmentLook::sun_direction() const {
    const float e = glm::radians(sun_elevation_deg), a = glm::radians(sun_azimuth_deg);
    return glm::normalize(Vec3(std::cos(e) * std::sin(a), std::sin(e), std::cos(e) * std::cos(a)));
}

// OUT is overwritten in both cases, so a caller may go on with it after false. Values a condition
// does not name keep the clear day's.
bool environment_preset(std::string_view condition, EnvironmentLook& out) {
    EnvironmentLook l;  // the defaults are a clear day
    // Empty because the defaults already are this look; without the branch "day" would be reported
    // as unknown.
    if (condition == "day") {
    } else if (condition == "night") {
        l.sky = {0.015f, 0.025f, 0.07f, 1}, l.horizon = {0.05f, 0.07f, 0.14f, 1};
        l.ambient = {0.09f, 0.1f, 0.17f, 1}, l.ground = {0.03f, 0.03f, 0.04f, 1};
        l.fog = {0.04f, 0.05f, 0.1f, 1}, l.fog_start_m = 40, l.fog_end_m = 320;
        // The one preset that also moves the azimuth; snow and rain keep the default 35 degrees.
        l.sun = {0.55f, 0.62f, 0.85f, 1}, l.sun_intensity = 0.22f, l.sun_elevation_deg = 35, l.sun_azimuth_deg = 200;
        l.stars = 1, l.clouds = 0.2f, l.exposure = 2.2f;
    } else if (condition == "snow") {
        l.sky = {0.7f, 0.74f, 0.8f, 1}, l.horizon = {0.87f, 0.89f, 0.92f, 1};
        l.ambient = {0.68f, 0.7f, 0.76f, 1}, l.ground = {0.55f, 0.57f, 0.62f, 1};
        l.fog = {0.84f, 0.86f, 0.9f, 1}, l.fog_start_m = 25, l.fog_end_m = 260;
        l.sun = {1, 1, 1, 1}, l.sun_intensity = 0.55f, l.sun_elevation_deg = 28;
        l.snow_cover = 1, l.precipitation = "snow", l.clouds = 0.75f, l.exposure = 0.85f;
    } else if (condition == "rain") {
        l.sky = {0.36f, 0.39f, 0.44f, 1}, l.horizon = {0.53f, 0.56f, 0.6f, 1};
        l.ambient = {0.4f, 0.43f, 0.48f, 1}, l.ground = {0.18f, 0.19f, 0.21f, 1};
        l.fog = {0.5f, 0.53f, 0.57f, 1}, l.fog_start_m = 15, l.fog_end_m = 230;
        l.sun = {0.85f, 0.88f, 0.95f, 1}, l.sun_intensity = 0.42f, l.sun_elevation_deg = 40;
        l.wetness = 1, l.precipitation = "rain", l.clouds = 0.9f, l.exposure = 1.25f;
    } else {
        out = l;
        return false;
    }
    out = l;
    return true;
}

void Environment::describe(TypeBuilder<Environment>& t) {
    t.field("condition", &Environment::condition);
    t.field("sky_color", &Environment::sky_color);
    t.field("horizon_color", &Environment::horizon_color);
    t.field("ambient_color", &Environment::ambient_color);
    t.field("ground_color", &Environment::ground_color);
    t.field("fog_color", &Environment::fog_color);
    t.field("sun_color", &Environment::sun_color);
    t.field("fog_start_m", &Environment::fog_start_m);
    t.field("fog_end_m", &Environment::fog_end_m);
    t.field("sun_intensity", &Environment::sun_intensity);
    t.field("sun_elevation_deg", &Environment::sun_elevation_deg);
    t.field("sun_azimuth_deg", &Environment::sun_azimuth_deg);
    t.field("wetness", &Environment::wetness);
    t.field("snow_cover", &Environment::snow_cover);
    t.field("stars", &Environment::stars);
    t.field("clouds", &Environment::clouds);
    t.field("precipitation", &Environment::precipitation);
    t.field("precipitation_amount", &Environment::precipitation_amount);
    t.field("exposure", &Environment::exposure);
    t.op("set_condition", &Environment::set_condition);
}

void Environment::on_create() { resolve(); }

// Starts again from the new preset, so nothing of the old condition lingers, while the scene's
// settings are laid on top once more.
void Environment::set_condition(std::string c) {
    condition = std::move(c);
    resolve();
}

void Environment::resolve() {
    EnvironmentLook l;
    if (!environment_preset(condition, l))
        world().log().warning("RENDER: unknown condition '" + condition + "' on '" + object().path() + "'; day");
    // A value the scene set wins; otherwise the preset's value stays.
    l.sky = sky_color.or_else(l.sky);
    l.horizon = horizon_color.or_else(l.horizon);
    l.ambient = ambient_color.or_else(l.ambient);
    l.ground = ground_color.or_else(l.ground);
    l.fog = fog_color.or_else(l.fog);
    l.sun = sun_color.or_else(l.sun);
    l.fog_start_m = fog_start_m.or_else(l.fog_start_m);
    l.fog_end_m = fog_end_m.or_else(l.fog_end_m);
    l.sun_intensity = sun_intensity.or_else(l.sun_intensity);
    l.sun_elevation_deg = sun_elevation_deg.or_else(l.sun_elevation_deg);
    l.sun_azimuth_deg = sun_azimuth_deg.or_else(l.sun_azimuth_deg);
    // Clamped after the merge, so a scene value is held to the range as well: a wetness of 1.5
    // becomes 1.
    l.wetness = std::clamp(wetness.or_else(l.wetness), 0.0f, 1.0f);
    l.snow_cover = std::clamp(snow_cover.or_else(l.snow_cover), 0.0f, 1.0f);
    l.stars = std::clamp(stars.or_else(l.stars), 0.0f, 1.0f);
    l.clouds = std::clamp(clouds.or_else(l.clouds), 0.0f, 1.0f);
    l.exposure = std::clamp(exposure.or_else(l.exposure), 0.05f, 20.0f);
    l.precipitation = precipitation.or_else(l.precipitation);
    l.precipitation_amount = std::max(0.0f, precipitation_amount.or_else(l.precipitation_amount));
    // Checked after the merge because the scene can name its own precipitation under any
    // condition, such as snow on a clear day.
    if (l.precipitation != "none" && l.precipitation != "snow" && l.precipitation != "rain") {
        world().log().warning("RENDER: unknown precipitation '" + l.precipitation + "' on '" + object().path() +
                              "'; none");
        l.precipitation = "none";
    }
    look_ = l;
    // The particles of the old weather must go, or flakes already falling would be drawn with the
    // look of rain.
    weather_.clear();
    if (l.precipitation != "none") {
        particle_preset(l.precipitation, weather_look_);
        // An amount of 0.5 halves the rate. With "none" the emitter look is left as it was, which
        // does not matter: the field is empty and on_frame() returns early.
        weather_look_.rate_per_s *= l.precipitation_amount;
    }
}

// look_ and weather_look_ stay, so on_frame() can start the weather again without another
// resolve().
void Environment::on_disable() { weather_.clear(); }

void Environment::on_frame() {
    if (look_.precipitation == "none") return;
    const Camera* cam = camera_.get(world());
    // Without an active camera the weather gathers around the environment's own object.
    const Vec3 center = cam ? cam->object().position() : object().position();
    // Read each frame, so a change of quality level takes effect on the next one.
    const int cap = std::min(weather_look_.max_particles, world().quality().current().particle_budget);
    const EmitterLook l = fit_weather(weather_look_, cap);
    // Skipped while no scene time passes. This runs on frame_s, whereas Camera moves on
    // real_frame_s.
    if (world().time().frame_s > 0) weather_.prewarm(l, center, Vec3(0, -1, 0), cap);
    weather_.step(world().time().frame_s, l, center, Vec3(0, -1, 0), true, cap);
    // Comes after the step, so it works on the positions just moved, around this frame's center.
    weather_.wrap_around(center, l);
}

}  // namespace rm
