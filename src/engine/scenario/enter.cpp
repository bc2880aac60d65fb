#include <algorithm>
#include <cmath>

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/scenario/scenario.h"

namespace rm {

// Puts BODY at the middle of the trigger volume and runs frames until physics has delivered the
// entry, as a player driving in would. Fails when the object carries no trigger or nothing is
// delivered within a few seconds (physics frozen, a hidden volume, a body without colliders).
bool ScenarioRunner::enter_trigger(SceneObject& body, SceneObject& trigger, std::string& error) {
    Collider* volume = nullptr;
    for (auto& c : trigger.components())
        if (auto* col = dynamic_cast<Collider*>(c.get()); col && col->isTrigger) {
            volume = col;
            break;
        }
    if (!volume) {
        error = "'" + trigger.path() + "' has no trigger volume";
        return false;
    }
    if (!trigger.shown()) {
        error = "'" + trigger.path() + "' is hidden";
        return false;
    }
    if (world().time_scale() <= 0) {
        error = "the time scale is 0: physics is frozen, nothing can enter";
        return false;
    }
    const Vec3 middle = Vec3(trigger.world_matrix() * Vec4(volume->center, 1));
    body.set_position(middle);
    const auto before = world().physics().trigger_enters_delivered();
    // Either side may be gone after a frame (a coin destroys itself when picked up): keep handles.
    const ObjectId body_id = body.id(), trigger_id = trigger.id();
    const std::string body_path = body.path(), trigger_path = trigger.path();
    // Counted in double and capped: with a tiny dt three seconds are more frames than an int holds.
    const int limit = static_cast<int>(std::min(std::ceil(3.0 / static_cast<double>(dt())), double(kMaxFrames)));
    for (int i = 0; i < limit; ++i) {
        run_frames(1);
        SceneObject* b = world().get(body_id);
        SceneObject* t = world().get(trigger_id);
        const bool delivered = world().physics().trigger_enters_delivered() > before;
        if (delivered && (!b || !t)) return true;  // the entry consumed one of them
        if (b && t && delivered && world().physics().overlapping(*b, *t)) return true;
    }
    error = "'" + body_path + "' did not enter '" + trigger_path + "' within 3 seconds";
    return false;
}

}  // namespace rm
