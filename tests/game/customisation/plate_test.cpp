// The number plate keeps whatever the player types, byte for byte, through the store and a
// restart; the light switch finds the plate component anew on every press.
#include <gtest/gtest.h>

#include "engine/store/settings_store.h"
#include "game/customisation/plate.h"
#include "support/test_world.h"

namespace rm::test {
namespace {

// A car with a plate text and three lights (light 1 built hidden).
std::string car(const std::string& name, bool shown = true) {
    // The name doubles as the path prefix, so car("Car2") gets Car2/Plate and Car2/Light0 to
    // Car2/Light2. The name is also the built plate text's neighbour in every path, so two cars in
    // one scene need different names; both then point at the same Field.
    return R"({"name": ")" + name + R"(", "shown": )" + (shown ? "true" : "false") +
           R"(, "components": [{"type": "Plaka", "PlateText": ")" + name + R"(/Plate",
          "lights": [")" + name + R"(/Light0", ")" + name + R"(/Light1", ")" + name + R"(/Light2"],
          "PlateTextText": "Field"}],
       "children": [{"name": "Plate", "components": [{"type": "Text3D", "text": "built"}]},
                    {"name": "Light0"}, {"name": "Light1", "shown": false}, {"name": "Light2"}]})";
}

// The cars, a plate field with a limit of 12 characters bound to the first car's plate, and a
// light switch.
std::string car_scene(const std::string& cars = car("Car")) {
    // Several cars go in as one comma-joined string with no comma at the end, since the list goes
    // on after it. One of them must be named "Car", because the field's event targets that name.
    return R"({"objects": [)" + cars + R"(,
      {"name": "Field", "components": [{"type": "TextInput", "text": "scene text", "character_limit": 12,
          "on_value_changed": [{"target": "Car", "component": "Plaka", "op": "PlakaName"}]}]},
      {"name": "Switch", "components": [{"type": "onIsik"}]}
    ]})";
}

class PlateTest : public WorldFixture {
protected:
    PlateTest() {
        scene("Start", R"({"objects": []})");
        scene("Garage", car_scene());
        make_world();
    }
    // These helpers look the object up on every call, so they stay right after a load or reopen()
    // has replaced the world. They dereference without a check: the object and its component must
    // exist in the loaded scene.
    Text3D& plate(const std::string& car = "Car") { return *at(car + "/Plate").get_component<Text3D>(); }
    TextInput& field() { return *at("Field").get_component<TextInput>(); }
    game::onIsik& light_switch() { return *at("Switch").get_component<game::onIsik>(); }
    // A new run on the same store file, as after the app was closed and opened again.
    void reopen() {
        // What is stored is flushed while the old store is still there, and the world goes before
        // the store is replaced. The new world is made only once the new store has opened the same
        // file.
        store->flush();
        world.reset();
        store = std::make_unique<SettingsStore>(log);
        ASSERT_TRUE(store->open(data_dir.path() / "settings.db"));
        make_world();
    }
};

TEST_F(PlateTest, StartShowsTheStoredTextOnThePlateOnly) {
    load("Garage");
    frames(1);
    EXPECT_EQ(plate().text, "") << "first run: an empty plate";
    EXPECT_TRUE(logged("yazdi :"));

    // Stored between two loads, so the second start is what must pick it up.
    store->set_text("Plate_Text", "34 RM 2024");
    load("Garage");
    frames(1);
    EXPECT_EQ(plate().text, "34 RM 2024");
    EXPECT_EQ(at("Car").get_component<game::Plaka>()->PlateTextValue, "34 RM 2024");
    EXPECT_TRUE(logged("yazdi :34 RM 2024"));
    EXPECT_EQ(field().text(), "scene text") << "the field keeps the scene's text";
}

TEST_F(PlateTest, WhatThePlayerTypesIsKeptByteForByteThroughARestart) {
    struct Case {
        const char* what;
        std::string typed;
        std::string kept;  // the field cuts at 12 characters, never inside a letter
    };
    // The second case types 13 characters and loses only the last, ü, although the 12 kept take 19
    // bytes in UTF-8: the limit counts characters, not bytes. The control case gives its length of
    // 10 because the text holds a zero byte; the tenth byte is the literal's own terminator.
    // "\xff\xfe" stands apart from "AB" because A and B are hex digits and would join the escape.
    const Case cases[] = {
        {"plain", "06 ABC 123", "06 ABC 123"},
        {"non-ASCII letters", "Ğİş 34 ÇÖÜ äü", "Ğİş 34 ÇÖÜ ä"},
        {"control characters", std::string("A\tB\x01\x7f\nC\0D", 10), std::string("A\tB\x01\x7f\nC\0D", 10)},
        {"bytes that are not UTF-8", "\xff\xfe" "AB", "\xff\xfe" "AB"},
        {"longer than the field allows", "1234567890ABCDEF", "1234567890AB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load("Garage");
        frames(1);
        // The scene's text already fills 10 of the 12 characters, so it is cleared before typing.
        field().set_text("");
        field().type(c.typed);
        EXPECT_EQ(plate().text, c.kept);
        EXPECT_EQ(store->get_text("Plate_Text"), c.kept);
        reopen();
        // Read before the garage loads, so the value can only have come from the reopened store,
        // not from the plate's start.
        EXPECT_EQ(store->get_text("Plate_Text"), c.kept);
        load("Garage");
        frames(1);
        EXPECT_EQ(plate().text, c.kept);
    }
}

TEST_F(PlateTest, TheFieldsOwnTextIsStoredNotTheEventsValue) {
    load("Garage");
    frames(1);
    // The field changes without raising its event, then the handler is called by hand with another
    // value, so the two sources can be told apart.
    field().set_text_without_notify("07 XYZ");
    at("Car").get_component<game::Plaka>()->PlakaName("something else");
    EXPECT_EQ(plate().text, "07 XYZ");
    EXPECT_EQ(store->get_text("Plate_Text"), "07 XYZ");
}

TEST_F(PlateTest, LightSwitchShowsAndHidesTheFirstTwoLights) {
    load("Garage");
    frames(1);
    // Light 2 is built shown; hiding it first makes a wrong switch-on visible. Each press is made
    // twice to prove that it sets a state and does not toggle it.
    at("Car/Light2").set_shown(false);
    for (int twice = 0; twice < 2; ++twice) {
        light_switch().Ac();
        EXPECT_TRUE(at("Car/Light0").shown());
        EXPECT_TRUE(at("Car/Light1").shown());
    }
    for (int twice = 0; twice < 2; ++twice) {
        light_switch().Kapa();
        EXPECT_FALSE(at("Car/Light0").shown());
        EXPECT_FALSE(at("Car/Light1").shown());
    }
    EXPECT_FALSE(at("Car/Light2").shown()) << "lights from index 2 on are not the switch's";
    EXPECT_EQ(light_switch().plaka.get(), at("Car").get_component<game::Plaka>());
    EXPECT_FALSE(store->has("Light")) << "nothing is stored";
}

TEST_F(PlateTest, EachPressActsOnThePlateFoundAtThatMoment) {
    scene("TwoCars", car_scene(car("Car") + "," + car("Car2", false)));
    load("TwoCars");
    frames(1);
    light_switch().Ac();
    // Light 1 is the one to check, since it is built hidden and only the press can have shown it.
    EXPECT_TRUE(at("Car/Light1").shown());
    // The car is replaced, as browsing in the garage does.
    world->destroy(at("Car"));
    at("Car2").set_shown(true);
    frames(1);
    light_switch().Ac();
    EXPECT_TRUE(at("Car2/Light1").shown());
    EXPECT_EQ(light_switch().plaka->object().name(), "Car2");
}

TEST_F(PlateTest, WithoutAPlateOrWithTooFewLightsTheSwitchSkipsWithALogLine) {
    scene("NoCar", R"({"objects": [{"name": "Switch", "components": [{"type": "onIsik"}]}]})");
    scene("OneLight", R"({"objects": [
      {"name": "Car", "components": [{"type": "Plaka", "PlateText": "Car/Plate", "lights": ["Car/Light0"],
          "PlateTextText": "Field"}],
       "children": [{"name": "Plate", "components": [{"type": "Text3D"}]}, {"name": "Light0", "shown": false}]},
      {"name": "Field", "components": [{"type": "TextInput"}]},
      {"name": "Switch", "components": [{"type": "onIsik"}]}]})");
    load("NoCar");
    frames(1);
    // Counted after loading, so only lines from the press itself are measured.
    std::size_t mark = log.line_count();
    light_switch().Ac();
    EXPECT_EQ(log.line_count(), mark + 1);
    EXPECT_GE(log.find_since(mark, "no plate component"), 0);

    load("OneLight");
    frames(1);
    mark = log.line_count();
    light_switch().Ac();
    // Light 0 is built hidden, so this shows that a missing light 1 does not stop the switch from
    // handling light 0.
    EXPECT_TRUE(at("Car/Light0").shown());
    EXPECT_EQ(log.line_count(), mark + 1);
    EXPECT_GE(log.find_since(mark, "has no light 1"), 0);
}

}  // namespace
}  // namespace rm::test
