#pragma once
// Scene objects: a name, a tag, a shown flag, a parent, children, a transform and components.
// Hiding an object stops everything it and its children carry.
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace rm {

class World;

enum class Space { self, world };

class SceneObject {
public:
    SceneObject(World& world, ObjectId id, std::string name);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    World& world() const { return *world_; }
    ObjectId id() const { return id_; }

    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void set_tag(std::string tag);

    // Shown flag of this object alone, and whether it and every parent are shown.
    bool shown_self() const { return shown_self_; }
    bool shown() const { return shown_in_tree_; }
    void set_shown(bool shown);
    bool persistent() const { return persistent_; }
    bool destroy_pending() const { return destroy_pending_; }

    SceneObject* parent() const { return parent_; }
    const std::vector<SceneObject*>& children() const { return children_; }
    // Child by name, or by a slash-separated path of names below this object.
    SceneObject* find_child(std::string_view path) const;
    // Makes this a child of PARENT (nullptr: a root of its scene). With keep_world the world pose
    // stays the same; otherwise the local pose is kept.
    void set_parent(SceneObject* parent, bool keep_world = true);
    // Slash-separated names from the root, for messages.
    std::string path() const;

    // Transform. Local values are relative to the parent.
    const Vec3& local_position() const { return local_position_; }
    const Quat& local_rotation() const { return local_rotation_; }
    const Vec3& local_scale() const { return local_scale_; }
    void set_local_position(const Vec3& p) {
        local_position_ = p;
        invalidate_world();
    }
    void set_local_rotation(const Quat& q) {
        local_rotation_ = glm::normalize(q);
        invalidate_world();
    }
    void set_local_scale(const Vec3& s) {
        local_scale_ = s;
        invalidate_world();
    }
    Vec3 position() const;
    Quat rotation() const;
    void set_position(const Vec3& world_position);
    void set_rotation(const Quat& world_rotation);
    // The world pose is kept until this object or a parent moves: per-frame readers (drawing,
    // physics, cameras) ask for it many times a frame.
    const Mat4& world_matrix() const;
    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
    // Move by DELTA, along the object's own axes (Space::self) or the world's.
    void move(const Vec3& delta, Space space = Space::self);
    // Turn by Euler angles in degrees about the object's own axes (or the world's).
    void turn(const Vec3& euler_deg, Space space = Space::self);

    // Components.
    template <class T, class... Args>
    T& add_component(Args&&... args);
    template <class T>
    T* get_component() const;
    // First component of kind T on this object or, depth first, on its shown descendants.
    template <class T>
    T* find_in_children(bool include_hidden = false) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // Adds an already made component (the scene loader makes them through the type registry).
    Component& adopt_component(std::unique_ptr<Component> c, const TypeInfo* type);

private:
    friend class World;
    void update_shown_in_tree(bool parent_shown);
    // Marks this object's and every descendant's world pose stale. A stale object's descendants
    // are all stale, so the walk stops at the first one that already is.
    void invalidate_world();
    void refresh_world() const;
    Component* find_in_children_impl(const void* probe, bool include_hidden,
                                     Component* (*cast)(Component*)) const;

    World* world_;
    ObjectId id_;
    std::string name_;
    std::string tag_;
    bool shown_self_ = true;
    bool shown_in_tree_ = false;  // becomes true when the World attaches the object
    bool persistent_ = false;
    bool destroy_pending_ = false;
    bool attached_ = false;       // part of a loaded scene (roots or under a root)
    SceneObject* parent_ = nullptr;
    std::vector<SceneObject*> children_;
    Vec3 local_position_{0, 0, 0};
    Quat local_rotation_{1, 0, 0, 0};
    Vec3 local_scale_{1, 1, 1};
    mutable Mat4 world_matrix_{1};
    mutable Quat world_rotation_{1, 0, 0, 0};
    mutable bool world_stale_ = true;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T, class... Args>
T& SceneObject::add_component(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    adopt_component(std::move(c), nullptr);
    return ref;
}

template <class T>
T* SceneObject::get_component() const {
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
T* SceneObject::find_in_children(bool include_hidden) const {
    auto cast = [](Component* c) -> Component* { return dynamic_cast<T*>(c); };
    return static_cast<T*>(find_in_children_impl(nullptr, include_hidden, cast));
}

}  // namespace rm
