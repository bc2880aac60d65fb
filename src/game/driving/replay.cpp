/*
 * Each frame takes one of two paths. Until a replay is opened, the player's car pose goes onto the
 * tape under a clock of game time; while one is watched, tape time moves on by real frame time
 * multiplied by the speed, and the pose read there drives the copied car and the camera. Watch
 * freezes the game, which is why playback can't use game time. It also notes which panels,
 * renderers and camera steps it switches off, and Close works from those notes, so a change to one
 * needs its mirror in the other.
 */
#include "game/driving/replay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/type_registry.h"
#include "engine/store/settings_store.h"
#include "engine/ui/widgets.h"
#include "game/driving/car_looks.h"
#include "game/driving/ghost.h"
#include "game/extras/camera_views.h"
#include "game/extras/run_record.h"
#include "game/shell/language.h"
#include "platform/vehicle/driven_car.h"
#include "platform/vehicle/player_car.h"

namespace rm::game {

namespace {

// The drive's own views, as its camera places them.
constexpr float kChaseDistance = 6.5f, kChaseHeight = 2.4f, kChaseLook = 1.0f, kChaseSmoothing = 4.0f;
constexpr float kHoodUp = 1.25f, kHoodForward = 0.6f;
constexpr float kTopUp = 24.0f, kTopBack = 6.0f;

// The colours of a chosen and another button, as the options screen's switches.
constexpr Color kChosen{0.184f, 0.639f, 0.353f, 1};
constexpr Color kOther{0.180f, 0.490f, 0.843f, 1};

// std::remainder rounds to the nearest whole turn, so the result lies within half a turn either
// way: 6.0 rad becomes about -0.28.
float wrap(float a) { return std::remainder(a, 6.2831853f); }

Quat look_along(const Vec3& dir) {
    // A direction this short can't be normalised reliably, so the camera looks along +z instead.
    const Vec3 d = glm::length(dir) > 1e-4f ? glm::normalize(dir) : Vec3(0, 0, 1);
    return glm::quatLookAtLH(d, Vec3(0, 1, 0));
}

// Yaw of the object's forward axis on the ground: 0 towards +z, positive towards +x. With the nose
// almost straight up or down the ground part is too short to give a steady angle, so the caller's
// fallback is returned.
float heading_of(const Quat& q, float fallback) {
    const Vec3 f = q * Vec3(0, 0, 1);
    return std::sqrt(f.x * f.x + f.z * f.z) > 0.1f ? std::atan2(f.x, f.z) : fallback;
}

std::string speed_text(float s) {
    // Exact comparison works because 0.5, 1 and 2 have exact float values and the speed is set
    // from those same numbers.
    if (s == 0.5f) return "0.5\u00d7";
    if (s == 2.0f) return "2\u00d7";
    return "1\u00d7";
}

}  // namespace

void Replay::describe(TypeBuilder<Replay>& t) {
    t.field("endPanels", &Replay::endPanels);
    t.field("hud", &Replay::hud);
    t.field("rest", &Replay::rest).optional();
    t.field("panel", &Replay::panel);
    t.field("camera", &Replay::camera);
    t.field("timeText", &Replay::timeText).optional();
    t.field("speedText", &Replay::speedText).optional();
    t.field("playText", &Replay::playText).optional();
    t.field("viewText", &Replay::viewText).optional();
    t.field("closeText", &Replay::closeText).optional();
    t.field("watchTexts", &Replay::watchTexts).optional();
    t.field("slowButton", &Replay::slowButton).optional();
    t.field("normalButton", &Replay::normalButton).optional();
    t.field("fastButton", &Replay::fastButton).optional();
    t.field("maxMinutes", &Replay::maxMinutes).optional();
    t.field("ghost", &Replay::ghost).optional();
    t.op("Watch", &Replay::Watch);
    t.op("Close", &Replay::Close);
    t.op("Slow", &Replay::Slow);
    t.op("Normal", &Replay::Normal);
    t.op("Fast", &Replay::Fast);
    t.op("PlayPause", &Replay::PlayPause);
    t.op("NextView", &Replay::NextView);
}

void Replay::on_start() {
    // The limit is a count of samples: 5 minutes give 300 times kRateHz. The floor of 0.1 keeps
    // room for six seconds even when the field is zero or negative.
    tape_.max_samples = static_cast<std::size_t>(std::max(maxMinutes, 0.1f) * 60.0f * DriveRecording::kRateHz);
    if (SceneObject* p = panel.get()) p->set_shown(false);
    const float lang = read_language_value(world().store());
    for (const Ref<Label>& l : watchTexts)
        apply_texts(lang, {{l.get(), "Wiederholung", "Replay", "Tekrar İzle"}});
    apply_texts(lang, {{closeText.get(), "Schließen", "Close", "Kapat"}});
    relabel();
}

void Replay::on_frame() {
    // Taping stops while the replay runs, so the tape does not change under the playback.
    if (!watching_) {
        record();
        return;
    }
    const float real_dt = world().time().real_frame_s;
    // Pausing stops the tape time but not the steps below, so the orbit can still be turned and
    // the view changed on a still car.
    if (!paused_) advance(real_dt * speed_);
    orbit_input(real_dt);
    const CarPose pose = tape_.at(t_s_);
    if (SceneObject* c = car_.get()) pose_car(*c, pose);
    if (GhostRun* g = ghost.get()) g->follow_replay(t_s_);
    place_camera(pose, real_dt);
    relabel();
}

void Replay::record() {
    const float dt = world().time().frame_s;
    if (dt <= 0) return;  // a frozen game adds nothing to the drive
    // The sum is kept in double, since small frame steps added to a large float would lose
    // precision. It also runs on while no car is found, so the first sample need not lie near
    // zero.
    clock_s_ += dt;
    if (const SceneObject* car = platform::find_player_car(world())) tape_.add(static_cast<float>(clock_s_), pose_of(*car));
}

void Replay::Watch() {
    if (watching_) return;
    SceneObject* real = platform::find_player_car(world());
    if (tape_.empty() || !real) {
        world().log().info("REPLAY: nothing taped yet");
        return;
    }
    watching_ = true;
    paused_ = false;
    speed_ = 1;
    // Tape times are scene times, so playback begins at the first sample kept, not at 0.
    t_s_ = tape_.start_s();
    chase_placed_ = false;
    // Read before the next line overwrites it, since Close hands this value back.
    time_scale_before_ = world().time_scale();
    world().set_time_scale(0);

    // The car as it looks now, on its wheels again if a wreck took them.
    SceneObject& copy = copy_car_looks(world(), *real, CarLooks{});
    copy.set_name("ReplayCar");
    copy.set_tag("Replay");
    if (SceneObject* wheels = copy.find_child("Wheels")) wheels->set_shown(true);
    if (const auto* driven = real->get_component<platform::DrivenCar>())
        for (const std::string& name : driven->wheels)
            if (SceneObject* wheel = copy.find_child(name)) wheel->set_shown(true);
    world().attach(copy);
    car_ = ObjectRef(&copy);
    // Comes after the copying, so that the copy is taken from the car with its renderers as the
    // drive left them.
    hide_real_car(true);

    // Only objects whose own flag is on are noted and hidden; one that was already hidden stays
    // out of the list, so Close won't bring it up.
    rested_.clear();
    for (const ObjectRef& r : rest)
        if (SceneObject* o = r.get(); o && o->shown_self()) {
            rested_.push_back(r);
            o->set_shown(false);
        }
    panels_shown_.clear();
    for (const ObjectRef& r : endPanels)
        if (SceneObject* p = r.get(); p && p->shown_self()) {
            panels_shown_.push_back(r);
            p->set_shown(false);
        }
    if (SceneObject* h = hud.get()) h->set_shown(false);
    if (SceneObject* p = panel.get()) p->set_shown(true);

    // The drive's camera rests; the replay places it, starting in the view the drive had.
    view_ = View::chase;
    if (SceneObject* cam = camera.get()) {
        if (auto* views = cam->get_component<CameraViews>())
            view_ = views->view() == CameraView::hood ? View::hood : views->view() == CameraView::top ? View::top : View::chase;
        drive_camera_ = rest_drive_camera(*cam);
    }
    // Free orbit starts behind the car's first taped heading, even if another view is chosen
    // first.
    orbit_.behind(heading_of(tape_.at(t_s_).rotation, 0));
    world().log().info("REPLAY: watching " + run_time_text(tape_.duration_s() - tape_.start_s()) + " of the drive");
    // Places car and camera at once instead of waiting for the next frame. The zero frame time
    // does no harm, as the chase view snaps to its place on its first use.
    const CarPose pose = tape_.at(t_s_);
    pose_car(copy, pose);
    place_camera(pose, 0);
    relabel();
}

void Replay::Close() {
    // Without a Watch before it there is nothing noted to restore, and the saved time scale would
    // be stale.
    if (!watching_) return;
    watching_ = false;
    if (SceneObject* c = car_.get()) world().destroy(*c);
    car_ = {};
    hide_real_car(false);
    if (GhostRun* g = ghost.get()) g->follow_replay(std::nullopt);
    wake_drive_camera(drive_camera_);
    if (SceneObject* p = panel.get()) p->set_shown(false);
    if (SceneObject* h = hud.get()) h->set_shown(true);
    for (const ObjectRef& r : panels_shown_)
        if (SceneObject* p = r.get()) p->set_shown(true);
    panels_shown_.clear();
    for (const ObjectRef& r : rested_)
        if (SceneObject* o = r.get()) o->set_shown(true);
    rested_.clear();
    // A drive that was already frozen when the replay opened gets its 0 back and stays frozen.
    world().set_time_scale(time_scale_before_);
}

// Switches off the renderers and leaves the objects shown, so nothing else on the car is touched.
// The walk uses its own stack to reach every descendant. Renderers that were already off are not
// noted and therefore stay off afterwards.
void Replay::hide_real_car(bool hide) {
    if (hide) {
        car_drawn_.clear();
        SceneObject* real = platform::find_player_car(world());
        if (!real) return;
        std::vector<SceneObject*> todo{real};
        while (!todo.empty()) {
            SceneObject* o = todo.back();
            todo.pop_back();
            if (auto* r = o->get_component<MeshRenderer>(); r && r->enabled()) {
                r->set_enabled(false);
                car_drawn_.emplace_back(r);
            }
            for (SceneObject* child : o->children()) todo.push_back(child);
        }
        return;
    }
    for (const Ref<Component>& r : car_drawn_)
        if (Component* c = r.get()) c->set_enabled(true);
    car_drawn_.clear();
}

void Replay::set_speed(float s) {
    speed_ = s;
    relabel();
}

void Replay::PlayPause() {
    if (!watching_) return;
    // At the end, play starts the tape again.
    if (paused_ && t_s_ >= tape_.duration_s()) t_s_ = tape_.start_s();
    // Flipped after the rewind test, which needs the old value: a press that pauses must not
    // rewind.
    paused_ = !paused_;
    relabel();
}

void Replay::NextView() {
    // The 4 is the number of View values, so orbit (3) wraps to chase (0). A new view needs this
    // number raised.
    view_ = static_cast<View>((static_cast<int>(view_) + 1) % 4);
    // The chase yaw is not updated in the other views, so it must snap to the car instead of
    // swinging round from an old heading.
    chase_placed_ = false;
    relabel();
}

// duration_s() serves as the tape's last time, not its length. On a tape from 10 to 55 s, a step
// of 0.2 from 54.9 stops at 55 and pauses.
void Replay::advance(float dt_s) {
    t_s_ = std::min(t_s_ + dt_s, tape_.duration_s());
    if (t_s_ >= tape_.duration_s()) paused_ = true;
}

void Replay::orbit_input(float real_dt_s) {
    if (view_ == View::orbit) orbit_.steer(world().input(), real_dt_s);
}

void Replay::place_camera(const CarPose& pose, float real_dt_s) {
    SceneObject* cam = camera.get();
    if (!cam) return;
    const Vec3 pos = pose.position;
    const Vec3 fwd = pose.rotation * Vec3(0, 0, 1);
    switch (view_) {
    case View::chase: {
        const float yaw = heading_of(pose.rotation, chase_yaw_rad_);
        // Smoothing follows playback time, so the camera trails alike at each speed and stands
        // still on pause.
        const float dt = real_dt_s * (paused_ ? 0.0f : speed_);
        // Closes a share of the gap that depends on elapsed time, not on the frame count: at 1/60
        // s it is 1 - exp(-0.067), about 6.5 percent. The inner wrap takes the short way round:
        // from 3.0 to -3.0 rad the gap is +0.28, not -6.
        chase_yaw_rad_ = chase_placed_ ? wrap(chase_yaw_rad_ + wrap(yaw - chase_yaw_rad_) * (1.0f - std::exp(-kChaseSmoothing * dt))) : yaw;
        chase_placed_ = true;
        const Vec3 back(-std::sin(chase_yaw_rad_), 0, -std::cos(chase_yaw_rad_));
        const Vec3 eye = pos + Vec3(0, kChaseHeight, 0) + back * kChaseDistance;
        cam->set_position(eye);
        cam->set_rotation(look_along(pos + Vec3(0, kChaseLook, 0) - eye));
        return;
    }
    case View::hood:
        // The offset turns with the car, so the view pitches and rolls with it.
        cam->set_position(pos + pose.rotation * Vec3(0, kHoodUp, kHoodForward));
        cam->set_rotation(pose.rotation);
        return;
    case View::top: {
        Vec3 flat(fwd.x, 0, fwd.z);
        flat = glm::length(flat) > 0.1f ? glm::normalize(flat) : Vec3(0, 0, 1);
        const Vec3 eye = pos + Vec3(0, kTopUp, 0) - flat * kTopBack;
        cam->set_position(eye);
        // The heading serves as the up vector, which keeps the car's front towards the top of the
        // screen; world up would be nearly parallel to this steep view.
        cam->set_rotation(glm::quatLookAtLH(glm::normalize(pos - eye), flat));
        return;
    }
    case View::orbit:
        orbit_.place(*cam, pos + Vec3(0, kChaseLook, 0));
        return;
    }
}

void Replay::relabel() {
    const float lang = read_language_value(world().store());
    const float l = language_of(lang) == Language::none ? 2.0f : lang;  // the scene's own texts are English
    // Both times count from the first sample: at 22.3 on a tape from 10 to 55 s the label shows
    // 12.3 of 45 seconds.
    if (Label* t = timeText.get())
        t->set_text(run_time_text(t_s_ - tape_.start_s()) + " / " + run_time_text(tape_.duration_s() - tape_.start_s()));
    if (Label* t = speedText.get()) t->set_text(speed_text(speed_));
    for (auto [button, s] : {std::pair{slowButton.get(), 0.5f}, {normalButton.get(), 1.0f}, {fastButton.get(), 2.0f}})
        if (button) button->color = speed_ == s ? kChosen : kOther;
    if (Label* t = playText.get()) t->set_text(paused_ ? ">" : "II");
    if (Label* t = viewText.get()) {
        switch (view_) {
        case View::chase: t->set_text(std::string(text_in(l, "Kamera: Folgen", "Camera: Chase", "Kamera: Takip"))); break;
        case View::hood: t->set_text(std::string(text_in(l, "Kamera: Haube", "Camera: Hood", "Kamera: Kaput"))); break;
        case View::top: t->set_text(std::string(text_in(l, "Kamera: Oben", "Camera: Top", "Kamera: Üstten"))); break;
        case View::orbit: t->set_text(std::string(text_in(l, "Kamera: Frei", "Camera: Orbit", "Kamera: Serbest"))); break;
        }
    }
}

}  // namespace rm::game
