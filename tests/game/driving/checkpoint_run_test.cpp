// The checkpoint run: countdown label and rounding, the strict time-up, checkpoints that set
// rather than add, the finish, the panel buttons and the end panels' texts.
#include <gtest/gtest.h>

#include "engine/audio/sound_source.h"
#include "engine/ui/widgets.h"
#include "game/driving/checkpoint_run.h"
#include "support/test_world.h"

namespace rm::test {
namespace {

// Builds a contact with both pointers null and just the tag set, so a test can call a trigger
// handler directly without moving bodies through the physics.
Contact tagged(std::string_view tag) { return Contact{nullptr, nullptr, tag}; }

// Every label under the two panels holds its own placeholder, T1 to T3 and F1 to F4, so a text
// that was not overwritten can be recognised and traced to its label. The alarm sits inside the
// time-up panel, so it is among the objects hidden until the time runs out.
const char* kRun = R"({"objects": [
    {"name": "Music", "components": [{"type": "SoundSource", "clip": "music", "loop": true, "play_on_start": true}]},
    {"name": "Engine", "components": [{"type": "SoundSource", "clip": "engine", "loop": true, "play_on_start": true}]},
    {"name": "Countdown", "tag": "sayac", "components": [
        {"type": "BoxCollider", "isTrigger": true},
        {"type": "sayac", "timeLeft": 7, "text": "Hud/Time", "bitti": "Hud/TimeUp", "bamban": "Hud/TimeUp/Alarm"}]},
    {"name": "Gate", "components": [{"type": "CheckPoint"}]},
    {"name": "Finish", "components": [{"type": "fin", "finiss": "Hud/Finished"}]},
    {"name": "Hud", "children": [
        {"name": "Time", "components": [{"type": "Label", "text": "built"}]},
        {"name": "TimeUp", "children": [
            {"name": "Alarm", "components": [{"type": "SoundSource", "clip": "alarm"}]},
            {"name": "Title", "components": [{"type": "Label", "text": "T1"}]},
            {"name": "Again", "components": [{"type": "Label", "text": "T2"}]},
            {"name": "Menu", "components": [{"type": "Label", "text": "T3"}]}]},
        {"name": "Finished", "children": [
            {"name": "Title", "components": [{"type": "Label", "text": "F1"}]},
            {"name": "Prize", "components": [{"type": "Label", "text": "F2"}]},
            {"name": "Again", "components": [{"type": "Label", "text": "F3"}]},
            {"name": "Menu", "components": [{"type": "Label", "text": "F4"}]}]},
        {"name": "Texts", "components": [{"type": "checkPointDil",
            "kazandin": "Hud/Finished/Title", "odul": "Hud/Finished/Prize",
            "tekrar1": "Hud/Finished/Again", "tekrar2": "Hud/TimeUp/Again",
            "menu1": "Hud/Finished/Menu", "menu2": "Hud/TimeUp/Menu", "olamaz": "Hud/TimeUp/Title"}]}]}]})";

class CheckpointRunTest : public WorldFixture {
protected:
    // The hub is registered before the run, which gives the run build index 1, the index the
    // restart test expects. The closing frame lets the components start and take one step. A test
    // can pass altered JSON in place of the default run.
    void start(const std::string& run = kRun) {
        scene("Scene selection", R"({"objects": []})");
        scene("Run", run);
        make_world();
        load("Run");
        frames(1);
    }
    // Looks the component up anew on each call, so it still finds the right one after a restart
    // has reloaded the scene. A reference kept across a load would belong to the old scene's
    // object.
    game::sayac& countdown() { return *at("Countdown").get_component<game::sayac>(); }
    std::string label() { return at("Hud/Time").get_component<Label>()->text; }
    SoundSource& alarm() { return *at("Hud/TimeUp/Alarm").get_component<SoundSource>(); }
};

TEST(CountdownNumber, RoundsHalvesToEvenAndNeverWritesMinusZero) {
    // The halves tell the rounding rule apart: 2.5 goes down to 2 while 3.5 goes up to 4, and 2.51
    // is past the half and gives 3. Both -0.4 and -0.5 round to negative zero, which has to be
    // printed without its sign.
    const std::pair<float, const char*> cases[] = {
        {40, "40"}, {39.99f, "40"}, {0.5f, "0"}, {1.5f, "2"}, {2.5f, "2"}, {3.5f, "4"}, {2.51f, "3"},
        {-0.4f, "0"}, {-0.5f, "0"}, {-1.5f, "-2"}, {100, "100"},
    };
    for (auto [seconds, text] : cases) EXPECT_EQ(game::countdown_number(seconds), text) << seconds;
}

TEST_F(CheckpointRunTest, TheRunStartsAtFortySecondsWithBothPanelsHidden) {
    start();
    EXPECT_EQ(label(), "  40") << "the configured 7 is overwritten";
    // The frame run by start() has already taken one step of 1/60 s off the forty.
    EXPECT_FLOAT_EQ(countdown().timeLeft, 40 - 1.0f / 60);
    EXPECT_FALSE(at("Hud/TimeUp").shown());
    EXPECT_FALSE(at("Hud/Finished").shown());
}

TEST_F(CheckpointRunTest, TimeUpComesStrictlyBelowZeroAndSilencesAllButTheAlarm) {
    start();
    // One half is exact in binary, so subtracting a step of 0.5 gives a true 0 and the equality
    // check below needs no tolerance.
    countdown().timeLeft = 0.5f;
    frames(1, 0.5f);  // leaves exactly 0
    EXPECT_EQ(countdown().timeLeft, 0.0f);
    EXPECT_EQ(world->time_scale(), 1.0f) << "exactly 0 is still in time";
    EXPECT_FALSE(at("Hud/TimeUp").shown());

    // This step takes the clock from 0 to -0.25, which is strictly below zero and so triggers the
    // time-up. The clock is then set back to 0, which is why the next line but one reads 0 and not
    // -0.25.
    frames(1, 0.25f);
    EXPECT_EQ(label(), "  0") << "the label shows the rounding of a value just below zero";
    EXPECT_EQ(countdown().timeLeft, 0.0f);
    EXPECT_EQ(world->time_scale(), 0.0f);
    EXPECT_TRUE(at("Hud/TimeUp").shown());
    EXPECT_FALSE(at("Music").get_component<SoundSource>()->enabled());
    EXPECT_FALSE(at("Engine").get_component<SoundSource>()->playing());
    EXPECT_TRUE(alarm().enabled());
    EXPECT_TRUE(alarm().playing());

    // With the time scale at 0 each frame subtracts nothing, so the clock rests at 0 and the
    // strict comparison does not hold again.
    frames(30);
    EXPECT_EQ(alarm().play_count(), 1u) << "frozen, the time-up does not repeat";
    EXPECT_EQ(label(), "  0");

    world->set_time_scale(1);
    frames(1);
    EXPECT_EQ(world->time_scale(), 0.0f) << "a resumed clock runs out again";
    EXPECT_EQ(alarm().play_count(), 2u);
}

TEST_F(CheckpointRunTest, ACheckpointSetsThirtySecondsRatherThanAddingThem) {
    start();
    // The two values lie on either side of thirty. Adding would give 35 and 65, and keeping the
    // larger value would leave the 35 alone; only a plain assignment yields 30 from both.
    for (float before : {5.0f, 35.0f}) {
        countdown().timeLeft = before;
        at("Gate").get_component<game::CheckPoint>()->on_trigger_enter(tagged("Player"));
        EXPECT_EQ(countdown().timeLeft, 30.0f) << before;
        EXPECT_EQ(label(), "Time Left:30");
    }
    // One step leaves about 29.98, which still rounds to 30, so the change in the label comes from
    // its format and not from the number.
    frames(1);
    EXPECT_EQ(label(), "  30") << "the next step writes its own form";

    // Twelve differs from both the 30 of a checkpoint and the 100 of the countdown's own volume,
    // so either grant would show.
    countdown().timeLeft = 12;
    at("Gate").get_component<game::CheckPoint>()->on_trigger_enter(tagged("traffic"));
    EXPECT_EQ(countdown().timeLeft, 12.0f) << "only the player's car counts";
    countdown().on_trigger_enter(tagged("Player"));
    EXPECT_EQ(countdown().timeLeft, 100.0f) << "the countdown's own volume";
    EXPECT_TRUE(logged("Hud/Time"));
}

TEST_F(CheckpointRunTest, WithoutATaggedCountdownCheckpointsDoNothing) {
    std::string run = kRun;
    // The 14 is the length of the text being replaced, quotes included, and must change with it.
    // The search matches the object's tag and not the component's type, so the countdown itself
    // still exists and runs.
    run.replace(run.find(R"("tag": "sayac")"), 14, R"("tag": "Untagged")");
    start(run);
    at("Gate").get_component<game::CheckPoint>()->on_trigger_enter(tagged("Player"));
    EXPECT_LT(countdown().timeLeft, 40.0f);
}

TEST_F(CheckpointRunTest, TheFinishShowsItsPanelAndTheCountdownRunsOnToTheTimeUp) {
    start();
    auto& finish = *at("Finish").get_component<game::fin>();
    // The other body comes first because the panel stays up once shown; after the player's contact
    // this check could no longer tell the tags apart.
    finish.on_trigger_enter(tagged("police"));
    EXPECT_FALSE(at("Hud/Finished").shown());
    finish.on_trigger_enter(tagged("Player"));
    EXPECT_TRUE(at("Hud/Finished").shown());
    EXPECT_TRUE(logged("geldi"));
    // One step of 0.2 s takes the clock to about -0.1. The finish neither stops nor resets the
    // countdown, so both panels end up visible together.
    countdown().timeLeft = 0.1f;
    frames(1, 0.2f);
    EXPECT_TRUE(at("Hud/TimeUp").shown()) << "beside the finish panel";
    EXPECT_TRUE(at("Hud/Finished").shown());
}

TEST_F(CheckpointRunTest, RestartReloadsTheRunAndMenuGoesToTheHub) {
    start();
    countdown().timeLeft = -1;
    frames(1);
    ASSERT_EQ(world->time_scale(), 0.0f);
    countdown().Restartla();
    EXPECT_TRUE(logged("Restart"));
    frames(2);
    EXPECT_EQ(world->active_scene().build_index, 1);
    EXPECT_EQ(world->time_scale(), 0.0f) << "restarting does not unfreeze; the scene's damage component does";
    // This scene has no damage component, so the test has to restore the time scale itself before
    // the new countdown can run.
    world->set_time_scale(1);
    frames(1);
    EXPECT_EQ(label(), "  40") << "a fresh 40-second countdown";
    countdown().MenuGit();
    EXPECT_TRUE(logged("Menu"));
    frames(1);
    EXPECT_EQ(world->active_scene().name, "Scene selection");
}

TEST_F(CheckpointRunTest, EndPanelTextsFollowTheLanguage) {
    struct Case {
        float language;
        // The order must match the paths array below, since text and path are paired by index.
        std::vector<std::string> texts;  // finished title, prize, again, menu; time-up title, again, menu
    };
    // The value 1.5 equals none of the known languages and leaves all the scene's own texts in
    // place. The prize keeps F2 in every case, as no language has a text for it.
    const Case cases[] = {
        {1, {"Sie gewinnen", "F2", "Nochmal spielen", "Zuhause", "Kann Nicht", "Nochmal spielen", "Zuhause"}},
        {2, {"You Win", "F2", "Restrart", "Main Menu", "Can't be done!", "Restrart", "Main Menu"}},
        {3, {"Kazandın", "F2", "Tekrar Oyna", "Ana Menü", "Olamaz Süren Bitti!", "Tekrar Oyna", "Ana Menü"}},
        {1.5f, {"F1", "F2", "F3", "F4", "T1", "T2", "T3"}},
    };
    const char* paths[] = {"Hud/Finished/Title", "Hud/Finished/Prize", "Hud/Finished/Again", "Hud/Finished/Menu",
                           "Hud/TimeUp/Title", "Hud/TimeUp/Again", "Hud/TimeUp/Menu"};
    scene("Scene selection", R"({"objects": []})");
    scene("Run", kRun);
    make_world();
    for (const Case& c : cases) {
        // The language has to be stored before the load, because the texts are written when the
        // scene starts. Loading again for each case also brings the placeholders back, so no text
        // is left over from the previous language.
        store->set_float("dilDeger", c.language);
        load("Run");
        frames(1);
        for (std::size_t i = 0; i < c.texts.size(); ++i)
            EXPECT_EQ(at(paths[i]).get_component<Label>()->text, c.texts[i]) << c.language << " " << paths[i];
    }
}

}  // namespace
}  // namespace rm::test
