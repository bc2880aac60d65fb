#include "engine/core/app.h"

#include <cstdlib>
#include <utility>

#include "engine/engine_types.h"
#include "engine/scene/catalogue.h"
#include "engine/scene/content.h"
#include "engine/scene/type_registry.h"
#include "engine/store/settings_store.h"
#include "engine/ui/notice.h"

namespace rm {

namespace fs = std::filesystem;

fs::path default_data_dir() {
    if (const char* d = std::getenv("ROADMERE_DATA_DIR"); d && *d) return d;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return fs::path(x) / "roadmere";
    if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / ".local" / "share" / "roadmere";
    return fs::path(".roadmere");
}

App::App(AppOptions options, RegisterTypes register_types)
    : options_(std::move(options)), register_types_(std::move(register_types)) {
    log_.set_echo(options_.echo_log);
}

App::~App() { shutdown(); }

bool App::claim_data_folder(std::string& error) {
    if (folder_lock_.held()) return true;
    std::error_code ec;
    fs::create_directories(options_.data_dir, ec);
    if (ec) {
        error = "cannot create the data folder " + options_.data_dir.string() + ": " + ec.message();
        return false;
    }
    std::string why;
    switch (folder_lock_.acquire(options_.data_dir, why)) {
        case DataFolderLock::Result::held: return true;
        case DataFolderLock::Result::in_use: error = why; return false;
        case DataFolderLock::Result::failed:
            // A folder that may not be written cannot be locked either; the store finds out and
            // tells the player that nothing is saved, so nothing can be lost to a second game.
            folder_lock_warning_ = "APP: the data folder cannot be locked for this game (" + why + ")";
            return true;
    }
    return true;
}

bool App::start(std::string& error) {
    // Refused before anything is touched: the game would play on and never save a thing.
    if (std::string why = SettingsStore::why_path_unusable(options_.data_dir / "settings.db"); !why.empty()) {
        error = "the data folder " + options_.data_dir.string() + " cannot hold the settings store: " + why;
        return false;
    }
    if (!claim_data_folder(error)) return false;
    log_.open_file(options_.data_dir / "roadmere.log");
    if (!folder_lock_warning_.empty()) log_.warning(std::exchange(folder_lock_warning_, {}));

    if (!types_) {
        types_ = std::make_unique<TypeRegistry>();
        register_engine_types(*types_);
        if (register_types_) register_types_(*types_);
    }
    content_ = std::make_unique<ContentLibrary>(options_.content_dir);
    catalogue_ = std::make_unique<SceneCatalogue>();
    if (!catalogue_->load(options_.content_dir / "build.json", error)) return false;
    if (catalogue_->scenes().empty()) {
        error = "the build list names no scenes";
        return false;
    }

    store_ = std::make_unique<SettingsStore>(log_);
    store_->set_flush_interval(options_.store_flush_interval_s);
    store_->set_open_patience(options_.store_open_patience_s);
    // A frame never waits for the disk; pause and quit still wait for their flush (see teardown).
    store_->set_write_in_background(true);
    store_->open(options_.data_dir / "settings.db");

    World::Services s;
    s.log = &log_;
    s.store = store_.get();
    s.types = types_.get();
    s.scenes = catalogue_.get();
    s.content = content_.get();
    s.audio = audio;
    s.render = render;
    world_ = std::make_unique<World>(s);
    if (on_world_created) on_world_created(*this);

    const SceneInfo* first = options_.start_scene.empty() ? catalogue_->at(0) : catalogue_->find(options_.start_scene);
    if (!first) {
        error = "no scene named '" + options_.start_scene + "' in the build list";
        return false;
    }
    if (!world_->load_scene_now(*first)) {
        error = world_->last_load_error();
        return false;
    }
    tell_store_problems();
    return true;
}

void App::frame(float real_dt_s) {
    world_->run_frame(real_dt_s);
    clock_s_ += real_dt_s;
    store_->tick(clock_s_);
    tell_store_problems();
}

// Besides the log line the store has written: a notice over the scene, the latest trouble only
// (it says how things stand now).
void App::tell_store_problems() {
    std::vector<SettingsStoreProblem> problems = store_->take_problems();
    if (problems.empty() || !world_) return;
    const SettingsStoreProblem& latest = problems.back();
    show_notice(*world_, store_notice_text ? store_notice_text(latest, *store_) : "Settings: " + latest.reason,
                latest.trouble == StoreTrouble::saved_again ? 3.0f : Notice::kSeconds + 2.0f);
}

void App::pause(bool paused) {
    world_->app_pause(paused);
    // A phone may end a paused app without warning: what was set must be on disk by now.
    if (paused) store_->flush();
}

void App::teardown(bool flush) {
    if (world_) {
        if (on_world_ending) on_world_ending(*this);
        if (!flush) store_->abandon();
        world_.reset();
    }
    if (store_) {
        if (flush) store_->flush();
        store_.reset();
    }
}

void App::shutdown() { teardown(true); }

bool App::restart(std::string& error) {
    teardown(true);
    return start(error);
}

bool App::kill_and_restart(std::string& error) {
    teardown(false);
    return start(error);
}

}  // namespace rm
