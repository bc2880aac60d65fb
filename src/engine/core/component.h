#pragma once
// Components: the pieces of behaviour attached to scene objects. The engine calls them at fixed
// moments of the frame (see World::run_frame for the order).
#include <string_view>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/routine.h"

namespace rm {

class SceneObject;
class World;
class Collider;
struct TypeInfo;

// What a trigger or collision event tells each side about the other.
struct Contact {
    Collider* other = nullptr;           // valid during the call only
    SceneObject* other_object = nullptr; // valid during the call only
    std::string_view other_tag;
};

class Component {
public:
    virtual ~Component();
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    SceneObject& object() const { return *object_; }
    World& world() const { return *world_; }
    const TypeInfo* type() const { return type_; }

    // A disabled behaviour gets no start, frame or contact steps; its object stays shown.
    bool enabled() const { return enabled_; }
    void set_enabled(bool on);
    // Enabled and its object shown in the hierarchy.
    bool active() const;
    bool started() const { return started_; }
    bool destroyed() const { return destroyed_; }

    // Lifecycle steps, each overridden by the components that need it.
    virtual void on_create() {}                      // once, when the object is first shown
    virtual void on_enable() {}                      // each time it becomes active
    virtual void on_disable() {}                     // each time it stops being active
    virtual void on_start() {}                       // once, before its first frame step
    virtual void on_frame() {}                       // every frame while active
    virtual void on_trigger_enter(const Contact&) {}
    virtual void on_trigger_stay(const Contact&) {}
    virtual void on_collision_enter(const Contact&) {}
    virtual void on_app_pause(bool /*paused*/) {}
    virtual void on_destroy() {}

    // Timed routines owned by this component; they end with it, and when its object is hidden.
    void start_routine(Routine routine);
    void stop_routines();
    std::size_t routine_count() const { return routines_.size(); }

private:
    friend class World;
    friend class SceneObject;
    SceneObject* object_ = nullptr;
    World* world_ = nullptr;
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool was_active_ = false;  // last state reported through on_enable/on_disable
    bool destroyed_ = false;
    bool in_start_queue_ = false;
    bool in_routine_list_ = false;
    bool resuming_ = false;        // a routine of ours is running right now
    bool stop_requested_ = false;  // stop_routines() was called from inside one of them
    std::vector<Routine> routines_;
};

}  // namespace rm
