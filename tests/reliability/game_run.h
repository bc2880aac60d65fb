#pragma once
// The whole game, headless, on the real content, in a data folder of its own, with a way to write a
// player's progress into its store and to read back every key the game keeps (the catalogue of
// keys: settings, coins, cars, customisation).
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/scene/content.h"
#include "engine/core/app.h"
#include "engine/scene/catalogue.h"
#include "engine/store/settings_store.h"
#include "game/game_types.h"
#include "support/test_world.h"

namespace rm::test {

// A stored value with its type; floats compare bit for bit (a NaN equals itself).
struct Stored {
    enum class Type { absent, integer, number, text } type = Type::absent;
    int i = 0;
    float f = 0;
    std::string s;
    static Stored of(int v) { return {Type::integer, v, 0, {}}; }
    static Stored of(float v) { return {Type::number, 0, v, {}}; }
    static Stored of(std::string v) { return {Type::text, 0, 0, std::move(v)}; }
    bool operator==(const Stored& o) const {
        return type == o.type && i == o.i && std::bit_cast<std::uint32_t>(f) == std::bit_cast<std::uint32_t>(o.f) &&
               s == o.s;
    }
};
using Snapshot = std::map<std::string, Stored>;

// Every key the game reads or writes, with the type it is meant to have.
inline const std::vector<std::pair<std::string, Stored::Type>>& game_keys() {
    using T = Stored::Type;
    static const std::vector<std::pair<std::string, T>> keys = [] {
        std::vector<std::pair<std::string, T>> k = {
            {"dilDeger", T::number},      {"MusicOn", T::integer},      {"CarSoundOn", T::integer},
            {"Quality", T::integer},      {"Coins", T::number},         {"Spoiler", T::number},
            {"jant", T::number},          {"Plate_Text", T::text},      {"selectedItem0", T::integer},
        };
        for (const char* paint : {"RedSlider", "GreenSlider", "BlueSlider", "GlossSlider", "Metalliclider"}) {
            k.push_back({paint, T::number});
            k.push_back({std::string(paint) + "1", T::number});
        }
        for (const char* car : {"Sprinter", "Bulldog", "Comet", "Mamba", "Phantom", "Atlas", "Tundra", "Vortex"})
            k.push_back({car, T::integer});
        return k;
    }();
    return keys;
}

inline Stored read_key(const SettingsStore& store, const std::string& key) {
    using ValueType = SettingsStore::ValueType;
    const auto type = store.type_of(key);
    if (!type) return {};
    if (*type == ValueType::int32) return Stored::of(store.get_int(key));
    if (*type == ValueType::float32) return Stored::of(store.get_float(key));
    return Stored::of(store.get_text(key));
}

inline Snapshot snapshot(const SettingsStore& store) {
    Snapshot s;
    for (const auto& [key, type] : game_keys()) s[key] = read_key(store, key);
    return s;
}

// A player some way into the game: coins, three cars, a chosen car, settings and a customised car.
inline void write_progress(SettingsStore& store) {
    store.set_float("dilDeger", 2.0f);
    store.set_int("MusicOn", 1);
    store.set_int("CarSoundOn", 1);
    store.set_int("Quality", 3);
    store.set_float("Coins", 4321.5f);
    store.set_float("Spoiler", 2.0f);
    store.set_float("jant", 3.0f);
    store.set_text("Plate_Text", "34 RM 34");
    store.set_int("selectedItem0", 1);
    const float paint[] = {0.8f, 0.1f, 0.2f, 0.6f, 0.4f};
    const char* names[] = {"RedSlider", "GreenSlider", "BlueSlider", "GlossSlider", "Metalliclider"};
    for (int i = 0; i < 5; ++i) {
        store.set_float(names[i], paint[i]);
        store.set_float(std::string(names[i]) + "1", paint[4 - i]);
    }
    for (const char* car : {"Sprinter", "Bulldog", "Comet"}) store.set_int(car, 1);
}

class GameRun {
public:
    explicit GameRun(const std::string& start_scene = "") {
        AppOptions options;
        options.data_dir = data_.path();
        options.content_dir = RM_SOURCE_CONTENT_DIR;
        options.start_scene = start_scene;
        options.echo_log = false;
        app_ = std::make_unique<App>(options, game::register_game_types);
    }
    // Writes progress into the store file before the game starts, as an earlier run would have.
    template <class F>
    void before_start(F&& write) {
        Log log;
        log.set_echo(false);
        SettingsStore store(log);
        store.open(data_.path() / "settings.db");
        write(store);
    }
    bool start(std::string& error) { return app_->start(error); }
    App& app() { return *app_; }
    World& world() { return app_->world(); }
    SettingsStore& store() { return app_->store(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) app_->frame(1.0f / 60.0f);
    }
    // Loads build index INDEX as the game does (after a frame); false with the reason on failure.
    bool load(int index, std::string& error) {
        world().load_scene(index);
        frames(1);
        if (!world().last_load_error().empty() || world().active_scene().build_index != index) {
            error = "build index " + std::to_string(index) + " did not load: " + world().last_load_error();
            return false;
        }
        return true;
    }
    int scene_count() { return static_cast<int>(world().catalogue().scenes().size()); }

private:
    TempDir data_;
    std::unique_ptr<App> app_;
};

}  // namespace rm::test
