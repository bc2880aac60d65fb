/*
 * Lets the player circle the car with a free camera and save pictures of the view. Open() stores
 * the drive camera's pose and puts its components to rest, on_frame() steers the orbit, and Back()
 * undoes it all. A photo takes two steps: Shoot() hides the interface and names the file, then
 * on_frame() brings the buttons back once the frame counter has moved on. open_ guards each of
 * these, so calls out of order do nothing.
 */
#include "game/menus/photo_mode.h"

#include <cstdlib>
#include <ctime>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/scene/type_registry.h"
#include "engine/store/settings_store.h"
#include "engine/ui/widgets.h"
#include "game/shell/language.h"
#include "platform/vehicle/player_car.h"

namespace rm::game {

namespace fs = std::filesystem;

fs::path photo_folder(const char* pictures, const char* home) {
#ifdef __EMSCRIPTEN__
    // In a browser the picture passes through the page's memory on its way to a download.
    (void)pictures;
    (void)home;
    return "/tmp/photos";
#else
    // An empty variable counts as unset: joined to an empty path, the folder would become a bare
    // "Roadmere" relative to the current directory.
    if (pictures && *pictures) return fs::path(pictures) / "Roadmere";
    if (home && *home) return fs::path(home) / "Pictures" / "Roadmere";
    return fs::path("Pictures") / "Roadmere";
#endif
}

fs::path photo_file(const fs::path& folder) {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    // The stamp takes 15 characters and a terminator: eight for the date, a dash and six for the
    // time.
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    const std::string base = std::string("roadmere-") + stamp;
    fs::path p = folder / (base + ".png");
    std::error_code ec;
    // A second photo within the same second gets "-2", a third "-3". With the error code overload,
    // a folder that cannot be examined makes exists() return false, which ends the loop instead of
    // throwing.
    for (int n = 2; fs::exists(p, ec); ++n) p = folder / (base + "-" + std::to_string(n) + ".png");
    return p;
}

void PhotoMode::describe(TypeBuilder<PhotoMode>& t) {
    t.field("pausePanel", &PhotoMode::pausePanel);
    t.field("hud", &PhotoMode::hud);
    t.field("bar", &PhotoMode::bar);
    t.field("camera", &PhotoMode::camera);
    t.field("openText", &PhotoMode::openText).optional();
    t.field("shootText", &PhotoMode::shootText).optional();
    t.field("backText", &PhotoMode::backText).optional();
    t.field("hintText", &PhotoMode::hintText).optional();
    t.field("savedText", &PhotoMode::savedText).optional();
    t.field("savedShowS", &PhotoMode::savedShowS).optional();
    t.op("Open", &PhotoMode::Open);
    t.op("Shoot", &PhotoMode::Shoot);
    t.op("Back", &PhotoMode::Back);
}

void PhotoMode::on_start() {
    if (SceneObject* b = bar.get()) b->set_shown(false);
    if (Label* l = savedText.get()) l->object().set_shown(false);
    apply_texts(read_language_value(world().store()), {
        {openText.get(), "Foto", "Photo", "Fotoğraf"},
        {shootText.get(), "Foto", "Photo", "Fotoğraf"},
        {backText.get(), "Zurück", "Back", "Geri"},
        {hintText.get(), "Ziehen, um die Kamera zu drehen", "Drag to turn the camera", "Kamerayı çevirmek için sürükle"},
    });
}

void PhotoMode::Open() {
    SceneObject* car = platform::find_player_car(world());
    SceneObject* cam = camera.get();
    // Tested before anything changes. Without the open_ test a second call would store the
    // orbiting camera's pose as the drive's, and Back() would restore the wrong view.
    if (open_ || !car || !cam) return;
    open_ = true;
    camera_position_ = cam->position();
    camera_rotation_ = cam->rotation();
    // The returned list is kept because Back() hands the same one to wake_drive_camera().
    drive_camera_ = rest_drive_camera(*cam);
    const Vec3 f = car->forward();
    // Heading measured from the z axis towards x: a car facing (0, 0, 1) gives 0, one facing (1,
    // 0, 0) gives a quarter turn.
    orbit_.behind(std::atan2(f.x, f.z));
    if (SceneObject* p = pausePanel.get()) p->set_shown(false);
    if (SceneObject* h = hud.get()) h->set_shown(false);
    if (SceneObject* b = bar.get()) b->set_shown(true);
    // Placed at once, without waiting for the next on_frame(). The point circled lies one unit
    // above the car's position.
    orbit_.place(*cam, car->position() + Vec3(0, 1, 0));
}

void PhotoMode::on_frame() {
    if (!open_) return;
    SceneObject* car = platform::find_player_car(world());
    SceneObject* cam = camera.get();
    // A photo asked for in frame 120 keeps the buttons hidden until on_frame() runs in frame 121
    // or later.
    if (shot_pending_ && world().time().frame > shot_frame_) {
        // The photo's frame has been drawn: the buttons come back, with the line that says so.
        shot_pending_ = false;
        if (SceneObject* b = bar.get()) b->set_shown(true);
        if (Label* l = savedText.get()) l->object().set_shown(true);
        // Counted in real time, because game time may stand still here. With the default of 3, a
        // line shown at 50 s is hidden once the clock passes 53 s.
        saved_until_s_ = world().time().real_s + savedShowS;
    }
    orbit_.steer(world().input(), world().time().real_frame_s);
    if (car && cam) orbit_.place(*cam, car->position() + Vec3(0, 1, 0));
    if (Label* l = savedText.get(); l && l->object().shown_self() && world().time().real_s > saved_until_s_)
        l->object().set_shown(false);
}

void PhotoMode::Shoot() {
    // One photo at a time: another press before the frame is drawn would replace last_photo_ and
    // move shot_frame_.
    if (!open_ || shot_pending_) return;
    last_photo_ = photo_file(photo_folder(std::getenv("XDG_PICTURES_DIR"), std::getenv("HOME")));
    // The frame of the photo is drawn without the interface.
    if (SceneObject* b = bar.get()) b->set_shown(false);
    // The line from an earlier photo may still be up, and would otherwise be in this picture.
    if (Label* l = savedText.get()) l->object().set_shown(false);
    shot_pending_ = true;
    shot_frame_ = world().time().frame;
    if (world().picture_hook) {
        world().picture_hook(last_photo_.string());
    } else {
        world().log().info("PHOTO: no window to take it from; it would be saved as " + last_photo_.string());
    }
    if (Label* l = savedText.get()) {
        const float lang = read_language_value(world().store());
        const float shown_lang = language_of(lang) == Language::none ? 2.0f : lang;  // the scene's own texts are English
        // Written while the label is hidden, so it stays out of the picture; on_frame() shows it
        // together with the buttons.
        l->set_text(std::string(text_in(shown_lang, "Gespeichert: ", "Saved: ", "Kaydedildi: ")) + last_photo_.filename().string());
    }
}

void PhotoMode::Back() {
    if (!open_) return;
    open_ = false;
    // Drops a photo still waiting for its frame, so that a later Open() does not start by
    // announcing it.
    shot_pending_ = false;
    if (SceneObject* cam = camera.get()) {
        // The pose goes back before the camera's components wake, so they carry on from where the
        // drive left off.
        cam->set_position(camera_position_);
        cam->set_rotation(camera_rotation_);
    }
    wake_drive_camera(drive_camera_);
    if (SceneObject* b = bar.get()) b->set_shown(false);
    if (SceneObject* h = hud.get()) h->set_shown(true);
    if (SceneObject* p = pausePanel.get()) p->set_shown(true);
}

}  // namespace rm::game
