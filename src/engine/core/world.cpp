/*
 * Keeps scene objects in numbered slots and takes their components from creation to teardown.
 * Removal has two stages: destroy() stops a tree at once and queues it, and flush_destroys() later
 * runs the last callbacks, cleans the lists and frees the memory. That gap lets the passes over
 * raw component pointers go on while callbacks destroy objects. run_frame() sets the order of the
 * stages and leaves a requested scene load until after drawing, when no component pass is under
 * way.
 */
#include "engine/core/world.h"

#include <algorithm>
#include <unordered_set>

#include "engine/input/input.h"
#include "engine/physics/physics_world.h"
#include "engine/render/material.h"
#include "engine/render/model.h"
#include "engine/render/quality.h"
#include "engine/scene/catalogue.h"
#include "engine/scene/loader.h"
#include "engine/ui/notice.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/ui_system.h"

namespace rm {

World::World(const Services& services) : services_(services) {
    input_ = std::make_unique<Input>();
    quality_ = std::make_unique<Quality>();
    // These constructors receive a World that is only partly built: the physics can reach input
    // and quality here, but the interface, loader, materials and models are still null. Keep that
    // in mind when changing the order.
    physics_ = std::make_unique<PhysicsWorld>(*this);
    ui_ = std::make_unique<UiSystem>(*this);
    loader_ = std::make_unique<SceneLoader>(*this);
    materials_ = std::make_unique<MaterialLibrary>(*services_.content, *services_.log);
    models_ = std::make_unique<ModelLibrary>(*services_.content, *services_.log);
}

World::~World() {
    // Disable and destroy callbacks can reach any service through the World, so the objects end
    // while all of them still exist.
    clear();
    // Physics and the interface hold no objects now; tear them down before the slots go.
    ui_.reset();
    physics_.reset();
}

// A negative scale becomes 0: -0.5 stops game time rather than running it backwards.
void World::set_time_scale(float scale) { time_.time_scale = scale < 0 ? 0 : scale; }

// ---- objects -------------------------------------------------------------------------------

SceneObject& World::create_object(std::string name) {
    std::uint32_t index;
    if (!free_slots_.empty()) {
        index = free_slots_.back();
        free_slots_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.push_back({});
    }
    // Taken only after push_back(), which may move the slots. The objects themselves are on the
    // heap, so references to them survive that growth.
    Slot& slot = slots_[index];
    slot.object = std::make_unique<SceneObject>(*this, ObjectId{index, slot.generation}, std::move(name));
    ++live_count_;
    return *slot.object;
}

SceneObject* World::get(ObjectId id) const {
    // An id is good only for the generation it was made with. If the object in slot 5 had
    // generation 1 and was freed, the slot now has generation 2, and the old id gives nullptr even
    // when a new object lives there. An object waiting for its destruction also counts as gone.
    if (!id || id.index >= slots_.size()) return nullptr;
    const Slot& slot = slots_[id.index];
    if (slot.generation != id.generation || !slot.object || slot.object->destroy_pending_) return nullptr;
    return slot.object.get();
}

void World::attach(SceneObject& obj) {
    if (obj.attached_) return;
    // Only an object without a parent enters the list of roots; a child is reached through its
    // parent.
    if (!obj.parent_) roots_.push_back(&obj);
    // Mark the whole tree first, so that a creation step that searches the scene sees all of it.
    std::vector<SceneObject*> tree;
    walk(obj, true, [&](SceneObject& o) {
        o.attached_ = true;
        tagged_add(o);
        tree.push_back(&o);
    });
    // A root has nothing above it that could hide it, so it starts from true; a child attached
    // under a hidden parent starts from false.
    obj.update_shown_in_tree(obj.parent_ ? obj.parent_->shown_in_tree_ : true);
}

void World::register_component(Component& c) {
    ++component_changes_;
    all_components_.push_back(&c);
    // A component whose type declares no frame step stays out of this list, so its on_frame() is
    // never called from run_frame_steps().
    if (c.type_ && c.type_->has_frame_step) frame_list_.push_back(&c);
    else if (!c.type_) frame_list_.push_back(&c);  // made in code: we cannot tell, so ask every frame
    SceneObject& o = *c.object_;
    if (o.attached_ && o.shown_in_tree_) {
        // Set before the call, so that a change of activity caused by on_create() cannot run the
        // creation step a second time. On a hidden or unattached object the step waits for
        // update_activity().
        c.created_ = true;
        c.on_create();
        component_active_changed(c);
    }
}

void World::update_activity(SceneObject& obj) {
    // Loops by index because a creation or enable step may add components to this same object,
    // which would invalidate iterators.
    if (obj.shown_in_tree_) {
        // Creation steps first for every component of the object, then their enable steps.
        for (std::size_t i = 0; i < obj.components_.size(); ++i) {
            Component& c = *obj.components_[i];
            if (!c.created_) {
                c.created_ = true;
                c.on_create();
            }
        }
    }
    for (std::size_t i = 0; i < obj.components_.size(); ++i) component_active_changed(*obj.components_[i]);
}

void World::component_active_changed(Component& c) {
    // Enabling waits for the creation step, so on_enable() never comes before on_create().
    if (!c.created_ || c.destroyed_) return;
    const bool now = c.enabled_ && c.object_->shown_in_tree_ && !c.object_->destroy_pending_;
    // Callbacks run only on a real change. Disabling a component on an object that is already
    // hidden, for example, calls nothing here.
    if (now == c.was_active_) return;
    c.was_active_ = now;
    if (now) {
        c.on_enable();
        // The start step runs once in a component's life. One that is disabled before its turn is
        // skipped by run_start_steps() with started_ still false, so enabling it again queues it
        // again.
        if (!c.started_ && !c.in_start_queue_) {
            c.in_start_queue_ = true;
            start_queue_.push_back(&c);
        }
    } else {
        c.on_disable();
        // A hidden object stops everything it carries, its timed routines included.
        if (!c.object_->shown_in_tree_) c.stop_routines();
    }
}

void World::routine_owner(Component& c) {
    // The flag keeps a component with several routines in the list once; run_routines() clears it
    // when the last routine has ended.
    if (c.in_routine_list_) return;
    c.in_routine_list_ = true;
    routine_owners_.push_back(&c);
}

void World::destroy(SceneObject& obj) {
    if (obj.destroy_pending_) return;
    // The objects are not yet marked as pending in this pass, so get() still finds them from
    // within on_disable().
    walk(obj, true, [&](SceneObject& o) {
        // Everything below stops at once: no more frame steps, contacts or finds.
        for (auto& c : o.components_) {
            if (c->was_active_) {
                c->was_active_ = false;
                c->on_disable();
            }
            c->stop_routines();
        }
    });
    // Gathered anew after the callbacks, so that children they added are marked too.
    std::vector<SceneObject*> tree;
    walk(obj, true, [&](SceneObject& o) { tree.push_back(&o); });
    for (SceneObject* o : tree) o->destroy_pending_ = true;
    destroy_queue_.push_back(&obj);
}

void World::mark_persistent(SceneObject& obj) {
    // load_scene_now() looks for the persistent mark on roots only, so a child must leave its
    // parent or it would go with the parent's tree.
    if (obj.parent_) obj.set_parent(nullptr, true);
    obj.persistent_ = true;
}

void World::bring_to_front(SceneObject& obj) {
    if (obj.parent_) return;
    auto it = std::find(roots_.begin(), roots_.end(), &obj);
    // Moves one root to the end and keeps the order of the rest: with roots A, B, C, bringing B to
    // the front gives A, C, B.
    if (it != roots_.end()) std::rotate(it, it + 1, roots_.end());
    ++tree_changes_;
}

void World::detach_from_parent(SceneObject& obj) {
    // An object is in its list once. Searched from the end: tearing down takes the last child
    // first, so a big scene goes in time linear in its objects.
    auto drop = [&](std::vector<SceneObject*>& list) {
        const auto it = std::find(list.rbegin(), list.rend(), &obj);
        // A reverse iterator's base() is one place past its element, so it is advanced first: in
        // A, B, C a match on C gives an iterator to C and not to the end.
        if (it != list.rend()) list.erase(std::next(it).base());
    };
    if (obj.parent_) drop(obj.parent_->children_);
    else if (obj.attached_) drop(roots_);  // only attached objects are roots of the scene
}

void World::destroy_now(SceneObject& obj) {
    // Children first, so that every object sees its parent while it is torn down.
    while (!obj.children_.empty()) destroy_now(*obj.children_.back());
    // A root leaves the list of roots in flush_destroys(), all of them in one pass.
    if (obj.parent_) detach_from_parent(obj);
    obj.parent_ = nullptr;
    for (auto& c : obj.components_) {
        if (c->destroyed_) continue;
        if (c->was_active_) {
            c->was_active_ = false;
            c->on_disable();
        }
        // A component that was never created, such as one on an object that stayed hidden, gets no
        // destroy step either.
        if (c->created_) c->on_destroy();
        c->routines_.clear();
        c->destroyed_ = true;
        ++component_changes_;
    }
    obj.destroy_pending_ = true;
    // Only attached objects are in the tag lists, so this must come before attached_ is cleared.
    if (obj.attached_) tagged_remove(obj);
    obj.attached_ = false;
    lists_dirty_ = true;
}

void World::flush_destroys() {
    if (destroy_queue_.empty() && !lists_dirty_) return;
    std::vector<SceneObject*> dead;
    // Destroy steps may queue further objects. Taking the queue away first lets them do so without
    // disturbing the loop, and the outer loop goes on until no more arrive.
    while (!destroy_queue_.empty()) {
        auto queue = std::move(destroy_queue_);
        destroy_queue_.clear();
        for (SceneObject* o : queue) {
            // Gathered before destroy_now(), which empties the children lists as it goes.
            std::vector<SceneObject*> tree;
            // walk() skips pending objects, so gather the tree by hand.
            std::vector<SceneObject*> stack{o};
            while (!stack.empty()) {
                SceneObject* at = stack.back();
                stack.pop_back();
                tree.push_back(at);
                for (SceneObject* ch : at->children_) stack.push_back(ch);
            }
            destroy_now(*o);
            dead.insert(dead.end(), tree.begin(), tree.end());
        }
    }
    // destroy_now() cleared attached_ on the dead roots, which marks them here. All these lists
    // must be cleaned before the objects are freed below, or they would keep dangling pointers.
    std::erase_if(roots_, [](SceneObject* r) { return !r->attached_; });
    auto gone = [](Component* c) { return c->destroyed_; };
    std::erase_if(all_components_, gone);
    std::erase_if(frame_list_, gone);
    std::erase_if(start_queue_, gone);
    std::erase_if(routine_owners_, gone);
    lists_dirty_ = false;
    // An object can be queued on its own and with its parent: free each once.
    std::sort(dead.begin(), dead.end());
    dead.erase(std::unique(dead.begin(), dead.end()), dead.end());
    for (SceneObject* o : dead) {
        Slot& slot = slots_[o->id_.index];
        if (slot.object.get() != o) continue;
        const std::uint32_t index = o->id_.index;
        slot.object.reset();
        ++slot.generation;
        // Generations start at 1, and a wrap past the largest value skips 0.
        if (slot.generation == 0) slot.generation = 1;
        free_slots_.push_back(index);
        --live_count_;
    }
}

SceneObject* World::find_path(std::string_view path) const {
    const auto slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (SceneObject* r : roots_) {
        if (r->destroy_pending_ || r->name_ != head) continue;
        if (slash == std::string_view::npos) return r;
        // A root of the right name that lacks the rest does not end the search: with two roots
        // named A, the path A/B can still be found under the second.
        if (SceneObject* found = r->find_child(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

SceneObject* World::find_by_tag(std::string_view tag) const {
    SceneObject* found = nullptr;
    for (SceneObject* r : roots_) {
        walk(*r, false, [&](SceneObject& o) {
            // walk() cannot stop early, so the first match is kept and later ones are ignored
            // until the tree is done.
            if (!found && o.tag_ == tag) found = &o;
        });
        if (found) break;
    }
    return found;
}

std::vector<SceneObject*> World::find_all_by_tag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    for (SceneObject* r : roots_)
        walk(*r, false, [&](SceneObject& o) {
            if (o.tag_ == tag) out.push_back(&o);
        });
    return out;
}

void World::collect_with_tag(std::string_view tag, std::vector<SceneObject*>& out) const {
    out.clear();
    const auto it = tagged_.find(tag);
    if (it == tagged_.end()) return;
    // The lists also hold hidden and pending objects, since those leave only in destroy_now();
    // they are filtered out here.
    for (SceneObject* o : it->second)
        if (o->shown_in_tree_ && !o->destroy_pending_) out.push_back(o);
}

std::size_t World::count_shown_with_tag(std::string_view tag) const {
    const auto it = tagged_.find(tag);
    if (it == tagged_.end()) return 0;
    return static_cast<std::size_t>(std::count_if(it->second.begin(), it->second.end(),
                                                  [](const SceneObject* o) { return o->shown_in_tree_ && !o->destroy_pending_; }));
}

void World::tagged_add(SceneObject& obj) {
    // The tag at this moment is the key, and tagged_remove() looks under the tag held then. A tag
    // change on an attached object must therefore remove it first and add it again afterwards.
    if (!obj.tag_.empty()) tagged_[obj.tag_].push_back(&obj);
}

void World::tagged_remove(SceneObject& obj) {
    if (obj.tag_.empty()) return;
    const auto it = tagged_.find(obj.tag_);
    if (it == tagged_.end()) return;
    auto& list = it->second;
    if (const auto at = std::find(list.begin(), list.end(), &obj); at != list.end()) {
        *at = list.back();
        // The last entry fills the gap, which avoids shifting the rest and is why the lists have
        // no set order.
        list.pop_back();
    }
    if (list.empty()) tagged_.erase(it);
}

void World::each_object(const std::function<void(SceneObject&)>& fn, bool include_hidden) const {
    for (std::size_t i = 0; i < roots_.size(); ++i) walk(*roots_[i], include_hidden, fn);
}

SceneObject* World::instantiate(const TemplateRef& tmpl, const Vec3& position, const Quat& rotation,
                                SceneObject* parent) {
    return loader_->instantiate(tmpl, position, rotation, parent);
}

// ---- scenes --------------------------------------------------------------------------------

void World::load_scene(std::string_view name) {
    const SceneInfo* info = catalogue().find(name);
    if (!info) {
        log().error("SCENE: no scene named '" + std::string(name) + "' in the build list");
        return;
    }
    // A later request in the same frame replaces an earlier one. A name that is not found leaves
    // an earlier request standing.
    pending_load_ = *info;
}

void World::load_scene(int build_index) {
    const SceneInfo* info = catalogue().at(build_index);
    if (!info) {
        log().error("SCENE: no scene at build index " + std::to_string(build_index));
        return;
    }
    pending_load_ = *info;
}

void World::on_scene_loaded(SceneObject& owner, std::function<void(const SceneInfo&)> fn) {
    scene_loaded_.push_back({owner.id(), std::move(fn)});
}

void World::remove_scene_loaded(SceneObject& owner) {
    std::erase_if(scene_loaded_, [&](const auto& l) { return l.owner == owner.id(); });
}

bool World::load_scene_now(const SceneInfo& info) {
    std::vector<SceneObject*> built;
    std::string error;
    if (!loader_->build_scene(info, built, error)) {
        last_load_error_ = error;
        log().error(error);
        // A failed build can leave some objects behind; they are destroyed at once and the old
        // scene is untouched.
        for (SceneObject* o : built) destroy(*o);
        flush_destroys();
        return false;
    }
    last_load_error_.clear();
    // The new scene's objects exist and have run their creation steps; now the old scene goes.
    std::vector<SceneObject*> old;
    const std::unordered_set<SceneObject*> is_new(built.begin(), built.end());
    // A root stays if it is persistent or listed in built; every other root goes. They are
    // collected first because destroying runs callbacks that may change roots_.
    for (SceneObject* r : roots_)
        if (!r->persistent_ && !is_new.count(r)) old.push_back(r);
    for (SceneObject* r : old) destroy(*r);
    flush_destroys();
    // Set after the old objects are gone, so their destroy steps still see their own scene as the
    // active one.
    active_scene_ = info;
    log().info("SCENE: loaded '" + info.name + "' (build index " + std::to_string(info.build_index) + ")");
    // Listeners may add or remove listeners; run over a copy and check each owner.
    auto listeners = scene_loaded_;
    for (auto& l : listeners)
        if (alive(l.owner)) l.call(active_scene_);
    std::erase_if(scene_loaded_, [&](const auto& l) { return !alive(l.owner); });
    return true;
}

void World::on_scene_load_failed(SceneObject& owner,
                                 std::function<void(const SceneInfo&, const std::string&)> fn) {
    load_failed_.push_back({owner.id(), std::move(fn)});
}

void World::do_pending_load() {
    if (!pending_load_) return;
    SceneInfo info = std::move(*pending_load_);
    // Emptied before loading, so that a request made by a creation step or a listener during this
    // load is kept for the next frame.
    pending_load_.reset();
    if (load_scene_now(info)) return;
    // The player stays where they were, with every button working, and is told why in one line.
    std::string reason = last_load_error_.substr(0, last_load_error_.find('\n'));
    if (reason.rfind("SCENE: ", 0) == 0) reason.erase(0, 7);  // the log's subsystem, not the player's
    // Keeps the notice to 120 characters: a reason of 150 is cut to 117 plus three dots. Listeners
    // below get the full error.
    if (reason.size() > 120) reason = reason.substr(0, 117) + "...";
    show_notice(*this, "Could not load " + info.name + ": " + reason);
    auto listeners = load_failed_;
    for (auto& l : listeners)
        if (alive(l.owner)) l.call(info, last_load_error_);
    std::erase_if(load_failed_, [&](const auto& l) { return !alive(l.owner); });
}

// ---- the frame -----------------------------------------------------------------------------

void World::run_start_steps() {
    auto queue = std::move(start_queue_);
    // Components enabled by a start step go into the emptied queue and start next frame.
    start_queue_.clear();
    for (std::size_t i = 0; i < queue.size(); ++i) {
        Component* c = queue[i];
        c->in_start_queue_ = false;
        if (c->destroyed_ || c->started_ || !c->active()) continue;
        c->started_ = true;
        c->on_start();
    }
}

void World::run_frame_steps() {
    for (std::size_t i = 0; i < frame_list_.size(); ++i) {
        Component* c = frame_list_[i];
        // A component added during this pass may join the end of the list, but it has not started
        // yet, so its first frame step comes next frame at the earliest.
        if (c->started_ && c->was_active_ && !c->object_->destroy_pending_) c->on_frame();
    }
}

void World::run_routines() {
    for (std::size_t i = 0; i < routine_owners_.size(); ++i) {
        Component* c = routine_owners_[i];
        if (c->destroyed_) continue;
        for (std::size_t r = 0; r < c->routines_.size(); ++r) {
            if (c->stop_requested_) break;
            auto h = c->routines_[r].handle();
            if (!h || h.done()) continue;
            auto& p = h.promise();
            // The frame number must be reached in both cases; a timed wait also needs its game
            // time. At time scale 0 game time stands still, so timed waits hold while frame waits
            // go on.
            const bool due = time_.frame >= p.wake_frame && (p.waits_frame || time_.game_s >= p.wake_at_s);
            if (!due) continue;
            c->resuming_ = true;
            h.resume();
            c->resuming_ = false;
        }
        // Routines are dropped only after the resumed one has returned, because destroying a
        // coroutine while it is running is undefined behaviour.
        if (c->stop_requested_) {
            c->stop_requested_ = false;
            c->routines_.clear();
        }
        std::erase_if(c->routines_, [](const Routine& r) { return r.done(); });
    }
    std::erase_if(routine_owners_, [](Component* c) {
        if (!c->routines_.empty()) return false;
        c->in_routine_list_ = false;
        return true;
    });
}

void World::run_frame(float real_dt_s) {
    ++time_.frame;
    time_.real_frame_s = real_dt_s;
    time_.real_s += real_dt_s;
    time_.frame_s = real_dt_s * time_.time_scale;
    time_.game_s += time_.frame_s;

    // Called before the interface processes input, with this frame's times already set.
    if (before_frame_hook) before_frame_hook();
    ui_->process_input();
    run_start_steps();

    // Physics runs in fixed steps of game time; at time scale 0 there are none.
    if (time_.time_scale > 0) {
        physics_accumulator_s_ += time_.frame_s;
        int steps = 0;
        // At a step of 0.02 s, a frame of 0.05 s runs two steps and carries about 0.01 s over to
        // the next frame.
        while (physics_accumulator_s_ >= time_.fixed_step_s && steps < time_.max_fixed_steps) {
            physics_->fixed_step(time_.fixed_step_s);
            physics_accumulator_s_ -= time_.fixed_step_s;
            ++steps;
        }
        // At the limit the remaining time is dropped: a hitch of 0.5 s runs eight steps, 0.16 s of
        // physics, although game time advances by the full 0.5 s.
        if (steps == time_.max_fixed_steps) physics_accumulator_s_ = 0;
    }

    run_frame_steps();
    run_routines();
    flush_destroys();
    if (draw_hook) draw_hook();
    do_pending_load();
    input_->begin_frame();
}

void World::app_pause(bool paused) {
    // A copy, because pause callbacks may add components. Its pointers stay good during the loop,
    // since objects destroyed by a callback are freed only by the flush below.
    auto list = all_components_;
    for (Component* c : list)
        if (!c->destroyed_ && c->was_active_) c->on_app_pause(paused);
    flush_destroys();
}

void World::clear() {
    // Disable steps run by destroy() may change the list of roots, so this goes over a copy.
    auto roots = roots_;
    for (SceneObject* r : roots) destroy(*r);
    flush_destroys();
    // Objects made but never attached.
    for (auto& slot : slots_)
        if (slot.object) {
            SceneObject* o = slot.object.get();
            // An object with a parent is destroyed with that parent's tree.
            if (!o->parent_) {
                destroy(*o);
            }
        }
    flush_destroys();
    scene_loaded_.clear();
    load_failed_.clear();
    pending_load_.reset();
}

}  // namespace rm
