#pragma once
// The running game, as one object: the log, the settings store in the player's data folder, the
// content folder with its build list, the type registry and the World. It starts the game at build
// index 0 (or a named scene), runs frames, passes on the app's pause notification, and can tear
// everything down and start again — cleanly (flush first) or as after a crash (no flush).
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/data_folder_lock.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace rm {

class SettingsStore;
struct SettingsStoreProblem;
class TypeRegistry;
class SceneCatalogue;
class ContentLibrary;

struct AppOptions {
    std::filesystem::path data_dir;     // where the store and the log live
    std::filesystem::path content_dir;  // scenes, templates, build list
    std::string start_scene;            // empty: build index 0
    bool echo_log = true;               // log lines to stderr too
    double store_flush_interval_s = 1.0;
    double store_open_patience_s = 3.0;  // how long a store file another program holds is waited for
};

class App {
public:
    using RegisterTypes = std::function<void(TypeRegistry&)>;
    App(AppOptions options, RegisterTypes register_types);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Takes the data folder for this game (creating it if needed): false with a line for the
    // player when another running game has it. start() does this itself; call it earlier to know
    // before anything else is set up. The folder stays taken until the App is destroyed.
    bool claim_data_folder(std::string& error);

    // Opens the store, reads the build list, makes the World and loads the first scene. False with
    // a one-line reason when the game cannot start (no build list, a start scene that fails to load).
    bool start(std::string& error);
    // One frame of REAL_DT seconds; the store flushes itself when it is due.
    void frame(float real_dt_s);
    // The app goes to the background (true) or comes back (false). Going away flushes the store.
    void pause(bool paused);
    // Flush, tear down, reopen the store from disk, start again at the first scene.
    bool restart(std::string& error);
    // As restart, but without the flush: whatever was not yet on disk is lost, as in a crash.
    bool kill_and_restart(std::string& error);
    // Ends the game: components end, the store flushes and closes.
    void shutdown();

    bool running() const { return world_ != nullptr; }
    World& world() { return *world_; }
    SettingsStore& store() { return *store_; }
    Log& log() { return log_; }
    TypeRegistry& types() { return *types_; }
    const AppOptions& options() const { return options_; }
    // Seconds of real time the app has run, over restarts (the store's flush clock).
    double clock_s() const { return clock_s_; }

    // Runs each time a World is made, before the first scene loads: backends and platform
    // services attach here.
    std::function<void(App&)> on_world_created;
    // Runs before a World is torn down.
    std::function<void(App&)> on_world_ending;
    // The line a notice shows the player when the store cannot read or write their progress
    // (by default the store's own words); the game puts it in the player's language.
    std::function<std::string(const SettingsStoreProblem&, const SettingsStore&)> store_notice_text;

private:
    void teardown(bool flush);
    void tell_store_problems();

    DataFolderLock folder_lock_;  // first in, last out: held until everything else has closed
    std::string folder_lock_warning_;
    AppOptions options_;
    RegisterTypes register_types_;
    Log log_;
    std::unique_ptr<TypeRegistry> types_;
    std::unique_ptr<SceneCatalogue> catalogue_;
    std::unique_ptr<ContentLibrary> content_;
    std::unique_ptr<SettingsStore> store_;
    std::unique_ptr<World> world_;
    double clock_s_ = 0;

public:
    // Services the World is made with, beyond the ones the App owns (set before start()).
    AudioBackend* audio = nullptr;
    RenderBackend* render = nullptr;
};

// The player's data folder: $ROADMERE_DATA_DIR, else $XDG_DATA_HOME/roadmere, else
// ~/.local/share/roadmere.
std::filesystem::path default_data_dir();

}  // namespace rm
