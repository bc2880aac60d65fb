// The shell's components: the music that lives across loads, the persistent marker, scene loads
// from buttons and trigger volumes, the car reposition, and the language procedure.
#include <gtest/gtest.h>

#include "engine/audio/sound_source.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/quality.h"
#include "game/shell/language.h"
#include "game/shell/scene_shell.h"
#include "support/test_world.h"

namespace rm::test {
namespace {

// Music and Keeper carry the components that persist across loads, so loading this scene again
// creates a second copy of each. Canvas is there for its scaler, whose object name one test looks
// for in the log.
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
    // This pointer is kept across the loads below and compared at the end, to tell the surviving
    // original from a copy with the same name.
    auto* music = at("Music").get_component<SoundSource>();
    ASSERT_TRUE(music->playing());
    // "Other" has no music of its own, so it shows that the first object survives a load. The two
    // visits to "Hub" each bring a new copy, and the frame after each load gives that copy time to
    // remove itself.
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
    // No frame has run yet, so the level must come from the load itself.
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
    // Disabling the source stops playback as well, so the load has two things to restore: the
    // enabled flag and the playing clip.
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
    // The indicator is built visible. It is hidden by the component's start, which needs the frame
    // above.
    EXPECT_FALSE(at("Loading").shown_self()) << "hidden when the component starts";
    at("Nav").get_component<game::OpenScene>()->openScene("Garage");
    EXPECT_TRUE(at("Loading").shown_self());
    // The request shows the indicator at once but leaves the old scene active, so the player can
    // see it before the load takes over.
    EXPECT_EQ(world->active_scene().name, "Hub");
    frames(1);
    EXPECT_EQ(world->active_scene().name, "Garage");
}

// A ball dropped into a trigger volume that carries an OpenScene.
std::string trigger_scene(bool on) {
    // The gate reaches from -2 to 2 in height, and the ball's lowest point starts at 3 - 0.5 =
    // 2.5. It therefore begins outside and has to fall half a unit, which makes the contact a
    // genuine enter event.
    return std::string(R"({"objects": [
        {"name": "Loading"},
        {"name": "Gate", "position": [0, 0, 0], "components": [
            {"type": "BoxCollider", "isTrigger": true, "size": [4, 4, 4]},
            {"type": "OpenScene", "Scene": "Garage", "Logiin": "Loading", "OnTrigger": )") +
           (on ? "true" : "false") + R"(}]},
        {"name": "Ball", "position": [0, 3, 0], "components": [
            {"type": "SphereCollider", "radius": 0.5}, {"type": "RigidBody", "mass": 1}]}]})";
}

TEST_F(ShellTest, OpenSceneTriggerLoadsOnlyWhenSwitchedOn) {
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        // Each round registers "Track" with different content, so it starts from an empty
        // catalogue. The world of the previous round is already gone by then, thanks to the reset
        // at the end of the loop.
        catalogue = SceneCatalogue();
        scene("Track", trigger_scene(on));
        scene("Garage", R"({"objects": []})");
        make_world();
        load("Track");
        frames(60);
        // Without this check the switched-off case would also pass if the ball had simply missed
        // the gate.
        EXPECT_GT(world->physics().trigger_enters_delivered(), 0u) << "the ball must have fallen in";
        EXPECT_EQ(world->active_scene().name, on ? "Garage" : "Track");
        world.reset();
    }
}

TEST_F(ShellTest, RepositionKeepsHeadingAndSpeed) {
    // The car is turned by 90 degrees so that a lost heading would show, and gravity is off so
    // that falling does not disturb the speed and position compared later.
    scene("Road", R"({"objects": [
        {"name": "Spawn", "position": [50, 2, -20]},
        {"name": "Car", "position": [0, 1, 0], "rotation": [0, 90, 0], "components": [
            {"type": "BoxCollider", "size": [2, 1, 4]}, {"type": "RigidBody", "mass": 1000, "useGravity": false}]},
        {"name": "Fixer", "components": [{"type": "refresh", "araba": "Car", "spawnl": "Spawn"}]}]})");
    make_world();
    load("Road");
    auto* body = at("Car").get_component<RigidBody>();
    body->set_velocity({0, 0, 12});
    frames(2);
    const Quat heading = at("Car").rotation();
    at("Fixer").get_component<game::refresh>()->refreshle();
    // The move is visible at once, before any physics step. The frame that follows then checks
    // that the simulation carries on from the new place and does not put the car back.
    EXPECT_EQ(at("Car").position(), Vec3(50, 2, -20));
    frames(1);
    EXPECT_NEAR(body->velocity().z, 12.0f, 0.5f) << "the car keeps its speed";
    // A quaternion and its negative describe the same rotation, so the dot product may be 1 or -1
    // for an unchanged heading; the absolute value accepts both.
    EXPECT_NEAR(std::abs(glm::dot(at("Car").rotation(), heading)), 1.0f, 1e-3f) << "and its heading";
    EXPECT_NEAR(at("Car").position().x, 50.0f, 0.5f);
}

TEST_F(ShellTest, LanguageValuesPickByExactEquality) {
    struct Case {
        float value;
        const char* shown;
    };
    // 3.0000002f is the next float above 3, so even the smallest possible difference must leave
    // the label alone.
    const Case cases[] = {{1.0f, "Fahren"}, {2.0f, "Drive"}, {3.0f, "Sür"}, {0.0f, "built"},
                          {1.5f, "built"},  {3.0000002f, "built"}, {-1.0f, "built"}};
    make_world();
    SceneObject& o = world->create_object("label");
    world->attach(o);
    auto& label = o.add_component<Label>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // One label serves all cases, so it is reset each time; otherwise a value that matches
        // nothing would still show the text of an earlier case.
        label.text = "built";
        game::apply_texts(c.value, {{&label, "Fahren", "Drive", "Sür"}});
        EXPECT_EQ(label.text, c.shown);
    }
}

}  // namespace
}  // namespace rm::test
