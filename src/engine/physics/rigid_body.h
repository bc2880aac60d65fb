#pragma once
// A rigid body makes its object move under physics. Its shape is the compound of the solid
// colliders on its object and on the objects below it (down to any object with a body of its own);
// see collider.h. A dynamic body is moved by gravity, forces and contacts and writes its world pose
// back into its object after every physics step. A kinematic body follows its object, which code
// moves, and pushes dynamic bodies out of its way.
//
// Moving the object of a dynamic body by code between steps (set_position, set_rotation, a scenario
// move) puts the body there before the next step, keeping its velocity. The body notices this by
// comparing the object's pose with the one it wrote back last.
//
// Settings are plain fields so that scenes configure them; a change made by code takes effect at
// the next physics step (set_constraints at once). Dynamic bodies never fall asleep: the driving
// scenes keep nearly every body moving anyway, and a sleeping body would miss a static object that
// code moved onto it.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

class btRigidBody;
class btCompoundShape;

namespace rm {

template <class T>
class TypeBuilder;
class Collider;
class PhysicsImpl;

// Axes along which a body may not move or about which it may not turn, in world axes.
struct Constraints {
    bool freeze_position_x = false;
    bool freeze_position_y = false;
    bool freeze_position_z = false;
    bool freeze_rotation_x = false;
    bool freeze_rotation_y = false;
    bool freeze_rotation_z = false;
    bool operator==(const Constraints&) const = default;
    // Position free, rotation frozen about all three axes: a body that slides but never tips.
    static Constraints rotation_frozen() { return {false, false, false, true, true, true}; }
};

enum class ForceMode {
    force,            // newtons, spread over the next physics step
    acceleration,     // m/s², over the next step, whatever the mass
    impulse,          // newton-seconds, at once
    velocity_change,  // m/s, at once, whatever the mass
};

class RigidBody : public Component {
public:
    RigidBody();
    ~RigidBody() override;

    // Configured.
    float mass = 1;            // kg; values below 0.001 count as 0.001
    bool isKinematic = false;  // follows its object instead of being moved by physics
    bool useGravity = true;
    float drag = 0;            // 1/s: left alone, speed falls off about as e^(-drag × seconds)
    float angularDrag = 0.05f; // 1/s, the same for turning
    bool freezePositionX = false, freezePositionY = false, freezePositionZ = false;
    bool freezeRotationX = false, freezeRotationY = false, freezeRotationZ = false;

    static void describe(TypeBuilder<RigidBody>& t);

    // The freeze flags as one value. Setting the same constraints again changes nothing, so it
    // may be done every frame; newly frozen axes lose their velocity at once.
    void set_constraints(const Constraints& c);
    Constraints constraints() const;

    // World velocity in m/s and angular velocity in rad/s.
    Vec3 velocity() const;
    void set_velocity(const Vec3& v);
    Vec3 angular_velocity() const;
    void set_angular_velocity(const Vec3& w);
    // Pushes the centre of the body; a kinematic body ignores it.
    void add_force(const Vec3& f, ForceMode mode = ForceMode::force);

    // Taking part in physics right now.
    bool in_physics() const { return physics_ != nullptr; }
    // The Bullet body, for the vehicle controller. It lives as long as this component; it is in
    // the Bullet world only while the component is active.
    btRigidBody* bullet_body() const { return body_.get(); }

    void on_enable() override;
    void on_disable() override;

private:
    friend class PhysicsImpl;
    struct Applied {
        float mass = -1;
        bool kinematic = false;
        bool gravity = true;
        Constraints constraints;
        bool operator==(const Applied&) const = default;
    };
    Applied wanted() const;

    std::unique_ptr<btCompoundShape> compound_;
    std::unique_ptr<btRigidBody> body_;
    PhysicsImpl* physics_ = nullptr;  // set from on_enable until on_disable
    int tag_ = 0;                     // tells Bullet which objects are parts of this body
    std::size_t list_index_ = 0;      // position in the physics world's list of bodies
    std::vector<Collider*> solids_;   // children of the compound shape
    std::vector<Collider*> triggers_; // carried along
    bool shape_dirty_ = false;        // compound changed: mass and broadphase entry to redo
    Applied applied_;
    Vec3 scale_{1, 1, 1};             // world scale of the object when the shape was built
    Vec3 last_position_{0, 0, 0};     // the object's pose as physics last saw or wrote it
    Quat last_rotation_{1, 0, 0, 0};
};

}  // namespace rm
