#include "game/driving/scene_utilities.h"

#include "engine/core/animator.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/widgets.h"

namespace rm::game {

namespace {
constexpr int kGarageScene = 1;
void show(const ObjectRef& r, bool on) {
    if (SceneObject* o = r.get()) o->set_shown(on);
}
}  // namespace

// ---- durdur --------------------------------------------------------------------------------

void durdur::describe(TypeBuilder<durdur>& t) {
    t.op("biDurLa", &durdur::biDurLa);
    t.op("biMaDurLa", &durdur::biMaDurLa);
}

void durdur::biDurLa() { world().set_time_scale(world().time_scale() == 1.0f ? 0.0f : 1.0f); }

void durdur::biMaDurLa() { world().set_time_scale(1); }

void durdur::on_trigger_enter(const Contact& c) {
    if (c.other_tag == "Player") world().set_time_scale(0);
}

// ---- miniMap, gizle, baslaArac -------------------------------------------------------------

void miniMap::describe(TypeBuilder<miniMap>& t) { t.field("miniMaps", &miniMap::miniMaps); }

void miniMap::on_start() { show(miniMaps, world().active_scene().build_index != kGarageScene); }

void gizle::describe(TypeBuilder<gizle>& t) { t.field("refBtn", &gizle::refBtn); }

void gizle::on_start() {
    // Shown in scene 5 and from 7 on; hidden in 0 to 4 and in the timed scene.
    const int index = world().active_scene().build_index;
    show(refBtn, index == 5 || index > 6);
}

void baslaArac::describe(TypeBuilder<baslaArac>& t) {
    t.field("colorize", &baslaArac::colorize);
    t.field("renkSlider", &baslaArac::renkSlider);
    t.field("hdColor", &baslaArac::hdColor);
}

void baslaArac::on_start() {
    show(renkSlider, true);
    show(colorize, true);
    show(hdColor, false);
}

// ---- red -----------------------------------------------------------------------------------

void red::describe(TypeBuilder<red>& t) { t.field("image", &red::image); }

void red::on_frame() {
    if (Image* own = object().get_component<Image>()) own->color = Color{1, 0, 0, 1};
}

// ---- DsableRigidBody -----------------------------------------------------------------------

void DsableRigidBody::on_frame() {
    // Replaces whatever constraints the body had; setting the same ones again costs nothing.
    if (RigidBody* body = object().find_in_children<RigidBody>()) body->set_constraints(Constraints::rotation_frozen());
}

// ---- SimpleMove ----------------------------------------------------------------------------

void SimpleMove::on_frame() {
    const Input& in = world().input();
    const float dt = world().time().frame_s;
    Animator* anim = object().get_component<Animator>();
    const bool forward = in.key_held("w");
    const bool back = in.key_held("s");
    // Each key on its own: w and s together cancel out but still play the walk.
    if (forward) {
        object().move({0, 0, kWalkSpeed * dt});
        if (anim) anim->cross_fade("Walking", kFadeSeconds);
    }
    if (back) {
        object().move({0, 0, -kWalkSpeed * dt});
        if (anim) anim->cross_fade("Walking", kFadeSeconds);
    }
    if (in.key_held("a")) object().turn({0, -kTurnSpeed * dt, 0});
    if (in.key_held("d")) object().turn({0, kTurnSpeed * dt, 0});
    if (!forward && !back && anim) anim->cross_fade("Idle", kFadeSeconds);
}

// ---- UvScroll ------------------------------------------------------------------------------

void UvScroll::describe(TypeBuilder<UvScroll>& t) {
    t.field("scrollSpeed_u", &UvScroll::scrollSpeed_u);
    t.field("scrollSpeed_v", &UvScroll::scrollSpeed_v);
}

void UvScroll::on_start() { rend = object().get_component<MeshRenderer>(); }

void UvScroll::on_frame() {
    if (!rend) return;
    // Game time since the app started, so the texture stands still while the game is frozen.
    const double t = world().time().game_s;
    // Its own copy of the material, so objects sharing the material do not scroll with it.
    rend->own_material().set_texture_offset(
        "_MainTex", Vec2(static_cast<float>(-t * scrollSpeed_u), static_cast<float>(-t * scrollSpeed_v)));
}

}  // namespace rm::game
