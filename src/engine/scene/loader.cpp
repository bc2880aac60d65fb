#include "engine/scene/loader.h"

#include <algorithm>
#include <unordered_map>
#include <cstring>

#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/model.h"
#include "engine/scene/content.h"
#include "engine/scene/field_codec.h"
#include "engine/scene/type_registry.h"

namespace rm {

namespace {

constexpr int kMaxTemplateDepth = 16;
// Below this many children an object's children are searched by name one by one; from here on
// the loader keeps an index, so that a reference costs the same in a crowd of siblings.
constexpr std::size_t kIndexFrom = 16;
constexpr float kShadowless_m = 0.2f;  // model meshes smaller than this (radius) cast no shadow

// Where paths of one file resolve: the roots the file built, or the root of a template instance.
struct Scope {
    std::string file;
    SceneObject* root = nullptr;           // template instance root; nullptr for a scene file
    std::vector<SceneObject*>* roots = nullptr;
};

struct PendingRead {
    Component* component;
    const Json* json;
    const Scope* scope;
};

class Builder final : public LoadContext {
public:
    Builder(World& w) : LoadContext(w) {}

    std::vector<std::unique_ptr<Scope>> scopes;
    std::vector<PendingRead> reads;
    std::vector<SceneObject*> made;  // every root made, for clean-up on failure
    const Scope* current = nullptr;
    std::string message;             // the full load error
    std::string top_file;            // the file the build started from, for the size limits
    int nesting = 0;                 // objects entered and not yet finished: the depth in the tree
    long long objects = 0;           // objects made by this build, templates' included

    bool failed(const Scope& s, const SceneObject* o, std::string_view what) {
        message = "SCENE: [" + s.file + "] object '" + (o ? o->path() : std::string("?")) + "'" +
                  (what.empty() ? "" : ", ") + std::string(what);
        return false;
    }

    // The first object of NAME among AT's children, as SceneObject::find_child picks it.
    SceneObject* child_named(const SceneObject& at, std::string_view name) {
        const auto& kids = at.children();
        if (kids.size() < kIndexFrom) {
            for (SceneObject* c : kids)
                if (!c->destroy_pending() && c->name() == name) return c;
            return nullptr;
        }
        auto [entry, fresh] = child_index.try_emplace(&at);
        if (fresh)
            for (SceneObject* c : kids)
                if (!c->destroy_pending()) entry->second.try_emplace(c->name(), c);
        const auto found = entry->second.find(name);
        return found == entry->second.end() ? nullptr : found->second;
    }
    // The object at the slash-separated PATH below AT ("." is AT itself), or nullptr.
    SceneObject* find_below(SceneObject* at, std::string_view path) {
        while (!path.empty() && at) {
            const auto slash = path.find('/');
            const std::string_view part = path.substr(0, slash);
            if (!part.empty() && part != ".") at = child_named(*at, part);
            path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        }
        return at;
    }
    // Names of the objects fill in during pass 1 (an instance takes its entry's name); they are
    // indexed on the first lookup of pass 2, when they no longer change.
    std::unordered_map<const SceneObject*, std::unordered_map<std::string_view, SceneObject*>> child_index;
    std::unordered_map<std::string_view, std::vector<SceneObject*>> root_index;
    const std::vector<SceneObject*>* indexed_roots = nullptr;

    SceneObject* resolve(std::string_view path) override {
        if (current->root) return find_below(current->root, path);
        const auto slash = path.find('/');
        const std::string_view head = path.substr(0, slash);
        if (indexed_roots != current->roots) {
            root_index.clear();
            for (SceneObject* r : *current->roots) root_index[r->name()].push_back(r);
            indexed_roots = current->roots;
        }
        if (const auto named = root_index.find(head); named != root_index.end())
            for (SceneObject* r : named->second) {
                if (slash == std::string_view::npos) return r;
                if (SceneObject* f = find_below(r, path.substr(slash + 1))) return f;
            }
        // Objects that live on from earlier scenes; the rest of the old scene is about to go.
        SceneObject* kept = world.find_path(path);
        for (SceneObject* r = kept; r; r = r->parent())
            if (!r->parent()) return r->persistent() ? kept : nullptr;
        return nullptr;
    }
    bool template_exists(std::string_view name) override { return world.content().template_exists(name); }

    bool read_transform(const Json& j, SceneObject& o, const Scope& s) {
        auto vec = [&](const char* key, Vec3& out) {
            if (!j.contains(key)) return true;
            if (!read_floats(j[key], &out.x, 3, *this)) return failed(s, &o, std::string(key) + ": " + error);
            return true;
        };
        Vec3 p = o.local_position(), r{0, 0, 0}, sc = o.local_scale();
        if (!vec("position", p) || !vec("rotation", r) || !vec("scale", sc)) return false;
        o.set_local_position(p);
        if (j.contains("rotation")) o.set_local_rotation(quat_from_euler_deg(r));
        o.set_local_scale(sc);
        return true;
    }

    // Pass 1: the object, its template, components and children. Fields are read later.
    // False, with the load error, when one more object would pass the most a scene may hold.
    bool count_object() {
        if (++objects <= SceneLoader::kMaxObjects) return true;
        message = "SCENE: [" + top_file + "] holds more than " + std::to_string(SceneLoader::kMaxObjects) +
                  " objects (templates counted in), the most one scene may hold; it is not loaded";
        return false;
    }

    SceneObject* build(const Json& j, SceneObject* parent, const Scope& s, int depth, bool is_template_root = false) {
        // Children are built by recursion: a limit keeps a file of endless nesting from taking the
        // stack with it.
        if (nesting >= SceneLoader::kMaxNesting) {
            failed(s, parent, "children nest deeper than " + std::to_string(SceneLoader::kMaxNesting) + " levels");
            return nullptr;
        }
        struct Level {
            int& n;
            explicit Level(int& at) : n(++at) {}
            ~Level() { --n; }
        } level(nesting);
        if (!j.is_object()) {
            failed(s, parent, "an object entry must be a JSON object");
            return nullptr;
        }
        for (auto it = j.begin(); it != j.end(); ++it) {
            static const char* known[] = {"name", "tag", "shown", "position", "rotation", "scale",
                                          "template", "set", "components", "children", "comment", "model"};
            if (std::none_of(std::begin(known), std::end(known), [&](const char* k) { return it.key() == k; })) {
                failed(s, parent, "unknown key '" + it.key() + "'");
                return nullptr;
            }
        }
        // The type is checked before the value is taken: json::value() throws on a name of another type.
        if (j.contains("name") && !j["name"].is_string()) {
            failed(s, parent, "\"name\" must be a text");
            return nullptr;
        }
        std::string name = j.value("name", std::string());
        SceneObject* obj = nullptr;
        if (j.contains("template") && !is_template_root) {
            if (!j["template"].is_string()) {
                failed(s, parent, "\"template\" must be a text");
                return nullptr;
            }
            obj = build_template(j["template"].get<std::string>(), parent, s, depth);
            if (!obj) return nullptr;
            if (!name.empty()) obj->set_name(name);
        } else if (SceneObject* node = model_node(parent, name)) {
            obj = node;  // an entry that adds to a model's node of that name
        } else {
            if (!count_object()) return nullptr;
            obj = &world.create_object(name.empty() ? "Object" : name);
            if (parent) obj->set_parent(parent, false);
            else if (!is_template_root) s.roots->push_back(obj), made.push_back(obj);
        }
        if (j.contains("tag")) {
            if (!j["tag"].is_string()) return failed(s, obj, "\"tag\" must be a text"), nullptr;
            obj->set_tag(j["tag"].get<std::string>());
        }
        if (j.contains("shown")) {
            if (!j["shown"].is_boolean()) return failed(s, obj, "\"shown\" must be true or false"), nullptr;
            obj->set_shown(j["shown"].get<bool>());
        }
        if (!read_transform(j, *obj, s)) return nullptr;
        if (j.contains("components")) {
            const Json& comps = j["components"];
            if (!comps.is_array()) return failed(s, obj, "\"components\" must be a list"), nullptr;
            for (const Json& cj : comps)
                if (!add_component(cj, *obj, s)) return nullptr;
        }
        if (j.contains("model") && !expand_model(j["model"], *obj, s)) return nullptr;
        if (j.contains("set")) {
            if (!apply_set(j["set"], *obj, s)) return nullptr;
        }
        if (j.contains("children")) {
            const Json& kids = j["children"];
            if (!kids.is_array()) return failed(s, obj, "\"children\" must be a list"), nullptr;
            for (const Json& kj : kids)
                if (!build(kj, obj, s, depth)) return nullptr;
        }
        return obj;
    }

    SceneObject* build_template(const std::string& tname, SceneObject* parent, const Scope& outer, int depth) {
        if (depth >= kMaxTemplateDepth) {
            failed(outer, parent, "template '" + tname + "' nests too deep (a template that holds itself?)");
            return nullptr;
        }
        std::string err;
        const Json* tj = world.content().template_json(tname, err);
        if (!tj) {
            failed(outer, parent, "template '" + tname + "': " + err);
            return nullptr;
        }
        // Checked here, before the root is made from the entry's name (which may be of any type).
        if (!tj->is_object()) {
            failed(outer, parent, "template '" + tname + "': a template file must hold one object entry");
            return nullptr;
        }
        if (tj->contains("name") && !(*tj)["name"].is_string()) {
            failed(outer, parent, "template '" + tname + "': \"name\" must be a text");
            return nullptr;
        }
        if (!count_object()) return nullptr;
        SceneObject& root = world.create_object(tj->value("name", tname));
        if (parent) root.set_parent(parent, false);
        else if (outer.roots) outer.roots->push_back(&root), made.push_back(&root);
        else made.push_back(&root);
        auto scope = std::make_unique<Scope>();
        scope->file = "templates/" + tname + ".json";
        scope->root = &root;
        const Scope& s = *scope;
        scopes.push_back(std::move(scope));
        // The template's own entry describes its root.
        if (!build_into(*tj, root, s, depth + 1)) return nullptr;
        return &root;
    }

    // Fills an existing object (a template root) from an entry.
    bool build_into(const Json& j, SceneObject& root, const Scope& s, int depth) {
        if (!j.is_object()) return failed(s, &root, "a template file must hold one object entry");
        if (j.contains("template")) {
            // A template based on another: build the base's parts under this root.
            return failed(s, &root, "a template's root cannot itself be a template instance");
        }
        // Pending field reads point into this JSON, which lives in the content cache: no copies.
        return build_fields_of(j, root, s, depth);
    }

    bool build_fields_of(const Json& j, SceneObject& obj, const Scope& s, int depth) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            static const char* known[] = {"name", "tag", "shown", "position", "rotation", "scale",
                                          "components", "children", "comment", "set", "model"};
            if (std::none_of(std::begin(known), std::end(known), [&](const char* k) { return it.key() == k; }))
                return failed(s, &obj, "unknown key '" + it.key() + "'");
        }
        if (j.contains("tag")) {
            if (!j["tag"].is_string()) return failed(s, &obj, "\"tag\" must be a text");
            obj.set_tag(j["tag"].get<std::string>());
        }
        if (j.contains("shown")) {
            if (!j["shown"].is_boolean()) return failed(s, &obj, "\"shown\" must be true or false");
            obj.set_shown(j["shown"].get<bool>());
        }
        if (!read_transform(j, obj, s)) return false;
        if (j.contains("components")) {
            if (!j["components"].is_array()) return failed(s, &obj, "\"components\" must be a list");
            for (const Json& cj : j["components"])
                if (!add_component(cj, obj, s)) return false;
        }
        if (j.contains("model") && !expand_model(j["model"], obj, s)) return false;
        if (j.contains("children")) {
            if (!j["children"].is_array()) return failed(s, &obj, "\"children\" must be a list");
            // Keep the parsed JSON alive: it lives in the content cache.
            for (const Json& kj : j["children"])
                if (!build(kj, &obj, s, depth)) return false;
        }
        if (j.contains("set") && !apply_set(j["set"], obj, s)) return false;
        return true;
    }

    bool add_component(const Json& cj, SceneObject& obj, const Scope& s) {
        if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
            return failed(s, &obj, "a component entry needs a text \"type\"");
        const std::string type = cj["type"].get<std::string>();
        const TypeInfo* info = world.types().find(type);
        if (!info) return failed(s, &obj, "unknown component type '" + type + "'");
        Component& c = obj.adopt_component(info->make(), info);
        if (cj.contains("enabled")) {
            if (!cj["enabled"].is_boolean()) return failed(s, &obj, "component '" + type + "', \"enabled\" must be true or false");
            c.set_enabled(cj["enabled"].get<bool>());
        }
        reads.push_back({&c, &cj, &s});
        return true;
    }

    // "set": { "Path/In/Instance": { "ComponentType": { field: value } } } — configures parts of a
    // template instance from the file that places it (paths resolve inside the instance, values in
    // the placing file).
    bool apply_set(const Json& set, SceneObject& obj, const Scope& s) {
        if (!set.is_object()) return failed(s, &obj, "\"set\" must be an object");
        for (auto it = set.begin(); it != set.end(); ++it) {
            SceneObject* part = obj.find_child(it.key());
            if (!part) return failed(s, &obj, "\"set\": no part '" + it.key() + "' in this object");
            if (!it.value().is_object()) return failed(s, part, "\"set\" entries must be objects");
            for (auto ct = it.value().begin(); ct != it.value().end(); ++ct) {
                Component* target = nullptr;
                for (auto& c : part->components())
                    if (c->type() && c->type()->name == ct.key()) target = c.get();
                if (!target) return failed(s, part, "\"set\": no component '" + ct.key() + "' on this part");
                overrides.push_back({target, &ct.value(), &s});
            }
        }
        return true;
    }
    std::vector<PendingRead> overrides;

    // The child of PARENT named NAME that a model made, if any.
    std::vector<SceneObject*> model_made;
    SceneObject* model_node(SceneObject* parent, const std::string& name) const {
        if (!parent || name.empty()) return nullptr;
        for (SceneObject* c : parent->children())
            if (c->name() == name && std::find(model_made.begin(), model_made.end(), c) != model_made.end()) return c;
        return nullptr;
    }

    // "model": "cars/x.glb" or { "file": "cars/x.glb", "paint": "CarPaint", "glass": "CarGlass",
    // "require": ["wheel_fl", ...], "shadows": false }: a child object for every node of the model,
    // under OBJ ("shadows": false for a room, whose walls and floor need cast none).
    bool expand_model(const Json& mj, SceneObject& obj, const Scope& s) {
        const Json* file = mj.is_string() ? &mj : mj.is_object() && mj.contains("file") ? &mj["file"] : nullptr;
        if (!file || !file->is_string())
            return failed(s, &obj, "\"model\" must be a file name or {\"file\": ...}");
        const std::string name = file->get<std::string>();
        std::string err;
        const Model* model = world.models().get(name, err);
        if (!model) return failed(s, &obj, "model: " + err);
        std::shared_ptr<Material> paint, glass;
        if (mj.is_object()) {
            for (auto it = mj.begin(); it != mj.end(); ++it)
                if (it.key() != "file" && it.key() != "paint" && it.key() != "glass" && it.key() != "require" &&
                    it.key() != "shadows")
                    return failed(s, &obj, "model: unknown key '" + it.key() + "'");
            auto shared = [&](const char* key, std::shared_ptr<Material>& out) {
                if (!mj.contains(key)) return true;
                if (!mj[key].is_string()) return failed(s, &obj, std::string("model: \"") + key + "\" must be a text");
                out = world.materials().get(mj[key].get<std::string>());
                if (!out) return failed(s, &obj, "model: no material named '" + mj[key].get<std::string>() + "'");
                return true;
            };
            if (!shared("paint", paint) || !shared("glass", glass)) return false;
            if (mj.contains("require")) {
                if (!mj["require"].is_array()) return failed(s, &obj, "model: \"require\" must be a list of node names");
                for (const Json& r : mj["require"])
                    if (!r.is_string() || model->find(r.get<std::string>()) < 0)
                        return failed(s, &obj, "model [" + name + "] has no node '" +
                                                   (r.is_string() ? r.get<std::string>() : r.dump()) + "'");
            }
        }
        bool shadows = true;
        if (mj.is_object() && mj.contains("shadows")) {
            if (!mj["shadows"].is_boolean()) return failed(s, &obj, "model: \"shadows\" must be true or false");
            shadows = mj["shadows"].get<bool>();
        }
        const std::size_t first = model_made.size();
        for (int root : model->roots) make_node(*model, root, obj, paint, glass, nullptr);
        if (!shadows)
            for (std::size_t i = first; i < model_made.size(); ++i)
                for (const auto& c : model_made[i]->components())
                    if (auto* r = dynamic_cast<MeshRenderer*>(c.get())) r->cast_shadows = false;
        return true;
    }

    static bool named(const std::string& n, const char* what) {
        const std::size_t k = std::strlen(what);
        return n.compare(0, k, what) == 0 && (n.size() == k || n[k] == '_');
    }

    void make_node(const Model& model, int index, SceneObject& parent, const std::shared_ptr<Material>& paint,
                   const std::shared_ptr<Material>& glass, const std::shared_ptr<Material>* inherited) {
        const ModelNode& n = model.nodes[static_cast<std::size_t>(index)];
        SceneObject& o = world.create_object(n.name);
        o.set_parent(&parent, false);
        o.set_local_position(n.position);
        o.set_local_rotation(n.rotation);
        o.set_local_scale(n.scale);
        model_made.push_back(&o);
        // A paint or glass node's whole subtree (its levels of detail too) takes the material.
        const std::shared_ptr<Material>* use = inherited;
        if (named(n.name, "paint") && paint) use = &paint;
        if (named(n.name, "glass") && glass) use = &glass;
        const TypeInfo* renderer_type = world.types().find("MeshRenderer");
        for (const ModelNode::Part& p : n.parts) {
            auto r = std::make_unique<MeshRenderer>();
            r->set_model_mesh(p.mesh, model.file + "#" + n.name);
            r->set_shared_material(use ? *use : p.material);
            // A lamp, a plate or a badge is smaller than a texel of the sun's shadow map: its
            // shadow would cost a draw and show nothing.
            r->cast_shadows = world.models().radius(p.mesh) * std::max({n.scale.x, n.scale.y, n.scale.z}) >= kShadowless_m;
            o.adopt_component(std::move(r), renderer_type);
        }
        SceneObject* levels[2] = {nullptr, nullptr};
        for (int c : n.children) {
            make_node(model, c, o, paint, glass, use);
            const std::string& cn = model.nodes[static_cast<std::size_t>(c)].name;
            if (cn == "lod1") levels[0] = o.children().back();
            if (cn == "lod2") levels[1] = o.children().back();
        }
        if (levels[0]) {
            auto& lod = o.add_component<ModelLod>();
            lod.levels[0] = levels[0];
            lod.levels[1] = levels[1];
            lod.radius_m = model.radius_m;
        }
    }

    // Pass 2: fields.
    bool read_fields(const PendingRead& r, bool is_override) {
        current = r.scope;
        const TypeInfo& info = *r.component->type();
        const std::string where = "component '" + info.name + "'";
        for (auto it = r.json->begin(); it != r.json->end(); ++it) {
            if (!is_override && (it.key() == "type" || it.key() == "enabled" || it.key() == "comment")) continue;
            const FieldInfo* f = info.field(it.key());
            if (!f) return failed(*r.scope, &r.component->object(), where + ", unknown field '" + it.key() + "'");
            if (it.value().is_null()) {
                if (f->required)
                    return failed(*r.scope, &r.component->object(), where + ", field '" + f->name + "': missing required reference");
                continue;
            }
            if (!f->read(r.component, it.value(), *this))
                return failed(*r.scope, &r.component->object(), where + ", field '" + f->name + "': " + error);
        }
        if (!is_override)
            for (const FieldInfo& f : info.fields)
                if (f.required && !r.json->contains(f.name) && !overridden(r.component, f.name))
                    return failed(*r.scope, &r.component->object(), where + ", field '" + f.name + "': missing required reference");
        return true;
    }
    bool overridden(Component* c, const std::string& field) const {
        const auto sets = overrides_of.find(c);
        if (sets == overrides_of.end()) return false;
        for (const Json* j : sets->second)
            if (j->contains(field)) return true;
        return false;
    }
    std::unordered_map<const Component*, std::vector<const Json*>> overrides_of;
    bool read_all() {
        for (const auto& o : overrides) overrides_of[o.component].push_back(o.json);
        for (const auto& r : reads)
            if (!read_fields(r, false)) return false;
        for (const auto& r : overrides)
            if (!read_fields(r, true)) return false;
        return true;
    }
};

}  // namespace

bool SceneLoader::build_scene(const SceneInfo& info, std::vector<SceneObject*>& built, std::string& error) {
    std::string err;
    const Json* j = world_.content().json(info.file, err);
    if (!j) {
        error = "SCENE: " + err;
        return false;
    }
    Builder b(world_);
    b.top_file = info.file;
    Scope scope;
    scope.file = info.file;
    scope.roots = &built;
    if (!j->is_object() || !j->contains("objects") || !(*j)["objects"].is_array()) {
        error = "SCENE: [" + info.file + "] a scene file must be {\"objects\": [...]}";
        return false;
    }
    for (const Json& oj : (*j)["objects"])
        if (!b.build(oj, nullptr, scope, 0)) {
            error = b.message;
            return false;
        }
    if (!b.read_all()) {
        error = b.message;
        return false;
    }
    for (SceneObject* r : built) world_.attach(*r);
    return true;
}

SceneObject* SceneLoader::instantiate(const TemplateRef& tmpl, const Vec3& position, const Quat& rotation,
                                      SceneObject* parent) {
    Builder b(world_);
    b.top_file = "templates/" + tmpl.name + ".json";
    Scope outer;
    outer.file = "(created in play)";
    SceneObject* root = b.build_template(tmpl.name, nullptr, outer, 0);
    if (!root || !b.read_all()) {
        world_.log().error(b.message.empty() ? "SCENE: cannot build template '" + tmpl.name + "'" : b.message);
        for (SceneObject* o : b.made) {
            world_.destroy(*o);
        }
        return nullptr;
    }
    root->set_local_position(position);
    root->set_local_rotation(rotation);
    if (parent) root->set_parent(parent, true);
    if (!root->parent()) world_.attach(*root);
    return root;
}

}  // namespace rm
