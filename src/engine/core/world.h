#pragma once
// The World is the context every component reaches through world(): the loaded scenes with their
// objects, time, input, the settings store, physics, audio, the quality level and the log. It runs
// one frame at a time in a fixed order:
//
//   input → pending start steps → physics (fixed steps of game time, contacts dispatched after each
//   step) → frame steps → timed routines due → end-of-frame destroys → draw → requested scene load
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"

namespace rm {

class SettingsStore;
class Input;
class PhysicsWorld;
class AudioBackend;
class RenderBackend;
class TypeRegistry;
class SceneCatalogue;
class ContentLibrary;
struct TemplateRef;
class Quality;
class UiSystem;
class SceneLoader;
class MaterialLibrary;
class ModelLibrary;

// One entry of the build list.
struct SceneInfo {
    int build_index = -1;
    std::string name;
    std::string file;  // relative to the content folder
};

// A listener that lives as long as the object that owns it.
template <class... A>
struct Listener {
    ObjectId owner;
    std::function<void(A...)> call;
};

class World {
public:
    struct Services {
        Log* log = nullptr;
        SettingsStore* store = nullptr;
        TypeRegistry* types = nullptr;
        SceneCatalogue* scenes = nullptr;
        ContentLibrary* content = nullptr;
        AudioBackend* audio = nullptr;    // nullptr: silent
        RenderBackend* render = nullptr;  // nullptr: nothing drawn
    };
    explicit World(const Services& services);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Services.
    Log& log() const { return *services_.log; }
    SettingsStore& store() const { return *services_.store; }
    TypeRegistry& types() const { return *services_.types; }
    SceneCatalogue& catalogue() const { return *services_.scenes; }
    ContentLibrary& content() const { return *services_.content; }
    AudioBackend* audio() const { return services_.audio; }
    RenderBackend* render() const { return services_.render; }
    Input& input() const { return *input_; }
    PhysicsWorld& physics() const { return *physics_; }
    Quality& quality() const { return *quality_; }
    UiSystem& ui() const { return *ui_; }
    SceneLoader& loader() const { return *loader_; }
    MaterialLibrary& materials() const { return *materials_; }
    // The models read so far and every mesh a renderer can draw (model.h).
    ModelLibrary& models() const { return *models_; }
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    void set_time_scale(float scale);
    float time_scale() const { return time_.time_scale; }

    // Objects.
    // A new object, shown, as a root of the loaded scene. Its components' creation steps run when
    // attach() is called (the loader attaches whole trees at once).
    SceneObject& create_object(std::string name);
    // Makes OBJ (a new root, and all below it) part of the loaded scene: creation steps run, in
    // tree order, for every shown object.
    void attach(SceneObject& obj);
    SceneObject* get(ObjectId id) const;
    bool alive(ObjectId id) const { return get(id) != nullptr; }
    // Destroyed at the end of the frame, with its children; finds skip it from now on.
    void destroy(SceneObject& obj);
    // Lives through every later scene load (becomes a root if it was not one).
    void mark_persistent(SceneObject& obj);
    // Moves the root OBJ after every other root: drawn on top of them (the screen-wide notice).
    void bring_to_front(SceneObject& obj);
    const std::vector<SceneObject*>& roots() const { return roots_; }
    // How many times an object took a new parent or a root was brought to the front: a cache of
    // the tree's order (the interface's drawing order) is made again when this changed.
    std::uint64_t tree_changes() const { return tree_changes_; }
    // How many times a component was added to the scene or destroyed: a list of the components of
    // a kind (all the buttons) is the same as long as this is.
    std::uint64_t component_changes() const { return component_changes_; }
    // Slash-separated names from a root; the first match at each level.
    SceneObject* find_path(std::string_view path) const;
    // First shown object with the tag, in tree order.
    SceneObject* find_by_tag(std::string_view tag) const;
    std::vector<SceneObject*> find_all_by_tag(std::string_view tag) const;
    // The shown objects with the tag, as find_all_by_tag() finds them but in no set order, into OUT
    // (cleared first): from a list of the tagged objects the World keeps, for a frame step that
    // visits every object of a kind without walking the whole scene.
    void collect_with_tag(std::string_view tag, std::vector<SceneObject*>& out) const;
    std::size_t count_shown_with_tag(std::string_view tag) const;
    // Components of kind T among the shown objects of the loaded scenes, persistent ones included,
    // in tree order. With include_hidden, hidden objects too.
    template <class T>
    T* find_first(bool include_hidden = false) const;
    template <class T>
    std::vector<T*> find_all(bool include_hidden = false) const;
    // Visits every attached, not destroyed object in tree order.
    void each_object(const std::function<void(SceneObject&)>& fn, bool include_hidden = true) const;
    std::size_t object_count() const { return live_count_; }

    // Creates an object tree from a template at a world position and rotation; nullptr and a log
    // line if the template cannot be built.
    SceneObject* instantiate(const TemplateRef& tmpl, const Vec3& position, const Quat& rotation,
                             SceneObject* parent = nullptr);

    // Scenes. A load asked for during a frame takes effect after that frame has been drawn.
    void load_scene(std::string_view name);
    void load_scene(int build_index);
    bool load_pending() const { return pending_load_.has_value(); }
    // The scene a requested load will bring, or nullptr when none is pending.
    const SceneInfo* pending_scene() const { return pending_load_ ? &*pending_load_ : nullptr; }
    const SceneInfo& active_scene() const { return active_scene_; }
    // Runs after each load with the loaded scene.
    void on_scene_loaded(SceneObject& owner, std::function<void(const SceneInfo&)> fn);
    void remove_scene_loaded(SceneObject& owner);
    // Runs when a requested load fails, with the scene asked for and the reason; the current scene
    // stays, and the player is shown the reason in a notice. Loading indicators hide here.
    void on_scene_load_failed(SceneObject& owner, std::function<void(const SceneInfo&, const std::string&)> fn);
    // Loads at once, outside the frame (start-up, tests). False and a log line on a load error; the
    // current scene then stays.
    bool load_scene_now(const SceneInfo& info);
    // Last load error, empty if the last load succeeded.
    const std::string& last_load_error() const { return last_load_error_; }

    // One frame with REAL_DT seconds of real time.
    void run_frame(float real_dt_s);
    // The app's pause notification: to the background (true) and back (false).
    void app_pause(bool paused);
    // Ends every object, persistent ones too (shutdown).
    void clear();

    // Hooks for engine systems (physics, UI) and runners.
    std::function<void()> before_frame_hook;  // after input, before start steps
    std::function<void()> draw_hook;          // where the frame is drawn
    // Saves the frame drawn next as a PNG at the path given (the window sets it; headless there
    // is none and nothing is saved).
    std::function<void(const std::string& file)> picture_hook;

    // Internal: component lifecycle bookkeeping.
    void register_component(Component& c);
    void component_active_changed(Component& c);
    void routine_owner(Component& c);

private:
    friend class SceneObject;
    struct Slot {
        std::unique_ptr<SceneObject> object;
        std::uint32_t generation = 1;
    };
    void run_creation_steps(SceneObject& obj);
    void update_activity(SceneObject& obj);
    void run_start_steps();
    void run_frame_steps();
    void run_routines();
    void flush_destroys();
    void destroy_now(SceneObject& obj);
    void do_pending_load();
    void detach_from_parent(SceneObject& obj);
    template <class F>
    void walk(SceneObject& obj, bool include_hidden, const F& fn) const;

    Services services_;
    std::unique_ptr<Input> input_;
    std::unique_ptr<PhysicsWorld> physics_;
    std::unique_ptr<Quality> quality_;
    std::unique_ptr<UiSystem> ui_;
    std::unique_ptr<SceneLoader> loader_;
    std::unique_ptr<MaterialLibrary> materials_;
    std::unique_ptr<ModelLibrary> models_;
    Time time_;
    float physics_accumulator_s_ = 0;

    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_slots_;
    std::size_t live_count_ = 0;
    std::vector<SceneObject*> roots_;
    std::vector<SceneObject*> destroy_queue_;

    std::vector<Component*> start_queue_;
    std::vector<Component*> frame_list_;    // components whose type has a frame step
    std::vector<Component*> routine_owners_;
    std::vector<Component*> all_components_;  // for pause notifications
    std::uint64_t tree_changes_ = 0;
    std::uint64_t component_changes_ = 0;
    // The objects of the scene (attached, not yet torn down) with each tag, in no set order.
    std::map<std::string, std::vector<SceneObject*>, std::less<>> tagged_;
    void tagged_add(SceneObject& obj);
    void tagged_remove(SceneObject& obj);
    bool lists_dirty_ = false;                // destroyed components to drop from the lists

    std::optional<SceneInfo> pending_load_;
    SceneInfo active_scene_;
    std::string last_load_error_;
    std::vector<Listener<const SceneInfo&>> scene_loaded_;
    std::vector<Listener<const SceneInfo&, const std::string&>> load_failed_;
};

template <class F>
void World::walk(SceneObject& obj, bool include_hidden, const F& fn) const {
    if (obj.destroy_pending_ || (!include_hidden && !obj.shown())) return;
    fn(obj);
    for (std::size_t i = 0; i < obj.children_.size(); ++i) walk(*obj.children_[i], include_hidden, fn);
}

template <class T>
T* World::find_first(bool include_hidden) const {
    for (SceneObject* root : roots_) {
        T* found = nullptr;
        walk(*root, include_hidden, [&](SceneObject& o) {
            if (found) return;
            for (auto& c : o.components())
                if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed()) {
                    found = t;
                    return;
                }
        });
        if (found) return found;
    }
    return nullptr;
}

template <class T>
std::vector<T*> World::find_all(bool include_hidden) const {
    std::vector<T*> out;
    for (SceneObject* root : roots_)
        walk(*root, include_hidden, [&](SceneObject& o) {
            for (auto& c : o.components())
                if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed()) out.push_back(t);
        });
    return out;
}

}  // namespace rm
