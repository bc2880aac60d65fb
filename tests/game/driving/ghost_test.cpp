// The ghost in a run: drawn with the kept run's car (the first car when that one is gone), only its
// looks (nothing that collides or drives), its rims; put where the tape says on the run's clock;
// the gap at each gate; a faster finish replaces the kept ghost, a slower one does not.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/physics/collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/widgets.h"
#include "game/driving/car_looks.h"
#include "game/driving/ghost.h"
#include "platform/vehicle/player_car.h"
#include "support/test_world.h"

namespace rm::test {
namespace {

using game::CarPose;
using game::DriveRecording;

const char* kCar = R"({"name": "%s", "components": [{"type": "BoxCollider"}], "children": [
    {"name": "Body", "components": [{"type": "MeshRenderer", "mesh": "box"}]},
    {"name": "Wheels", "children": [
        {"name": "FL", "children": [{"name": "Rim0"}, {"name": "Rim1"}, {"name": "Rim2"}]},
        {"name": "RL"}]},
    {"name": "Lights", "children": [{"name": "Left", "shown": false}, {"name": "Right", "shown": false}]}]})";

const char* kRun = R"({"objects": [
    {"name": "Spawn", "tag": "Player"},
    {"name": "CarLoader", "components": [{"type": "LoadItem", "itemPosition": "Spawn", "items": ["first_car", "second_car"]}]},
    {"name": "Route", "children": [{"name": "Gate", "position": [0, 0, 20]}]},
    {"name": "Finish", "shown": false},
    {"name": "Hud", "children": [{"name": "Gap", "components": [{"type": "Label", "text": ""}]}]},
    {"name": "RunRecord", "components": [{"type": "RunRecord", "route": "Route", "finishPanel": "Finish",
                                          "goldS": 10, "silverS": 20, "bronzeS": 30}]},
    {"name": "Ghost", "components": [{"type": "GhostRun", "run": "RunRecord", "cars": "CarLoader", "gapText": "Hud/Gap"}]}]})";

std::string car(const char* name) {
    char buf[1024];
    std::snprintf(buf, sizeof buf, kCar, name);
    return buf;
}

class GhostRunTest : public WorldFixture {
protected:
    void SetUp() override {
        templ("first_car", car("first_car"));
        templ("second_car", car("second_car"));
        scene("Run", kRun);
        make_world();
    }
    // A kept run with CAR_NAME: along +z at 10 m/s for 4 s, through the gate (z 20) at 2 s.
    void keep(const std::string& car_name, float result = 4) {
        DriveRecording g;
        g.scene = "Run";
        g.car = car_name;
        g.rim = 2;
        g.result = result;
        g.splits_s = {2.0f};
        for (int f = 0; f <= 240; ++f) {
            CarPose p;
            p.position = Vec3(3, 0, f / 6.0f);
            p.lights = f > 60;
            g.add(f / 60.0f, p);
        }
        ASSERT_TRUE(game::save_ghost(game::ghost_file(data_dir.path(), "Run"), g, log));
    }
    game::GhostRun& ghost() { return *world->find_first<game::GhostRun>(); }
};

TEST_F(GhostRunTest, DrawsTheKeptCarsLooksOnlyWhereTheTapeSaysWithItsRims) {
    keep("second_car");
    load("Run");
    frames(70);
    SceneObject* g = ghost().ghost_car();
    ASSERT_NE(g, nullptr);
    EXPECT_NE(g->find_child("Body"), nullptr);
    EXPECT_NEAR(g->position().z, ghost().ghost_t_s() * 10.0f, 1e-3f);
    EXPECT_NEAR(ghost().ghost_t_s(), 70 / 60.0f, 1e-4f);
    // Nothing of it collides or drives, nothing of it counts as the player's, and it is see-through.
    bool collider = false, opaque = false;
    world->each_object([&](SceneObject& o) {
        for (SceneObject* p = &o; p; p = p->parent())
            if (p == g) {
                collider |= o.get_component<Collider>() != nullptr;
                if (auto* r = o.get_component<MeshRenderer>()) opaque |= r->material_in_use()->color("_Color").a >= 1;
                EXPECT_NE(o.tag(), "Player");
            }
    });
    EXPECT_FALSE(collider);
    EXPECT_FALSE(opaque);
    EXPECT_NE(platform::find_player_car(*world), g);
    EXPECT_TRUE(g->find_child("Wheels/FL/Rim2")->shown_self());
    EXPECT_FALSE(g->find_child("Wheels/FL/Rim0")->shown_self());
    EXPECT_TRUE(g->find_child("Lights/Left")->shown_self());
    EXPECT_TRUE(g->find_child("Lights/Right")->shown_self());
    EXPECT_FALSE(logged("is gone"));
}

TEST_F(GhostRunTest, AGhostOfACarThatIsGoneDrivesTheFirstCar) {
    keep("scrapped_car");
    load("Run");
    frames(2);
    ASSERT_NE(ghost().ghost_car(), nullptr);
    EXPECT_TRUE(logged("the car 'scrapped_car' of the kept run is gone; the ghost drives 'first_car'"));
}

TEST_F(GhostRunTest, TheGapAtAGateAndTheFinishAndWhichRunIsKept) {
    struct Case {
        float result;     // the kept run's time
        int finish_frame; // when this run finishes
        bool replaced;
    };
    for (const Case c : {Case{4, 180, true}, Case{2, 180, false}}) {
        keep("first_car", c.result);
        load("Run");
        frames(2);
        // The player's car is the root of what carries the tag "Player": here the spawn point.
        SceneObject& car = at("Spawn");
        // Through the gate at 1.5 s: half a second ahead of the kept run there.
        for (int f = 2; f < c.finish_frame; ++f) {
            car.set_position(Vec3(0, 0, f / 60.0f * 40.0f / 3.0f));
            frames(1);
            if (f == 100) {
                const Label* gap = world->find_path("Hud/Gap")->get_component<Label>();
                EXPECT_TRUE(gap->object().shown_self());
                EXPECT_EQ(gap->text, "\u22120.5 s");
            }
        }
        at("Finish").set_shown(false);
        at("Finish").set_shown(true);
        frames(2);
        const auto kept = game::load_ghost(game::ghost_file(data_dir.path(), "Run"), "Run", log);
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->result == c.result, !c.replaced) << c.result;
    }
}

// A car built from a model: its ghost (and the replay's car) draws the model's own meshes.
class CarLooksTest : public WorldFixture {
protected:
    CarLooksTest() {
        std::filesystem::create_directory_symlink(std::filesystem::path(RM_SOURCE_CONTENT_DIR) / "cars",
                                                  content_dir.path() / "cars");
    }
};

TEST_F(CarLooksTest, ACopyOfAModelCarDrawsTheModelsMeshesNotBoxes) {
    scene("S", R"({"objects": [{"name": "Car", "model": "cars/car_comet.glb"}]})");
    make_world();
    ASSERT_TRUE(world->load_scene_now(*catalogue.find("S"))) << world->last_load_error();
    const SceneObject& car = at("Car");
    SceneObject& copy = game::copy_car_looks(*world, car, game::CarLooks{0.35f, 0.45f, std::nullopt});
    for (const char* part : {"paint", "glass", "wheel_fl/tyre", "lamp_brake"}) {
        const auto* made = copy.find_child(part)->get_component<MeshRenderer>();
        ASSERT_NE(made, nullptr) << part;
        EXPECT_EQ(made->mesh_id(), car.find_child(part)->get_component<MeshRenderer>()->mesh_id()) << part;
        EXPECT_TRUE(made->has_model_mesh()) << part;
    }
    world->attach(copy);
}

TEST(GhostGap, OneDecimalARealMinusAheadAPlusBehind) {
    EXPECT_EQ(game::gap_text(-1.44f), "\u22121.4 s");
    EXPECT_EQ(game::gap_text(1.46f), "+1.5 s");
    EXPECT_EQ(game::gap_text(0.04f), "0.0 s");
    EXPECT_EQ(game::gap_text(-0.04f), "0.0 s");
    EXPECT_EQ(game::gap_text(-62.3f), "\u221262.3 s");
}

}  // namespace
}  // namespace rm::test
