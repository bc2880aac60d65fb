/*
 * Keeps a tree of objects with two states derived from parent to child: whether an object is shown
 * and its world pose. A change of the shown state is pushed down at once, because the World is
 * told of each one; a pose is only marked stale and worked out at the next read. Only local
 * transforms are the source: setters of world values convert into them first. Scene membership,
 * tag lists and component registration go through the World.
 */
#include "engine/core/scene_object.h"

#include <algorithm>

#include "engine/core/world.h"

namespace rm {

SceneObject::SceneObject(World& world, ObjectId id, std::string name)
    : world_(&world), id_(id), name_(std::move(name)) {}

// The components are owned and go with the object; children are plain pointers and are not
// destroyed here.
SceneObject::~SceneObject() = default;

void SceneObject::set_shown(bool shown) {
    if (shown_self_ == shown) return;
    shown_self_ = shown;
    // A loose or dying object only records its own flag.
    if (!attached_ || destroy_pending_) return;
    update_shown_in_tree(parent_ ? parent_->shown_in_tree_ : true);
}

void SceneObject::update_shown_in_tree(bool parent_shown) {
    const bool now = parent_shown && shown_self_;
    if (now != shown_in_tree_) {
        shown_in_tree_ = now;
        world_->update_activity(*this);
    }
    // Children may have been built while hidden; each decides from its own flag.
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->update_shown_in_tree(shown_in_tree_);
}

// Each step looks at direct children only and takes the first match without backtracking: with two
// children "a", "a/b" searches the first alone. Empty parts and "." stay on the same object, so an
// empty path returns this object.
SceneObject* SceneObject::find_child(std::string_view path) const {
    const SceneObject* at = this;
    while (!path.empty() && at) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const SceneObject* next = nullptr;
        if (part == "." || part.empty()) {
            next = at;
        } else {
            for (SceneObject* c : at->children_)
                if (!c->destroy_pending_ && c->name_ == part) {
                    next = c;
                    break;
                }
        }
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<SceneObject*>(at);
}

void SceneObject::set_tag(std::string tag) {
    // The World's lists of tagged objects hold the objects of the scene.
    if (attached_) world_->tagged_remove(*this);
    tag_ = std::move(tag);
    if (attached_) world_->tagged_add(*this);
}

void SceneObject::set_parent(SceneObject* parent, bool keep_world) {
    if (parent == parent_ || parent == this) return;
    for (SceneObject* p = parent; p; p = p->parent_)
        if (p == this) return;  // would make a loop
    // Read before parent_ changes, since afterwards the pose would be worked out from the new
    // parent. Scale is not carried over: the local scale stays as it is.
    const Vec3 wp = position();
    const Quat wr = rotation();
    world_->detach_from_parent(*this);
    ++world_->tree_changes_;
    parent_ = parent;
    invalidate_world();
    if (parent) {
        parent->children_.push_back(this);
    } else if (attached_) {
        world_->roots_.push_back(this);
    }
    if (keep_world) {
        set_position(wp);
        set_rotation(wr);
    }
    if (attached_ || (parent && parent->attached_)) {
        const bool was_attached = attached_;
        if (!was_attached) {
            // Parenting a loose object under a live one makes it part of the scene.
            world_->attach(*this);
        } else {
            update_shown_in_tree(parent ? parent->shown_in_tree_ : true);
        }
    }
}

std::string SceneObject::path() const {
    std::string out = name_;
    for (const SceneObject* p = parent_; p; p = p->parent_) out = p->name_ + "/" + out;
    return out;
}

void SceneObject::invalidate_world() {
    if (world_stale_) return;
    world_stale_ = true;
    for (SceneObject* c : children_) c->invalidate_world();
}

void SceneObject::refresh_world() const {
    const Mat4 local = glm::translate(Mat4(1), local_position_) * glm::mat4_cast(local_rotation_) *
                       glm::scale(Mat4(1), local_scale_);
    // Asking the parent refreshes its stale ancestors first, so a fresh object never has a stale
    // parent; invalidate_world relies on this to stop early.
    if (parent_) {
        world_matrix_ = parent_->world_matrix() * local;
        world_rotation_ = parent_->rotation() * local_rotation_;
    } else {
        world_matrix_ = local;
        world_rotation_ = local_rotation_;
    }
    world_stale_ = false;
}

const Mat4& SceneObject::world_matrix() const {
    if (world_stale_) refresh_world();
    return world_matrix_;
}

Vec3 SceneObject::position() const {
    return Vec3(world_matrix()[3]);
}

Quat SceneObject::rotation() const {
    if (world_stale_) refresh_world();
    return world_rotation_;
}

void SceneObject::set_position(const Vec3& p) {
    // Undoes the parent's whole matrix, scale included: under a parent at x = 10 with scale 2,
    // world x = 14 becomes local x = 2. This needs non-zero scales above the object.
    local_position_ = parent_ ? Vec3(glm::inverse(parent_->world_matrix()) * Vec4(p, 1)) : p;
    invalidate_world();
}

void SceneObject::set_rotation(const Quat& q) {
    local_rotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
    invalidate_world();
}

void SceneObject::move(const Vec3& delta, Space space) {
    // rotation() carries no scale, so DELTA is a world distance in both cases.
    if (space == Space::self)
        set_position(position() + rotation() * delta);
    else
        set_position(position() + delta);
}

void SceneObject::turn(const Vec3& euler_deg, Space space) {
    const Quat q = quat_from_euler_deg(euler_deg);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (space == Space::self) {
        local_rotation_ = glm::normalize(local_rotation_ * q);
        invalidate_world();
    } else
        set_rotation(q * rotation());
}

Component& SceneObject::adopt_component(std::unique_ptr<Component> c, const TypeInfo* type) {
    // The back pointers are set before the World registers the component. The reference outlives
    // the move into the vector, as only the pointer moves.
    c->object_ = this;
    c->world_ = world_;
    c->type_ = type;
    Component& ref = *c;
    components_.push_back(std::move(c));
    world_->register_component(ref);
    return ref;
}

// The object the search starts on is searched even when hidden; below it, a child whose own flag
// is off is skipped with its whole subtree unless include_hidden is set.
Component* SceneObject::find_in_children_impl(const void*, bool include_hidden,
                                              Component* (*cast)(Component*)) const {
    if (destroy_pending_) return nullptr;
    for (auto& c : components_)
        if (Component* t = cast(c.get())) return t;
    for (SceneObject* child : children_) {
        if (!include_hidden && !child->shown_self_) continue;
        if (Component* t = child->find_in_children_impl(nullptr, include_hidden, cast)) return t;
    }
    return nullptr;
}

}  // namespace rm
