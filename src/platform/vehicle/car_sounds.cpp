#include "platform/vehicle/car_sounds.h"

#include <algorithm>
#include <utility>
#include <cmath>

#include "engine/audio/sound_source.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "platform/vehicle/vehicle_controller.h"

namespace rm::platform {

namespace {

float clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }

// A change of speed within one frame beyond what brakes and grip can do is a hit; this much is
// the hardest the sound tells apart.
constexpr float kHitFloor_mps = 1.0f;
constexpr float kHardestHit_mps = 14.0f;

}  // namespace

EngineCharacter engine_character_of(const CarSetup& s) {
    EngineCharacter c;
    c.cylinders = s.engineForce_N < 7000 ? 4 : s.engineForce_N < 9800 ? 6 : 8;
    const float heavy = clamp01((s.mass - 1000) / 1300);
    const float strong = clamp01((s.engineForce_N - 5000) / 7000);
    const float fast = clamp01((s.maxSpeed_kmh - 150) / 100);
    c.weight = clamp01(0.15f + 0.5f * heavy + 0.35f * strong - 0.15f * fast);
    c.idle_rpm = 1000 - 35.0f * static_cast<float>(c.cylinders) + 80 * fast;
    c.redline_rpm = 5400 + 2600 * fast - 900 * heavy + (c.cylinders == 4 ? 900 : 0);
    c.roughness = c.cylinders == 8 ? 0.35f + 0.35f * heavy : c.cylinders == 6 ? 0.12f : 0.04f;
    return c;
}

Surface surface_of_grip(float grip, bool on_road) {
    if (grip < 0.6f) return Surface::snow;
    if (!on_road) return Surface::gravel;
    if (grip < 0.9f) return Surface::wet;
    return Surface::asphalt;
}

SoundSource& CarSounds::make_source(const char* clip, bool loop) {
    auto& s = object().add_component<SoundSource>();
    s.clip = clip;
    s.loop = loop;
    s.spatial = true;
    s.set_volume(static_cast<float>(car_sound_));
    return s;
}

void CarSounds::fit_engine(DrivenCar& car, int car_sound) {
    driven_ = Ref<DrivenCar>(&car);
    car_sound_ = car_sound;
    if (car_sound_ == 0) return;
    SoundSource& engine = make_source("engine", true);
    engine_voice_ = std::make_shared<EngineVoice>(engine_character_of(car), static_cast<std::uint32_t>(object().id().index + 1));
    engine.generator = engine_voice_;
    own_engine_ = Ref<SoundSource>(&engine);
}

void CarSounds::fit(VehicleController& car, int car_sound) {
    driven_ = Ref<DrivenCar>(&car);
    car_ = Ref<VehicleController>(&car);
    car_sound_ = car_sound;
    if (SoundSource* engine = car.engine_sound()) {
        engine_voice_ = std::make_shared<EngineVoice>(engine_character_of(car), static_cast<std::uint32_t>(object().id().index + 1));
        engine->generator = engine_voice_;
        engine->spatial = true;
        engine->pitch = 1;
    }
    if (SoundSource* horn = car.horn_sound()) horn->spatial = true;
    for (std::size_t i = 0; i < car.skid_sound_count(); ++i) {
        SoundSource* skid = car.skid_sound(i);
        if (!skid) continue;
        auto squeal = std::make_shared<SquealVoice>(static_cast<std::uint32_t>(i + 3));
        skid->generator = squeal;
        skid->spatial = true;
        squeals_.push_back(squeal);
    }
    if (car_sound_ != 0) {
        SoundSource& road = make_source("skid", true);
        roll_voice_ = std::make_shared<RollVoice>(static_cast<std::uint32_t>(object().id().index + 5));
        road.generator = roll_voice_;
        road_ = Ref<SoundSource>(&road);
        hit_ = Ref<SoundSource>(&make_source("hit", false));
        scrape_ = Ref<SoundSource>(&make_source("scrape", true));
    }
}

void CarSounds::on_start() {
    if (SoundSource* engine = own_engine_.get(); engine && car_sound_ == 1) engine->play();
    const VehicleController* car = car_.get();
    if (!car) return;
    find_roads();
    if (SoundSource* road = road_.get(); road && car_sound_ == 1) road->play();
    heard_hit_ = car->last_hit().serial;
}

// Another driver's throttle, as the car's speeding up tells it: full pull is about 3 m/s².
float CarSounds::load_of(const DrivenCar& car, float dt_s) {
    const float v = car.physics().speed_mps();
    if (dt_s > 0) {
        const float pull = std::clamp((v - last_speed_) / dt_s / 3.0f, 0.0f, 1.0f);
        load_ += (pull - load_) * std::min(1.0f, dt_s * 6);
    }
    last_speed_ = v;
    return load_;
}

void CarSounds::on_frame() {
    const VehicleController* car = car_.get();
    if (!car) {
        const DrivenCar* other = driven_.get();
        if (other && other->ready() && engine_voice_)
            engine_voice_->set(other->revs01(), load_of(*other, world().time().frame_s));
        return;
    }
    if (!car->ready()) return;
    // Every blow the car's physics counts is heard once, as hard as it was: a hit builds up over
    // the few steps the car takes to stop against something, so it is sounded once it is over, or
    // a tenth of a second after it began, whichever comes first.
    if (const CarPhysics::Hit& h = car->last_hit(); h.serial != heard_hit_) {
        hit_pending_s_ += world().time().frame_s;
        const bool over = car->physics().hit_this_step_mps() < 0.5f * CarPhysics::kHitStarts;
        if (over || hit_pending_s_ >= 0.1f) {
            heard_hit_ = h.serial;
            hit_pending_s_ = 0;
            sound_hit(h.strength_mps);
        }
    }
    if (engine_voice_) engine_voice_->set(car->revs01(), car->engine_running() ? car->fuel_input() : 0.0f);
    const float speed = car->physics().speed_mps();
    on_road_ = over_road(object().position());
    surface_ = surface_of_grip(car->surface_grip(), on_road_);
    if (roll_voice_) {
        // Only wheels on the ground roll audibly; in the air the tyres fall quiet.
        const float on_ground = car->physics().wheels().empty()
                                    ? 0.0f
                                    : static_cast<float>(car->physics().wheels_on_ground()) /
                                          static_cast<float>(car->physics().wheels().size());
        roll_voice_->set(speed * on_ground, surface_);
    }
    // Each wheel's squeal follows that wheel's slip.
    const auto& wheels = car->physics().wheels();
    for (std::size_t i = 0; i < car->skid_sound_count() && i < wheels.size(); ++i) {
        SoundSource* skid = car->skid_sound(i);
        if (!skid) continue;
        if (auto* squeal = dynamic_cast<SquealVoice*>(skid->generator.get())) squeal->set(wheels[i].skid, surface_);
    }
    // A scrape lasts while the car still touches what it hit and slides along it.
    if (SoundSource* scrape = scrape_.get()) {
        SceneObject* other = scraping_on_.get();
        const bool touching = other && world().physics().overlapping(object(), *other);
        if (touching && speed > 2.0f && car_sound_ == 1) {
            scrape->set_volume(std::min(1.0f, 0.4f + speed / 12.0f));
            scrape->pitch = 0.8f + std::min(speed, 30.0f) / 60.0f;
            if (!scrape->playing()) scrape->play();
        } else {
            if (scrape->playing()) scrape->stop();
            if (!touching) scraping_on_ = ObjectRef();
        }
    }
}

void CarSounds::find_roads() {
    roads_.clear();
    const SceneObject* roads = world().find_path("Roads");
    if (!roads) return;
    for (const SceneObject* piece : roads->children()) {
        const SceneObject* tarmac = piece->find_child("Asphalt");
        if (!tarmac) continue;
        const Vec3 size = tarmac->local_scale() * piece->local_scale();
        roads_.push_back({tarmac->position(), glm::inverse(tarmac->rotation()), size.x * 0.5f, size.z * 0.5f});
    }
}

bool CarSounds::over_road(const Vec3& p) const {
    if (roads_.empty()) return true;
    // A wheel's width past the edge still rolls on the tarmac's edge.
    constexpr float kMargin_m = 0.6f;
    for (const Patch& r : roads_) {
        const Vec3 local = r.to_local * (p - r.centre);
        if (std::abs(local.x) <= r.half_x + kMargin_m && std::abs(local.z) <= r.half_z + kMargin_m) return true;
    }
    return false;
}

void CarSounds::on_enable() {
    // Shown again: another driver's engine is heard again (the player's is the controller's).
    if (SoundSource* engine = own_engine_.get(); started() && engine && car_sound_ == 1 && !engine->playing())
        engine->play();
}

void CarSounds::on_disable() {
    for (const Ref<SoundSource>& r : {road_, scrape_, own_engine_})
        if (SoundSource* s = r.get()) s->stop();
}

void CarSounds::on_collision_enter(const Contact& c) {
    // What the car touches: a wall it may scrape along, a police car that rammed it. The blow
    // itself is the car's physics' to measure (see on_frame).
    if (c.other_object) scraping_on_ = ObjectRef(c.other_object);
    rammed_ = c.other_tag == "police";
}

void CarSounds::sound_hit(float speed_lost_mps) {
    const float strength = clamp01((speed_lost_mps - kHitFloor_mps) / (kHardestHit_mps - kHitFloor_mps));
    if (strength <= 0) return;
    last_hit_ = strength;
    ++hits_;
    SoundSource* hit = hit_.get();
    if (!hit || car_sound_ != 1) return;
    // Harder hits are louder and deeper; a police car ramming lands with its whole weight.
    const bool rammed = std::exchange(rammed_, false);
    hit->set_volume(std::min(1.0f, 0.25f + 0.75f * strength + (rammed ? 0.2f : 0.0f)));
    hit->pitch = 1.15f - 0.35f * strength - (rammed ? 0.1f : 0.0f);
    hit->play();
}

}  // namespace rm::platform
