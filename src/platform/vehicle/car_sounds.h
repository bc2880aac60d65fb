#pragma once
// What the player's car sounds like, beside the engine-sound and skid-sound sources the vehicle
// controller makes: the engine synthesised from the revs, the throttle and the car's own build,
// a squeal in every wheel's skid sound that follows its slip, the tyres rolling over the road of
// the scene, hits as hard as the collision, and metal scraping along a wall for as long as it
// touches.
//
// The controller adds it to the car when the car is made and hands it the car-sound setting it
// read then. The sources made here follow the same rule as the controller's own: they exist only
// when the setting was not 0, get the stored number as their volume, and the one that plays at
// once (the rolling tyres) starts only when it was 1.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/synth.h"
#include "engine/core/component.h"
#include "engine/scene/refs.h"

namespace rm {
class SoundSource;
}

namespace rm::platform {

class VehicleController;
struct CarSetup;

// An engine's voice from how the car is built: the stronger the engine, the more cylinders; the
// heavier the car, the deeper; the faster its top speed, the higher it revs. A small hatchback
// buzzes as a four, a heavy muscle car burbles as a V8.
EngineCharacter engine_character_of(const CarSetup& setup);

// The road's sound from the scene's grip: full grip is a dry road, a wet one grips less, snow
// least of all. Off the road (ON_ROAD false) the tyres crunch over loose ground, unless it snowed.
Surface surface_of_grip(float grip, bool on_road = true);

class DrivenCar;

class CarSounds : public Component {
public:
    // The player's car: CAR_SOUND the int under "CarSoundOn" when the car was made.
    void fit(VehicleController& car, int car_sound);
    // Another driver's car (a police car): only its engine, made here by the same rule, its load
    // taken from how hard the car speeds up.
    void fit_engine(DrivenCar& car, int car_sound);

    // How hard the last hit was, 0..1, and how many there were (for tests and tools).
    float last_hit() const { return last_hit_; }
    int hits() const { return hits_; }
    SoundSource* road_sound() const { return road_.get(); }
    SoundSource* hit_sound() const { return hit_.get(); }
    SoundSource* scrape_sound() const { return scrape_.get(); }
    EngineVoice* engine_voice() const { return engine_voice_.get(); }

    void on_start() override;
    void on_frame() override;
    void on_enable() override;
    void on_disable() override;
    void on_collision_enter(const Contact& c) override;

    // The car is on the scene's tarmac: inside one of the "Asphalt" pieces of its "Roads" object
    // (a scene without one is tarmac all over).
    bool on_road() const { return on_road_; }
    Surface surface() const { return surface_; }

private:
    struct Patch {
        Vec3 centre;
        Quat to_local;
        float half_x, half_z;
    };
    void find_roads();
    bool over_road(const Vec3& p) const;

    SoundSource& make_source(const char* clip, bool loop);

    float load_of(const DrivenCar& car, float dt_s);

    Ref<DrivenCar> driven_;
    Ref<VehicleController> car_;  // the player's car, or none
    Ref<SoundSource> own_engine_;  // the engine made here for another driver's car
    float last_speed_ = 0, load_ = 0;
    int car_sound_ = 0;
    Surface surface_ = Surface::asphalt;
    bool on_road_ = true;
    std::vector<Patch> roads_;
    std::shared_ptr<EngineVoice> engine_voice_;
    std::shared_ptr<RollVoice> roll_voice_;
    std::vector<std::shared_ptr<SquealVoice>> squeals_;
    Ref<SoundSource> road_, hit_, scrape_;
    ObjectRef scraping_on_;
    float last_hit_ = 0;
    int hits_ = 0;
    std::uint32_t heard_hit_ = 0;  // the car's last hit that was sounded (its serial)
    bool rammed_ = false;          // the last thing touched was a police car
    float hit_pending_s_ = 0;      // how long the car's newest hit has been building up
    void sound_hit(float speed_lost_mps);
};

}  // namespace rm::platform
