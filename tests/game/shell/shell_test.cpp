// The shell's components: the music that lives across loads, the persistent marker, scene loads
// from buttons and trigger volumes, the car reposition, and the language procedure.
#include <gtest/gtest.h>

#include "engine/audio/sound_source.h"
#include "engine/render/quality.h"
#include "game/shell/language.h"
#include "game/shell/scene_shell.h"
#include "support/test_world.h"

namespace rm::test {
namespace {

const char* kMusicScene = R"({"objects": [
    {"name": "Music", "components": [
        {"type": "SoundSource", "clip": "music", "loop": true, "play_on_start": true},
        {"type": "MenuMusic"}]},
    {"name": "Keeper", "components": [{"type": "PevoDontDestroy"}]},
    {"name": "Canvas", "components": [{"type": "UiScaler"}]}]})";

class ShellTest : public WorldFixture {};

TEST_F(ShellTest, MusicSurvivesReloadsAndItsCopiesRemoveThemselves) {
    scene("Hub", kMusicScene);
    scene("Other", R"({"objects": [{"name": "Plain"}]})");
    make_world();
    load("Hub");
    frames(1);
    auto* music = at("Music").get_component<SoundSource>();
    ASSERT_TRUE(music->playing());
    for (const char* next : {"Other", "Hub", "Hub"}) {
        load(next);
        frames(1);
    }
    EXPECT_EQ(world->find_all<game::MenuMusic>().size(), 1u);
    EXPECT_EQ(world->find_all<game::PevoDontDestroy>().size(), 1u);
    EXPECT_EQ(at("Music").get_component<SoundSource>(), music) << "the first music component lives on";
    EXPECT_EQ(music->play_count(), 1u) << "the clip never restarts";
}

TEST_F(ShellTest, EverySceneLoadAppliesTheMusicVolumeAndTheQualityLevel) {
    scene("Hub", kMusicScene);
    make_world();
    load("Hub");
    EXPECT_EQ(world->quality().level(), 0) << "an absent Quality reads as level 0";
    store->set_int("MusicOn", 0);
    store->set_int("Quality", 3);
    load("Hub");
    auto* music = at("Music").get_component<SoundSource>();
    EXPECT_EQ(music->volume, 0.0f);
    EXPECT_EQ(world->quality().level(), 3);
    EXPECT_TRUE(logged("Canvas")) << "the object with the interface scaler is named in the log";
}

TEST_F(ShellTest, ApplyingTheMusicSettingBringsBackASwitchedOffSource) {
    // A time-up switches every sound source off; the next load must not leave the music silent.
    scene("Hub", kMusicScene);
    make_world();
    load("Hub");
    frames(1);
    auto* music = at("Music").get_component<SoundSource>();
    music->set_enabled(false);
    EXPECT_FALSE(music->playing());
    load("Hub");
    EXPECT_TRUE(music->enabled());
    EXPECT_TRUE(music->playing());
}

TEST_F(ShellTest, OpenSceneShowsTheIndicatorWithTheRequestAndLoadsAfterTheFrame) {
    scene("Hub", R"({"objects": [
        {"name": "Loading", "components": [{"type": "RectLayout"}]},
        {"name": "Nav", "components": [{"type": "OpenScene", "Logiin": "Loading"}]}]})");
    scene("Garage", R"({"objects": []})");
    make_world();
    load("Hub");
    frames(1);
    EXPECT_FALSE(at("Loading").shown_self()) << "hidden when the component starts";
    at("Nav").get_component<game::OpenScene>()->openScene("Garage");
    EXPECT_TRUE(at("Loading").shown_self());
    EXPECT_EQ(world->active_scene().name, "Hub");
    frames(1);
    EXPECT_EQ(world->active_scene().name, "Garage");
}

TEST_F(ShellTest, LanguageValuesPickByExactEquality) {
    struct Case {
        float value;
        const char* shown;
    };
    const Case cases[] = {{1.0f, "Fahren"}, {2.0f, "Drive"}, {3.0f, "Sür"}, {0.0f, "built"},
                          {1.5f, "built"},  {3.0000002f, "built"}, {-1.0f, "built"}};
    make_world();
    SceneObject& o = world->create_object("label");
    world->attach(o);
    auto& label = o.add_component<Label>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        label.text = "built";
        game::apply_texts(c.value, {{&label, "Fahren", "Drive", "Sür"}});
        EXPECT_EQ(label.text, c.shown);
    }
}

}  // namespace
}  // namespace rm::test
