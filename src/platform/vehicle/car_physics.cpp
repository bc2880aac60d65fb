#include "platform/vehicle/car_physics.h"

#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "platform/vehicle/bullet_math.h"
#include "platform/vehicle/road_ray.h"

namespace rm::platform {

namespace {

constexpr float kGravity = 9.81f;
constexpr float kDegToRad = 3.14159265f / 180.0f;
constexpr float kIdleRevs = 0.12f;

// Bullet's wheel frame: the ray goes down the car's −Y, the axle along its −X, which makes its
// forward (up × axle) the car's +Z.
const btVector3 kWheelDown(0, -1, 0);
const btVector3 kWheelAxle(-1, 0, 0);

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

// The car's part in each physics step.
class CarPhysics::Action : public btActionInterface {
public:
    explicit Action(CarStepListener& l) : listener(l) {}
    void updateAction(btCollisionWorld*, btScalar dt) override { listener.physics_step(static_cast<float>(dt)); }
    void debugDraw(btIDebugDraw*) override {}
    CarStepListener& listener;
};

// The wheels look for the ground with the exact road ray, against the static colliders only
// (roads, kerbs, kerbside obstacles): it passes trigger volumes (coins, checkpoints), the car itself
// and other cars, and counts static colliders as ground, which Bullet's default vehicle ray does not.
class CarPhysics::GroundRays : public btVehicleRaycaster {
public:
    explicit GroundRays(const btDbvt& s) : statics(s) {}

    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        RoadHit hit;
        if (!cast_static_ray(statics, from, to, hit)) return nullptr;
        // A wheel stands only on what faces it: the side of a post or a trunk that the ray grazes
        // is no road, and must not lift the car up it.
        const btVector3 along = to - from;
        if (along.length2() > 0 && hit.normal.dot(-along.normalized()) < 0.3) return nullptr;
        result.m_hitPointInWorld = hit.point;
        result.m_hitNormalInWorld = hit.normal;
        result.m_distFraction = hit.fraction;
        // The vehicle only asks whether something was hit.
        return const_cast<btCollisionObject*>(hit.object);
    }

    const btDbvt& statics;
};

CarPhysics::CarPhysics() = default;

CarPhysics::~CarPhysics() { detach(); }

bool CarPhysics::build(SceneObject& root, RigidBody& body, const CarSetup& setup, std::string& why) {
    detach();
    vehicle_.reset();
    wheels_.clear();
    setup_ = setup;
    root_ = &root;
    body_ = &body;
    if (setup_.mass > 0) body.mass = setup_.mass;

    const Quat to_car = glm::inverse(root.rotation());
    const Vec3 origin = root.position();
    for (const std::string& name : setup_.wheels) {
        SceneObject* w = root.find_child(name);
        if (!w) continue;
        Wheel wheel;
        wheel.object = ObjectRef(w);
        wheel.centre_local = to_car * (w->position() - origin);
        wheel.base_rotation = to_car * w->rotation();
        const Vec3 s = glm::abs(w->local_scale());
        wheel.radius_m = setup_.wheelRadius_m > 0 ? setup_.wheelRadius_m : 0.5f * std::max(s.x, s.z);
        if (wheel.radius_m < 0.05f) wheel.radius_m = 0.35f;
        wheels_.push_back(wheel);
    }
    if (wheels_.empty()) {
        why = "none of its wheel objects is there";
        return false;
    }

    // Wheels ahead of the middle of the wheelbase steer.
    float mid_z = 0;
    for (const Wheel& w : wheels_) mid_z += w.centre_local.z;
    mid_z /= static_cast<float>(wheels_.size());
    rear_count_ = front_count_ = driven_count_ = 0;
    for (Wheel& w : wheels_) {
        w.front = w.centre_local.z > mid_z + 0.01f;
        w.driven = setup_.drivenWheels == "all" || (setup_.drivenWheels == "front" ? w.front : !w.front);
        (w.front ? front_count_ : rear_count_) += 1;
        driven_count_ += w.driven;
    }
    float front_z = 0, rear_z = 0;
    for (const Wheel& w : wheels_) (w.front ? front_z : rear_z) += w.centre_local.z;
    if (front_count_ > 0 && rear_count_ > 0)
        wheelbase_m_ = std::max(front_z / static_cast<float>(front_count_) - rear_z / static_cast<float>(rear_count_), 0.5f);
    // A car with all its wheels on one axle: they all steer, and all pull.
    if (driven_count_ == 0)
        for (Wheel& w : wheels_) w.driven = true, ++driven_count_;

    rays_ = std::make_unique<GroundRays>(body.world().physics().static_tree());
    btRaycastVehicle::btVehicleTuning tuning;
    vehicle_ = std::make_unique<btRaycastVehicle>(tuning, body.bullet_body(), rays_.get());
    vehicle_->setCoordinateSystem(0, 1, 2);

    const float k = std::max(setup_.suspensionStiffness, 1.0f);
    const float rest = std::max(setup_.suspensionRestLength_m, 0.02f);
    // The car settles by its own weight; the springs are mounted that much higher so that the
    // wheels sit where the template drew them.
    const float sag = std::min(kGravity / (static_cast<float>(wheels_.size()) * k), rest * 0.8f);
    const float damping = std::max(setup_.suspensionDamping, 0.0f) * std::sqrt(k);
    for (const Wheel& w : wheels_) {
        const Vec3 mount = w.centre_local + Vec3(0, rest - sag, 0);
        btWheelInfo& info = vehicle_->addWheel(bt(mount), kWheelDown, kWheelAxle, rest, w.radius_m, tuning, w.front);
        info.m_suspensionStiffness = k;
        info.m_wheelsDampingCompression = damping;
        info.m_wheelsDampingRelaxation = damping * 1.5f;
        info.m_frictionSlip = setup_.grip;
        info.m_rollInfluence = 0.1f;  // a low roll centre: cars lean in bends but do not tip over
        info.m_maxSuspensionTravelCm = std::max(setup_.suspensionTravel_m, 0.01f) * 100;
        info.m_maxSuspensionForce = std::max(body.mass, 1.0f) * kGravity * 2;
        // Bullet leaves what it works out in each step unset until the first one; the pull and
        // the wheel visuals read it before that.
        info.m_wheelsSuspensionForce = 0;
        info.m_skidInfo = 1;
        info.m_clippedInvContactDotSuspension = 1;
        info.m_suspensionRelativeVelocity = 0;
        info.m_raycastInfo.m_suspensionLength = rest - sag;
        info.m_raycastInfo.m_isInContact = false;
        info.m_raycastInfo.m_groundObject = nullptr;
        info.m_raycastInfo.m_contactNormalWS = btVector3(0, 1, 0);
        info.m_raycastInfo.m_contactPointWS = btVector3(0, 0, 0);
        info.m_raycastInfo.m_hardPointWS = btVector3(0, 0, 0);
        info.m_raycastInfo.m_wheelDirectionWS = kWheelDown;
        info.m_raycastInfo.m_wheelAxleWS = kWheelAxle;
    }
    gear_ = 1;
    revs01_ = 0;
    steer_rad_ = 0;
    lock_rad_ = setup_.maxSteerAngle_deg * kDegToRad;
    rear_grip_ = 1;
    hit_ = Hit{};
    step_hit_mps_ = 0;
    in_hit_ = false;
    return true;
}

void CarPhysics::attach(PhysicsWorld& world, CarStepListener& listener) {
    if (!vehicle_ || world_) return;
    world_ = &world;
    action_ = std::make_unique<Action>(listener);
    world.bullet_world()->addAction(action_.get());
}

void CarPhysics::detach() {
    if (!world_) return;
    world_->bullet_world()->removeAction(action_.get());
    action_.reset();
    world_ = nullptr;
}

bool CarPhysics::simulated() const {
    return vehicle_ && body_ && body_->in_physics() && !body_->isKinematic && body_->bullet_body()->isInWorld();
}

float CarPhysics::forward_speed_mps() const {
    if (!vehicle_) return 0;
    const btRigidBody& b = *body_->bullet_body();
    const btVector3 fwd = b.getWorldTransform().getBasis().getColumn(2);
    return static_cast<float>(b.getLinearVelocity().dot(fwd));
}

// Over the road: the small vertical give of the springs is left out, so that a car standing still
// reads 0.
float CarPhysics::speed_mps() const {
    if (!vehicle_) return 0;
    const btRigidBody& b = *body_->bullet_body();
    const btVector3 up = b.getWorldTransform().getBasis().getColumn(1);
    const btVector3 v = b.getLinearVelocity();
    return static_cast<float>((v - up * v.dot(up)).length());
}

bool CarPhysics::upside_down() const {
    if (!vehicle_) return false;
    return body_->bullet_body()->getWorldTransform().getBasis().getColumn(1).y() < 0.3f;
}

int CarPhysics::wheels_on_ground() const {
    if (!vehicle_) return 0;
    int n = 0;
    for (int i = 0; i < vehicle_->getNumWheels(); ++i) n += vehicle_->getWheelInfo(i).m_raycastInfo.m_isInContact;
    return n;
}

// An automatic gearbox: it changes up near the top of each gear and down well below it, so that it
// does not hunt between two gears. Gears share the speed range evenly.
void CarPhysics::update_gear(float dt_s, const DriveControls& c, float v_fwd) {
    const int n = std::max(setup_.gears, 1);
    const float top = std::max(setup_.maxSpeed_kmh, 1.0f) / 3.6f;
    auto gear_top = [&](int g) { return top * static_cast<float>(g) / static_cast<float>(n); };
    if (!c.engine_on) {
        gear_ = 0;
    } else if (c.drive < 0 && v_fwd < 0.5f) {
        gear_ = -1;
    } else if (c.manual_gear > 0) {
        gear_ = std::min(c.manual_gear, n);
    } else if (c.drive > 0 || v_fwd > 0.3f || gear_ == 0) {
        if (gear_ < 1) gear_ = 1;
        while (gear_ < n && v_fwd > 0.92f * gear_top(gear_)) ++gear_;
        while (gear_ > 1 && v_fwd < 0.72f * gear_top(gear_ - 1)) --gear_;
    }

    float target = 0;
    if (c.engine_on) {
        float ratio = 0;
        if (gear_ > 0) ratio = std::max(v_fwd, 0.0f) / gear_top(gear_);
        else if (gear_ < 0) ratio = std::max(-v_fwd, 0.0f) / std::max(setup_.reverseSpeed_kmh / 3.6f, 0.5f);
        target = kIdleRevs + (1 - kIdleRevs) * clamp01(ratio);
        // Wheels slipping or a car held on the brake: the engine still revs up with the pedal.
        target = std::max(target, kIdleRevs + 0.5f * std::abs(c.drive) * (std::abs(v_fwd) < 2 ? 1.0f : 0.0f));
    }
    revs01_ += (target - revs01_) * clamp01(dt_s * 8);
}

// The pull at the wheels: full pull up to a knee, then constant power, fading out towards the top
// speed; reverse is weaker and stops at its own top speed.
float CarPhysics::pull_N(const DriveControls& c, float v_fwd) const {
    if (!c.engine_on || c.drive == 0) return 0;
    const float top = std::max(setup_.maxSpeed_kmh, 1.0f) / 3.6f;
    if (c.drive > 0) {
        const float v = std::max(v_fwd, 0.0f);
        const float knee = 0.3f * top;
        const float power = v > knee ? knee / v : 1.0f;
        const float fade = std::max(0.0f, 1.0f - std::pow(v / top, 6.0f));
        float in_gear = 1.0f;
        if (c.manual_gear > 0 && gear_ > 0) {
            // A gear chosen by hand: the limiter at the gear's top speed, little pull far below it.
            const int n = std::max(setup_.gears, 1);
            const float gear_top = top * static_cast<float>(gear_) / static_cast<float>(n);
            if (v >= gear_top) return 0;
            if (gear_ > 1) {
                const float low = gear_top * static_cast<float>(gear_ - 1) / static_cast<float>(gear_) * 0.6f;
                in_gear = v < low ? 0.3f + 0.7f * v / low : 1.0f;
            }
        }
        return setup_.engineForce_N * clamp01(c.drive) * power * fade * in_gear;
    }
    const float rtop = std::max(setup_.reverseSpeed_kmh / 3.6f, 0.5f);
    const float v = std::max(-v_fwd, 0.0f);
    const float fade = std::max(0.0f, 1.0f - std::pow(v / rtop, 4.0f));
    // Reverse is a low gear with little to give: the car backs away, it does not leap back.
    return -0.45f * setup_.engineForce_N * clamp01(-c.drive) * fade;
}

void CarPhysics::drive(float dt_s, const DriveControls& c, float surface_grip) {
    if (!simulated() || dt_s <= 0) return;
    btRigidBody& b = *body_->bullet_body();
    const float v_fwd = forward_speed_mps();
    const float speed = speed_mps();
    update_gear(dt_s, c, v_fwd);

    const float grip = std::max(setup_.grip * std::max(surface_grip, 0.0f), 0.01f);
    const btVector3 right = b.getWorldTransform().getBasis().getColumn(0);
    steer_rad_ = steer_for(c.steer, v_fwd, static_cast<float>(b.getLinearVelocity().dot(right)), grip, c.handbrake);

    const float weight_N = static_cast<float>(1.0 / std::max(b.getInvMass(), btScalar(1e-6))) * kGravity;
    const float pull = c.brake > 0 ? 0.0f : pull_N(c, v_fwd);
    const float rolling_N = weight_N * std::max(setup_.rollingResistance, 0.0f);
    // Lifting off the pedal in gear: the engine holds the car back, harder the higher it revs, so
    // that a car let go at motorway speed slows down noticeably instead of sailing on.
    const float engine_brake_N = c.engine_on && c.drive == 0 && gear_ != 0
                                     ? weight_N * std::max(setup_.engineBraking, 0.0f) * (0.33f + 0.67f * clamp01(revs01_))
                                     : 0.0f;

    // The rear tyres let go with the handbrake and find their grip again over a moment after it,
    // so that a drift begun with the handbrake can be held on the throttle.
    const float hb_grip = std::clamp(setup_.handbrakeGrip, 0.05f, 1.0f);
    rear_grip_ = c.handbrake ? hb_grip : std::min(1.0f, rear_grip_ + dt_s * (1 - hb_grip) / 0.7f);

    for (int i = 0; i < static_cast<int>(wheels_.size()); ++i) {
        const Wheel& w = wheels_[static_cast<std::size_t>(i)];
        const bool locked = c.handbrake && !w.front;
        btWheelInfo& info = vehicle_->getWheelInfo(i);
        info.m_frictionSlip = grip * (w.front ? 1.0f : rear_grip_);
        // Pull and foot brake stay within what the tyre can pass to the road (as traction control
        // and anti-lock brakes do), so that snow makes starting and stopping slow, not just
        // cornering. The handbrake is not held back: it is there to lock the rear.
        const float traction_N = static_cast<float>(info.m_frictionSlip * info.m_wheelsSuspensionForce);
        float engine = w.driven && !locked ? pull / static_cast<float>(driven_count_) : 0.0f;
        if (c.traction_control) {
            engine = std::clamp(engine, -traction_N, traction_N);
            wheels_[static_cast<std::size_t>(i)].wheelspin = false;
        } else {
            // Without traction control too much pull spins the tyre, which then grips less.
            const bool spins = std::abs(engine) > traction_N;
            if (spins) engine = std::copysign(0.6f * traction_N, engine);
            wheels_[static_cast<std::size_t>(i)].wheelspin = spins;
        }
        float brake_N = rolling_N / static_cast<float>(wheels_.size());
        if (w.driven) brake_N += engine_brake_N / static_cast<float>(driven_count_);
        const int axle_count = std::max(w.front ? front_count_ : rear_count_, 1);
        brake_N += c.brake * setup_.brakeForce_N * (w.front ? 0.6f : 0.4f) / static_cast<float>(axle_count);
        if (c.anti_lock) brake_N = std::min(brake_N, traction_N);
        if (locked) brake_N += setup_.handbrakeForce_N / static_cast<float>(axle_count);
        // Bullet takes a wheel's brake as the largest impulse its rolling friction may reach in a
        // step, and ignores it while the wheel pulls.
        vehicle_->applyEngineForce(engine, i);
        vehicle_->setBrake(engine != 0 ? 0.0f : brake_N * dt_s, i);
        vehicle_->setSteeringValue(w.front ? steer_rad_ : 0.0f, i);
    }

    catch_slide(dt_s, c, v_fwd, static_cast<float>(b.getLinearVelocity().dot(right)));

    // Air drag, as an impulse: forces given to Bullet inside its step are cleared before they act.
    const btVector3 vel = b.getLinearVelocity();
    b.applyCentralImpulse(-vel * (vel.length() * std::max(setup_.airDrag, 0.0f) * dt_s));

    vehicle_->updateVehicle(dt_s);
    measure_hit();

    for (int i = 0; i < static_cast<int>(wheels_.size()); ++i) {
        Wheel& w = wheels_[static_cast<std::size_t>(i)];
        const btWheelInfo& info = vehicle_->getWheelInfo(i);
        const bool locked = (c.handbrake && !w.front) || (c.brake > 0.5f && info.m_skidInfo < 1);
        if (info.m_raycastInfo.m_isInContact && !locked) {
            const btVector3 fwd = info.m_worldTransform.getBasis().getColumn(0).cross(info.m_raycastInfo.m_wheelDirectionWS);
            const btVector3 rel = info.m_raycastInfo.m_contactPointWS - b.getCenterOfMassPosition();
            w.spin_rad += static_cast<float>(b.getVelocityInLocalPoint(rel).dot(fwd)) / w.radius_m * dt_s;
        }
        w.spin_rad = std::fmod(w.spin_rad, 6.2831853f);
    }
    measure_skids(c, speed);
}

// The front wheels' angle for a steering INPUT (-1..1). A full lock asks the front tyres for a
// share of their grip (GRIP, this road's) that falls from kLowSpeedLockGrip at walking pace to
// highSpeedSteer from 100 km/h on; the angle that turns the car that hard is the lock, never more
// than maxSteerAngle_deg; with the handbrake on, the walking-pace lock. Towards where the car is sliding the wheels may turn further, by the
// slide's own angle: a drift is caught by steering into it.
float CarPhysics::steer_for(float input, float v_fwd, float v_right, float grip, bool handbrake) {
    constexpr float kLowSpeedLockGrip = 0.9f;
    constexpr float kCalmFrom_mps = 100 / 3.6f;
    const float full = std::max(setup_.maxSteerAngle_deg, 1.0f) * kDegToRad;
    const float v = std::abs(v_fwd);
    const float high = std::clamp(setup_.highSpeedSteer, 0.05f, 1.0f);
    // With the handbrake on the driver throws the car into a drift: the whole lock is there.
    const float share = handbrake ? kLowSpeedLockGrip : high + (kLowSpeedLockGrip - high) * clamp01(1 - v / kCalmFrom_mps);
    const float lateral = share * grip * kGravity;  // m/s² a full lock asks for
    float lock = full;
    if (v > 1.0f) lock = std::min(full, std::atan(wheelbase_m_ * lateral / (v * v)));
    // The slide: where the car goes, seen from its nose (+ to the right), when going forwards.
    const float slide = v_fwd > 2.0f ? std::atan2(v_right, v_fwd) : 0.0f;
    const float right = std::min(full, lock + std::max(slide, 0.0f));
    const float left = std::min(full, lock + std::max(-slide, 0.0f));
    lock_rad_ = lock;
    const float in = std::clamp(input, -1.0f, 1.0f);
    return in >= 0 ? in * right : in * left;
}

// Steering into a slide takes the swing out of it: the tyres' bite on the counter-steered front,
// which a ray-cast car lacks, slows the car's turning the harder the driver steers into the
// slide. Hands off, or steering further round, nothing holds the spin back.
void CarPhysics::catch_slide(float dt_s, const DriveControls& c, float v_fwd, float v_right) {
    constexpr float kCatch_per_s = 3.0f;
    constexpr float kSlideFrom_rad = 0.07f;
    if (v_fwd < 2.0f || c.handbrake) return;
    const float slide = std::atan2(v_right, v_fwd);
    const float into = std::clamp(c.steer, -1.0f, 1.0f) * (slide > 0 ? 1.0f : -1.0f);
    if (std::abs(slide) < kSlideFrom_rad || into <= 0) return;
    btRigidBody& b = *body_->bullet_body();
    const btVector3 up = b.getWorldTransform().getBasis().getColumn(1);
    const btVector3 w = b.getAngularVelocity();
    const btScalar yaw = w.dot(up);
    // Only a turn away from where the car goes is slowed: the swing of the tail.
    if (yaw * static_cast<btScalar>(slide) > 0) return;
    b.setAngularVelocity(w - up * (yaw * std::min(1.0f, kCatch_per_s * into * dt_s)));
}

// The blows the car's body took in this step, from Bullet's contacts with it: what the solver had
// to push to keep the car out of what it ran into, over the car's mass. The wheels are rays and
// take no part; the body touches only what it strikes (or scrapes).
void CarPhysics::measure_hit() {
    const btRigidBody& b = *body_->bullet_body();
    btDispatcher* dispatcher = body_->world().physics().bullet_world()->getDispatcher();
    float impulse = 0, hardest = 0;
    btVector3 point(0, 0, 0), normal(0, 1, 0);
    for (int i = 0; i < dispatcher->getNumManifolds(); ++i) {
        const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        const bool ours0 = m->getBody0() == &b;
        if (!ours0 && m->getBody1() != &b) continue;
        for (int k = 0; k < m->getNumContacts(); ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            const float j = static_cast<float>(pt.getAppliedImpulse());
            impulse += j;
            if (j > hardest) {
                hardest = j;
                point = ours0 ? pt.getPositionWorldOnA() : pt.getPositionWorldOnB();
                // Bullet's normal points from B to A: away from the other for body A.
                normal = ours0 ? pt.m_normalWorldOnB : -pt.m_normalWorldOnB;
            }
        }
    }
    step_hit_mps_ = impulse * static_cast<float>(b.getInvMass());
    if (step_hit_mps_ >= kHitStarts) {
        if (!in_hit_) {
            ++hit_.serial;
            hit_.strength_mps = 0;
        }
        in_hit_ = true;
        if (step_hit_mps_ > hit_.strength_mps) {
            hit_.strength_mps = step_hit_mps_;
            hit_.point = vec(point);
            hit_.normal = vec(normal);
        }
    } else if (step_hit_mps_ < 0.5f * kHitStarts) {
        in_hit_ = false;
    }
}

float CarPhysics::slip01() const {
    float most = 0;
    for (const Wheel& w : wheels_) most = std::max(most, w.skid);
    return most;
}

// A tyre is heard when it slides: across (the car drifts), along (a wheel locked by the brakes
// while the car still moves), or when it is asked for more than its grip (wheelspin).
void CarPhysics::measure_skids(const DriveControls& c, float speed) {
    const btRigidBody& b = *body_->bullet_body();
    for (int i = 0; i < static_cast<int>(wheels_.size()); ++i) {
        Wheel& w = wheels_[static_cast<std::size_t>(i)];
        const btWheelInfo& info = vehicle_->getWheelInfo(i);
        w.on_ground = info.m_raycastInfo.m_isInContact;
        if (w.on_ground) {
            w.contact_point = vec(info.m_raycastInfo.m_contactPointWS);
            w.contact_normal = vec(info.m_raycastInfo.m_contactNormalWS);
        }
        if (!info.m_raycastInfo.m_isInContact || speed < 1.0f) {
            w.skid = 0;
            continue;
        }
        const btVector3 rel = info.m_raycastInfo.m_contactPointWS - b.getCenterOfMassPosition();
        const btVector3 at_tyre = b.getVelocityInLocalPoint(rel);
        // The steered axle: the wheel's own right.
        const btVector3 axle = info.m_worldTransform.getBasis().getColumn(0);
        const float across = std::abs(static_cast<float>(at_tyre.dot(axle)));
        const bool locked = (c.handbrake && !w.front) || (c.brake > 0.5f && info.m_skidInfo < 1);
        const float along = locked ? std::abs(static_cast<float>(at_tyre.dot(axle.cross(info.m_raycastInfo.m_wheelDirectionWS)))) : 0.0f;
        const float slip = std::sqrt(across * across + along * along);
        const float sliding = (slip - 1.0f) / 4.0f;
        const float overloaded = (1.0f - static_cast<float>(info.m_skidInfo)) * 1.5f;
        w.skid = clamp01(std::max({sliding, overloaded, w.wheelspin ? 0.6f : 0.0f}));
    }
}

void CarPhysics::update_visuals() {
    if (!vehicle_ || !root_) return;
    const Vec3 origin = root_->position();
    const Quat rot = root_->rotation();
    for (int i = 0; i < static_cast<int>(wheels_.size()); ++i) {
        const Wheel& w = wheels_[static_cast<std::size_t>(i)];
        SceneObject* o = w.object.get();
        if (!o) continue;
        const btWheelInfo& info = vehicle_->getWheelInfo(i);
        const float length = static_cast<float>(info.m_raycastInfo.m_suspensionLength);
        const Vec3 centre = vec(info.m_chassisConnectionPointCS) + Vec3(0, -length, 0);
        o->set_position(origin + rot * centre);
        const Quat yaw = glm::angleAxis(w.front ? steer_rad_ : 0.0f, Vec3(0, 1, 0));
        const Quat roll = glm::angleAxis(w.spin_rad, Vec3(1, 0, 0));
        o->set_rotation(rot * yaw * roll * w.base_rotation);
    }
}

}  // namespace rm::platform
