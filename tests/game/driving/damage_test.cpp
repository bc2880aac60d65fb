// Crash damage: health in single precision, smoke and wreck thresholds, the wreck panel one frame
// later with the coins earned, and the survival award of the timed scene.
#include <gtest/gtest.h>

#include "engine/ui/widgets.h"
#include "game/driving/damage.h"
#include "game/menus/credits.h"
#include "support/test_world.h"

namespace rm::test {
namespace {

Contact tagged(std::string_view tag) { return Contact{nullptr, nullptr, tag}; }

// The pop-ups, smoke and explosion are not marked hidden here, so when a test finds them hidden,
// the damage component did it. The wreck panel does start hidden, which delays the start of its
// credits component until the panel is shown. The "built" texts reveal whether that component has
// written its labels.
const char* kDrive = R"({"objects": [
    {"name": "Car", "children": [
        {"name": "Wheels"},
        {"name": "Sensor", "components": [{"type": "Damage", "timeLeft": 0,
            "Bar": "Hud/Bar", "credit": "Hud/Wreck", "karaDuman": "Car/Smoke", "patlama": "Car/Boom",
            "tekerler": "Car/Wheels", "damageSon": "Hud/Wreck", "zamanSimge": "Hud/Clock", "bgSy": "Hud/Back",
            "puanVer10": "Hud/Pop10", "puanVer15": "Hud/Pop15", "puanVer20": "Hud/Pop20", "puanVer25": "Hud/Pop25",
            "startText": "Hud/Elapsed"}]},
        {"name": "Smoke"}, {"name": "Boom"}]},
    {"name": "Hud", "children": [
        {"name": "Bar", "components": [{"type": "Image"}]},
        {"name": "Elapsed", "components": [{"type": "Label", "text": "0"}]},
        {"name": "Clock"}, {"name": "Back"},
        {"name": "Pop10"}, {"name": "Pop15"}, {"name": "Pop20"}, {"name": "Pop25"},
        {"name": "Wreck", "shown": false, "components": [{"type": "credits",
            "harcandin": "Hud/Wreck/Title", "tekrarr": "Hud/Wreck/Again", "menugit": "Hud/Wreck/Menu",
            "toplam": "Hud/Wreck/Total"}],
         "children": [
            {"name": "Title", "components": [{"type": "Label", "text": "built"}]},
            {"name": "Again", "components": [{"type": "Label", "text": "built"}]},
            {"name": "Menu", "components": [{"type": "Label", "text": "built"}]},
            {"name": "Total", "components": [{"type": "Label", "text": "built"}]}]}]}]})";

class DamageTest : public WorldFixture {
protected:
    // Build indices 0 to 7; the drive is loaded at INDEX (6 is the timed scene).
    void drive_at(int index, const std::string& json = kDrive) {
        // Registration order decides the build index, so eight scenes are added in sequence and
        // just the chosen one holds the drive. The language is stored before the load so that the
        // panel's texts come out in English.
        for (int i = 0; i < 8; ++i)
            scene(i == 0 ? "Scene selection" : "S" + std::to_string(i), i == index ? json : R"({"objects": []})");
        make_world();
        store->set_float("dilDeger", 2);
        load(i_name(index));
        frames(1);
    }
    static std::string i_name(int index) { return index == 0 ? "Scene selection" : "S" + std::to_string(index); }
    game::Damage& damage() { return *at("Car/Sensor").get_component<game::Damage>(); }
    // All n contacts fall within one frame, and the frame that follows compares the health with
    // the thresholds and updates the displays.
    void hit(int n) {
        for (int i = 0; i < n; ++i) damage().on_trigger_enter(tagged("police"));
        frames(1);
    }
    bool shown(const char* path) { return at(path).shown(); }
};

TEST_F(DamageTest, PoliceContactsSmokeAtTheTenthAndWreckAtTheTwentieth) {
    drive_at(4);
    damage().on_trigger_enter(tagged("traffic"));
    damage().on_trigger_enter(tagged("Player"));
    EXPECT_EQ(damage().cani, 1.0f) << "only police contacts count";

    // Each contact costs about a twentieth of the full health, so nine leave roughly 0.55 and the
    // next one reaches the smoke threshold.
    hit(9);
    EXPECT_GT(damage().cani, 0.5f);
    EXPECT_FALSE(shown("Car/Smoke"));
    hit(1);
    EXPECT_LT(damage().cani, 0.5f) << "single precision lands the tenth just below half";
    EXPECT_TRUE(shown("Car/Smoke"));
    EXPECT_FLOAT_EQ(at("Hud/Bar").get_component<Image>()->fill_amount, damage().cani);

    hit(9);
    EXPECT_GT(damage().cani, 0.0f);
    EXPECT_EQ(world->time_scale(), 1.0f);
    // The handler is called directly here, not through hit(), because the next frame sets the
    // health back to 0 and would hide the slightly negative value.
    damage().on_trigger_enter(tagged("police"));
    EXPECT_LT(damage().cani, 0.0f) << "the twentieth lands just below zero";
    frames(1);
    EXPECT_EQ(damage().cani, 0.0f);
    EXPECT_EQ(world->time_scale(), 0.0f);
    EXPECT_TRUE(shown("Car/Boom"));
    EXPECT_FALSE(shown("Car/Wheels"));
    EXPECT_TRUE(shown("Car/Smoke")) << "the smoke never clears";
    EXPECT_FALSE(shown("Hud/Wreck")) << "the wreck panel comes one frame later";
    frames(1);
    EXPECT_TRUE(shown("Hud/Wreck"));
    frames(1);  // the panel's texts are written when it starts, at the next frame
    EXPECT_EQ(at("Hud/Wreck/Total").get_component<Label>()->text, "Total Coin : 0")
        << "no survival awards outside the timed scene";
    EXPECT_EQ(at("Hud/Wreck/Title").get_component<Label>()->text, "Wasted");
    // The wreck condition stays true while the drive is frozen, so every frame starts another
    // routine. The count must stay bounded instead of growing with the frames.
    frames(10);
    EXPECT_EQ(world->time_scale(), 0.0f);
    EXPECT_LE(damage().routine_count(), 1u) << "each frame's wreck routine ends a frame later";
}

TEST_F(DamageTest, ThresholdsAreInclusive) {
    drive_at(4);
    // The health is set by hand because repeated contacts miss 0.5 and 0 by a rounding error and
    // would not test equality with the threshold.
    damage().cani = 0.5f;
    frames(1);
    EXPECT_TRUE(shown("Car/Smoke"));
    EXPECT_EQ(world->time_scale(), 1.0f);
    damage().cani = 0.0f;
    frames(1);
    EXPECT_EQ(world->time_scale(), 0.0f);
}

TEST_F(DamageTest, StartingUnfreezesAndHidesTheTimedSceneDisplaysElsewhere) {
    scene("Scene selection", R"({"objects": []})");
    make_world();
    world->set_time_scale(0);  // a drive that ended frozen
    // The same drive is registered under every index from 1 to 7, so the build index is the only
    // thing that differs between the two loads below.
    for (int i = 1; i < 8; ++i) scene("S" + std::to_string(i), kDrive);
    for (int index : {4, 6}) {
        SCOPED_TRACE(index);
        // The freeze is repeated for each index, since the previous start has already set the time
        // scale back to 1.
        world->set_time_scale(0);
        load(i_name(index));
        frames(1);
        EXPECT_EQ(world->time_scale(), 1.0f);
        EXPECT_EQ(damage().cani, 1.0f);
        for (const char* p : {"Hud/Pop10", "Hud/Pop15", "Hud/Pop20", "Hud/Pop25", "Car/Smoke", "Car/Boom"})
            EXPECT_FALSE(shown(p)) << p;
        const bool timed = index == 6;
        for (const char* p : {"Hud/Bar", "Hud/Elapsed", "Hud/Clock", "Hud/Back"}) EXPECT_EQ(shown(p), timed) << p;
    }
}

TEST_F(DamageTest, TheTimedScenePaysTenCoinsEveryHundredSeconds) {
    drive_at(6);
    // Starting from 5 shows that the award is added to the counter: 5 becomes 15, then 25.
    store->set_float("Coins", 5);
    // Steps frame by frame until the clock reaches the given second, so it overshoots by less than
    // one frame. Stopping at 99.9 therefore still leaves the clock below 100, and 102.9 leaves it
    // below 103.
    auto run_to = [&](float seconds) {
        while (damage().timeLeft < seconds) frames(1);
    };
    run_to(99.9f);
    EXPECT_EQ(store->get_float("Coins"), 5.0f) << "nothing before second 100";
    EXPECT_FALSE(shown("Hud/Pop10"));
    run_to(100.0f);
    EXPECT_EQ(store->get_float("Coins"), 15.0f);
    EXPECT_TRUE(shown("Hud/Pop10"));
    EXPECT_EQ(at("Hud/Elapsed").get_component<Label>()->text, "100");
    run_to(102.9f);
    EXPECT_TRUE(shown("Hud/Pop10")) << "the pop-up stays until second 103";
    EXPECT_EQ(store->get_float("Coins"), 15.0f) << "once per hundred";
    run_to(103.0f);
    EXPECT_FALSE(shown("Hud/Pop10"));
    run_to(200.0f);
    EXPECT_EQ(store->get_float("Coins"), 25.0f);
    run_to(250.0f);

    // Three frames are needed: one to notice the wreck, one to show the panel and one for the
    // panel to write its texts. The total of 20 counts the two awards of this drive and leaves out
    // the 5 coins already stored.
    damage().cani = 0;
    frames(3);
    EXPECT_EQ(at("Hud/Wreck/Total").get_component<Label>()->text, "Total Coin : 20");
    const std::string elapsed = at("Hud/Elapsed").get_component<Label>()->text;
    frames(60);
    EXPECT_EQ(at("Hud/Elapsed").get_component<Label>()->text, elapsed) << "the clock stops at the wreck";
}

TEST_F(DamageTest, ALatchSetInTheSceneHoldsTheFirstAwardBackToSecondTwoHundred) {
    // The 13 is the length of the replaced text and must change with it. With the latch set,
    // second 100 pays nothing; the latch is released at second 103, so second 200 pays the first
    // ten coins.
    std::string json = kDrive;
    // A clock that starts past second 3 (there the latch would be cleared at once).
    json.replace(json.find(R"("timeLeft": 0)"), 13, R"("timeLeft": 50, "coinsTaken": true)");
    drive_at(6, json);
    while (damage().timeLeft < 150) frames(1, 0.1f);
    EXPECT_EQ(store->get_float("Coins"), 0.0f);
    while (damage().timeLeft < 200) frames(1, 0.1f);
    EXPECT_EQ(store->get_float("Coins"), 10.0f);
}

TEST(ElapsedNumber, RoundsHalvesUpward) {
    // The value 2.5 gives 3 here, while the checkpoint run's countdown rounds it to 2, so the two
    // functions are not interchangeable. A value of -0.4 must come out without a minus sign.
    const std::pair<float, const char*> cases[] = {{0, "0"}, {0.4f, "0"}, {0.5f, "1"}, {2.5f, "3"}, {99.5f, "100"},
                                                   {-0.4f, "0"}, {250.2f, "250"}};
    for (auto [seconds, text] : cases) EXPECT_EQ(game::elapsed_number(seconds), text) << seconds;
}

TEST_F(DamageTest, WreckPanelButtonsAndTextsWithoutALanguage) {
    drive_at(4);
    // Clearing the store removes the language that drive_at() has set. The scene is then loaded
    // again so that its components start without one.
    store->delete_all();
    load("S4");
    frames(1);
    damage().cani = 0;
    frames(3);
    EXPECT_EQ(at("Hud/Wreck/Total").get_component<Label>()->text, "built") << "no language: scene texts stay";
    auto& panel = *at("Hud/Wreck").get_component<game::credits>();
    panel.tekrar();
    frames(2);
    EXPECT_EQ(world->active_scene().build_index, 4);
    EXPECT_EQ(world->time_scale(), 1.0f) << "the restarted drive's damage component unfreezes it";
    // The panel is looked up again because the restart replaced the scene's objects; the reference
    // taken above belongs to the earlier load and must not be used any more.
    at("Hud/Wreck").get_component<game::credits>()->backButton();
    frames(1);
    EXPECT_EQ(world->active_scene().name, "Scene selection");
}

}  // namespace
}  // namespace rm::test
