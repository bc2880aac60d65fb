#include "game/driving/car_effects.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/scene/type_registry.h"
#include "platform/vehicle/driven_car.h"
#include "platform/vehicle/player_car.h"

namespace rm::game {

void CarEffects::describe(TypeBuilder<CarEffects>& t) {
    t.field("smoke", &CarEffects::smoke);
    t.field("sparks", &CarEffects::sparks);
    t.field("slipStarts", &CarEffects::slipStarts).optional();
    t.field("smokeFromKmh", &CarEffects::smokeFromKmh).optional();
    t.field("sparksFromMps", &CarEffects::sparksFromMps).optional();
}

void CarEffects::on_frame() {
    if (world().time().frame_s <= 0) return;  // a frozen game leaves its smoke hanging
    SceneObject* car = platform::find_player_car(world());
    const auto* driven = car ? car->get_component<platform::DrivenCar>() : nullptr;
    ParticleSystem* s = smoke.get();
    if (!driven || !driven->ready()) {
        if (s && s->emitting()) s->stop();
        return;
    }
    if (s) {
        // Between the rear wheels, just above the road.
        s->object().set_position(car->position() - car->forward() * 1.4f + Vec3(0, 0.25f, 0));
        const bool sliding = driven->slip01() >= slipStarts && std::abs(driven->speed_kmh()) >= smokeFromKmh;
        if (sliding != s->emitting()) sliding ? s->play() : s->stop();
    }
    const platform::CarPhysics::Hit& hit = driven->last_hit();
    if (hit.serial == hit_seen_) return;
    hit_seen_ = hit.serial;
    ParticleSystem* p = sparks.get();
    if (!p || hit.strength_mps < sparksFromMps) return;
    // Thrown off the struck surface, more of them the harder the blow.
    p->object().set_position(hit.point);
    const Vec3 n = glm::length(hit.normal) > 1e-3f ? glm::normalize(hit.normal) : Vec3(0, 1, 0);
    p->object().set_rotation(Quat(Vec3(0, 1, 0), n));
    p->emit(std::min(80.0f, 10.0f + hit.strength_mps * 4.0f));
}

}  // namespace rm::game
