#include "game/driving/ghost.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/type_registry.h"
#include "engine/store/settings_store.h"
#include "engine/ui/widgets.h"
#include "game/extras/run_record.h"
#include "game/garage/car_loader.h"
#include "platform/vehicle/player_car.h"

namespace rm::game {

namespace {

constexpr const char* kRimKey = "jant";
constexpr int kRims = 6;
const Vec3 kGhostBlue{0.7f, 0.85f, 1.0f};

std::filesystem::path data_folder(const World& w) { return w.store().path().parent_path(); }

// See-through copies of the car's materials, one for each material the car uses; the body paint
// takes the ghost's own colour.
class GhostLooks {
public:
    GhostLooks(float alpha, std::string paint_material, const Vec3& paint)
        : alpha_(alpha), paint_material_(std::move(paint_material)), paint_(paint) {}

    std::shared_ptr<Material> for_material(const Material* from) {
        const std::string name = from ? from->name : std::string();
        auto& m = made_[name];
        if (m) return m;
        m = from ? std::make_shared<Material>(*from) : std::make_shared<Material>();
        Color c = from && from->has_color("_Color") ? from->color("_Color") : Color(1, 1, 1, 1);
        if (!name.empty() && name == paint_material_) c = Color(paint_.x, paint_.y, paint_.z, c.a);
        // Washed towards a pale blue, so that even a black car's ghost shows on a dark road.
        const Vec3 washed = glm::mix(Vec3(c.r, c.g, c.b), kGhostBlue, 0.45f);
        c = Color(washed.x, washed.y, washed.z, std::min(c.a, alpha_));
        m->set_color("_Color", c);
        return m;
    }

private:
    float alpha_;
    std::string paint_material_;
    Vec3 paint_;
    std::map<std::string, std::shared_ptr<Material>> made_;
};

// A copy of FROM's tree that only draws: its objects, their poses and shown flags, and see-through
// copies of its mesh renderers. Colliders, bodies, controllers, sounds and lights stay behind.
SceneObject& copy_looks(World& w, const SceneObject& from, GhostLooks& looks) {
    SceneObject& o = w.create_object(from.name());
    o.set_local_position(from.local_position());
    o.set_local_rotation(from.local_rotation());
    o.set_local_scale(from.local_scale());
    for (const auto& c : from.components()) {
        const auto* r = dynamic_cast<const MeshRenderer*>(c.get());
        if (!r) continue;
        auto& copy = o.add_component<MeshRenderer>();
        copy.mesh = r->mesh;
        copy.tint = r->tint;
        copy.cast_shadows = false;
        copy.set_shared_material(looks.for_material(r->shared_material()));
    }
    for (const SceneObject* child : from.children()) copy_looks(w, *child, looks).set_parent(&o, false);
    o.set_shown(from.shown_self());
    return o;
}

// The body paint of CAR: the colour of its "Body" part's material.
Vec3 paint_of(const SceneObject& car) {
    const SceneObject* body = car.find_child("Body");
    const auto* r = body ? body->get_component<MeshRenderer>() : nullptr;
    const Material* m = r ? r->material_in_use() : nullptr;
    if (!m || !m->has_color("_Color")) return Vec3(1);
    const Color c = m->color("_Color");
    return Vec3(c.r, c.g, c.b);
}

}  // namespace

std::string gap_text(float seconds) {
    const long tenths = std::lround(std::abs(seconds) * 10.0f);
    char buf[40];
    const char* sign = tenths == 0 ? "" : seconds < 0 ? "\u2212" : "+";
    std::snprintf(buf, sizeof buf, "%s%ld.%ld s", sign, tenths / 10, tenths % 10);
    return buf;
}

void GhostRun::describe(TypeBuilder<GhostRun>& t) {
    t.field("run", &GhostRun::run);
    t.field("cars", &GhostRun::cars);
    t.field("gapText", &GhostRun::gapText).optional();
    t.field("mapDot", &GhostRun::mapDot).optional();
    t.field("gapShowS", &GhostRun::gapShowS).optional();
    t.field("ghostAlpha", &GhostRun::ghostAlpha).optional();
}

void GhostRun::on_start() {
    SettingsStore& store = world().store();
    if (!store.has(kGhostsKey)) store.set_int(kGhostsKey, 1);
    if (Label* l = gapText.get()) l->object().set_shown(false);
    if (SceneObject* dot = mapDot.get()) dot->set_shown(false);
    tape_.scene = world().active_scene().name;
    if (!store.path().empty()) best_ = load_ghost(ghost_file(data_folder(world()), tape_.scene), tape_.scene, world().log());
    if (best_ && store.get_int(kGhostsKey) != 0) {
        world().log().info("GHOST: racing the kept run of " + tape_.scene + " (" + run_time_text(best_->result) + ", " +
                           std::to_string(best_->splits_s.size()) + " gates)");
        build_ghost();
    }
}

void GhostRun::build_ghost() {
    LoadItem* loader = cars.get();
    if (!loader || loader->items.empty()) return;
    const TemplateRef* tmpl = &loader->items.front();
    for (const TemplateRef& t : loader->items)
        if (t.name == best_->car) tmpl = &t;
    if (tmpl->name != best_->car)
        world().log().warning("GHOST: the car '" + best_->car + "' of the kept run is gone; the ghost drives '" + tmpl->name + "'");
    // The car is made under a hidden holder, so none of its parts ever starts; only its looks are
    // copied, and the holder goes at the end of the frame.
    SceneObject& holder = world().create_object("GhostHolder");
    holder.set_shown(false);
    world().attach(holder);
    const CarPose start = best_->at(0);
    SceneObject* made = world().instantiate(*tmpl, start.position, start.rotation, &holder);
    if (made) {
        const SceneObject* body = made->find_child("Body");
        const auto* r = body ? body->get_component<MeshRenderer>() : nullptr;
        const Material* paint = r ? r->shared_material() : nullptr;
        GhostLooks looks(ghostAlpha, paint ? paint->name : std::string(), best_->paint);
        SceneObject& ghost = copy_looks(world(), *made, looks);
        ghost.set_name("GhostCar");
        ghost.set_tag("Ghost");
        // Only the kept run's rims: variant N under every wheel.
        const int rim = static_cast<int>(best_->rim);
        for (const char* wheel : {"Wheels/FL", "Wheels/FR", "Wheels/RL", "Wheels/RR"})
            for (int i = 0; i < kRims; ++i)
                if (SceneObject* o = ghost.find_child(std::string(wheel) + "/Rim" + std::to_string(i))) o->set_shown(i == rim);
        world().attach(ghost);
        ghost_ = ObjectRef(&ghost);
        if (SceneObject* dot = mapDot.get()) dot->set_shown(true);
        place_ghost(0);
    }
    world().destroy(holder);
}

void GhostRun::place_ghost(float t_s) {
    SceneObject* g = ghost_.get();
    if (!g || !best_) return;
    const CarPose p = best_->at(t_s);
    ghost_t_s_ = t_s;
    g->set_position(p.position);
    g->set_rotation(p.rotation);
    for (const char* wheel : {"Wheels/FL", "Wheels/FR"})
        if (SceneObject* o = g->find_child(wheel)) o->set_rotation(p.rotation * p.front_wheel);
    for (const char* wheel : {"Wheels/RL", "Wheels/RR"})
        if (SceneObject* o = g->find_child(wheel)) o->set_rotation(p.rotation * p.rear_wheel);
    for (const char* light : {"Lights/Left", "Lights/Right"})
        if (SceneObject* o = g->find_child(light); o && o->shown_self() != p.lights) o->set_shown(p.lights);
}

void GhostRun::on_frame() {
    RunRecord* r = run.get();
    if (!r) return;
    const float t = r->run_s();
    if (!finished_) {
        if (const SceneObject* car = platform::find_player_car(world())) {
            if (tape_.empty()) {
                tape_.car = car->name();
                tape_.paint = paint_of(*car);
                tape_.rim = world().store().get_float(kRimKey);
            }
            tape_.add(t, pose_of(*car));
        }
        if (r->passed() > passed_) note_gate(r->passed(), t);
        if (r->finished()) finish(t);
    }
    place_ghost(t);
    if (Label* l = gapText.get(); l && l->object().shown_self() && world().time().game_s > gap_until_s_)
        l->object().set_shown(false);
}

void GhostRun::note_gate(int passed, float t_s) {
    for (; passed_ < passed; ++passed_) tape_.splits_s.push_back(t_s);
    const auto i = static_cast<std::size_t>(passed);
    if (!best_ || i >= best_->splits_s.size()) return;
    if (Label* l = gapText.get()) {
        l->set_text(gap_text(t_s - best_->splits_s[i]));
        l->object().set_shown(true);
        gap_until_s_ = world().time().game_s + gapShowS;
    }
}

void GhostRun::finish(float t_s) {
    finished_ = true;
    tape_.result = t_s;
    if (best_) {
        if (Label* l = gapText.get()) {
            l->set_text(gap_text(t_s - best_->result));
            l->object().set_shown(true);
            gap_until_s_ = world().time().game_s + gapShowS;
        }
        if (t_s >= best_->result) return;
    }
    if (tape_.empty() || world().store().path().empty()) return;
    save_ghost(ghost_file(data_folder(world()), tape_.scene), tape_, world().log());
}

}  // namespace rm::game
