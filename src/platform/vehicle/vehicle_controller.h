#pragma once
// The player's car: a DrivenCar that a person drives with the keys and gamepad buttons of the
// player's bindings (engine/input/bindings.h: by default WASD or the arrows, space for the
// handbrake, E or Y to start the engine, H or the left shoulder for the horn), the pad's stick and
// triggers (the "steer", "throttle", "brake" and "handbrake" axes) or the on-screen HoldButtons.
// It sits on the root of the car template, whose colliders carry the tag "Player".
//
// The brake pedal brakes while the car rolls forwards and reverses once it has (nearly) stopped;
// the throttle brakes a car that rolls backwards. With the controller switched off no input is
// read and nothing pulls: the car rolls out and then stands on its brakes.
//
// In the scenes with build indices 7 to 17 the engine waits to be started: no fuel goes in until
// then. Elsewhere it runs from the start.
//
// The car-sound setting (the int under "CarSoundOn", 1 on) is read in exactly three places:
//   1. when the controller is created: 0 or absent leaves the car without an engine sound;
//   2. every sound source the controller creates gets the stored number as its volume then, and
//      the engine sound, the one meant to play at once, starts only if the number was 1; so does
//      the horn (made, like the engine sound, only when the number is not 0), while it is held;
//   3. in every physics step a wheel plays its skid sound only while the stored number is 1.
// So a change of the setting reaches the skids at once and the other sounds with the next car.
// The engine's synthesised voice, the tyres' roll, hits and scrapes (CarSounds, car_sounds.h) are
// made with the number read in 1 and follow rule 2.
#include <string>
#include <vector>

#include "engine/scene/refs.h"
#include "platform/vehicle/driven_car.h"

namespace rm {
class SoundSource;
}

namespace rm::platform {

class HoldButton;
class TouchWheel;
class TiltWheel;

class VehicleController : public DrivenCar {
public:
    std::string engineClip = "engine";
    std::string skidClip = "skid";
    std::string hornClip = "horn";
    float steerSpeed = 3.0f;  // how fast key steering moves at a standstill, in full locks per second
    static void describe(TypeBuilder<VehicleController>& t);

    // Off: no input is read and nothing pulls; on again at once. The camera goes on following.
    void set_controller_enabled(bool on) { controller_enabled_ = on; }
    bool controller_enabled() const { return controller_enabled_; }

    bool engine_running() const { return engine_running_; }
    void start_engine();
    void stop_engine();
    // The throttle that reaches the engine in the last physics step (0 while it is off).
    float fuel_input() const { return fuel_input_; }

    // Driving aids, all on (and the gearbox automatic) until someone sets them. With manual gears
    // the gear_up action (X) shifts up and gear_down (Z) down, from 1 to the car's top gear; the
    // brake pedal still reverses.
    // Steering sensitivity scales how fast the keys steer and how far a given input turns the
    // wheels (0.5 to 1.5).
    struct Aids {
        bool manual_gears = false;
        bool anti_lock = true;
        bool traction_control = true;
        float steer_sensitivity = 1.0f;
    };
    void set_aids(const Aids& aids);
    const Aids& aids() const { return aids_; }
    int manual_gear() const { return manual_gear_; }

    // The sounds this controller made; nullptr / empty where the setting left them out.
    SoundSource* engine_sound() const { return engine_sound_.get(); }
    SoundSource* horn_sound() const { return horn_sound_.get(); }
    // The horn action is held (and the controller on), heard or not.
    bool horn_on() const { return horn_on_; }
    std::size_t skid_sound_count() const { return skid_sounds_.size(); }
    SoundSource* skid_sound(std::size_t i) const { return skid_sounds_[i].get(); }

    void on_create() override;
    void on_start() override;
    void on_enable() override;
    void on_frame() override;
    void on_disable() override;

protected:
    DriveControls controls(float dt_s) override;
    void after_step(float dt_s) override;

private:
    struct Pedals {
        float throttle = 0, brake = 0, steer_keys = 0, steer_axis = 0;
        bool handbrake = false;
    };
    Pedals read_input() const;
    void make_sounds();
    void sound_horn(bool on);

    Aids aids_;
    int manual_gear_ = 1;
    bool controller_enabled_ = true;
    bool engine_running_ = true;
    int car_sound_at_creation_ = 0;
    float fuel_input_ = 0;
    float steer_ = 0;
    bool reversing_ = false;    // the brake pedal backs the car in this step
    float reverse_ease_ = 0;    // 0..1, the reverse pull coming in
    bool horn_on_ = false;
    Ref<SoundSource> engine_sound_;
    Ref<SoundSource> horn_sound_;
    std::vector<Ref<SoundSource>> skid_sounds_;  // one per wheel, in the order of the wheels
    std::vector<Ref<HoldButton>> touch_;
    std::vector<Ref<TouchWheel>> wheels_touch_;
    std::vector<Ref<TiltWheel>> tilt_;
};

}  // namespace rm::platform
