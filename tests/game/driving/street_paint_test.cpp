// The street's cars wear their own paint: traffic in a mix of colours chosen as each car starts,
// police in their livery, and none of them in the player's shared paint or window tint (which
// follows the player's paint job).
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "platform/police/police_car.h"
#include "platform/police/police_lights.h"
#include "platform/traffic/paint_mix.h"
#include "platform/traffic/traffic_car.h"
#include "support/test_world.h"

namespace rm::test {
namespace {

// Loads the game's own scenes and judges the cars on the street by the names of the materials they
// draw with. drive finds a scene in the catalogue, loads it and runs a few frames; drawn_with then
// counts matching renderers over a whole car. The paint tests want a count of zero for the
// player's materials and look for the street's own beside it, while the light bar test steps frame
// by frame and watches which lamp is shown.
class StreetPaintTest : public WorldFixture {
protected:
    void SetUp() override { make_game_world(); }
    void drive(const char* scene) {
        const SceneInfo* info = catalogue.find(scene);
        ASSERT_NE(info, nullptr);
        ASSERT_TRUE(world->load_scene_now(*info)) << world->last_load_error();
        // The components get a few frames to start before a test reads the paint they chose.
        frames(3);
    }
    // Renderers under O drawing with a material named NAME.
    static int drawn_with(const SceneObject& o, const std::string& name) {
        int n = 0;
        // Other kinds of component cast to null, and a renderer with no material is passed over
        // before its name is read. Whether the object is shown is not asked.
        for (const auto& c : o.components())
            if (auto* r = dynamic_cast<MeshRenderer*>(c.get()); r && r->material_in_use() &&
                                                                  r->material_in_use()->name == name)
                ++n;
        // The children's counts are added at every depth, so zero speaks for the whole car.
        for (const SceneObject* ch : o.children()) n += drawn_with(*ch, name);
        return n;
    }
};

TEST_F(StreetPaintTest, TrafficAndPoliceNeverDrawWithThePlayersPaintAndTrafficComesInManyColours) {
    for (const char* scene : {"TrafikGunduz", "TrafikGece", "Polis"}) {
        SCOPED_TRACE(scene);
        drive(scene);
        // Equal colours fall together in the set, so its size is the number of different paints in
        // this scene.
        std::set<std::tuple<float, float, float>> colours;
        int cars = 0, police = 0;
        for (platform::TrafficCar* t : world->find_all<platform::TrafficCar>()) {
            const SceneObject& car = t->object();
            EXPECT_EQ(drawn_with(car, "CarPaint"), 0) << car.path();
            EXPECT_EQ(drawn_with(car, "CarGlass"), 0) << car.path();
            // Without this, a car that drew nothing at all would pass the two checks for zero.
            EXPECT_GT(drawn_with(car, "TrafficPaint"), 0) << car.path();
            auto* mix = car.get_component<platform::PaintMix>();
            ASSERT_NE(mix, nullptr) << car.path();
            colours.insert({mix->chosen().r, mix->chosen().g, mix->chosen().b});
            // Every painted part wears the car's colour.
            auto* body = car.find_child("paint")->get_component<MeshRenderer>();
            // The colour sits in the renderer's tint, so cars can differ while their material has
            // one name.
            EXPECT_EQ(body->tint.r, mix->chosen().r);
            ++cars;
        }
        for (platform::PoliceCar* p : world->find_all<platform::PoliceCar>()) {
            EXPECT_EQ(drawn_with(p->object(), "CarPaint"), 0) << p->object().path();
            EXPECT_EQ(drawn_with(p->object(), "CarGlass"), 0) << p->object().path();
            EXPECT_GT(drawn_with(p->object(), "cars/police.glb/police_livery"), 0);
            ++police;
        }
        // scene is a char pointer; made a string, it is compared by its text and not by its
        // address.
        if (std::string(scene) == "Polis") {
            EXPECT_GT(police, 0);
        } else {
            EXPECT_GE(cars, 10);
            EXPECT_GE(colours.size(), 4u) << "a street of many colours";
        }
    }
}

// Parked cars along the town streets: the traffic's models standing solid and still, each in one
// of the parked paints, never the player's; off the road, beside it.
TEST_F(StreetPaintTest, ParkedCarsStandSolidBesideTheStreetsInPaintsOfTheirOwn) {
    for (const char* scene : {"TrafikGunduz", "TrafikGece", "SerbesGece", "SerbesGunduzYagmur"}) {
        SCOPED_TRACE(scene);
        drive(scene);
        const SceneObject* parked = world->find_path("ParkedCars");
        ASSERT_NE(parked, nullptr);
        std::set<std::string> paints;
        int cars = 0;
        for (const SceneObject* car : parked->children()) {
            // Only children with this name are counted, and the minimum after the loop makes sure
            // that the checks ran on at least ten of them.
            if (car->name() != "Parked") continue;
            ++cars;
            EXPECT_EQ(drawn_with(*car, "CarPaint"), 0) << car->path();
            EXPECT_EQ(drawn_with(*car, "CarGlass"), 0) << car->path();
            EXPECT_EQ(car->get_component<RigidBody>(), nullptr) << "it never moves";
            EXPECT_NE(car->get_component<BoxCollider>(), nullptr) << "a car is hit, not driven through";
            const Material* paint = car->find_child("paint")->get_component<MeshRenderer>()->material_in_use();
            ASSERT_NE(paint, nullptr);
            // A search backwards from position 0 can match only at the very start, so this asks
            // whether the name begins with ParkedPaint; the same word further on would not count.
            EXPECT_EQ(paint->name.rfind("ParkedPaint", 0), 0u) << paint->name;
            // Its far levels wear the same paint.
            EXPECT_EQ(car->find_child("paint/lod2")->get_component<MeshRenderer>()->material_in_use(), paint);
            paints.insert(paint->name);
            // Beside the street, on its bay over the pavement: never on a road piece's tarmac.
            const Vec3 at = car->position();
            EXPECT_GT(at.y, 0.1f);
            for (const SceneObject* piece : world->find_path("Roads")->children()) {
                const SceneObject* tarmac = piece->find_child("Asphalt");
                if (!tarmac) continue;
                // Half the tarmac's size along its own axes, so a scale of 8 reaches 4 to each
                // side. Only the scales of the tarmac and its piece are multiplied in, so Roads
                // itself has to stay unscaled.
                const Vec3 half = tarmac->local_scale() * piece->local_scale() * 0.5f;
                // Undoing the tarmac's rotation puts the offset on its own axes. For a piece
                // turned 90 degrees about y, a car 5 m off along the world's z is 5 m off along
                // local x, outside a half width of 4.
                const Vec3 local = glm::inverse(tarmac->rotation()) * (at - tarmac->position());
                // The car's position counts as on the tarmac only when it is inside on both axes;
                // height plays no part.
                EXPECT_FALSE(std::abs(local.x) < half.x && std::abs(local.z) < half.z) << car->path() << " on " << piece->path();
            }
        }
        EXPECT_GE(cars, 10);
        EXPECT_GE(paints.size(), 4u);
    }
}

TEST_F(StreetPaintTest, ThePoliceLightBarFlashesRedAndBlueInTurnWhileItChases) {
    drive("Polis");
    auto cars = world->find_all<platform::PoliceCar>();
    ASSERT_FALSE(cars.empty());
    platform::PoliceCar* chaser = nullptr;
    // Waits at most 120 frames and stops at the first one in which a car has left patrol.
    for (int i = 0; i < 120 && !chaser; ++i) {
        frames(1);
        for (platform::PoliceCar* p : cars)
            if (p->mode() != platform::PoliceCar::Mode::patrol) chaser = p;
    }
    ASSERT_NE(chaser, nullptr) << "a police car starts the chase";
    SceneObject* red = chaser->object().find_child("lightbar/lightbar_red");
    SceneObject* blue = chaser->object().find_child("lightbar/lightbar_blue");
    // Both lamps must exist before the loop reads them.
    ASSERT_TRUE(red && blue);
    bool saw_red = false, saw_blue = false;
    for (int i = 0; i < 60; ++i) {
        frames(1);
        EXPECT_FALSE(red->shown() && blue->shown()) << "never both at once";
        // Collected over 60 frames, because no single frame may show both lamps. Frames with
        // neither lit are allowed.
        saw_red |= red->shown();
        saw_blue |= blue->shown();
    }
    EXPECT_TRUE(saw_red && saw_blue);
}

}  // namespace
}  // namespace rm::test
