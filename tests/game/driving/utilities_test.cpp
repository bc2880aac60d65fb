// The scene utilities: the time-scale toggle, visibility by build index, the red image, the body
// that never tips, the walking figure, the scrolling texture, and the link that hands the loaded
// car to the scene's damage rig.
#include <gtest/gtest.h>

#include "engine/core/animator.h"
#include "engine/input/input.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/widgets.h"
#include "game/driving/damage.h"
#include "game/driving/kapat.h"
#include "game/driving/scene_links.h"
#include "game/driving/scene_utilities.h"
#include "game/shell/scene_shell.h"
#include "platform/vehicle/vehicle_controller.h"
#include "support/test_world.h"

namespace rm::test {
namespace {

// Builds small scenes from JSON, runs them for a counted number of frames and reads the state the
// utilities leave behind. one_scene serves the tests for which one scene is enough; those that
// depend on the build index register several copies of one text before make_world and load them by
// name in turn. Input, time scale and component methods are then driven straight from the test,
// and tagged makes a contact that carries nothing but its tag for calling a trigger handler by
// hand.
Contact tagged(std::string_view tag) { return Contact{nullptr, nullptr, tag}; }

class UtilitiesTest : public WorldFixture {
protected:
    void one_scene(const std::string& json) {
        scene("Drive", json);
        make_world();
        load("Drive");
        // This first frame counts in the tests' sums: sixty frames are one second of game time.
        frames(1);
    }
};

TEST_F(UtilitiesTest, ThePauseToggleAndTheFreezingVolume) {
    one_scene(R"({"objects": [{"name": "Clock", "components": [{"type": "durdur"}]}]})");
    auto& clock = *at("Clock").get_component<game::durdur>();
    // The toggle stops the clock only from exactly 1; from any other value tried here, 0 or 0.5,
    // it goes to 1.
    clock.biDurLa();
    EXPECT_EQ(world->time_scale(), 0.0f);
    clock.biDurLa();
    EXPECT_EQ(world->time_scale(), 1.0f) << "twice returns to normal play";
    world->set_time_scale(0.5f);
    clock.biDurLa();
    EXPECT_EQ(world->time_scale(), 1.0f) << "slow motion goes to 1 first";
    clock.biDurLa();
    EXPECT_EQ(world->time_scale(), 0.0f);
    // From a stopped clock this sets play going again.
    clock.biMaDurLa();
    EXPECT_EQ(world->time_scale(), 1.0f);
    // The contact has null pointers, so the handler has only the tag to go by: police leaves the
    // clock running, Player stops it.
    clock.on_trigger_enter(tagged("police"));
    EXPECT_EQ(world->time_scale(), 1.0f);
    clock.on_trigger_enter(tagged("Player"));
    EXPECT_EQ(world->time_scale(), 0.0f);
}

TEST_F(UtilitiesTest, VisibilityFollowsTheBuildIndex) {
    // RefreshButton and Slider start hidden while Map, Paint and Hd start shown, so a rule that
    // did nothing would be noticed on all but Paint.
    const char* json = R"({"objects": [
        {"name": "Map"}, {"name": "RefreshButton", "shown": false},
        {"name": "Paint"}, {"name": "Slider", "shown": false}, {"name": "Hd"},
        {"name": "Rules", "components": [
            {"type": "miniMap", "miniMaps": "Map"}, {"type": "gizle", "refBtn": "RefreshButton"},
            {"type": "baslaArac", "colorize": "Paint", "renkSlider": "Slider", "hdColor": "Hd"}]}]})";
    // All ten scenes have the same text and are registered in order, so the build index is the
    // only thing that differs between them.
    for (int i = 0; i < 10; ++i) scene("S" + std::to_string(i), json);
    make_world();
    for (int index = 0; index < 10; ++index) {
        SCOPED_TRACE(index);
        load("S" + std::to_string(index));
        frames(1);
        EXPECT_EQ(at("Map").shown(), index != 1) << "the minimap is hidden in the garage only";
        // Shown at 5, 7, 8 and 9; hidden at 0 to 4 and again at 6.
        EXPECT_EQ(at("RefreshButton").shown(), index == 5 || index > 6);
        // These three come out the same at every index: the slider is brought out and Hd put away
        // wherever the scene stands in the build.
        EXPECT_TRUE(at("Paint").shown());
        EXPECT_TRUE(at("Slider").shown());
        EXPECT_FALSE(at("Hd").shown());
    }
}

TEST_F(UtilitiesTest, TheCarControllerRestsInTheGarageAndSwitchesOnCommand) {
    const char* json = R"({"objects": [{"name": "Car", "components": [
        {"type": "BoxCollider", "size": [1.8, 1, 4]}, {"type": "RigidBody"}, {"type": "VehicleController"}, {"type": "kapat"}],
        "children": [{"name": "Wheels", "children": [
            {"name": "FL", "position": [-0.8, 0, 1.3], "scale": [0.6, 0.2, 0.6]}, {"name": "FR", "position": [0.8, 0, 1.3], "scale": [0.6, 0.2, 0.6]},
            {"name": "RL", "position": [-0.8, 0, -1.3], "scale": [0.6, 0.2, 0.6]}, {"name": "RR", "position": [0.8, 0, -1.3], "scale": [0.6, 0.2, 0.6]}]}]}]})";
    for (int i = 0; i < 3; ++i) scene("S" + std::to_string(i), json);
    make_world();
    for (int index = 0; index < 3; ++index) {
        load("S" + std::to_string(index));
        frames(1);
        auto* car = at("Car").get_component<platform::VehicleController>();
        // Index 1 is the garage: the controller is on at 0, off at 1 and on again at 2.
        EXPECT_EQ(car->controller_enabled(), index != 1) << index;
    }
    // The scene still loaded is index 2, where the controller starts switched on, so kapatKontrol
    // has something to switch off.
    auto* car = at("Car").get_component<platform::VehicleController>();
    at("Car").get_component<game::kapat>()->kapatKontrol();
    EXPECT_FALSE(car->controller_enabled());
    at("Car").get_component<game::kapat>()->acKontrol();
    EXPECT_TRUE(car->controller_enabled());
}

TEST_F(UtilitiesTest, RedPaintsTheImageOnItsOwnObjectEveryFrame) {
    one_scene(R"({"objects": [
        {"name": "Other", "components": [{"type": "Image", "color": "#00ff00"}]},
        {"name": "Warning", "components": [{"type": "Image", "color": "#ffffff"}, {"type": "red", "image": "Other"}]}]})");
    auto* own = at("Warning").get_component<Image>();
    EXPECT_EQ(own->color, Color(1, 0, 0, 1));
    // Blue at half alpha stands in for another script's change: one frame later both the colour
    // and the full alpha must be back.
    own->color = Color(0, 0, 1, 0.5f);
    frames(1);
    EXPECT_EQ(own->color, Color(1, 0, 0, 1));
    // Other keeps the green it was given, though the component's image field points at it.
    EXPECT_EQ(at("Other").get_component<Image>()->color, Color(0, 1, 0, 1)) << "the configured image is not used";
}

TEST_F(UtilitiesTest, TheFirstBodyBelowNeverTips) {
    // Hidden comes before Box, so taking simply the first child would pick the wrong body. Box
    // starts with its height frozen, to show that this is dropped and not added to.
    one_scene(R"({"objects": [{"name": "Crate", "components": [{"type": "DsableRigidBody"}], "children": [
        {"name": "Hidden", "shown": false, "components": [{"type": "BoxCollider"}, {"type": "RigidBody"}]},
        {"name": "Box", "components": [{"type": "BoxCollider"}, {"type": "RigidBody", "freezePositionY": true}]}]}]})");
    auto* body = at("Crate/Box").get_component<RigidBody>();
    EXPECT_EQ(body->constraints(), Constraints::rotation_frozen()) << "the old constraints are replaced";
    EXPECT_EQ(at("Crate/Hidden").get_component<RigidBody>()->constraints(), Constraints{}) << "hidden ones are passed over";
    // Cleared by hand, the constraints return after one frame, so they are set again as the game
    // runs and not just at the start.
    body->set_constraints(Constraints{});
    frames(1);
    EXPECT_EQ(body->constraints(), Constraints::rotation_frozen());
}

TEST_F(UtilitiesTest, TheWalkingFigure) {
    one_scene(R"({"objects": [{"name": "Walker", "components": [{"type": "Animator"}, {"type": "SimpleMove"}]}]})");
    SceneObject& walker = at("Walker");
    auto* anim = walker.get_component<Animator>();
    Input& in = world->input();
    in.key_down("w");
    // One second at one unit a second. The tolerance of 0.02 leaves room for little more than one
    // frame's step of 1/60.
    frames(60);
    EXPECT_NEAR(walker.position().z, 1.0f, 0.02f) << "one unit per second along its forward axis";
    EXPECT_EQ(anim->state(), "Walking");
    // w is still held, so the two keys now pull against each other.
    in.key_down("s");
    const Vec3 before = walker.position();
    frames(10);
    EXPECT_NEAR(glm::length(walker.position() - before), 0.0f, 1e-5f) << "w and s cancel out";
    // The animation follows the keys and not the distance covered: the figure stands still and yet
    // walks.
    EXPECT_EQ(anim->state(), "Walking");
    in.key_up("w");
    in.key_up("s");
    in.key_down("a");
    frames(60);
    EXPECT_EQ(anim->state(), "Idle") << "turning alone plays the idle";
    // One second of turning at 50 degrees a second; left is negative, so x is the sine of -50
    // degrees, about -0.77.
    EXPECT_NEAR(walker.forward().x, std::sin(glm::radians(-50.0f)), 0.02f) << "50 degrees to the left";
}

TEST_F(UtilitiesTest, TheTextureScrollsWithGameTimeOnItsOwnMaterial) {
    // The materials file is written before one_scene makes the world whose renderers name Belt.
    file("materials.json", R"({"Belt": {"offsets": {"_MainTex": [0, 0]}}})");
    one_scene(R"({"objects": [
        {"name": "Belt", "components": [{"type": "MeshRenderer", "material": "Belt"}, {"type": "UvScroll"}]},
        {"name": "Twin", "components": [{"type": "MeshRenderer", "material": "Belt"}]}]})");
    frames(599);  // ten seconds of game time, the first frame included
    auto* belt = at("Belt").get_component<MeshRenderer>();
    const Vec2 at_ten = belt->material_in_use()->texture_offset("_MainTex");
    // Ten seconds at half a texture a second, backwards on both axes.
    EXPECT_NEAR(at_ten.x, -5.0f, 1e-3f);
    EXPECT_NEAR(at_ten.y, -5.0f, 1e-3f);
    // Twin names the same material and must not move, so the scrolling may touch only what Belt
    // itself draws with.
    EXPECT_EQ(at("Twin").get_component<MeshRenderer>()->material_in_use()->texture_offset("_MainTex"), Vec2(0, 0));
    world->set_time_scale(0);
    frames(30);
    // Compared exactly: at time scale 0 thirty frames may not add even a rounding error.
    EXPECT_EQ(belt->material_in_use()->texture_offset("_MainTex"), at_ten) << "frozen, it stands still";
}

// The driving scene's rig, around a stand-in car: the loader makes the car, the link puts the damage
// sensor on it, and a police car that drives into the sensor costs health.
TEST_F(UtilitiesTest, TheLinkPutsTheDamageRigOnTheLoadedCar) {
    // Without gravity the car stays at the height it is put at, which the exact positions further
    // down rely on.
    templ("stand_in_car", R"({"name": "StandIn", "tag": "Player", "components": [
        {"type": "BoxCollider", "size": [1.8, 1.2, 4]}, {"type": "RigidBody", "useGravity": false}],
        "children": [{"name": "Wheels"}]})");
    // The rig starts out wired to placeholders, tekerler to StandInWheels and araba to Spawn, so
    // the checks below can see the link replace both with the loaded car's own. Sensor and Smoke
    // are in the carried list; Boom is not and stays with the rig.
    one_scene(R"({"objects": [
        {"name": "Spawn", "position": [0, 1, 0]},
        {"name": "Back", "position": [0, 1, -30]},
        {"name": "Loader", "components": [{"type": "LoadItem", "managerIndex": 0, "itemPosition": "Spawn", "items": ["stand_in_car"]}]},
        {"name": "Rig", "components": [{"type": "PlayerCarLink", "spawnPoint": "Spawn", "carried": ["Rig/Sensor", "Rig/Smoke"],
            "damage": "Rig/Sensor", "reposition": "Reposition"}],
         "children": [
            {"name": "StandInWheels"},
            {"name": "Sensor", "position": [0, 0.2, 0], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [2.2, 1.6, 4.6]},
                {"type": "Damage", "Bar": "Hud/Bar", "credit": "Hud/Wreck", "karaDuman": "Rig/Smoke", "patlama": "Rig/Boom",
                 "tekerler": "Rig/StandInWheels", "damageSon": "Hud/Wreck", "zamanSimge": "Hud/Bar", "bgSy": "Hud/Bar",
                 "puanVer10": "Hud/Bar", "puanVer15": "Hud/Bar", "puanVer20": "Hud/Bar", "puanVer25": "Hud/Bar", "startText": "Hud/Text"}]},
            {"name": "Smoke"}, {"name": "Boom"}]},
        {"name": "Reposition", "components": [{"type": "refresh", "araba": "Spawn", "spawnl": "Back"}]},
        {"name": "Police", "tag": "police", "position": [40, 1, 0], "components": [
            {"type": "BoxCollider", "size": [1.8, 1.2, 4]}, {"type": "RigidBody", "isKinematic": true}]},
        {"name": "Hud", "children": [
            {"name": "Map", "components": [{"type": "RectLayout", "size": [200, 100]}], "children": [
                {"name": "Dot", "components": [{"type": "RectLayout", "size": [10, 10]},
                    {"type": "MapMarker", "link": "Rig", "worldMin": [-50, -50], "worldMax": [50, 50]}]}]},
            {"name": "Bar", "components": [{"type": "Image"}]}, {"name": "Text", "components": [{"type": "Label"}]},
            {"name": "Wreck", "shown": false, "components": [{"type": "credits", "harcandin": "Hud/Text", "tekrarr": "Hud/Text",
                "menugit": "Hud/Text", "toplam": "Hud/Text"}]}]}]})");
    // With the frame in one_scene this makes two for the loader to make the car and the link to
    // take hold of it.
    frames(1);
    auto* link = at("Rig").get_component<game::PlayerCarLink>();
    ASSERT_TRUE(link->linked());
    SceneObject& car = at("Spawn/StandIn");
    EXPECT_EQ(at("Spawn/StandIn/Sensor").parent(), &car) << "the sensor rides on the car";
    // The offset from the rig is kept as the offset from the car.
    EXPECT_EQ(at("Spawn/StandIn/Sensor").local_position(), Vec3(0, 0.2f, 0));
    EXPECT_FALSE(at("Spawn/StandIn/Smoke").shown()) << "moved, and still hidden as Damage left it";
    auto* damage = at("Spawn/StandIn/Sensor").get_component<game::Damage>();
    EXPECT_EQ(damage->tekerler.get(), &at("Spawn/StandIn/Wheels")) << "the car's own wheels go at the wreck";
    EXPECT_EQ(at("Reposition").get_component<game::refresh>()->araba.get(), &car);

    car.set_position({0, 1, 20});
    // The car settles at its new place before the police car is brought to it.
    frames(2);
    // The sensor reaches from z 17.7 to 22.3 and the police car from 19 to 23, so they overlap in
    // every one of the next three frames.
    at("Police").set_position({0, 1, 21});
    frames(3);
    // Charged once for each step, the health would be lower than this.
    EXPECT_FLOAT_EQ(damage->cani, 0.95f) << "one contact, however many steps it lasts";

    at("Reposition").get_component<game::refresh>()->refreshle();
    // Read before another frame runs, so the car must be moved within the call itself, to where
    // Back stands.
    EXPECT_EQ(car.position(), Vec3(0, 1, -30));
    frames(1);
    // The minimap's dot: a quarter of the map's span east is a quarter of its width right; north
    // is up the screen; beyond the map the dot waits at its edge.
    car.set_position({25, 1, -80});
    frames(1);
    // 25 of a span of 100 is a quarter, and a quarter of the width of 200 is 50. A z of -80 is
    // held at the map's limit of -50, half the span, which with the sign turned is half the height
    // of 100, so 50 again.
    EXPECT_EQ(at("Hud/Map/Dot").get_component<RectLayout>()->position, Vec2(50, 50));
}

}  // namespace
}  // namespace rm::test
