#include "game/driving/ghost.h"

#include <cmath>
#include <cstdio>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/scene/type_registry.h"
#include "engine/store/settings_store.h"
#include "engine/ui/widgets.h"
#include "game/driving/car_looks.h"
#include "game/driving/drift_score.h"
#include "game/extras/run_record.h"
#include "game/garage/car_loader.h"
#include "platform/vehicle/driven_car.h"
#include "platform/vehicle/player_car.h"

namespace rm::game {

namespace {

constexpr const char* kRimKey = "jant";
constexpr int kRims = 6;

std::filesystem::path data_folder(const World& w) { return w.store().path().parent_path(); }

}  // namespace

std::string gap_text(float seconds) {
    const long tenths = std::lround(std::abs(seconds) * 10.0f);
    char buf[40];
    const char* sign = tenths == 0 ? "" : seconds < 0 ? "\u2212" : "+";
    std::snprintf(buf, sizeof buf, "%s%ld.%ld s", sign, tenths / 10, tenths % 10);
    return buf;
}

void GhostRun::describe(TypeBuilder<GhostRun>& t) {
    t.field("run", &GhostRun::run).optional();
    t.field("drift", &GhostRun::drift).optional();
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
    if (!run.set() && !drift.set()) world().log().error("GHOST: neither a run nor a drift session to race");
    if (best_ && store.get_int(kGhostsKey) != 0) {
        const std::string what = drift.set() ? std::to_string(std::lround(best_->result)) + " points"
                                             : run_time_text(best_->result) + ", " + std::to_string(best_->splits_s.size()) + " gates";
        world().log().info("GHOST: racing the kept run of " + tape_.scene + " (" + what + ")");
        build_ghost();
    }
}

bool GhostRun::progress(Progress& p) const {
    if (const RunRecord* r = run.get()) {
        p = {r->run_s(), r->passed(), r->finished(), r->run_s()};
        return true;
    }
    if (const DriftScore* d = drift.get()) {
        p = {d->run_s(), -1, d->over(), static_cast<float>(d->total())};
        return true;
    }
    return false;
}

bool GhostRun::better(float result) const {
    // A session without a point is no best to race.
    if (drift.set()) return result > 0 && (!best_ || result > best_->result);
    return !best_ || result < best_->result;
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
        // Washed towards a pale blue, so that even a black car's ghost shows on a dark road.
        SceneObject& ghost = copy_car_looks(world(), *made, CarLooks{ghostAlpha, 0.45f, best_->paint});
        ghost.set_name("GhostCar");
        ghost.set_tag("Ghost");
        // The brake and reversing lamps are lit until a car starts driving, and the ghost's never
        // does: they stay dark, or its see-through body would glow red and white throughout.
        if (const auto* driven = made->get_component<platform::DrivenCar>())
            for (const std::string* lamp : {&driven->brakeLamps, &driven->reverseLamps})
                if (SceneObject* o = lamp->empty() ? nullptr : ghost.find_child(*lamp)) o->set_shown(false);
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
    ghost_t_s_ = t_s;
    pose_car(*g, best_->at(t_s));
}

void GhostRun::on_frame() {
    drive_s_ += world().time().frame_s;
    Progress now;
    if (!progress(now)) return;
    const float t = now.t_s;
    // A checkpoint run's clock is the drive's; a drift session's starts later.
    if (!origin_s_ && (run.set() || t > 0)) origin_s_ = run.set() ? 0.0f : static_cast<float>(drive_s_) - t;
    if (!finished_) {
        if (const SceneObject* car = platform::find_player_car(world())) {
            if (tape_.empty()) {
                tape_.car = car->name();
                tape_.paint = paint_of(*car);
                tape_.rim = world().store().get_float(kRimKey);
            }
            // Until the clock runs (a drift session waits for the car's first move) the tape
            // holds only where the car is now, so that the ghost sets off from where it did.
            if (t <= 0) tape_.clear();
            tape_.add(t, pose_of(*car));
        }
        if (now.passed > passed_) note_gate(now.passed, t);
        if (now.over) finish(now.result);
    }
    place_ghost(replay_t_s_ ? run_time_at(*replay_t_s_) : t);
    if (Label* l = gapText.get(); l && l->object().shown_self() && world().time().game_s > gap_until_s_)
        l->object().set_shown(false);
}

void GhostRun::follow_replay(std::optional<float> t_s) {
    replay_t_s_ = t_s;
    Progress now;
    place_ghost(t_s ? run_time_at(*t_s) : (progress(now) ? now.t_s : 0.0f));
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

void GhostRun::finish(float result) {
    finished_ = true;
    tape_.result = result;
    if (best_ && run.set()) {
        if (Label* l = gapText.get()) {
            l->set_text(gap_text(result - best_->result));
            l->object().set_shown(true);
            gap_until_s_ = world().time().game_s + gapShowS;
        }
    }
    if (!better(result) || tape_.empty() || world().store().path().empty()) return;
    save_ghost(ghost_file(data_folder(world()), tape_.scene), tape_, world().log());
}

}  // namespace rm::game
