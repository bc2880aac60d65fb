// Models from glTF files: the nodes become named child objects with their places, the materials
// carry over, the placing object's paint and glass take over their parts, and a model that is
// missing, broken or short of a named node is a load error, never a crash.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/render/frame_view.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/model.h"
#include "engine/render/quality.h"
#include "support/test_world.h"

namespace rm {
namespace {

namespace fs = std::filesystem;
using test::WorldFixture;

// These tests put a car model into a scene through a short piece of JSON, then look at the child
// objects, materials and meshes that result, or at the load error. The constructor prepares the
// content folder, and loads() registers the scene, builds the world and reports whether loading
// worked. The drawing test goes one step further and builds a frame view from the loaded world,
// while the last test calls the level choice directly with plain numbers.
class ModelTest : public WorldFixture {
protected:
    ModelTest() {
        // The models are the real ones from the source tree, linked and not copied, so renaming a
        // node or changing a material there can fail these tests.
        fs::create_directory_symlink(fs::path(RM_SOURCE_CONTENT_DIR) / "cars", content_dir.path() / "cars");
        file("materials.json", R"({"Paint": {"colors": {"_Color": [0.1, 0.2, 0.9, 1]}}, "Tint": {}})");
    }
    bool loads(const std::string& object_json) {
        // The text goes between the list brackets as it is, so it may hold several objects
        // separated by commas.
        scene("S", R"({"objects": [)" + object_json + "]}");
        make_world();
        // The result is returned, not asserted, because some tests expect the load to fail.
        return world->load_scene_now(*catalogue.find("S"));
    }
};

TEST_F(ModelTest, NodesBecomeNamedPartsWithTheirPlacesAndTheModelsMaterials) {
    ASSERT_TRUE(loads(R"({"name": "Car", "model": "cars/car_comet.glb"})")) << world->last_load_error();
    SceneObject& car = at("Car");
    // Coarser levels are children of the part they stand in for, so "paint/lod2" lies below
    // "paint".
    for (const char* part : {"paint", "glass", "wheel_fl/tyre", "wheel_rr/rim_5/lod1", "spoiler_3/paint", "lamp_brake",
                             "plate_rear", "paint/lod2"})
        EXPECT_NE(car.find_child(part), nullptr) << part;
    // The game's axes: the front wheels ahead (+Z), the right ones at +X.
    EXPECT_GT(car.find_child("wheel_fr")->local_position().x, 0.5f);
    EXPECT_GT(car.find_child("wheel_fr")->local_position().z, 1.0f);
    EXPECT_LT(car.find_child("wheel_rl")->local_position().x, -0.5f);
    EXPECT_LT(car.find_child("plate_rear")->local_position().z, -2.0f);

    const Material* paint = car.find_child("paint")->get_component<MeshRenderer>()->material_in_use();
    // A material of the model is named by the file, a slash and its name in the file, which keeps
    // it apart from a game material such as "Paint".
    EXPECT_EQ(paint->name, "cars/car_comet.glb/paint");
    // A gloss of 0.7 therefore means a roughness of 0.3 in the model.
    EXPECT_NEAR(paint->get_float("_Glossiness"), 0.7f, 1e-4f);  // one minus the roughness
    EXPECT_NEAR(paint->get_float("_ClearCoat"), 1.0f, 1e-4f);
    const Material* glass = car.find_child("glass")->get_component<MeshRenderer>()->material_in_use();
    EXPECT_LT(glass->color("_Color").a, 0.9f) << "glass stays see-through";
    const Material* brake = car.find_child("lamp_brake")->get_component<MeshRenderer>()->material_in_use();
    EXPECT_GT(brake->color("_EmissionColor").r, 0.9f);
    // The strength is kept apart from the emission colour, so a lamp can be brighter than a colour
    // of 1 allows.
    EXPECT_NEAR(brake->get_float("_EmissionStrength"), 6.0f, 1e-4f);
    // Meshes of the model are shared by every car drawn from it.
    const MeshId fl = car.find_child("wheel_fr/tyre")->get_component<MeshRenderer>()->mesh_id();
    // Front and rear wheel on the same side give the same mesh id, so the shape is not stored once
    // per node.
    EXPECT_EQ(fl, car.find_child("wheel_rr/tyre")->get_component<MeshRenderer>()->mesh_id());
    EXPECT_GE(fl, kMeshShapeCount);
}

TEST_F(ModelTest, ThePlacingObjectsPaintAndGlassTakeOverAndItsEntriesAddToTheNodes) {
    ASSERT_TRUE(loads(R"({"name": "Car", "model": {"file": "cars/car_comet.glb", "paint": "Paint", "glass": "Tint",
                          "require": ["wheel_fl", "plate_rear"]},
                          "children": [{"name": "plate_rear", "children": [{"name": "Text"}]},
                                       {"name": "spoiler_3", "shown": false}]})"))
        << world->last_load_error();
    SceneObject& car = at("Car");
    EXPECT_EQ(car.find_child("paint")->get_component<MeshRenderer>()->material_in_use()->name, "Paint");
    EXPECT_EQ(car.find_child("paint/lod1")->get_component<MeshRenderer>()->material_in_use()->name, "Paint");
    // The replacement follows the material and not the node: it reaches coarser levels and parts
    // further down, while the body below keeps the model's own trim.
    EXPECT_EQ(car.find_child("spoiler_3/paint")->get_component<MeshRenderer>()->material_in_use()->name, "Paint");
    EXPECT_EQ(car.find_child("glass")->get_component<MeshRenderer>()->material_in_use()->name, "Tint");
    EXPECT_EQ(car.find_child("body")->get_component<MeshRenderer>()->material_in_use()->name, "cars/car_comet.glb/trim");
    EXPECT_NE(car.find_child("plate_rear/Text"), nullptr) << "the entry adds to the model's node";
    int plates = 0;
    // Each match adds one. find_child returns a single object and so would not reveal a second
    // plate.
    for (SceneObject* c : car.children()) plates += c->name() == "plate_rear";
    EXPECT_EQ(plates, 1) << "and makes no second one";
    EXPECT_FALSE(car.find_child("spoiler_3")->shown_self());
}

TEST_F(ModelTest, AMissingNodeFileOrBrokenModelIsALoadErrorNamingIt) {
    struct Case {
        const char* object;
        const char* said;
    };
    const Case cases[] = {
        {R"({"name": "Car", "model": {"file": "cars/car_comet.glb", "require": ["wheel_fl", "wheel_5th"]}})",
         "model [cars/car_comet.glb] has no node 'wheel_5th'"},
        {R"({"name": "Car", "model": "cars/none.glb"})", "[cars/none.glb] cannot read the model file"},
        {R"({"name": "Car", "model": "test/broken.glb"})", "[test/broken.glb] not a readable glTF binary"},
        {R"({"name": "Car", "model": "../outside.glb"})", "not a file name inside the content folder"},
        {R"({"name": "Car", "model": {"file": "cars/car_comet.glb", "paint": "NoSuchPaint"}})",
         "no material named 'NoSuchPaint'"},
        {R"({"name": "Car", "model": {"file": "cars/car_comet.glb", "wheels": 4}})", "unknown key 'wheels'"},
    };
    // The file begins with the letters of a real glTF binary, so it has to be refused for what
    // follows them.
    content_dir.write("test/broken.glb", "glTF\x02\0\0\0 not really");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        // The world of the previous round goes before the catalogue is replaced, and loads() then
        // registers its scene in an empty one.
        world.reset();
        catalogue = SceneCatalogue();
        EXPECT_FALSE(loads(c.object));
        EXPECT_NE(world->last_load_error().find(c.said), std::string::npos) << world->last_load_error();
        EXPECT_NE(world->last_load_error().find("object 'Car'"), std::string::npos) << world->last_load_error();
    }
}

TEST_F(ModelTest, ANearCarDrawsItsBestLevelAndAFarOneItsCoarsestWithNoPartTwice) {
    ASSERT_TRUE(loads(R"({"name": "Camera", "components": [{"type": "Camera", "fov_deg": 60}]},
                         {"name": "Near", "model": "cars/car_comet.glb", "position": [0, 0, 6]},
                         {"name": "Far", "model": "cars/car_comet.glb", "position": [3, 0, 90]})"))
        << world->last_load_error();
    // Both cars share their meshes, so ids taken from the near car also count what the far car
    // draws.
    auto id = [&](const char* path) { return at(path).get_component<MeshRenderer>()->mesh_id(); };
    const MeshId paint[3] = {id("Near/paint"), id("Near/paint/lod1"), id("Near/paint/lod2")};
    const MeshId tyre[3] = {id("Near/wheel_fl/tyre"), id("Near/wheel_fl/tyre/lod1"), id("Near/wheel_fl/tyre/lod2")};
    FrameView view;
    auto count = [&](MeshId m) {
        int n = 0;
        // Items that are listed but not visible are left out, so only what would be drawn is
        // counted.
        for (const DrawItem& d : view.items) n += d.shape == m && d.visible;
        return n;
    };
    // The level chosen in one frame affects the choice in the next, so a single frame would not
    // show a choice that flips.
    for (int frame = 0; frame < 3; ++frame) {  // the choice holds from frame to frame
        build_frame_view(*world, 16.0f / 9, world->quality().current(), view);
        EXPECT_EQ(count(paint[0]), 1) << "the near car's body, once";
        EXPECT_EQ(count(paint[1]), 0);
        EXPECT_EQ(count(paint[2]), 1) << "the far car's coarsest body";
        EXPECT_EQ(count(tyre[0]), 2) << "the near car's two left tyres (the right ones are their mirror, another mesh)";
        // The far car's left tyres, front and rear, use the coarsest mesh, the same level as its
        // paint.
        EXPECT_EQ(count(tyre[2]), 2) << "the far car's wheels go with its body";
    }
    EXPECT_GT(view.triangles, 0);
}

TEST(ModelLod, LevelsFollowTheHeightOnScreenWithAMarginEitherWay) {
    // The first argument is the height on screen, the second the level in use until now; 0 is the
    // finest level and 2 the coarsest.
    EXPECT_EQ(ModelLod::choose(0.5f, 0), 0);
    // One call may skip a level: from 0 straight to 2 here, and from 2 back to 0 in the last
    // check.
    EXPECT_EQ(ModelLod::choose(0.05f, 0), 2);
    EXPECT_EQ(ModelLod::choose(0.12f, 0), 1);
    // Just past a line is not enough to change level...
    EXPECT_EQ(ModelLod::choose(0.24f, 0), 0);
    // At 0.24 level 0 stays and at 0.26 level 1 stays, so around 0.25 the answer depends on the
    // level already held. A car hovering at that size does not flicker between two meshes.
    EXPECT_EQ(ModelLod::choose(0.26f, 1), 1);
    EXPECT_EQ(ModelLod::choose(0.075f, 1), 1);
    // ... well past it is.
    EXPECT_EQ(ModelLod::choose(0.22f, 0), 1);
    EXPECT_EQ(ModelLod::choose(0.28f, 1), 0);
    // The lower line works the same way: 0.075 still keeps level 1, 0.07 gives it up, and coming
    // back from level 2 takes more than 0.085.
    EXPECT_EQ(ModelLod::choose(0.07f, 1), 2);
    EXPECT_EQ(ModelLod::choose(0.085f, 2), 2);
    EXPECT_EQ(ModelLod::choose(0.3f, 2), 0);
}

}  // namespace
}  // namespace rm
