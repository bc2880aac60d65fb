// The garage's choice outside the garage: the car loader of a driving scene, the behaviours a car
// rests in the garage, and the unlock volume.
#include <gtest/gtest.h>

#include "game/garage/car_loader.h"
#include "support/test_world.h"

namespace rm::test {
namespace {

// A behaviour of a car that must rest on the garage's platform.
class Engine : public Component {
public:
    static void describe(TypeBuilder<Engine>&) {}
};

// The three templates share one body and differ only in name, so the name of the spawned car tells
// which index was used. The script list puts a null between the root's Engine and the Sound
// child's, so a loader that stopped at the gap would leave the second one running.
class CarLoaderTest : public WorldFixture {
protected:
    CarLoaderTest() {
        types.add<Engine>("Engine");
        const char* car = R"({"name": "%s", "components": [
            {"type": "DisableScriptsInItemScene", "itemSelectionScene": "Garage",
             "scripts": [{"object": ".", "component": "Engine"}, null, {"object": "Sound", "component": "Engine"}]},
            {"type": "Engine"}],
            "children": [{"name": "Sound", "components": [{"type": "Engine"}]}]})";
        for (const char* name : {"car0", "car1", "car2"}) {
            // The JSON itself is the format string: its one %s takes the name, and a literal
            // percent sign added to it would have to be doubled. The result must fit in 511
            // characters plus the terminator, since snprintf cuts a longer text without failing
            // and the template would then be broken JSON.
            char buf[512];
            std::snprintf(buf, sizeof buf, car, name);
            templ(name, buf);
        }
        scene("Garage", R"({"objects": [{"name": "Spot"}]})");
    }
    // A driving scene whose loader holds ITEMS (template names or null).
    void drive_scene(const std::string& items) {
        // ITEMS is spliced in as raw JSON, so it must be a whole array. Spawn is moved and turned
        // away from the defaults so that a car left at the origin or unrotated fails the pose
        // checks.
        scene("Road", R"({"objects": [
            {"name": "Spawn", "position": [10, 0, -4], "rotation": [0, 90, 0]},
            {"name": "Loader", "components": [{"type": "LoadItem", "managerIndex": 0, "itemPosition": "Spawn",
                                               "items": )" + items + "}]}]}");
        make_world();
    }
    SceneObject* spawned() {
        const auto& kids = at("Spawn").children();
        return kids.empty() ? nullptr : kids.front();
    }
};

TEST_F(CarLoaderTest, TheSelectedCarStandsOnTheSpawnPointAsItsChild) {
    drive_scene(R"(["car0", "car1", "car2"])");
    // The key ends in the loader's managerIndex, here 0. It has to be stored before the scene
    // loads and the loader reads it.
    store->set_int("selectedItem0", 2);
    load("Road");
    frames(1);
    SceneObject* car = spawned();
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->name(), "car2");
    EXPECT_NEAR(glm::distance(car->position(), Vec3(10, 0, -4)), 0.0f, 1e-5f);
    EXPECT_NEAR(euler_deg_from_quat(car->rotation()).y, 90.0f, 1e-3f);
    // A zero offset from the parent, together with the world position above, shows that the car
    // takes its place from Spawn and does not add its own.
    EXPECT_NEAR(glm::length(car->local_position()), 0.0f, 1e-5f);
    EXPECT_EQ(at("Spawn").children().size(), 1u);
    // The same template in a driving scene keeps everything running.
    EXPECT_TRUE(car->get_component<Engine>()->enabled());
    EXPECT_TRUE(car->find_child("Sound")->get_component<Engine>()->enabled());
}

TEST_F(CarLoaderTest, AStoredIndexOutsideTheListDrivesTheFirstCar) {
    // One value on each side of the valid range 0 to 2; 3 equals the count, so it catches a check
    // that is off by one.
    for (int bad : {-3, 3}) {
        SCOPED_TRACE(bad);
        drive_scene(R"(["car0", "car1", "car2"])");
        // The search starts from this mark, so the message of the first round cannot satisfy the
        // second.
        const std::size_t mark = log.line_count();
        store->set_int("selectedItem0", bad);
        load("Road");
        frames(2);
        ASSERT_NE(spawned(), nullptr);
        EXPECT_EQ(spawned()->name(), "car0");
        EXPECT_EQ(store->get_int("selectedItem0"), 0);
        EXPECT_GE(log.find_since(mark, "LoadItem: stored selectedItem0"), 0);
    }
}

TEST_F(CarLoaderTest, AnEmptySlotOrAnEmptyListMakesNoCar) {
    drive_scene(R"(["car0", null])");
    // Index 1 is inside the two-entry list but its slot is null, so no other car is put in its
    // place. This differs from an index outside the list, which falls back to car0.
    store->set_int("selectedItem0", 1);
    load("Road");
    frames(1);
    EXPECT_EQ(spawned(), nullptr);
    EXPECT_TRUE(logged("LoadItem: no car template at index 1"));

    // The store outlives the new world, so the index 1 from above now meets a list with no
    // entries.
    drive_scene("[]");
    load("Road");
    frames(1);
    EXPECT_EQ(spawned(), nullptr);
    EXPECT_EQ(store->get_int("selectedItem0"), 1) << "with no cars there is nothing to correct";
}

TEST_F(CarLoaderTest, InTheGarageTheListedBehavioursRestAndAnEmptySlotIsPassedOver) {
    make_world();
    load("Garage");
    SceneObject* car = world->instantiate(TemplateRef{"car1"}, Vec3(0), Quat(1, 0, 0, 0));
    ASSERT_NE(car, nullptr);
    frames(1);
    EXPECT_FALSE(car->get_component<Engine>()->enabled());
    EXPECT_FALSE(car->find_child("Sound")->get_component<Engine>()->enabled())
        << "the behaviour after the empty slot rests too";
    // Only the behaviours are switched off; the car object must stay visible, because the garage
    // is there to show it.
    EXPECT_TRUE(car->shown());
}

TEST_F(CarLoaderTest, TheSceneNameMustMatchExactly) {
    // The name differs from the template's itemSelectionScene only in the case of its first
    // letter, so a comparison that ignores case would switch the Engine off here.
    scene("garage", R"({"objects": []})");
    make_world();
    load("garage");
    SceneObject* car = world->instantiate(TemplateRef{"car0"}, Vec3(0), Quat(1, 0, 0, 0));
    frames(1);
    EXPECT_TRUE(car->get_component<Engine>()->enabled());
}

TEST_F(CarLoaderTest, ABehaviourReferenceNamesAnObjectAndAComponentType) {
    // This template has no children, so the path 'Sound' cannot be resolved. One bad reference
    // makes the whole instantiate call return null instead of giving a car with part of its list.
    templ("bad", R"({"name": "bad", "components": [{"type": "DisableScriptsInItemScene", "itemSelectionScene": "Garage",
                     "scripts": [{"object": "Sound", "component": "Engine"}]}]})");
    make_world();
    load("Garage");
    EXPECT_EQ(world->instantiate(TemplateRef{"bad"}, Vec3(0), Quat(1, 0, 0, 0)), nullptr);
    EXPECT_TRUE(logged("no object at path 'Sound'"));
}

TEST_F(CarLoaderTest, TheUnlockVolumeGivesItsCarOnceAndGoes) {
    // Both cars start inside the volume, at x = 0 and x = 1, so more than one body can trigger it
    // before it goes. Gravity is off to keep them there.
    scene("Yard", R"({"objects": [
        {"name": "Unlock", "components": [{"type": "BoxCollider", "size": [4, 4, 4], "isTrigger": true},
                                          {"type": "UnlockItem", "itemName": "Phantom"}]},
        {"name": "CarA", "components": [{"type": "BoxCollider"}, {"type": "RigidBody", "useGravity": false}]},
        {"name": "CarB", "position": [1, 0, 0],
         "components": [{"type": "BoxCollider"}, {"type": "RigidBody", "useGravity": false}]}]})");
    make_world();
    load("Yard");
    frames(3);
    EXPECT_EQ(store->get_int("Phantom"), 1);
    EXPECT_EQ(world->find_path("Unlock"), nullptr) << "removed at the end of the frame";
    // Loading the scene again recreates the volume while the stored flag remains, so the unlock
    // runs a second time on a car that is already owned.
    load("Yard");
    frames(3);
    EXPECT_EQ(store->get_int("Phantom"), 1) << "back with the scene, and writing 1 again changes nothing";
}

}  // namespace
}  // namespace rm::test
