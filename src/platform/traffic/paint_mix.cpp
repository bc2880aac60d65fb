#include "platform/traffic/paint_mix.h"

#include <random>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/type_registry.h"

namespace rm::platform {

namespace {

// One sequence for the run: cars that spawn one after another get different colours, and a run
// repeats its street.
std::minstd_rand& paint_dice() {
    static std::minstd_rand dice(20260101u);
    return dice;
}

void tint_parts(SceneObject& o, const Material* paint, const Color& c) {
    for (const auto& comp : o.components())
        if (auto* r = dynamic_cast<MeshRenderer*>(comp.get()); r && r->shared_material() == paint) r->tint = c;
    for (SceneObject* ch : o.children()) tint_parts(*ch, paint, c);
}

}  // namespace

void PaintMix::describe(TypeBuilder<PaintMix>& t) {
    t.field("material", &PaintMix::material);
    t.field("colors", &PaintMix::colors);
}

void PaintMix::on_start() {
    if (colors.empty() || !material) return;
    std::uniform_int_distribution<std::size_t> pick(0, colors.size() - 1);
    chosen_ = colors[pick(paint_dice())];
    chosen_.a = 1;
    tint_parts(object(), material.material.get(), chosen_);
}

}  // namespace rm::platform
