// The pause panel and the pieces that open it: resume, restart, main menu, the background-sound
// switch and the captions; the Escape shortcut and the panel switch.
#include <gtest/gtest.h>

#include "engine/audio/sound_source.h"
#include "engine/input/input.h"
#include "engine/ui/widgets.h"
#include "game/driving/scene_links.h"
#include "game/driving/scene_utilities.h"
#include "game/menus/pause.h"
#include "support/test_world.h"

namespace rm::test {
namespace {

// Drives a small scene with a pause panel, a clock object and a tagged sound, then checks which
// objects are shown, the time scale, the active scene and the captions. Two components share the
// work: Pause handles the panel, sound and scene changes, while durdur handles the time scale, and
// a button's on_click list calls both in turn. The tests enter by key press, by direct calls on
// Pause or by button clicks, after open() has registered and loaded the scene. The Decoy is
// configured as the background sound on purpose, to show that the object tagged Audio is the one
// used. The last test runs on a shipped scene instead.
const char* kPaused = R"({"objects": [
    {"name": "Ambience", "tag": "Audio", "components": [{"type": "SoundSource", "clip": "wind", "loop": true, "play_on_start": true}]},
    {"name": "Decoy"},
    {"name": "Clock", "components": [{"type": "durdur"}]},
    {"name": "Canvas", "components": [
        {"type": "KeyShortcut", "key": "escape", "buttons": ["Canvas/Panel/Resume", "Canvas/PauseButton"],
         "blockedBy": ["Canvas/Wrecked"]}],
     "children": [
        {"name": "Wrecked", "shown": false},
        {"name": "PauseButton", "components": [
            {"type": "RectLayout"}, {"type": "ObjectSwitch", "target": "Canvas/Panel"},
            {"type": "Button", "on_click": [
                {"target": "Canvas/PauseButton", "component": "ObjectSwitch", "op": "show"},
                {"target": "Clock", "component": "durdur", "op": "biDurLa"}]}]},
        {"name": "Panel", "shown": false, "components": [{"type": "Pause", "pauseKapat": "Canvas/Panel", "bgSes": "Decoy",
            "kontrolsess": "Canvas/Panel/Sound/Text", "tekrarr": "Canvas/Panel/Again/Text",
            "menugit": "Canvas/Panel/Menu/Text", "resume": "Canvas/Panel/Resume/Text"}],
         "children": [
            {"name": "Resume", "components": [{"type": "RectLayout"}, {"type": "Button", "on_click": [
                {"target": "Canvas/Panel", "component": "Pause", "op": "devamEt"},
                {"target": "Clock", "component": "durdur", "op": "biMaDurLa"}]}],
             "children": [{"name": "Text", "components": [{"type": "Label", "text": "b1"}]}]},
            {"name": "Sound", "children": [{"name": "Text", "components": [{"type": "Label", "text": "b2"}]}]},
            {"name": "Again", "children": [{"name": "Text", "components": [{"type": "Label", "text": "b3"}]}]},
            {"name": "Menu", "children": [{"name": "Text", "components": [{"type": "Label", "text": "b4"}]}]}]}]}]})";

class PanelsTest : public WorldFixture {
protected:
    // Registers the menu scene first and Drive second, which gives Drive the build index 1 that
    // the restart test expects. The language is stored before the load so that the scene starts
    // with it; 0 stores nothing.
    void open(float language = 0) {
        scene("Scene selection", R"({"objects": []})");
        scene("Drive", kPaused);
        make_world();
        if (language != 0) store->set_float("dilDeger", language);
        load("Drive");
        frames(1);
    }
    // Looks the component up on each call instead of keeping a pointer, because a restart loads
    // the scene anew.
    game::Pause& pause() { return *at("Canvas/Panel").get_component<game::Pause>(); }
    // A frame passes with the key down so that the press is noticed, and another after its release
    // so that the next call counts as a new press.
    void press(const char* key) {
        world->input().key_down(key);
        frames(1);
        world->input().key_up(key);
        frames(1);
    }
};

// With the panel hidden its Resume button is hidden too, so the first press must end in the pause
// button's calls: show the panel, stop the clock. The second must end in Resume's pair, which
// hides the panel and starts the clock.
TEST_F(PanelsTest, EscapePausesAndResumesThroughThePanelsButtons) {
    open();
    press("escape");
    EXPECT_TRUE(at("Canvas/Panel").shown());
    EXPECT_EQ(world->time_scale(), 0.0f);
    press("escape");
    EXPECT_FALSE(at("Canvas/Panel").shown());
    EXPECT_EQ(world->time_scale(), 1.0f);
    // Over an end panel the key does nothing: it would unfreeze a wrecked drive.
    at("Canvas/Wrecked").set_shown(true);
    // Sets the frozen state of a wreck by hand; a press that got through would show up as an open
    // panel or a scale of 1.
    world->set_time_scale(0);
    press("escape");
    EXPECT_FALSE(at("Canvas/Panel").shown());
    EXPECT_EQ(world->time_scale(), 0.0f);
}

TEST_F(PanelsTest, ResumeOnlyHidesThePanel) {
    open();
    at("Canvas/Panel").set_shown(true);
    world->set_time_scale(0);
    frames(1);
    // Called directly and not through the Resume button, so the button's second call, on the
    // clock, does not run and the scale stays at 0.
    pause().devamEt();
    EXPECT_FALSE(at("Canvas/Panel").shown());
    EXPECT_EQ(world->time_scale(), 0.0f) << "unfreezing is the time-scale toggle's business";
}

TEST_F(PanelsTest, TheSoundSwitchActsOnTheTaggedObjectAndARestartBringsItBack) {
    open();
    at("Canvas/Panel").set_shown(true);
    frames(1);
    pause().bgSesKapat();
    EXPECT_FALSE(at("Ambience").shown());
    EXPECT_TRUE(at("Decoy").shown()) << "the configured object is replaced by the tagged one";
    pause().bgSesAc();
    EXPECT_TRUE(at("Ambience").shown());
    // The sound is switched off again just before the restart, so finding it shown and playing
    // afterwards can only come from the reloaded scene.
    pause().bgSesKapat();
    pause().tekrarla();
    frames(1);
    EXPECT_EQ(world->active_scene().build_index, 1);
    EXPECT_TRUE(at("Ambience").shown());
    EXPECT_TRUE(at("Ambience").get_component<SoundSource>()->playing());
    // The reloaded panel starts hidden again, so it is shown and given a frame before its Pause is
    // used.
    at("Canvas/Panel").set_shown(true);
    frames(1);
    pause().AnaMenu();
    frames(1);
    EXPECT_EQ(world->active_scene().name, "Scene selection");
}

TEST_F(PanelsTest, WithoutAnAudioObjectTheSoundSwitchDoesNothing) {
    std::string json = kPaused;
    // The 14 characters replaced are the whole tag entry, quotes included; the new text has the
    // same length and leaves no object tagged Audio.
    json.replace(json.find(R"("tag": "Audio")"), 14, R"("tag": "Music")");
    scene("Drive", json);
    make_world();
    load("Drive");
    at("Canvas/Panel").set_shown(true);
    frames(1);
    pause().bgSesKapat();
    EXPECT_TRUE(at("Ambience").shown());
    // The configured object is not a fallback either: with no tagged object, neither of the two
    // may be hidden.
    EXPECT_TRUE(at("Decoy").shown());
}

TEST_F(PanelsTest, CaptionsFollowTheLanguage) {
    // Each row pairs a stored language number with the four captions, in the order of the paths
    // below. Row 0 stores nothing and expects the texts written in the scene itself.
    const std::pair<float, std::vector<std::string>> cases[] = {
        {1, {"Weitermachen", "Musiksteuerung", "Nochmal spielen", "Hauptmenü"}},
        {2, {"Resume", "sound control", "Restart", "Main Menu"}},
        {3, {"Devam Et", "Ses Kontrol", "Tekrar Oyna", "Ana Menü"}},
        {0, {"b1", "b2", "b3", "b4"}},
    };
    for (const auto& [language, texts] : cases) {
        // open() registers both scenes again on each round, so the catalogue has to start empty.
        catalogue = SceneCatalogue();
        open(language);
        at("Canvas/Panel").set_shown(true);
        frames(1);
        const char* paths[] = {"Canvas/Panel/Resume/Text", "Canvas/Panel/Sound/Text", "Canvas/Panel/Again/Text",
                               "Canvas/Panel/Menu/Text"};
        for (int i = 0; i < 4; ++i) EXPECT_EQ(at(paths[i]).get_component<Label>()->text, texts[i]) << language;
        // Clears the stored language for the next round. Without it the last row, which writes no
        // value, would still find the 3 of the row before.
        store->delete_all();
    }
}

// On the game's own pause panel the sound button in force is lit, and the light follows a press.
TEST_F(PanelsTest, ThePauseSoundButtonInForceIsLit) {
    make_game_world();
    load("SerbesGunduz");
    at("Canvas/PausePanel").set_shown(true);
    frames(1);
    // Reads the colour afresh at each call. Green must exceed red by more than 0.2: 0.6 against
    // 0.3 is lit, an even grey is not.
    auto lit = [&](const char* path) {
        const Color c = at(path).get_component<Image>()->color;
        return c.g > c.r + 0.2f;  // the green of the chosen one, beside the others' grey
    };
    EXPECT_TRUE(lit("Canvas/PausePanel/SoundOn"));
    EXPECT_FALSE(lit("Canvas/PausePanel/SoundOff"));
    // No frame runs between the click and the checks, so the light must change within the click
    // itself.
    at("Canvas/PausePanel/SoundOff").get_component<Button>()->click();
    EXPECT_FALSE(lit("Canvas/PausePanel/SoundOn"));
    EXPECT_TRUE(lit("Canvas/PausePanel/SoundOff"));
    at("Canvas/PausePanel/SoundOn").get_component<Button>()->click();
    EXPECT_TRUE(lit("Canvas/PausePanel/SoundOn"));
    EXPECT_FALSE(lit("Canvas/PausePanel/SoundOff"));
}

}  // namespace
}  // namespace rm::test
