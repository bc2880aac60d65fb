// Rims and spoilers: the stored choice shows when the component starts wherever the car is; in the
// garage the car follows the buttons from the next frame; a rim value that names no variant hides
// every rim, a spoiler value that names none changes nothing.
#include <gtest/gtest.h>

#include "engine/store/settings_store.h"
#include "game/customisation/variants.h"
#include "support/test_world.h"

namespace rm::test {
namespace {

// A car with rim sets 0 to 5 on two wheels (set 4 is left empty, set 5 has one wheel only) and
// spoilers 0 to 7; spoilers 2 and 6 are built shown, the rest hidden.
const char* const kCar = R"({"objects": [
  {"name": "Car", "components": [
     {"type": "JantDeistir",
      "jant0": ["Car/L/R0", "Car/R/R0"], "jant1": ["Car/L/R1", "Car/R/R1"], "jant2": ["Car/L/R2", "Car/R/R2"],
      "jant3": ["Car/L/R3", "Car/R/R3"], "jant4": [], "jant5": ["Car/L/R5", null]},
     {"type": "SpoilerDeis", "spoiler0": "Car/S/S0", "spoiler1": "Car/S/S1", "spoiler2": "Car/S/S2",
      "spoiler3": "Car/S/S3", "spoiler4": "Car/S/S4", "spoiler5": "Car/S/S5", "spoiler6": "Car/S/S6",
      "spoiler7": "Car/S/S7"}],
   "children": [
     {"name": "L", "children": [{"name": "R0"}, {"name": "R1"}, {"name": "R2"}, {"name": "R3"}, {"name": "R5"}]},
     {"name": "R", "children": [{"name": "R0"}, {"name": "R1"}, {"name": "R2"}, {"name": "R3"}]},
     {"name": "S", "children": [
       {"name": "S0", "shown": false}, {"name": "S1", "shown": false}, {"name": "S2"},
       {"name": "S3", "shown": false}, {"name": "S4", "shown": false}, {"name": "S5", "shown": false},
       {"name": "S6"}, {"name": "S7", "shown": false}]}]}
]})";

class VariantsTest : public WorldFixture {
protected:
    VariantsTest() {
        scene("Start", R"({"objects": []})");
        scene("Garage", kCar);
        scene("Drive", kCar);
        make_world();
    }
    game::JantDeistir& rims() { return *at("Car").get_component<game::JantDeistir>(); }
    game::SpoilerDeis& spoilers() { return *at("Car").get_component<game::SpoilerDeis>(); }
    // The rim sets shown, as "0 2 5"; a set counts as shown when its left wheel's object is.
    std::string rims_shown() {
        std::string out;
        for (const char* r : {"R0", "R1", "R2", "R3", "R5"})
            if (at(std::string("Car/L/") + r).shown()) out += (out.empty() ? "" : " ") + std::string(r).substr(1);
        return out;
    }
    std::string spoilers_shown() {
        std::string out;
        for (int i = 0; i < 8; ++i)
            if (SceneObject* s = world->find_path("Car/S/S" + std::to_string(i)); s && s->shown())
                out += (out.empty() ? "" : " ") + std::to_string(i);
        return out;
    }
};

TEST_F(VariantsTest, StoredChoiceShowsWhenTheComponentsStart) {
    struct Case {
        bool stored;
        float value;
        const char* rims;      // rim sets shown
        const char* spoilers;  // spoilers shown
    };
    const Case cases[] = {
        {false, 0, "0", ""},  // first run: rim 0, no spoiler
        {true, 0, "0", ""},    {true, 1, "1", "1"},      {true, 3, "3", "3"},  {true, 4, "", "4"},
        {true, 5, "5", "5"},   {true, 7, "", "7"},
        // Names no rim: every rim set goes. Names no spoiler: the spoilers stay as built.
        {true, 6, "", "6"},    {true, 2.5f, "", "2 6"}, {true, 8, "", "2 6"}, {true, -1, "", "2 6"},
    };
    for (const char* scene_name : {"Garage", "Drive"})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(scene_name) + " value " + std::to_string(c.value));
            store->delete_all();
            if (c.stored) {
                store->set_float("jant", c.value);
                store->set_float("Spoiler", c.value);
            }
            load(scene_name);
            frames(1);
            EXPECT_EQ(rims_shown(), c.rims);
            EXPECT_EQ(at("Car/R/R0").shown(), std::string(c.rims) == "0") << "every object of a set follows";
            EXPECT_EQ(spoilers_shown(), c.spoilers);
        }
}

TEST_F(VariantsTest, InTheGarageTheCarFollowsTheButtonsFromTheNextFrame) {
    load("Garage");
    frames(1);
    rims().Butn3();
    spoilers().Butn5();
    EXPECT_EQ(store->get_float("jant"), 3) << "stored at once";
    EXPECT_EQ(store->get_float("Spoiler"), 5);
    EXPECT_EQ(rims_shown(), "0") << "the car changes in the next frame step";
    frames(1);
    EXPECT_EQ(rims_shown(), "3");
    EXPECT_EQ(spoilers_shown(), "5");

    // Spoiler button 0 hides every spoiler, spoiler 0 included.
    at("Car/S/S0").set_shown(true);
    spoilers().Butn0();
    frames(1);
    EXPECT_EQ(spoilers_shown(), "");

    // The rim choice is stored again every frame in the garage; the spoiler choice only on a press.
    store->set_float("jant", 1);
    store->set_float("Spoiler", 7);
    frames(1);
    EXPECT_EQ(store->get_float("jant"), 3);
    EXPECT_EQ(store->get_float("Spoiler"), 7);
    EXPECT_EQ(spoilers_shown(), "") << "the car follows the component's choice, not the store";
}

TEST_F(VariantsTest, OutsideTheGarageAPressIsStoredButTheCarStaysAsItStarted) {
    store->set_float("jant", 2);
    store->set_float("Spoiler", 3);
    load("Drive");
    frames(1);
    rims().Butn5();
    spoilers().Butn7();
    frames(3);
    EXPECT_EQ(store->get_float("jant"), 5);
    EXPECT_EQ(store->get_float("Spoiler"), 7);
    EXPECT_EQ(rims_shown(), "2");
    EXPECT_EQ(spoilers_shown(), "3");
    // The next start shows the new choice.
    load("Drive");
    frames(1);
    EXPECT_EQ(rims_shown(), "5");
    EXPECT_EQ(spoilers_shown(), "7");
}

TEST_F(VariantsTest, ObjectsThatAreGoneAreSkipped) {
    load("Garage");
    frames(1);
    world->destroy(at("Car/L/R1"));
    world->destroy(at("Car/S/S4"));
    frames(1);
    rims().Butn1();
    spoilers().Butn4();
    frames(1);
    EXPECT_TRUE(at("Car/R/R1").shown()) << "the rest of the set still follows";
    EXPECT_FALSE(at("Car/R/R0").shown());
    EXPECT_EQ(spoilers_shown(), "");
}

}  // namespace
}  // namespace rm::test
