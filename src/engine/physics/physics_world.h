#pragma once
// Physics on Bullet. Colliders and rigid bodies are components; they enter the Bullet world while
// they are active and leave it when hidden, disabled or destroyed. The World advances physics in
// fixed steps of game time (none at time scale 0) and, after each step, delivers trigger enter,
// trigger stay and collision enter to the components of both objects.
#include <memory>

namespace rm {

class World;

class PhysicsWorld {
public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // One fixed step of DT_S seconds of game time, then the contact events of that step.
    void fixed_step(float dt_s);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace rm
