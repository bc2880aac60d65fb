#include "platform/vehicle/vehicle_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/sound_source.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/input/bindings.h"
#include "engine/input/input.h"
#include "engine/store/settings_store.h"
#include "platform/vehicle/car_sounds.h"
#include "platform/vehicle/hold_button.h"
#include "platform/vehicle/tilt_wheel.h"
#include "platform/vehicle/touch_wheel.h"

namespace rm::platform {

namespace {

constexpr const char* kCarSoundKey = "CarSoundOn";
// Scenes in which every car waits with its engine off.
constexpr int kFirstEngineOffScene = 7;
constexpr int kLastEngineOffScene = 17;
// The brake pedal reverses a car slower than this, once it has stopped.
constexpr float kReverseFrom_mps = 0.3f;
constexpr float kReverseEaseIn_s = 0.6f;
// Key steering's rate is halved at this speed, a third at twice it.
constexpr float kSteerCalmSpeed_mps = 14.0f;

float held(const Input& in, const char* action, BindDevice device) {
    return in.bindings().held(in, action, device) ? 1.0f : 0.0f;
}

}  // namespace

void VehicleController::describe(TypeBuilder<VehicleController>& t) {
    describe_setup(t);
    t.field("engineClip", &VehicleController::engineClip);
    t.field("skidClip", &VehicleController::skidClip);
    t.field("hornClip", &VehicleController::hornClip);
    t.field("steerSpeed", &VehicleController::steerSpeed);
    t.op("StartEngine", &VehicleController::start_engine);
    t.op("StopEngine", &VehicleController::stop_engine);
}

void VehicleController::on_create() {
    // The setting as it stands when the car is made decides its engine sound and the volume of
    // every sound it makes (see the header).
    car_sound_at_creation_ = world().store().get_int(kCarSoundKey);
    make_sounds();
}

void VehicleController::make_sounds() {
    const float volume = static_cast<float>(car_sound_at_creation_);
    if (car_sound_at_creation_ != 0) {
        auto& s = object().add_component<SoundSource>();
        s.clip = engineClip;
        s.loop = true;
        s.set_volume(volume);
        engine_sound_ = Ref<SoundSource>(&s);
    }
    if (car_sound_at_creation_ != 0 && !hornClip.empty()) {
        auto& s = object().add_component<SoundSource>();
        s.clip = hornClip;
        s.loop = true;
        s.set_volume(volume);
        horn_sound_ = Ref<SoundSource>(&s);
    }
    for (const std::string& name : wheels) {
        SceneObject* w = object().find_child(name);
        if (!w) continue;
        auto& s = w->add_component<SoundSource>();
        s.clip = skidClip;
        s.loop = true;
        s.set_volume(volume);
        skid_sounds_.push_back(Ref<SoundSource>(&s));
    }
    // The engine's voice, the tyres' squeal and roll, hits and scrapes (car_sounds.h).
    object().add_component<CarSounds>().fit(*this, car_sound_at_creation_);
}

void VehicleController::on_start() {
    DrivenCar::on_start();
    const int index = world().active_scene().build_index;
    engine_running_ = index < kFirstEngineOffScene || index > kLastEngineOffScene;
    if (engine_running_ && car_sound_at_creation_ == 1)
        if (SoundSource* s = engine_sound_.get()) s->play();

    // Skid sounds in the order of the wheels the car drives on.
    std::vector<Ref<SoundSource>> by_wheel;
    for (const CarPhysics::Wheel& w : physics().wheels()) {
        Ref<SoundSource> found;
        for (const Ref<SoundSource>& s : skid_sounds_)
            if (s.get() && &s->object() == w.object.get()) found = s;
        by_wheel.push_back(found);
    }
    if (!physics().wheels().empty()) skid_sounds_ = std::move(by_wheel);

    // The scene's touch controls, shown or not: a hidden pedal simply is not held.
    touch_.clear();
    for (HoldButton* b : world().find_all<HoldButton>(true)) touch_.push_back(Ref<HoldButton>(b));
    wheels_touch_.clear();
    for (TouchWheel* w : world().find_all<TouchWheel>(true)) wheels_touch_.push_back(Ref<TouchWheel>(w));
    tilt_.clear();
    for (TiltWheel* t : world().find_all<TiltWheel>(true)) tilt_.push_back(Ref<TiltWheel>(t));
}

void VehicleController::start_engine() {
    if (engine_running_) return;
    engine_running_ = true;
    if (car_sound_at_creation_ == 1)
        if (SoundSource* s = engine_sound_.get()) s->play();
}

void VehicleController::stop_engine() {
    if (!engine_running_) return;
    engine_running_ = false;
    if (SoundSource* s = engine_sound_.get()) s->stop();
}

void VehicleController::on_frame() {
    DrivenCar::on_frame();
    if (controller_enabled_) {
        const Input& in = world().input();
        if (in.action_went_down("engine")) start_engine();
        if (aids_.manual_gears) {
            if (in.action_went_down("gear_up")) manual_gear_ = std::min(manual_gear_ + 1, std::max(gears, 1));
            if (in.action_went_down("gear_down")) manual_gear_ = std::max(manual_gear_ - 1, 1);
        }
    }
    // A frozen game (the pause panel) does not honk.
    sound_horn(controller_enabled_ && world().time_scale() > 0 && world().input().action_held("horn"));
    // An engine sound without a synthesised voice follows the revs by its pitch.
    if (SoundSource* s = engine_sound_.get(); s && !s->generator) s->pitch = 0.6f + 1.4f * revs01();
}

void VehicleController::sound_horn(bool on) {
    horn_on_ = on;
    SoundSource* s = horn_sound_.get();
    if (!s) return;
    // Like the engine, the horn is heard only if car sounds were on when the car was made.
    const bool audible = on && car_sound_at_creation_ == 1;
    if (audible && !s->playing()) s->play();
    else if (!audible && s->playing()) s->stop();
}

void VehicleController::set_aids(const Aids& aids) {
    aids_ = aids;
    aids_.steer_sensitivity = std::clamp(aids.steer_sensitivity, 0.5f, 1.5f);
}

void VehicleController::on_enable() {
    DrivenCar::on_enable();
    // Shown again (or switched back on) with its engine running: the engine is heard again.
    if (started() && engine_running_ && car_sound_at_creation_ == 1)
        if (SoundSource* s = engine_sound_.get(); s && !s->playing()) s->play();
}

void VehicleController::on_disable() {
    DrivenCar::on_disable();
    if (SoundSource* s = engine_sound_.get()) s->stop();
    sound_horn(false);
    for (const Ref<SoundSource>& s : skid_sounds_)
        if (SoundSource* src = s.get()) src->stop();
}

VehicleController::Pedals VehicleController::read_input() const {
    Pedals p;
    const Input& in = world().input();
    constexpr BindDevice keys = BindDevice::keyboard, pad = BindDevice::gamepad;
    p.throttle = std::max({held(in, "throttle", keys), held(in, "throttle", pad), in.axis("throttle")});
    p.brake = std::max({held(in, "brake", keys), held(in, "brake", pad), in.axis("brake")});
    p.steer_keys = held(in, "right", keys) - held(in, "left", keys);
    // The pad's steering buttons (the d-pad) steer like a stick pushed all the way, over the stick.
    if (held(in, "right", pad) > 0) p.steer_axis = 1;
    else if (held(in, "left", pad) > 0) p.steer_axis = -1;
    else p.steer_axis = in.axis("steer");
    p.handbrake = held(in, "handbrake", keys) > 0 || held(in, "handbrake", pad) > 0 || in.axis("handbrake") > 0.5f;
    for (const Ref<HoldButton>& r : touch_) {
        const HoldButton* b = r.get();
        if (!b || !b->held()) continue;
        switch (b->kind()) {
        case TouchControl::throttle: p.throttle = 1; break;
        case TouchControl::brake: p.brake = 1; break;
        case TouchControl::left: p.steer_keys -= 1; break;
        case TouchControl::right: p.steer_keys += 1; break;
        case TouchControl::handbrake: p.handbrake = true; break;
        case TouchControl::none: break;
        }
    }
    // A dragged wheel steers like a stick.
    for (const Ref<TouchWheel>& r : wheels_touch_)
        if (const TouchWheel* w = r.get(); w && w->grabbed()) p.steer_axis += w->steer();
    // So does a tilted phone, while tilt steering is shown.
    for (const Ref<TiltWheel>& r : tilt_)
        if (const TiltWheel* t = r.get()) p.steer_axis += t->steer();
    p.throttle = std::clamp(p.throttle, 0.0f, 1.0f);
    p.brake = std::clamp(p.brake, 0.0f, 1.0f);
    p.steer_keys = std::clamp(p.steer_keys, -1.0f, 1.0f);
    p.steer_axis = std::clamp(p.steer_axis, -1.0f, 1.0f);
    return p;
}

DriveControls VehicleController::controls(float dt_s) {
    const Pedals p = controller_enabled_ ? read_input() : Pedals{};
    const float v = forward_speed_mps();
    const float throttle = engine_running_ ? p.throttle : 0.0f;
    fuel_input_ = throttle;

    DriveControls c;
    c.engine_on = engine_running_;
    if (throttle > 0 && v < -1.0f) c.brake = throttle;  // rolling backwards: the throttle brakes first
    else c.drive = throttle;
    bool reversing = false;
    if (p.brake > 0) {
        // The brake pedal brakes until the car has stopped, and only then reverses (and goes on
        // reversing while the car backs); the reverse pull comes in over a moment, so that the car
        // backs away instead of lurching.
        const bool may_reverse = engine_running_ && throttle == 0 && v <= (reversing_ ? 1.0f : kReverseFrom_mps);
        if (may_reverse) {
            reversing = true;
            reverse_ease_ = std::min(1.0f, reverse_ease_ + dt_s / kReverseEaseIn_s);
            c.drive = -p.brake * reverse_ease_;
        } else {
            c.brake = std::max(c.brake, p.brake);
        }
    }
    reversing_ = reversing;
    if (!reversing_) reverse_ease_ = 0;
    c.handbrake = p.handbrake;

    // Keys and the touch buttons steer in and out at a rate, and centre faster than they turn in;
    // the rate falls with speed, so that a tap is a quick turn in town and a calm one on the
    // motorway. A stick (or a dragged wheel) is taken as it is. Either way the car decides how far
    // a full lock turns the wheels at this speed.
    if (std::abs(p.steer_axis) > 0.05f) {
        steer_ = p.steer_axis;
    } else {
        const float target = p.steer_keys;
        const bool returning = std::abs(target) < std::abs(steer_) || target * steer_ < 0;
        const float calm = 1.0f + std::abs(v) / kSteerCalmSpeed_mps;
        const float rate = std::max(steerSpeed, 0.1f) * aids_.steer_sensitivity * (returning ? 2.0f : 1.0f) / calm * dt_s;
        steer_ += std::clamp(target - steer_, -rate, rate);
    }
    c.steer = std::clamp(steer_ * aids_.steer_sensitivity, -1.0f, 1.0f);
    c.anti_lock = aids_.anti_lock;
    c.traction_control = aids_.traction_control;
    c.manual_gear = aids_.manual_gears ? manual_gear_ : 0;

    // Nobody on the pedals: a car that has nearly stopped stands on its brakes (no creeping down a
    // slope), a switched-off controller lets the car roll out gently.
    if (c.drive == 0 && c.brake == 0) {
        if (std::abs(v) < 0.5f) c.brake = 1;
        else if (!controller_enabled_) c.brake = 0.1f;
    }
    return c;
}

void VehicleController::after_step(float) {
    // Read in every step, so that switching car sounds on or off reaches the tyres at once.
    const bool sound_on = world().store().get_int(kCarSoundKey) == 1;
    const CarPhysics& car = physics();
    for (std::size_t i = 0; i < skid_sounds_.size() && i < car.wheels().size(); ++i) {
        SoundSource* s = skid_sounds_[i].get();
        if (!s) continue;
        if (sound_on && car.skidding(i)) {
            s->set_volume(car.wheels()[i].skid);
            if (!s->playing()) s->play();
        } else if (s->playing()) {
            s->stop();
        }
    }
}

}  // namespace rm::platform
