#pragma once
// The look of a scene's world: sky, ambient light, fog and weather. CONDITION picks a whole look
// at once ("day", "night", "snow": white ground and falling snow, "rain": grey sky, falling rain
// and a wet road); any field the scene sets wins over the condition's. Without a directional Light
// in the scene, the environment's own sun (or moon) lights it. One Environment per scene; if there
// are several, the last shown one counts.
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/particles.h"
#include "engine/render/setting.h"

namespace rm {

template <class T>
class TypeBuilder;

struct EnvironmentLook {
    Color sky{0.29f, 0.56f, 0.85f, 1};      // overhead
    Color horizon{0.75f, 0.85f, 0.95f, 1};  // at the horizon (the fog meets it)
    Color ambient{0.5f, 0.55f, 0.65f, 1};   // light from the sky on upward faces
    Color ground{0.3f, 0.28f, 0.26f, 1};    // light bounced off the ground on downward faces
    Color fog{0.75f, 0.83f, 0.92f, 1};
    float fog_start_m = 120;
    float fog_end_m = 600;
    Color sun{1, 0.96f, 0.88f, 1};
    float sun_intensity = 1;
    float sun_elevation_deg = 50;   // above the horizon
    float sun_azimuth_deg = 35;     // clockwise from +Z seen from above
    float wetness = 0;              // 0..1: darker, glossier upward faces
    float snow_cover = 0;           // 0..1: upward faces turn white
    float stars = 0;                // 0..1; above 0 the sun is the moon, and the sky shows its disc
    float clouds = 0.35f;           // 0..1: how much of the sky the clouds cover
    float exposure = 1;             // how bright the picture is made before tone mapping (night: more)
    std::string precipitation = "none";  // none, snow, rain
    float precipitation_amount = 1;      // scales the weather's particle rate
    // Unit vector towards the sun.
    Vec3 sun_direction() const;
};

// The look of a named condition; false (and the day look) for an unknown one.
bool environment_preset(std::string_view condition, EnvironmentLook& out);

class Environment : public Component {
public:
    std::string condition = "day";
    Setting<Color> sky_color, horizon_color, ambient_color, ground_color, fog_color, sun_color;
    Setting<float> fog_start_m, fog_end_m, sun_intensity, sun_elevation_deg, sun_azimuth_deg, wetness, snow_cover,
        stars, clouds, precipitation_amount, exposure;
    Setting<std::string> precipitation;

    static void describe(TypeBuilder<Environment>& t);
    void on_create() override;
    void on_frame() override;
    void on_disable() override;

    // Switches the whole look to another condition (fields the scene set stay).
    void set_condition(std::string c);
    const EnvironmentLook& look() const { return look_; }
    // Falling snow or rain around the camera, with its emitter look; empty without precipitation.
    const ParticleField& weather() const { return weather_; }
    const EmitterLook& weather_look() const { return weather_look_; }

private:
    void resolve();
    EnvironmentLook look_;
    EmitterLook weather_look_;
    ParticleField weather_;
    ActiveCamera camera_;  // the weather falls around it
};

}  // namespace rm
