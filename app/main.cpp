// roadmere: the game's program. Reads the command line, picks the backends and starts the game: in
// a window when there is a display, else the demo drive played headless.
#include <sys/resource.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/memory_use.h"
#include "engine/input/input.h"
#include "engine/render/environment.h"
#include "engine/render/frame_governor.h"
#include "engine/render/quality.h"
#include "engine/scenario/scenario.h"
#include "engine/scene/content.h"
#include "engine/ui/notice.h"
#include "engine/ui/widgets.h"
#include "game/game_types.h"
#include "game/shell/store_notice.h"

#ifdef RM_HAS_WINDOW
#include <GLES3/gl3.h>
#include <SDL.h>

#include "engine/audio/openal/al_audio.h"
#include "engine/audio/sdl/sdl_audio.h"
#include "engine/input/sdl/sdl_input.h"
#include "engine/input/sdl/sdl_tilt.h"
#include "engine/render/gles3/gl_renderer.h"
#include "engine/render/gles3/gl_window.h"
#include "engine/ui/ui_system.h"
#endif
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "platform/web/web_app.h"
#endif

#ifdef __EMSCRIPTEN__
// A photo just saved in the page's memory: the page offers it as a download, if it has said how.
EM_JS(void, page_photo, (const char* path), {
    if (typeof Module.roadmerePhoto === 'function') Module.roadmerePhoto(UTF8ToString(path));
});
#endif

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
const Clock::time_point g_started = Clock::now();

const char* kUsage =
    "usage: roadmere [options]\n"
    "  (no options)       play in a window; without a display, play the demo drive headless\n"
    "  --headless         run without a window (no drawing, no sound)\n"
    "  --window           use the window even for a scenario (needs a display)\n"
    "  --data-dir DIR     keep the settings store and the log in DIR\n"
    "                     (default: $ROADMERE_DATA_DIR, else $XDG_DATA_HOME/roadmere,\n"
    "                     else ~/.local/share/roadmere)\n"
    "  --content-dir DIR  read scenes and templates from DIR\n"
    "  --scene NAME       start in scene NAME instead of build index 0\n"
    "  --frames N         run N frames, then quit (headless: as fast as possible)\n"
    "  --scenario FILE    play a scenario file and check it (headless unless --window); without\n"
    "                     --data-dir a fresh empty store in a temporary folder is used\n"
    "  --demo             play the demo drive headless and print what happens\n"
    "  --width W, --height H   window size in pixels (default 1280 x 720)\n"
    "  --fullscreen       start fullscreen (F11 switches)\n"
    "  --no-vsync         do not wait for the display between frames\n"
    "  --screenshot FILE  save frame N (--screenshot-frame N, default 30) as a PNG, then quit\n"
    "  --screenshot-dir DIR   where a scenario's 'screenshot NAME' commands save (default: .)\n"
    "  --report-startup   print when the first frame has been drawn\n"
    "  --quiet            keep log lines out of the terminal (they still go to the log file)\n"
    "  --help             show this and quit\n";

volatile std::sig_atomic_t g_stop = 0;
void on_signal(int) { g_stop = 1; }

struct Options {
    bool headless = false;
    bool window = false;
    bool demo = false;
    bool quiet = false;
    fs::path data_dir;
    fs::path content_dir;
    std::string scene;
    long long frames = -1;
    std::string scenario;
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    std::string screenshot;
    long long screenshot_frame = 30;
    fs::path screenshot_dir = ".";
    bool report_startup = false;
    bool any = false;  // some option was given
};

bool whole_number(const std::string& v, long long min, long long& out) {
    char* end = nullptr;
    errno = 0;
    out = std::strtoll(v.c_str(), &end, 10);
    // Past the range strtoll gives its largest number: --frames would run for ever.
    return !v.empty() && end && !*end && errno != ERANGE && out >= min;
}

// What the options ask for together, and values no option takes. An empty folder name would
// quietly mean the current folder or, for --data-dir, the player's own data folder.
bool options_agree(const Options& o, const std::vector<std::string>& args, std::string& error) {
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i].rfind("--", 0) == 0 && args[i] != "--help" && args[i + 1].empty()) {
            error = args[i] + " needs a value that is not empty";
            return false;
        }
    if (!o.screenshot.empty() && (o.headless || o.demo || (!o.scenario.empty() && !o.window))) {
        error = "--screenshot saves a drawn frame and needs the window: leave out --headless and --demo "
                "(or add --window to a --scenario run)";
        return false;
    }
    return true;
}

bool parse_args(int argc, char** argv, Options& o, std::string& error) {
    std::vector<std::string> a(argv + 1, argv + argc);
    o.any = !a.empty();
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto value = [&](std::string& out) {
            if (i + 1 >= a.size()) {
                error = a[i] + " needs a value";
                return false;
            }
            out = a[++i];
            return true;
        };
        auto number = [&](long long min, long long& out) {
            std::string v;
            if (!value(v)) return false;
            if (!whole_number(v, min, out)) {
                error = a[i - 1] + " needs a whole number from " + std::to_string(min) + " to " +
                        std::to_string(LLONG_MAX);
                return false;
            }
            return true;
        };
        std::string v;
        long long n = 0;
        if (a[i] == "--help" || a[i] == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else if (a[i] == "--headless") {
            o.headless = true;
        } else if (a[i] == "--window") {
            o.window = true;
        } else if (a[i] == "--demo") {
            o.demo = true;
        } else if (a[i] == "--quiet") {
            o.quiet = true;
        } else if (a[i] == "--data-dir") {
            if (!value(v)) return false;
            o.data_dir = v;
        } else if (a[i] == "--content-dir") {
            if (!value(v)) return false;
            o.content_dir = v;
        } else if (a[i] == "--scene") {
            if (!value(o.scene)) return false;
        } else if (a[i] == "--frames") {
            if (!number(0, o.frames)) return false;
        } else if (a[i] == "--scenario") {
            if (!value(o.scenario)) return false;
        } else if (a[i] == "--width" || a[i] == "--height") {
            if (!number(64, n)) return false;
            (a[i - 1] == "--width" ? o.width : o.height) = static_cast<int>(std::min(n, 16384LL));
        } else if (a[i] == "--fullscreen") {
            o.fullscreen = true;
        } else if (a[i] == "--no-vsync") {
            o.vsync = false;
        } else if (a[i] == "--screenshot") {
            if (!value(o.screenshot)) return false;
        } else if (a[i] == "--screenshot-frame") {
            if (!number(1, o.screenshot_frame)) return false;
        } else if (a[i] == "--screenshot-dir") {
            if (!value(v)) return false;
            o.screenshot_dir = v;
        } else if (a[i] == "--report-startup") {
            o.report_startup = true;
        } else {
            error = "unknown option '" + a[i] + "' (see --help)";
            return false;
        }
    }
    if (o.headless && o.window) {
        error = "--headless and --window exclude each other";
        return false;
    }
    return options_agree(o, a, error);
}


// Commands every scenario may use beyond the runner's own: for the demo's printout, and to set
// the quality level the way the options screen does.
void add_program_commands(rm::ScenarioRunner& runner) {
    runner.add_command("say", [](rm::ScenarioRunner& r, const rm::ScenarioLine& line, std::string& error) {
        if (line.words.size() != 2) {
            error = "say needs one quoted text";
            return false;
        }
        r.print(line.words[1]);
        return true;
    });
    // What a player sees of the interface: the texts on screen and the buttons to press.
    runner.add_command("describe", [](rm::ScenarioRunner& r, const rm::ScenarioLine&, std::string&) {
        std::string texts, buttons;
        r.world().each_object(
            [&](rm::SceneObject& o) {
                if (auto* l = o.get_component<rm::Label>(); l && l->active() && !l->text.empty())
                    texts += (texts.empty() ? "" : " | ") + l->text;
                if (auto* b = o.get_component<rm::Button>(); b && b->active() && b->interactable)
                    buttons += (buttons.empty() ? "" : ", ") + o.name();
            },
            false);
        r.print("  on screen: " + (texts.empty() ? std::string("(no text)") : texts));
        r.print("  buttons:   " + (buttons.empty() ? std::string("(none)") : buttons));
        return true;
    });
    runner.add_command("quality", [](rm::ScenarioRunner& r, const rm::ScenarioLine& line, std::string& error) {
        long long n = 0;
        if (line.words.size() != 2 || !whole_number(line.words[1], 0, n) || n > 5) {
            error = "quality needs a level from 0 to 5";
            return false;
        }
        r.world().quality().set_level(static_cast<int>(n));
        return true;
    });
    // The weather of the scene, as a mode menu's choice of conditions would set it.
    runner.add_command("condition", [](rm::ScenarioRunner& r, const rm::ScenarioLine& line, std::string& error) {
        if (line.words.size() != 2) {
            error = "condition needs one of day, night, snow, rain";
            return false;
        }
        auto* env = r.world().find_first<rm::Environment>();
        if (!env) {
            error = "the scene has no Environment";
            return false;
        }
        env->set_condition(line.words[1]);
        return true;
    });
    runner.add_command("expect value", [](rm::ScenarioRunner& r, const rm::ScenarioLine& line, std::string& error) {
        if (line.words.size() != 4) {
            error = "usage: expect value PATH V";
            return false;
        }
        rm::SceneObject* o = r.object_at(line.words[2], error);
        if (!o) return false;
        auto* s = o->get_component<rm::Slider>();
        if (!s) {
            error = "'" + line.words[2] + "' is not a slider";
            return false;
        }
        return rm::ScenarioRunner::float_matches(line.words[3], s->value(), error);
    });
    runner.add_command("memory", [](rm::ScenarioRunner& r, const rm::ScenarioLine&, std::string&) {
        char line[96];
        std::snprintf(line, sizeof line, "memory: %.1f MB resident", rm::resident_memory_mb());
        r.print(line);
        return true;
    });
}

int run_scenario(rm::App& app, const std::string& file, const char* prefix,
                 const std::function<void(rm::ScenarioRunner&)>& more_commands = {}) {
    rm::ScenarioRunner runner(app);
    runner.print = [prefix](const std::string& s) {
        std::printf("%s: %s\n", prefix, s.c_str());
        std::fflush(stdout);
    };
    rm::game::add_game_scenario_commands(runner);
    add_program_commands(runner);
    if (more_commands) more_commands(runner);
    std::string error;
    if (!runner.run_file(file, error)) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s failed: %s\n", prefix, error.c_str());
        return 1;
    }
    std::printf("%s: %s: %d checks passed\n", prefix, file.c_str(), runner.checks_passed());
    return 0;
}

// A fresh data folder that goes away with the run (scenarios and the demo never touch the
// player's own store).
struct TempDataDir {
    fs::path path;
    bool make() {
        std::string tmpl = (fs::temp_directory_path() / "roadmere-run-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) return false;
        path = tmpl;
        return true;
    }
    ~TempDataDir() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

void run_headless_frames(rm::App& app, long long frames) {
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    const float dt = 1.0f / 60.0f;
    const bool paced = frames < 0;
    auto next = Clock::now();
    for (long long f = 0; !g_stop && (frames < 0 || f < frames); ++f) {
        app.frame(dt);
        if (paced) {
            next += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next);
        }
    }
}

// Whether the game is here for a player (not a scenario, a screenshot or a count of frames).
bool for_a_player(const Options& o) { return o.scenario.empty() && o.screenshot.empty() && o.frames < 0 && !o.demo; }

void say_in_own_window(const Options& o, rm::Log& log, const fs::path& content, const std::string& text);

// A second game on a data folder in use would lose one game's changes to the other's: it says so
// and ends before it touches the store (in a window too, when a player started it with one: a
// message box, or the game's own window where the system has no way to show one).
bool claim_data_folder(rm::App& app, bool windowed, const Options& o, const fs::path& content) {
    std::string error;
    if (app.claim_data_folder(error)) return true;
    std::fprintf(stderr, "roadmere: %s\n", error.c_str());
#ifdef RM_HAS_WINDOW
    if (windowed && for_a_player(o) &&
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "Roadmere", error.c_str(), nullptr) != 0)
        say_in_own_window(o, app.log(), content, error);
#else
    (void)windowed;
    (void)o;
    (void)content;
#endif
    return false;
}

#ifdef RM_HAS_WINDOW

double ms_since_start() { return std::chrono::duration<double, std::milli>(Clock::now() - g_started).count(); }

// Processor time this process has used, all its threads (the software renderer's among them).
double cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Why there is no display to open a window on, or empty if there seems to be one.
std::string why_no_display() {
    const char* forced = std::getenv("SDL_VIDEODRIVER");
#if defined(__linux__) && !defined(__ANDROID__)
    const char* x = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    if (!(forced && *forced) && !(x && *x) && !(wl && *wl)) return "neither DISPLAY nor WAYLAND_DISPLAY is set";
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return std::string("SDL cannot start its video: ") + SDL_GetError();
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    // SDL falls back to drawing nowhere when it finds no display; that is no window for a player.
    if ((driver == "offscreen" || driver == "dummy") && !(forced && *forced)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return "SDL found no display (only its '" + driver + "' driver)";
    }
    return {};
}

// The game's window and everything that goes with it: drawing, sound, SDL input and the app's
// background and foreground notifications.
struct Windowed {
    rm::GlWindow window;
    rm::GlRenderer renderer;
    rm::AlAudio audio;        // positional sound through OpenAL
    rm::SdlAudio sdl_audio;   // SDL's own mixer, where OpenAL finds no device
    rm::SdlInput input;
    rm::SdlTilt tilt;
    rm::App* app = nullptr;
    bool quit = false;
    bool background = false;
    bool minimised = false;
    long long frames_drawn = 0;
    std::string screenshot;  // saved with the next frame drawn
    std::string photo;       // the player's photo, saved with the next frame drawn
    std::string screenshot_error;
    bool screenshot_saved = false;
    bool report_startup = false;
    // Dynamic resolution while playing; off for scenario runs, whose pictures must not vary.
    rm::FrameGovernor governor;
    bool govern = false;
    int governed_build = -1;
    Clock::time_point frame_began{}, last_drawn{};

    explicit Windowed(rm::Log& log) : renderer(log), audio(log), sdl_audio(log) {}

    bool open(const Options& o, std::string& error) {
        rm::WindowOptions wo;
        wo.width = o.width;
        wo.height = o.height;
        wo.fullscreen = o.fullscreen;
        wo.vsync = o.vsync && o.scenario.empty();
        if (!window.open(wo, error)) return false;
        if (!renderer.init(window.sdl(), window.gl_context(), error)) return false;
        if (!audio.open()) sdl_audio.open();
        return true;
    }

    // Every World the app makes is hooked up to the window.
    void attach(rm::App& a) {
        app = &a;
        a.audio = audio.is_open() ? static_cast<rm::AudioBackend*>(&audio) : &sdl_audio;
        a.render = &renderer;
        a.on_world_created = [this](rm::App& ap) {
            rm::World& w = ap.world();
            w.before_frame_hook = [this, &w] { pump(w); };
            w.draw_hook = [this, &w] { draw(w); };
            w.picture_hook = [this](const std::string& file) { photo = file; };
            w.input().screen_px = window.drawable_px();
        };
        a.on_world_ending = [this](rm::App&) {
            audio.forget_all();
            sdl_audio.forget_all();
        };
    }

    void pump(rm::World& w) {
        frame_began = Clock::now();
        const rm::WindowHappenings h = input.pump(w.input(), window.sdl());
        quit = quit || h.quit;
        if (h.toggle_fullscreen) window.toggle_fullscreen();
        if (h.minimised != minimised) {
            minimised = h.minimised;
            audio.set_paused(minimised);
            sdl_audio.set_paused(minimised);
        }
#ifndef __EMSCRIPTEN__  // in a browser the page's visibility is the pause notification (platform/web)
        if (h.background != background) {
            background = h.background;
            w.log().info(background ? "APP: to the background" : "APP: back in the foreground");
            app->pause(background);
        }
#endif
        input.read_gamepad(w.input());
        tilt.read(w.input(), window.sdl());
        input.want_text(w.ui().focused_field() != nullptr);
    }

    void save_photo(rm::World& w);

    void draw(rm::World& w) {
        audio.sync(w);
        sdl_audio.sync(w);
        if (minimised) return;
        renderer.set_screen(window.drawable_px());
        if (govern) {
            renderer.set_view_scale(governor.scale());
            renderer.set_view_reach(governor.reach());
        }
        renderer.draw(w);
        if (!screenshot.empty()) {
            screenshot_saved = window.save_png(screenshot, screenshot_error);
            screenshot.clear();
        }
        if (!photo.empty()) save_photo(w);
        const auto presenting = Clock::now();
        window.present();
        if (govern) govern_frame(w, presenting);
        if (++frames_drawn == 1 && report_startup) {
            std::printf("roadmere: first frame of '%s' drawn %.0f ms after start\n", w.active_scene().name.c_str(),
                        ms_since_start());
            std::fflush(stdout);
        }
    }

    // Tells the governor what this frame cost: on a desktop the CPU's time without the wait for
    // the display; in a browser, which draws in a process of its own, the time between frames.
    void govern_frame(rm::World& w, Clock::time_point presenting) {
        governor.follow(w.quality().current());
        const auto now = Clock::now();
        auto ms = [](auto d) { return std::chrono::duration<float, std::milli>(d).count(); };
#ifdef __EMSCRIPTEN__
        (void)presenting;
        const float cost = ms(now - last_drawn);
#else
        const float cost = ms(presenting - frame_began) + (window.paced() ? 0.0f : ms(now - presenting));
#endif
        last_drawn = now;
        if (w.active_scene().build_index != governed_build) {
            governed_build = w.active_scene().build_index;  // a scene load is no steady cost
            governor.restart();
        } else {
            const float before = governor.scale(), reached = governor.reach();
            governor.add_frame(cost);
            auto percent = [](float f) { return std::to_string(static_cast<int>(std::lround(f * 100))); };
            if (governor.scale() != before || governor.reach() != reached)
                w.log().debug("RENDER: the governor draws the 3D scene at " + percent(governor.scale()) +
                              "% of the window" +
                              (governor.reach() < 1.0f ? ", " + percent(governor.reach()) + "% of the level's distance" : ""));
        }
    }
};

void Windowed::save_photo(rm::World& w) {
    std::error_code ec;
    fs::create_directories(fs::path(photo).parent_path(), ec);
    std::string error;
    if (window.save_png(photo, error)) {
        w.log().info("PHOTO: saved " + photo);
#ifdef __EMSCRIPTEN__
        // The page offers the picture as a download, if it has said how (Module.roadmerePhoto).
        page_photo(photo.c_str());
#endif
    } else {
        w.log().warning("PHOTO: " + error + (ec ? " (" + ec.message() + ")" : std::string()));
    }
    photo.clear();
}

// The words of "sdl finger [ID] down|move|up X Y" or "... PATH": finger 1 unless an id is given;
// PATH touches the middle of that shown object's widget.
bool finger_words(rm::ScenarioRunner& r, const std::vector<std::string>& w, long long& finger, std::string& how,
                  float& x, float& y) {
    std::size_t i = 2;
    finger = 1;
    if (w.size() > i && !w[i].empty() && std::isdigit(static_cast<unsigned char>(w[i][0])))
        if (!whole_number(w[i++], 0, finger)) return false;
    if (w.size() <= i) return false;
    how = w[i++];
    if (how != "down" && how != "move" && how != "up") return false;
    if (w.size() == i + 2) return rm::ScenarioRunner::parse_float(w[i], x) && rm::ScenarioRunner::parse_float(w[i + 1], y);
    const rm::SceneObject* o = w.size() == i + 1 ? r.world().find_path(w[i]) : nullptr;
    if (!o || !o->shown()) return false;
    const rm::Vec2 at = r.world().ui().rect_of(*o).center();
    x = at.x;
    y = at.y;
    return true;
}

// The game's window with TEXT over it, for some seconds or until the player closes it; nothing of
// the game is started.
void say_in_own_window(const Options& o, rm::Log& log, const fs::path& content, const std::string& text) {
    Windowed win(log);
    std::string error;
    if (!win.open(o, error)) return;
    rm::ContentLibrary library(content);
    rm::World::Services services;
    services.log = &log;
    services.content = &library;
    services.render = &win.renderer;
    rm::World world(services);
    world.input().screen_px = win.window.drawable_px();
    rm::show_notice(world, text, 3600.0f);
    bool closed = false;
    world.before_frame_hook = [&] {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            closed = closed || e.type == SDL_QUIT ||
                     (e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_ESCAPE);
        world.input().screen_px = win.window.drawable_px();
    };
    world.draw_hook = [&] {
        win.renderer.set_screen(win.window.drawable_px());
        win.renderer.draw(world);
        win.window.present();
    };
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (!closed && !g_stop && Clock::now() < until) {
        world.run_frame(1.0f / 30.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(33));
    }
}

void add_window_commands(rm::ScenarioRunner& runner, Windowed& win, const fs::path& dir) {
    runner.add_command("screenshot", [&win, dir](rm::ScenarioRunner& r, const rm::ScenarioLine& line, std::string& error) {
        if (line.words.size() != 2) {
            error = "screenshot needs a name";
            return false;
        }
        std::error_code ec;
        fs::create_directories(dir, ec);
        win.screenshot = (dir / (line.words[1] + ".png")).string();
        const std::string file = win.screenshot;
        r.run_frames(1);
        if (!win.screenshot_saved) {
            error = win.screenshot_error.empty() ? "nothing was drawn" : win.screenshot_error;
            return false;
        }
        r.print("screenshot " + file);
        return true;
    });
    runner.add_command("window", [&win](rm::ScenarioRunner& r, const rm::ScenarioLine& line, std::string& error) {
        long long w = 0, h = 0;
        if (line.words.size() != 3 || !whole_number(line.words[1], 64, w) || !whole_number(line.words[2], 64, h)) {
            error = "window needs a width and a height in pixels";
            return false;
        }
        SDL_SetWindowSize(win.window.sdl(), static_cast<int>(w), static_cast<int>(h));
        r.run_frames(2);
        return true;
    });
    // The 3D scene drawn at PERCENT of the window's width and height (never more than the quality
    // level draws), as the frame-rate governor draws it on a machine that falls behind.
    runner.add_command("scale", [&win](rm::ScenarioRunner& r, const rm::ScenarioLine& line, std::string& error) {
        long long percent = 0;
        if (line.words.size() != 2 || !whole_number(line.words[1], 10, percent) || percent > 100) {
            error = "scale needs a percentage from 10 to 100";
            return false;
        }
        win.renderer.set_view_scale(static_cast<float>(percent) / 100.0f);
        r.run_frames(2);
        return true;
    });
    // SDL events as the window system would send them, so that a run under Xvfb goes through the
    // same way in as a player's mouse, finger and keyboard.
    runner.add_command("sdl", [&win](rm::ScenarioRunner& r, const rm::ScenarioLine& line, std::string& error) {
        const auto& w = line.words;
        SDL_Event e{};
        const Uint32 id = SDL_GetWindowID(win.window.sdl());
        auto xy = [&](std::size_t at, float& x, float& y) {
            return w.size() > at + 1 && rm::ScenarioRunner::parse_float(w[at], x) &&
                   rm::ScenarioRunner::parse_float(w[at + 1], y);
        };
        float x = 0, y = 0;
        long long finger = 1;
        std::string how;
        const std::string kind = w.size() > 1 ? w[1] : "";
        const std::string act = w.size() > 2 ? w[2] : "";
        if (kind == "mouse" && xy(3, x, y)) {
            if (act == "move") {
                e.type = SDL_MOUSEMOTION;
                e.motion.windowID = id;
                e.motion.x = static_cast<Sint32>(x);
                e.motion.y = static_cast<Sint32>(y);
            } else {
                e.type = act == "down" ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
                e.button.windowID = id;
                e.button.button = SDL_BUTTON_LEFT;
                e.button.x = static_cast<Sint32>(x);
                e.button.y = static_cast<Sint32>(y);
            }
        } else if (kind == "finger" && finger_words(r, w, finger, how, x, y)) {
            const rm::Vec2 px = win.window.drawable_px();
            e.type = how == "down" ? SDL_FINGERDOWN : how == "move" ? SDL_FINGERMOTION : SDL_FINGERUP;
            e.tfinger.touchId = 1;
            e.tfinger.fingerId = finger;
            e.tfinger.windowID = id;
            e.tfinger.x = x / px.x;
            e.tfinger.y = y / px.y;
        } else if (kind == "key" && w.size() == 4) {
            std::string name = w[2];
            std::replace(name.begin(), name.end(), '_', ' ');
            e.type = w[3] == "up" ? SDL_KEYUP : SDL_KEYDOWN;
            e.key.windowID = id;
            e.key.keysym.scancode = SDL_GetScancodeFromName(name.c_str());
            if (e.key.keysym.scancode == SDL_SCANCODE_UNKNOWN) {
                error = "no key named '" + w[2] + "'";
                return false;
            }
        } else if (kind == "text" && w.size() == 3 && w[2].size() < sizeof(e.text.text)) {
            e.type = SDL_TEXTINPUT;
            e.text.windowID = id;
            std::copy(w[2].begin(), w[2].end(), e.text.text);
        } else if (kind == "window" && w.size() == 3) {
            e.type = SDL_WINDOWEVENT;
            e.window.windowID = id;
            if (act == "minimise") e.window.event = SDL_WINDOWEVENT_MINIMIZED;
            else if (act == "restore") e.window.event = SDL_WINDOWEVENT_RESTORED;
            else if (act == "blur") e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
            else if (act == "focus") e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
            else e.type = 0;
        }
        if (!e.type) {
            error = "usage: sdl mouse down|move|up X Y | sdl finger [ID] down|move|up X Y|PATH (shown) | "
                    "sdl key NAME down|up | sdl text \"TEXT\" | sdl window minimise|restore|blur|focus";
            return false;
        }
        SDL_PushEvent(&e);
        r.run_frames(1);
        return true;
    });
    // What the last frame was drawn with: the 3D scene's pixels, antialiasing samples and the
    // shadow map's size (0: none), as the quality level set them.
    runner.add_command("expect render", [&win](rm::ScenarioRunner&, const rm::ScenarioLine& line, std::string& error) {
        if (line.words.size() != 5) {
            error = "usage: expect render WxH MSAA SHADOW_PX";
            return false;
        }
        const auto& st = win.renderer.stats();
        const std::string found = std::to_string(st.target_w) + "x" + std::to_string(st.target_h) + " " +
                                  std::to_string(st.msaa) + " " + std::to_string(st.shadow_px);
        const std::string wanted = line.words[2] + " " + line.words[3] + " " + line.words[4];
        if (found == wanted) return true;
        error = "expected render " + wanted + ", found " + found;
        return false;
    });
    // Frames per second over N drawn frames, with the quality level's settings.
    runner.add_command("fps", [&win](rm::ScenarioRunner& r, const rm::ScenarioLine& line, std::string& error) {
        long long n = 0;
        if (line.words.size() != 2 || !whole_number(line.words[1], 1, n)) {
            error = "fps needs a number of frames";
            return false;
        }
        const double cpu0 = cpu_seconds();
        const auto t0 = Clock::now();
        r.run_frames(static_cast<int>(n));
        glFinish();
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        const double cpu_ms = (cpu_seconds() - cpu0) * 1000.0 / static_cast<double>(n);
        const auto& st = win.renderer.stats();
        const auto& q = r.world().quality();
        char text[320];
        std::snprintf(text, sizeof text,
                      "fps: %.1f at quality %d (%s): scene %dx%d, msaa %d, shadows %d px, %d meshes, %d triangles, %d draws, "
                      "%d particles, %d tyre marks; %.1f ms of processor time a frame, all threads",
                      static_cast<double>(n) / s, q.level(), q.current().name.c_str(), st.target_w, st.target_h, st.msaa,
                      st.shadow_px, st.meshes, st.triangles, st.draw_calls, st.particles, st.marks, cpu_ms);
        r.print(text);
        return true;
    });
}

// Quitting the game (closing the window, or the system asking it to end) is the strongest form of
// leaving it: the app's pause notification runs, once, so that the store flushes and the return
// reminder is scheduled, as when a phone sends the game to the background.
void leave_on_quit(Windowed& win, rm::App& app) {
    if (!(win.quit || g_stop) || win.background || !app.running()) return;
    win.background = true;
    app.log().info("APP: quitting: leaving the game");
    app.pause(true);
}

int run_windowed(const Options& opt, Windowed& win, rm::App& app) {
    std::string error;
    win.attach(app);
    win.report_startup = opt.report_startup;
#ifdef __EMSCRIPTEN__
    win.govern = true;
    // A phone's browser: 30 frames a second or more. The governor lowers the scale once frames run
    // 10% over its target, below 29 a second for a target of 32; a frame rate the display holds
    // at 30 (every other refresh) is left alone.
    win.governor.set_target_ms(1000.0f / 32.0f);
    // A phone's GPU, or the CPU drawing for it, runs short of geometry as well as of pixels: with
    // the scene at its fewest pixels, the governor may draw down to 60% as far.
    win.governor.set_reach_floor(0.6f);
    return rm::platform::web::run(app, error);  // the page runs the frames from here on
#endif
    if (!app.start(error)) {
        std::fprintf(stderr, "roadmere: cannot start: %s\n", error.c_str());
        return 1;
    }
    if (!opt.scenario.empty())
        return run_scenario(app, opt.scenario, "scenario",
                            [&](rm::ScenarioRunner& r) { add_window_commands(r, win, opt.screenshot_dir); });

    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    auto last = Clock::now();
    // Frames are paced by the display where it waits for us; where it does not (or says it does
    // and does not, as a virtual display may), by sleeping to its refresh rate.
    SDL_DisplayMode mode{};
    const int hz = SDL_GetWindowDisplayMode(win.window.sdl(), &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
    const auto frame_time = std::chrono::microseconds(1000000 / std::clamp(hz, 30, 240));
    win.govern = true;
    win.governor.set_target_ms(1000.0f / static_cast<float>(std::clamp(hz, 30, 240)));
    auto next = last + frame_time;
    const long long shot_at = opt.screenshot.empty() ? -1 : opt.screenshot_frame;
    for (long long f = 0; !win.quit && !g_stop; ++f) {
        if (opt.frames >= 0 && f >= opt.frames) break;
        if (win.minimised) {
            // Nothing to draw and nobody to play for: wait for the window to come back.
            SDL_WaitEventTimeout(nullptr, 100);
            win.pump(app.world());
            last = Clock::now();
            next = last + frame_time;
            continue;
        }
        const auto now = Clock::now();
        // A long stall (a scene load, a dragged window) is not played as one huge step.
        const float dt = std::clamp(std::chrono::duration<float>(now - last).count(), 0.0f, 0.1f);
        last = now;
        if (f + 1 == shot_at) win.screenshot = opt.screenshot;
        app.frame(f == 0 ? 1.0f / 60.0f : dt);
        if (f + 1 == shot_at) {
            if (!win.screenshot_saved) {
                std::fprintf(stderr, "roadmere: screenshot: %s\n", win.screenshot_error.c_str());
                return 1;
            }
            std::printf("roadmere: saved frame %lld as %s\n", shot_at, opt.screenshot.c_str());
            break;
        }
        if (opt.vsync) {
            std::this_thread::sleep_until(next);
            next = std::max(next + frame_time, Clock::now());
        }
    }
    leave_on_quit(win, app);
    return 0;
}

#endif  // RM_HAS_WINDOW

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    std::string error;
    if (!parse_args(argc, argv, opt, error)) {
        std::fprintf(stderr, "roadmere: %s\n", error.c_str());
        return 2;
    }

    // Where the game goes: a window if there is a display (and one was not declined), else the
    // headless game; with no options and no display that is the demo drive.
    bool windowed = !opt.headless && !opt.demo && (opt.scenario.empty() || opt.window);
    std::string no_display;
#ifdef RM_HAS_WINDOW
    if (windowed) no_display = why_no_display();
#else
    if (windowed) no_display = "this build has no window (configured with RM_WINDOW=OFF)";
#endif
    if (windowed && !no_display.empty()) {
        windowed = false;
        if (opt.window || !opt.screenshot.empty()) {
            std::fprintf(stderr, "roadmere: cannot open a window: %s\n", no_display.c_str());
            return 1;
        }
        const bool demo = opt.scene.empty() && opt.frames < 0;
        std::fprintf(stderr, "roadmere: no window: %s; %s\n", no_display.c_str(),
                     demo ? "playing the demo drive headless instead" : "running headless");
        if (demo) opt.demo = true;
    }

    const fs::path content = rm::ContentLibrary::locate(opt.content_dir, argv[0]);
    TempDataDir temp;
    rm::AppOptions ao;
    if (!opt.data_dir.empty()) {
        ao.data_dir = opt.data_dir;
    } else if (!opt.scenario.empty() || opt.demo) {
        if (!temp.make()) {
            std::fprintf(stderr, "roadmere: cannot make a temporary data folder\n");
            return 1;
        }
        ao.data_dir = temp.path;
    } else {
        ao.data_dir = rm::default_data_dir();
    }
    ao.content_dir = content;
    ao.start_scene = opt.scene;
    // The demo prints what happens itself; scenario runs keep the log for their checks.
    ao.echo_log = !opt.quiet && opt.scenario.empty() && !opt.demo;

    int rc = 0;
    {
        rm::App app(ao, rm::game::register_game_types);
        if (!claim_data_folder(app, windowed, opt, content)) return 1;
        app.store_notice_text = rm::game::store_notice_text;
#ifdef RM_HAS_WINDOW
        std::unique_ptr<Windowed> win;
        if (windowed) {
            win = std::make_unique<Windowed>(app.log());
            if (!win->open(opt, error)) {
                std::fprintf(stderr, "roadmere: cannot open a window: %s\n", error.c_str());
                return 1;
            }
            rc = run_windowed(opt, *win, app);
            app.shutdown();
            win.reset();
            SDL_Quit();
            return rc;
        }
#endif
        if (!app.start(error)) {
            std::fprintf(stderr, "roadmere: cannot start: %s\n", error.c_str());
            rc = 1;
        } else if (opt.demo) {
            const fs::path drive = content / "demo" / "drive.scn";
            std::printf("demo: the road of a typical drive, played headless (%s)\n", drive.string().c_str());
            rc = run_scenario(app, drive.string(), "demo");
        } else if (!opt.scenario.empty()) {
            rc = run_scenario(app, opt.scenario, "scenario");
        } else {
            run_headless_frames(app, opt.frames);
        }
        app.shutdown();
    }
    return rc;
}
