#pragma once
// Simple particles: smoke, explosions, snow and rain. A ParticleSystem emits from its object (up
// its +Y axis within a cone, or all round for an explosion); snow and rain fill a box around the
// camera instead and wrap with it, so the weather never runs out as the car drives on. Particles
// live in world space and are simulated in game time (they stand still while the game is frozen).
// The quality level's particle budget caps how many one system keeps alive.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/camera.h"
#include "engine/render/setting.h"

namespace rm {

template <class T>
class TypeBuilder;

// What an emitter does, every value resolved.
struct EmitterLook {
    float rate_per_s = 10;     // continuous emission while playing
    int burst = 0;             // particles emitted at once by play() (and emit())
    float lifetime_s = 2;
    float speed_mps = 1;
    float spread_deg = 20;     // cone around the emit axis; 180: all directions
    float size_m = 0.5f;       // at birth
    float end_size_m = 1.5f;   // at death
    Color color{0.5f, 0.5f, 0.5f, 0.6f};
    Color end_color{0.6f, 0.6f, 0.6f, 0};
    float gravity_mps2 = 0;    // downwards; negative rises
    float drag = 0;            // 1/s: how quickly speed dies away
    Vec3 area_m{0.2f, 0.2f, 0.2f};  // box particles are born in (around the camera for weather)
    Vec3 velocity_mps{0, 0, 0};     // added to every particle (falling snow and rain)
    bool loop = true;          // emits RATE_PER_S continuously; else one burst per play()
    bool around_camera = false;
    bool streaks = false;      // drawn stretched along their motion (rain)
    bool glows = false;        // bright whatever the light (fire)
    int max_particles = 500;
};

// The look of a named kind: "smoke", "explosion", "snow", "rain" or "dust". False for an unknown
// kind (OUT is then the smoke look).
bool particle_preset(std::string_view kind, EmitterLook& out);

// Weather with fewer particles than it wants (a low quality level) falls in a smaller box around
// the camera, so that what is seen stays about as dense.
EmitterLook fit_weather(const EmitterLook& look, int cap);

struct Particle {
    Vec3 position;
    Vec3 velocity;
    float age_s;
    float lifetime_s;
    float size_jitter;  // 0.7..1.3, so that a cloud is not made of equal discs
};

// The particles of one emitter and their simulation.
class ParticleField {
public:
    // Advances every particle by DT and emits what the rate asks for from ORIGIN (the emit axis
    // is AXIS), never letting more than CAP live at once.
    void step(float dt_s, const EmitterLook& look, const Vec3& origin, const Vec3& axis, bool emitting, int cap);
    // N new particles at once (a burst), as far as CAP allows.
    void emit(int n, const EmitterLook& look, const Vec3& origin, const Vec3& axis, int cap);
    // Fills an empty field with what steady emission would hold by now (ages spread over the
    // lifetime), so that weather is falling from the first frame of a scene.
    void prewarm(const EmitterLook& look, const Vec3& origin, const Vec3& axis, int cap);
    // Weather: keeps every particle inside the box of LOOK.area_m around CENTER, moving those that
    // fell out of it to the other side.
    void wrap_around(const Vec3& center, const EmitterLook& look);
    void clear() { particles_.clear(); }
    const std::vector<Particle>& particles() const { return particles_; }
    std::size_t size() const { return particles_.size(); }

    // Size and colour of P at its age.
    static float size_of(const Particle& p, const EmitterLook& look);
    static Color color_of(const Particle& p, const EmitterLook& look);

private:
    float random01();
    Vec3 random_direction(const Vec3& axis, float spread_deg);
    void spawn(const EmitterLook& look, const Vec3& origin, const Vec3& axis);
    std::vector<Particle> particles_;
    float carry_ = 0;  // fraction of a particle owed by the rate from earlier steps
    std::uint32_t rng_ = 0x9e3779b9u;
};

class ParticleSystem : public Component {
public:
    std::string kind = "smoke";
    bool play_on_start = true;
    // Overrides of the kind's look.
    Setting<float> rate_per_s, lifetime_s, speed_mps, spread_deg, size_m, end_size_m, gravity_mps2, drag;
    Setting<int> burst, max_particles;
    Setting<Color> color, end_color;
    Setting<Vec3> area_m, velocity_mps;
    Setting<bool> loop, around_camera;

    static void describe(TypeBuilder<ParticleSystem>& t);
    void on_create() override;
    void on_enable() override;
    void on_disable() override;
    void on_frame() override;

    void play();
    void stop();
    void emit(float count);
    void clear() { field_.clear(); }
    bool emitting() const { return emitting_; }

    const EmitterLook& look() const { return look_; }
    const ParticleField& field() const { return field_; }
    // Most particles this system keeps alive at the current quality level.
    int cap() const;

private:
    void resolve_look();
    EmitterLook look_;
    ParticleField field_;
    ActiveCamera camera_;  // the weather falls around it
    bool emitting_ = false;
};

}  // namespace rm
