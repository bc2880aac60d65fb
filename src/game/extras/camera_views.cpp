/*
 * Switches the camera between three views and keeps the choice in the settings store. The start of
 * a scene, the camera action and NextView all set view_, which decides whether the FollowCamera on
 * the same object runs or this component writes the position and rotation itself. Each change of
 * view_ is followed by apply_follow, so the two don't compete for the camera. Outside the chase
 * view the camera is placed anew each frame, because the car moves.
 */
#include "game/extras/camera_views.h"

#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/scene/type_registry.h"
#include "engine/store/settings_store.h"
#include "game/shell/language.h"
#include "platform/vehicle/follow_camera.h"
#include "platform/vehicle/player_car.h"

namespace rm::game {

namespace {

// Hood view: the eye just above the bonnet, looking a little down the road.
constexpr float kHoodUp = 1.25f;
constexpr float kHoodForward = 0.6f;
// Top view: high over the car and a touch behind it, so the road ahead fills the screen.
constexpr float kTopUp = 24.0f;
constexpr float kTopBack = 6.0f;

}  // namespace

CameraView stored_camera_view(int value) {
    // Checked before the cast, so a stored 3 or -1 becomes chase instead of an enum value no view
    // has.
    if (value < 0 || value >= kCameraViewCount) return CameraView::chase;
    return static_cast<CameraView>(value);
}

CameraView next_camera_view(CameraView v) {
    // Wraps after the last view: top is 2, and (2 + 1) % 3 is 0, chase.
    return static_cast<CameraView>((static_cast<int>(v) + 1) % kCameraViewCount);
}

void CameraViews::describe(TypeBuilder<CameraViews>& t) {
    t.field("buttonText", &CameraViews::buttonText).optional();
    t.op("NextView", &CameraViews::NextView);
}

void CameraViews::on_start() {
    SettingsStore& store = world().store();
    if (!store.has(kCameraViewKey)) store.set_int(kCameraViewKey, 0);
    view_ = stored_camera_view(store.get_int(kCameraViewKey));
    apply_follow();
    const float lang = read_language_value(store);
    apply_texts(lang, {{buttonText.get(), "Ansicht", "View", "Görünüm"}});
}

void CameraViews::NextView() { set_view(next_camera_view(view_)); }

void CameraViews::set_view(CameraView v) {
    view_ = v;
    world().store().set_int(kCameraViewKey, static_cast<int>(v));
    apply_follow();
    place_camera();
}

void CameraViews::apply_follow() {
    if (auto* follow = object().get_component<platform::FollowCamera>())
        follow->set_enabled(view_ == CameraView::chase);
}

void CameraViews::on_frame() {
    const Input& in = world().input();
    // A frozen game (pause panel, end panels) keeps its view.
    if (world().time_scale() > 0 && in.action_went_down("camera")) NextView();
    place_camera();
}

void CameraViews::place_camera() {
    if (view_ == CameraView::chase) return;
    const SceneObject* car = platform::find_player_car(world());
    if (!car) return;
    const Vec3 pos = car->position();
    const Vec3 fwd = car->forward();
    if (view_ == CameraView::hood) {
        // The offsets follow the car's own axes, so the eye pitches and rolls with the body.
        const Vec3 up = car->up();
        object().set_position(pos + up * kHoodUp + fwd * kHoodForward);
        object().set_rotation(car->rotation());
        return;
    }
    Vec3 flat(fwd.x, 0, fwd.z);
    // A car standing on its nose or tail has almost no level heading to normalize, so world +Z
    // stands in.
    flat = glm::length(flat) > 0.1f ? glm::normalize(flat) : Vec3(0, 0, 1);
    const Vec3 eye = pos + Vec3(0, kTopUp, 0) - flat * kTopBack;
    object().set_position(eye);
    // The view is nearly straight down, so the heading serves as the up vector and points to the
    // top of the screen. For a car at the origin facing +Z, the eye is at (0, 24, -6).
    object().set_rotation(glm::quatLookAtLH(glm::normalize(pos - eye), flat));
}

}  // namespace rm::game
