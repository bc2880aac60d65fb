// The browser build's side of the page (see web_app.h); the page's side is web/src/pre.js.
#ifdef __EMSCRIPTEN__

#include "platform/web/web_app.h"

#include <emscripten.h>

#include <algorithm>
#include <deque>
#include <limits>
#include <memory>
#include <string>

#include "engine/core/app.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/tilt.h"
#include "engine/render/quality.h"
#include "engine/store/settings_store.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/widgets.h"
#include "platform/notify/notifications_host.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/web/data_watch.h"

namespace rm::platform::web {

namespace {

// Calls into the page.
EM_JS(void, page_started, (void* game), { Module.roadmereStarted(game); });
EM_JS(void, page_failed, (const char* why), { Module.roadmereFailed(UTF8ToString(why)); });
EM_JS(void, page_frame, (int frame, int build_index), { Module.roadmereFrame(frame, build_index); });
EM_JS(void, page_sync, (), { Module.roadmereSync(); });
EM_JS(void, page_want_text, (int on), { Module.roadmereWantText(!!on); });
EM_JS(int, page_notify, (const char* title, const char* message),
      { return Module.roadmereNotify(UTF8ToString(title), UTF8ToString(message)) ? 1 : 0; });
EM_JS(void, page_remind_at, (double due_ms), { Module.roadmereRemindAt(due_ms); });
EM_JS(void, page_quality, (int level), { if (Module.onQuality) Module.onQuality(level); });
EM_JS(void, page_vibrate, (int ms), { if (navigator.vibrate) navigator.vibrate(ms); });
EM_JS(int, page_can_vibrate, (), { return typeof navigator.vibrate === 'function' ? 1 : 0; });
// SDL counts a touch screen only once a finger has touched it; the page knows at once, so that the
// first drive's hints already speak of tapping.
EM_JS(int, page_has_touch_screen, (), { return ('ontouchstart' in window) || navigator.maxTouchPoints > 0 ? 1 : 0; });
EM_JS(int, page_is_phone, (), { return typeof window.roadmereIsPhone === 'function' && window.roadmereIsPhone() ? 1 : 0; });

// Due reminders go to the browser: a system notification where the player allowed them, else a
// note in the page that stays until it is closed.
class PageNotifier final : public notify::NotificationSink {
public:
    bool show(const notify::Notification& n, Log& log) override {
        const bool by_browser = page_notify(n.title.c_str(), n.message.c_str()) != 0;
        log.info(std::string("NOTIFY: shown ") + (by_browser ? "by the browser: " : "in the page: ") + n.title);
        return true;
    }
};

// What the page's typing box sent, in order, for the frames to come: text typed and backspaces.
// A backspace is a key press, and a key goes down once a frame, so each backspace takes a frame of
// its own; text that follows waits for it.
struct Typing {
    struct Step {
        bool backspace = false;
        std::string text;
    };
    std::deque<Step> steps;
};

struct Game {
    explicit Game(App& a)
        : app(a),
          // What the page keeps in IndexedDB when it changes: the store, the reminders, and the
          // ghosts of the checkpoint runs' best drives and of the drift lot's best session (files
          // of their own beside the store).
          watch({a.options().data_dir / "settings.db", a.options().data_dir / "notifications.json",
                 a.options().data_dir / "ghosts" / "PointGunduz.ghost",
                 a.options().data_dir / "ghosts" / "PointGece.ghost",
                 a.options().data_dir / "ghosts" / "Drif.ghost"}) {}
    App& app;
    DataWatch watch;
    std::shared_ptr<PageNotifier> notifier = std::make_shared<PageNotifier>();
    Typing typing;
    double last_ms = 0;
    double frame_work_ms = 0;  // time spent in the game's frames, all together (for the benchmark)
    int frames = 0;
    bool hidden = false;
    bool text_wanted = false;
    unsigned quality_changes = ~0u;
    // What the page reports between frames, for each World the app makes.
    rm::Vec4 safe_insets{0, 0, 0, 0};
    rm::TiltReading tilt;
};

// The pause button of a drive, when the drive is running and its pause panel is not up: pressed
// for the player who turned away from the game.
rm::Button* drive_pause_button(World& w) {
    SceneObject* button = w.find_path("Canvas/Hud/PauseButton");
    SceneObject* panel = w.find_path("Canvas/PausePanel");
    if (!button || !button->shown() || !panel || panel->shown() || w.time_scale() == 0) return nullptr;
    auto* b = button->get_component<rm::Button>();
    return b && b->interactable ? b : nullptr;
}

// The typing box's keys reach the engine with the window's own events, after the frame's pump.
void deliver_typing(Typing& t, Input& input) {
    if (t.steps.empty()) return;
    if (t.steps.front().backspace) {
        input.key_down("backspace");
        input.key_up("backspace");
        t.steps.pop_front();
        return;
    }
    while (!t.steps.empty() && !t.steps.front().backspace) {
        input.type_text(t.steps.front().text);
        t.steps.pop_front();
    }
}

// The next due reminder, as a page timer: the frames stop while the page is out of sight, the
// page's timers do not.
void arm_reminder(Game& g) {
    double due_s = std::numeric_limits<double>::infinity();
    if (const auto* n = notify::find_local_notifications(g.app.world()))
        for (const auto& p : n->pending()) due_s = std::min(due_s, p.due_s);
    page_remind_at(due_s == std::numeric_limits<double>::infinity() ? -1.0 : due_s * 1000.0);
}

void step(void* arg) {
    Game& g = *static_cast<Game*>(arg);
    const double now = emscripten_get_now();
    // A long stall (a scene load, a page that was away) is not played as one huge step.
    const float dt = g.frames == 0 ? 1.0f / 60.0f : std::clamp(static_cast<float>((now - g.last_ms) / 1000.0), 0.0f, 0.1f);
    g.last_ms = now;
    const bool was_dirty = g.app.store().dirty();
    if (g.app.world().quality().changes() != g.quality_changes) {
        // Each level draws at its own pixel ratio (web/page/page.js).
        g.quality_changes = g.app.world().quality().changes();
        page_quality(g.app.world().quality().level());
    }
    g.app.frame(dt);
    ++g.frames;
    g.frame_work_ms += emscripten_get_now() - now;
    // A store that flushed this frame, or a data file written some other way: into IndexedDB.
    const bool flushed = was_dirty && !g.app.store().dirty();
    if (g.watch.changed() || flushed) page_sync();
    const bool wanted = g.app.world().ui().focused_field() != nullptr;
    if (wanted != g.text_wanted) {
        g.text_wanted = wanted;
        page_want_text(wanted);
    }
    page_frame(g.frames, g.app.world().active_scene().build_index);
}

Game& game(void* handle) { return *static_cast<Game*>(handle); }

}  // namespace

int run(App& app, std::string& error) {
    // Lives as long as the page: the browser calls back into it after this function has gone.
    auto* g = new Game(app);
    auto created = app.on_world_created;
    app.on_world_created = [created, g](App& a) {
        if (created) created(a);
        World& w = a.world();
        // A phone draws each quality level as much as a phone carries (engine/render/quality.h).
        w.quality().set_phone(page_is_phone() != 0);
        const bool touch_screen = page_has_touch_screen() != 0;
        notify::local_notifications(w, {nullptr, g->notifier});
        auto pump = w.before_frame_hook;
        w.before_frame_hook = [pump, g, &w, touch_screen] {
            if (pump) pump();
            if (touch_screen) w.input().touch_device = true;
            deliver_typing(g->typing, w.input());
            w.input().safe_insets_px = g->safe_insets;
            w.input().tilt = g->tilt;
        };
        if (page_can_vibrate()) w.input().vibrate = [](int ms) { page_vibrate(ms); };
    };
    if (!app.start(error)) {
        page_failed(error.c_str());
        return 1;
    }
    page_started(g);
    page_sync();  // the store file as it was opened (a fresh one on the first visit)
    g->last_ms = emscripten_get_now();
    emscripten_set_main_loop_arg(step, g, 0, true);
    return 0;  // not reached: the page runs the frames from here on
}

}  // namespace rm::platform::web

// The page's calls into the game, with the handle it got when the game started.
extern "C" {

// The page went out of sight (1) or came back (0): the app's pause notification.
EMSCRIPTEN_KEEPALIVE void rm_web_page_hidden(void* handle, int hidden) {
    using namespace rm::platform::web;
    Game& g = game(handle);
    if ((hidden != 0) == g.hidden) return;
    g.hidden = hidden != 0;
    // A drive waits in its pause panel, frozen, for the player to come back: the page's frames
    // stop while it is away, but the car would roll on from where it was.
    if (g.hidden)
        if (rm::Button* b = drive_pause_button(g.app.world())) b->click();
    g.app.log().info(g.hidden ? "APP: to the background (page hidden)" : "APP: back in the foreground (page shown)");
    g.app.pause(g.hidden);
    if (g.hidden) arm_reminder(g);
    else page_remind_at(-1.0);  // the frames deliver what falls due from now on
    page_sync();
    g.last_ms = emscripten_get_now();
}

// The player turned the phone upright or left the page during a drive: as the pause button.
EMSCRIPTEN_KEEPALIVE void rm_web_pause_drive(void* handle) {
    if (rm::Button* b = rm::platform::web::drive_pause_button(rm::platform::web::game(handle).app.world())) b->click();
}
// How fast the game's time runs (0: frozen, as in the pause panel).
EMSCRIPTEN_KEEPALIVE float rm_web_time_scale(void* handle) { return rm::platform::web::game(handle).app.world().time_scale(); }
// Whether a drive is on (its pause button is shown).
EMSCRIPTEN_KEEPALIVE int rm_web_in_drive(void* handle) {
    const rm::SceneObject* o = rm::platform::web::game(handle).app.world().find_path("Canvas/Hud/PauseButton");
    return o && o->shown() ? 1 : 0;
}
// The player's car's steering now, -1 (full left) .. 1 (full right); 0 without a car.
EMSCRIPTEN_KEEPALIVE float rm_web_steer(void* handle) {
    const auto* car = rm::platform::web::game(handle).app.world().find_first<rm::platform::VehicleController>();
    if (!car) return 0;
    return car->physics().steer_angle_rad() / std::max(1e-3f, glm::radians(car->maxSteerAngle_deg));
}
// Every text a shown label shows now, one a line (what the player can read on the screen).
EMSCRIPTEN_KEEPALIVE const char* rm_web_shown_texts(void* handle) {
    static std::string all;  // the caller reads it at once
    all.clear();
    rm::platform::web::game(handle).app.world().each_object(
        [&](rm::SceneObject& o) {
            if (!o.shown()) return;
            if (const auto* l = o.get_component<rm::Label>(); l && !l->text.empty()) all += l->text + "\n";
        },
        false);
    return all.c_str();
}
// The browser's safe areas, in drawable pixels in from each edge.
EMSCRIPTEN_KEEPALIVE void rm_web_safe_area(void* handle, float left, float top, float right, float bottom) {
    rm::platform::web::game(handle).safe_insets = {left, top, right, bottom};
}
// The device's orientation (degrees; the screen's orientation angle), or 0 0 0 with KNOWN 0.
EMSCRIPTEN_KEEPALIVE void rm_web_tilt(void* handle, int known, float beta, float gamma, int screen_angle) {
    auto& t = rm::platform::web::game(handle).tilt;
    t = known ? rm::tilt_from_orientation(beta, gamma, screen_angle) : rm::TiltReading{};
}

// A page timer found a reminder due.
EMSCRIPTEN_KEEPALIVE void rm_web_deliver_due(void* handle) {
    using namespace rm::platform::web;
    Game& g = game(handle);
    if (auto* n = rm::platform::notify::find_local_notifications(g.app.world())) n->deliver_due();
    if (g.hidden) arm_reminder(g);
    page_sync();
}

// Typing from the page's text box, for the focused field.
EMSCRIPTEN_KEEPALIVE void rm_web_type(void* handle, const char* utf8) {
    rm::platform::web::game(handle).typing.steps.push_back({false, utf8});
}
EMSCRIPTEN_KEEPALIVE void rm_web_backspace(void* handle) { rm::platform::web::game(handle).typing.steps.push_back({true, {}}); }

// Whether a press at X, Y (drawable pixels) lands on a text field: the page then focuses its
// typing box at once, while the touch still counts as the player's gesture (a phone shows its
// keyboard only then).
EMSCRIPTEN_KEEPALIVE int rm_web_text_field_at(void* handle, float x, float y) {
    rm::World& w = rm::platform::web::game(handle).app.world();
    const rm::SceneObject* o = w.ui().hit({x, y});
    return o && o->get_component<rm::TextInput>() ? 1 : 0;
}

// What the page, its test and its benchmark read of the game.
EMSCRIPTEN_KEEPALIVE const char* rm_web_scene(void* handle) {
    return rm::platform::web::game(handle).app.world().active_scene().name.c_str();
}
EMSCRIPTEN_KEEPALIVE int rm_web_frames(void* handle) { return rm::platform::web::game(handle).frames; }
// Milliseconds spent in the game's frames so far (simulation and drawing calls, without the
// browser's own work between frames).
EMSCRIPTEN_KEEPALIVE double rm_web_frame_work_ms(void* handle) { return rm::platform::web::game(handle).frame_work_ms; }
// The rectangle of a shown object's widget in drawable pixels (OUT: x, y, width, height); 0 when
// there is no such shown object.
EMSCRIPTEN_KEEPALIVE int rm_web_rect(void* handle, const char* path, float* out) {
    rm::World& w = rm::platform::web::game(handle).app.world();
    const rm::SceneObject* o = w.find_path(path);
    if (!o || !o->shown()) return 0;
    const rm::Rect r = w.ui().rect_of(*o);
    out[0] = r.min.x;
    out[1] = r.min.y;
    out[2] = r.size().x;
    out[3] = r.size().y;
    return 1;
}
// The text a shown label or text field shows; nullptr when there is no such shown object.
EMSCRIPTEN_KEEPALIVE const char* rm_web_text(void* handle, const char* path) {
    const rm::SceneObject* o = rm::platform::web::game(handle).app.world().find_path(path);
    if (!o || !o->shown()) return nullptr;
    if (const auto* l = o->get_component<rm::Label>()) return l->text.c_str();
    if (const auto* f = o->get_component<rm::TextInput>()) return f->text().c_str();
    return nullptr;
}
// The path of the first shown object whose path ends in TAIL ("Plate/Field" finds
// "car_sprinter/Customisation/Sections/Plate/Field"); empty when there is none.
EMSCRIPTEN_KEEPALIVE const char* rm_web_find(void* handle, const char* tail) {
    static std::string found;  // the caller reads it at once
    found.clear();
    const std::string want = std::string("/") + tail;
    rm::platform::web::game(handle).app.world().each_object(
        [&](rm::SceneObject& o) {
            if (!found.empty()) return;
            std::string path = o.name();
            for (const rm::SceneObject* p = o.parent(); p; p = p->parent()) path = p->name() + "/" + path;
            if (("/" + path).ends_with(want)) found = path;
        },
        false);
    return found.c_str();
}
// Reminders scheduled and not yet shown.
EMSCRIPTEN_KEEPALIVE int rm_web_pending_reminders(void* handle) {
    const auto* n = rm::platform::notify::find_local_notifications(rm::platform::web::game(handle).app.world());
    return n ? static_cast<int>(n->pending().size()) : 0;
}
EMSCRIPTEN_KEEPALIVE void rm_web_load_scene(void* handle, const char* name) {
    rm::platform::web::game(handle).app.world().load_scene(name);
}

// The settings store, as the game's own components use it.
EMSCRIPTEN_KEEPALIVE float rm_web_get_float(void* handle, const char* key) {
    return rm::platform::web::game(handle).app.store().get_float(key);
}
EMSCRIPTEN_KEEPALIVE int rm_web_get_int(void* handle, const char* key) {
    return rm::platform::web::game(handle).app.store().get_int(key);
}
EMSCRIPTEN_KEEPALIVE void rm_web_set_float(void* handle, const char* key, float value) {
    rm::platform::web::game(handle).app.store().set_float(key, value);
}
EMSCRIPTEN_KEEPALIVE void rm_web_set_int(void* handle, const char* key, int value) {
    rm::platform::web::game(handle).app.store().set_int(key, value);
}
// Whether the store holds changes not yet in its file.
EMSCRIPTEN_KEEPALIVE int rm_web_store_dirty(void* handle) { return rm::platform::web::game(handle).app.store().dirty() ? 1 : 0; }

}  // extern "C"

#endif  // __EMSCRIPTEN__
