/*
 * Builds a lookalike of a car from its scene objects, and poses a car from a few rotations and a
 * light flag. The copier walks the tree depth first and carries over names, local transforms, mesh
 * renderers and shown flags; other components stay behind. Colours are changed on cloned
 * materials, not on the car's own. Names have to survive the copy, because posing and paint lookup
 * find parts by them.
 */
#include "game/driving/car_looks.h"

#include <map>
#include <memory>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"

namespace rm::game {

namespace {

const Vec3 kPaleBlue{0.7f, 0.85f, 1.0f};

// Null when the car has no "Body" child, or that child has no renderer; callers must allow for it.
const Material* body_material(const SceneObject& car) {
    const SceneObject* body = car.find_child("Body");
    const auto* r = body ? body->get_component<MeshRenderer>() : nullptr;
    return r ? r->material_in_use() : nullptr;
}

// Keeps references to the world and the looks, so it must not outlive them. Its material cache
// lasts for one car, so two copies share no material.
class Copier {
public:
    Copier(World& w, const CarLooks& looks, const Material* paint) : world_(w), looks_(looks), paint_(paint) {}

    SceneObject& copy(const SceneObject& from) {
        SceneObject& o = world_.create_object(from.name());
        o.set_local_position(from.local_position());
        o.set_local_rotation(from.local_rotation());
        o.set_local_scale(from.local_scale());
        for (const auto& c : from.components()) {
            const auto* r = dynamic_cast<const MeshRenderer*>(c.get());
            if (!r) continue;
            auto& made = o.add_component<MeshRenderer>();
            // A car built from a model draws the model's meshes, not the shapes their names are not.
            if (r->has_model_mesh()) made.set_model_mesh(r->mesh_id(), r->mesh);
            else made.mesh = r->mesh;
            made.tint = r->tint;
            // Only an opaque copy can cast shadows: alpha 0.5 turns them off, alpha 1 keeps the
            // part's own setting.
            made.cast_shadows = looks_.alpha >= 1 && r->cast_shadows;
            made.set_shared_material(material(r->material_in_use()));
        }
        for (const SceneObject* child : from.children()) copy(*child).set_parent(&o, false);
        // Hidden parts are copied too and stay hidden by their own flag.
        o.set_shown(from.shown_self());
        return o;
    }

private:
    // One copy for each material the car draws with.
    std::shared_ptr<Material> material(const Material* from) {
        // A reference into the map, so filling it below also caches it. Null is a key as well:
        // renderers without a material share one default.
        auto& m = made_[from];
        if (m) return m;
        m = from ? std::make_shared<Material>(*from) : std::make_shared<Material>();
        Color c = from && from->has_color("_Color") ? from->color("_Color") : Color{1, 1, 1, 1};
        // Matched by pointer, so every part that shares the body's material is repainted with it,
        // and its alpha is kept.
        if (from && from == paint_ && looks_.paint) c = Color{looks_.paint->x, looks_.paint->y, looks_.paint->z, c.a};
        const Vec3 washed = glm::mix(Vec3(c.r, c.g, c.b), kPaleBlue, looks_.wash);
        // White with wash 0.5 becomes (0.85, 0.925, 1). The minimum can only lower alpha: glass at
        // 0.3 stays 0.3 when the looks ask for 0.6.
        m->set_color("_Color", Color{washed.x, washed.y, washed.z, std::min(c.a, looks_.alpha)});
        return m;
    }

    World& world_;
    const CarLooks& looks_;
    const Material* paint_;
    std::map<const Material*, std::shared_ptr<Material>> made_;
};

}  // namespace

SceneObject& copy_car_looks(World& world, const SceneObject& car, const CarLooks& looks) {
    return Copier(world, looks, body_material(car)).copy(car);
}

void pose_car(SceneObject& g, const CarPose& p) {
    // The root goes first: the wheels get world rotations below, and turning the root afterwards
    // would turn them again.
    g.set_position(p.position);
    g.set_rotation(p.rotation);
    for (const char* wheel : {"Wheels/FL", "Wheels/FR"})
        if (SceneObject* o = g.find_child(wheel)) o->set_rotation(p.rotation * p.front_wheel);
    for (const char* wheel : {"Wheels/RL", "Wheels/RR"})
        if (SceneObject* o = g.find_child(wheel)) o->set_rotation(p.rotation * p.rear_wheel);
    for (const char* light : {"Lights/Left", "Lights/Right"})
        if (SceneObject* o = g.find_child(light); o && o->shown_self() != p.lights) o->set_shown(p.lights);
}

Vec3 paint_of(const SceneObject& car) {
    const Material* m = body_material(car);
    // White stands in when no body colour can be read.
    if (!m || !m->has_color("_Color")) return Vec3(1);
    const Color c = m->color("_Color");
    return Vec3(c.r, c.g, c.b);
}

}  // namespace rm::game
