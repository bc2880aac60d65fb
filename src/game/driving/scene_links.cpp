/*
 * These components tie scene objects together at run time. The car link polls until the spawn
 * point has a child, then wires that car into its partners once. The map marker asks the link for
 * the car each frame and turns its ground position into a dot offset with map_offset, which the
 * dots for tagged objects share. The shortcut and the switch stand apart and keep no state between
 * calls.
 */
#include "game/driving/scene_links.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/widgets.h"
#include "game/driving/damage.h"
#include "platform/vehicle/driven_car.h"
#include "game/driving/ghost.h"
#include "game/shell/scene_shell.h"

namespace rm::game {

// ---- PlayerCarLink -------------------------------------------------------------------------

void PlayerCarLink::describe(TypeBuilder<PlayerCarLink>& t) {
    t.field("spawnPoint", &PlayerCarLink::spawnPoint);
    t.field("carried", &PlayerCarLink::carried).optional();
    t.field("wheelsPart", &PlayerCarLink::wheelsPart).optional();
    t.field("damage", &PlayerCarLink::damage).optional();
    t.field("reposition", &PlayerCarLink::reposition).optional();
}

void PlayerCarLink::on_start() { try_link(); }

void PlayerCarLink::on_frame() {
    if (!linked_) try_link();
}

void PlayerCarLink::try_link() {
    SceneObject* spawn = spawnPoint.get();
    // Returning with linked_ still false makes on_frame try again next frame.
    if (!spawn || spawn->children().empty()) return;
    SceneObject* car = spawn->children().front();
    // Set before the wiring, which therefore runs once even when optional partners are absent.
    linked_ = true;
    car_ = ObjectRef(car);
    for (const ObjectRef& r : carried) {
        SceneObject* o = r.get();
        if (!o || o == car) continue;
        o->set_parent(car, false);
        // Colliders find the body they belong to when they become active: a shown object is
        // hidden and shown again so that its sensor rides with the car from the next step on.
        // A hidden one (smoke, explosion) joins when it is first shown.
        if (o->shown_self()) {
            o->set_shown(false);
            o->set_shown(true);
        }
    }
    if (Damage* d = damage.get()) {
        // One part holding the wheels, or else the wheels the car drives on, each its own part.
        std::vector<SceneObject*> wheels;
        if (SceneObject* w = car->find_child(wheelsPart)) wheels.push_back(w);
        else if (auto* driven = car->get_component<platform::DrivenCar>())
            for (const std::string& name : driven->wheels)
                if (SceneObject* part = car->find_child(name)) wheels.push_back(part);
        // Emptied first so that wheels listed earlier are not mixed with those of this car.
        d->otherWheels.clear();
        if (wheels.empty()) {
            world().log().warning("CAR: '" + car->name() + "' has no part '" + wheelsPart + "' to hide at a wreck");
        } else {
            // Damage takes one main object plus a list: with four separate wheels the first goes
            // here and the other three into otherWheels.
            d->tekerler = ObjectRef(wheels[0]);
            for (std::size_t i = 1; i < wheels.size(); ++i) d->otherWheels.push_back(ObjectRef(wheels[i]));
        }
    }
    if (refresh* r = reposition.get()) r->araba = ObjectRef(car);
}

// ---- KeyShortcut ---------------------------------------------------------------------------

void KeyShortcut::describe(TypeBuilder<KeyShortcut>& t) {
    t.field("key", &KeyShortcut::key);
    t.field("buttons", &KeyShortcut::buttons);
    t.field("blockedBy", &KeyShortcut::blockedBy).optional();
    t.field("action", &KeyShortcut::action);
}

void KeyShortcut::on_frame() {
    const Input& in = world().input();
    // Either source is enough. An empty name is skipped and never looked up.
    const bool pressed = (!key.empty() && in.key_went_down(key)) || (!action.empty() && in.action_went_down(action));
    if (!pressed) return;
    for (const ObjectRef& r : blockedBy)
        if (SceneObject* o = r.get(); o && o->shown()) return;
    // List order is priority, and one press clicks at most one button. Without the return, a click
    // that opens a panel could make a later button in the list active, and the same press would
    // click that too.
    for (const Ref<Button>& b : buttons) {
        Button* button = b.get();
        if (button && button->active() && button->interactable) {
            button->click();
            return;
        }
    }
}

// ---- ObjectSwitch --------------------------------------------------------------------------

void ObjectSwitch::describe(TypeBuilder<ObjectSwitch>& t) {
    t.field("target", &ObjectSwitch::target);
    t.op("show", &ObjectSwitch::show);
    t.op("hide", &ObjectSwitch::hide);
}

void ObjectSwitch::show() {
    if (SceneObject* o = target.get()) o->set_shown(true);
}

void ObjectSwitch::hide() {
    if (SceneObject* o = target.get()) o->set_shown(false);
}

}  // namespace rm::game

namespace rm::game {

// ---- MapMarker -----------------------------------------------------------------------------

void MapMarker::describe(TypeBuilder<MapMarker>& t) {
    t.field("link", &MapMarker::link);
    t.field("ghost", &MapMarker::ghost).optional();
    t.field("worldMin", &MapMarker::worldMin);
    t.field("worldMax", &MapMarker::worldMax);
}

// The Vec2 bounds hold world x in x and world z in y. For bounds of -100 to 100 and a 200 by 200
// map, the point x 50, z 50 gives shares of 0.25 and the offset (50, -50). A point at x 300 gives
// 1.5, which is clamped to 0.5 and lands on the edge at 100.
Vec2 map_offset(const Vec3& p, Vec2 world_min, Vec2 world_max, Vec2 size) {
    const Vec2 span = world_max - world_min;
    // An empty or reversed rectangle has no usable scale and would divide by zero or mirror the
    // map, so the point goes to the centre.
    if (span.x <= 0 || span.y <= 0) return Vec2(0);
    const Vec2 centre = (world_min + world_max) * 0.5f;
    const float u = std::clamp((p.x - centre.x) / span.x, -0.5f, 0.5f);
    const float v = std::clamp((p.z - centre.y) / span.y, -0.5f, 0.5f);
    return Vec2(u * size.x, -v * size.y);
}

void MapMarker::on_frame() {
    PlayerCarLink* l = link.get();
    SceneObject* car = l ? l->car() : nullptr;
    // Once a ghost is linked, the player's car is no fallback: while ghost_car() gives null, the
    // dot keeps its last position.
    if (GhostRun* g = ghost.get()) car = g->ghost_car();
    auto* dot = object().get_component<RectLayout>();
    const SceneObject* frame = object().parent();
    const auto* map = frame ? frame->get_component<RectLayout>() : nullptr;
    if (!car || !dot || !map) return;
    dot->position = map_offset(car->position(), worldMin, worldMax, map->size);
}

// ---- MapMarks ------------------------------------------------------------------------------

void MapMarks::describe(TypeBuilder<MapMarks>& t) {
    t.field("tag", &MapMarks::tag);
    t.field("worldMin", &MapMarks::worldMin);
    t.field("worldMax", &MapMarks::worldMax);
}

void MapMarks::on_frame() {
    const SceneObject* frame = object().parent();
    const auto* map = frame ? frame->get_component<RectLayout>() : nullptr;
    if (!map || tag.empty()) return;
    // The World's list of the tagged objects: the whole scene is not walked every frame. The dots
    // are all alike, so which dot marks which object does not matter.
    world().collect_with_tag(tag, found_);
    const auto& dots = object().children();
    // Layouts are looked up again only when the children differ from those of the last lookup. The
    // size test must come first, because std::equal reads as many entries from dot_objects_ as
    // there are dots.
    if (dot_layouts_.size() != dots.size() || !std::equal(dots.begin(), dots.end(), dot_objects_.begin())) {
        // Both lists are rebuilt together, so index i means the same dot in each. A dot without a
        // RectLayout still gets an entry and is shown without being moved.
        dot_objects_.assign(dots.begin(), dots.end());
        dot_layouts_.clear();
        for (SceneObject* dot : dots) dot_layouts_.emplace_back(dot->get_component<RectLayout>());
    }
    for (std::size_t i = 0; i < dots.size(); ++i) {
        SceneObject* dot = dots[i];
        // With 3 objects and 5 dots, dots 0 to 2 are placed and 3 and 4 hide. With more objects
        // than dots, the surplus objects get none.
        const bool used = i < found_.size();
        if (used)
            if (RectLayout* l = dot_layouts_[i].get())
                l->position = map_offset(found_[i]->position(), worldMin, worldMax, map->size);
        // The flag is written only when it changes, so a dot that stays in use is not switched
        // each frame.
        if (dot->shown_self() != used) dot->set_shown(used);
    }
}

}  // namespace rm::game
