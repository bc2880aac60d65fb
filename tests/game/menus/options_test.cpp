// The options screen: the defaults of its first visit, the texts it writes every frame, the sound
// toggles, the quality slider and the way back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/sound_source.h"
#include "engine/render/quality.h"
#include "game/menus/options.h"
#include "support/test_world.h"

namespace rm::test {
namespace {

// The order here is a contract: texts() and built() walk this array, so entry i of each language
// table below is the text expected on label i.
const char* const kLabels[] = {"Title", "Language", "Control", "Graphics", "VeryLow", "Low",
                               "Medium", "High", "VeryHigh", "Ultra", "Music", "CarSound"};

// The options screen with every label built as "built NAME"; WHOLE sets the slider's whole-number
// mode, MUSIC adds the music component that lives across loads.
std::string options_scene(bool whole = true, bool music = true) {
    // Every generated entry ends in a comma, which is valid JSON only because the Slider and
    // Screen objects always follow them in the final literal.
    std::string objects;
    for (const char* l : kLabels)
        objects += R"({"name": ")" + std::string(l) + R"(", "components": [{"type": "Label", "text": "built )" + l + R"("}]},)";
    for (const char* t : {"MusicOff", "MusicOn", "CarSoundOff", "CarSoundOn"})
        objects += R"({"name": ")" + std::string(t) + R"(", "components": [{"type": "Button"}]},)";
    if (music)
        objects += R"({"name": "MusicPlayer", "components": [{"type": "SoundSource", "clip": "music", "loop": true,
            "play_on_start": true}, {"type": "MenuMusic"}]},)";
    // The toggle arrays are indexed by the stored value, so Off must come first: 0 shows MusicOff
    // and 1 shows MusicOn. The slider starts at 1 so that a test can tell when start-up has moved
    // it, and its event calls the screen's handler just as a drag would.
    return R"({"objects": [)" + objects + R"(
        {"name": "Slider", "components": [{"type": "Slider", "min_value": 0, "max_value": 5, "value": 1,
            "whole_numbers": )" + (whole ? "true" : "false") + R"(,
            "on_value_changed": [{"target": "Screen", "component": "options", "op": "OnGraphicsQualityChange"}]}]},
        {"name": "Screen", "components": [{"type": "options",
            "musicOnOffButtons": ["MusicOff", "MusicOn"], "carSoundOnOffButtons": ["CarSoundOff", "CarSoundOn"],
            "opsiyon": "Title", "dil": "Language", "kontrol": "Control", "graphicsLayer": "Graphics",
            "veryLow": "VeryLow", "low": "Low", "medium": "Medium", "high": "High", "veryHigh": "VeryHigh",
            "ultra": "Ultra", "music": "Music", "carSound": "CarSound", "qualitySlider": "Slider"}]}]})";
}

using Texts = std::vector<std::string>;

// Expected when dilDeger is 1; the English table belongs to 2 and the Turkish one to 3.
const Texts kGerman = {"Option", "Sprache", "Steuerung", "Grafikeinstellungen", "Sehr Niedrig", "Niedrig",
                       "Mitte", "Hohe", "Sehr Hohe", "Ultra", "Musik", "Autoton"};
const Texts kEnglish = {"Option", "language", "Control", "Graphics Settings", "Very Low", "Low",
                        "Medium", "High", "Very High", "Ultra", "Music", "Car Sound"};
const Texts kTurkish = {"Ayarlar", "Dil", "Kontrol", "Grafik Ayarları", "Çok Düşük", "Düşük",
                        "Orta", "Yüksek", "Çok Yüksek", "Ultra", "Müzik", "Araba Sesi"};

class OptionsTest : public WorldFixture {
protected:
    // Loads the screen but runs no frame, which leaves a test room to write the store before
    // start-up reads it. "Scene selection" is registered too, because the back button needs a
    // scene to go to. The returned reference belongs to the world and is valid only while this
    // scene stays loaded.
    game::options& open(const std::string& json = options_scene()) {
        scene("Options", json);
        scene("Scene selection", R"({"objects": []})");
        make_world();
        load("Options");
        return *at("Screen").get_component<game::options>();
    }
    Texts texts() {
        Texts out;
        for (const char* l : kLabels) out.push_back(at(l).get_component<Label>()->text);
        return out;
    }
    // The texts as the scene file gives them; finding them on the labels means the screen has
    // written nothing.
    Texts built() {
        Texts out;
        for (const char* l : kLabels) out.push_back(std::string("built ") + l);
        return out;
    }
    bool shown(const char* path) { return at(path).shown(); }
    Slider& slider() { return *at("Slider").get_component<Slider>(); }
    SoundSource& music() { return *at("MusicPlayer").get_component<SoundSource>(); }
};

TEST_F(OptionsTest, FirstVisitOnAnEmptyStoreFixesTheDefaults) {
    open(options_scene(true, false));
    EXPECT_EQ(texts(), built()) << "nothing is written before the screen starts";
    frames(1);
    EXPECT_EQ(store->get_int("MusicOn"), 1);
    EXPECT_EQ(store->get_int("CarSoundOn"), 1);
    EXPECT_EQ(store->get_float("dilDeger"), 3.0f);
    EXPECT_EQ(store->get_int("Quality"), 5);
    EXPECT_EQ(world->quality().level(), 5);
    // The scene builds the slider at 1, so 5 here can only come from start-up copying the quality
    // level into it.
    EXPECT_EQ(slider().value(), 5.0f);
    EXPECT_TRUE(shown("MusicOn"));
    EXPECT_FALSE(shown("MusicOff"));
    EXPECT_TRUE(shown("CarSoundOn"));
    EXPECT_FALSE(shown("CarSoundOff"));
    EXPECT_EQ(texts(), kTurkish) << "Turkish in the first frame";
}

TEST_F(OptionsTest, StoredSettingsAreShownAndNotOverwritten) {
    open();
    // Written after the load, before the screen's start-up in the first frame.
    store->set_int("MusicOn", 0);
    store->set_int("CarSoundOn", 1);
    // Selects German. It differs from the default of 3, so a start-up that wrote its defaults
    // regardless would fail below.
    store->set_float("dilDeger", 1);
    store->set_int("Quality", 2);
    frames(1);
    EXPECT_EQ(store->get_int("MusicOn"), 0);
    EXPECT_EQ(store->get_float("dilDeger"), 1.0f);
    EXPECT_EQ(store->get_int("Quality"), 2);
    EXPECT_EQ(world->quality().level(), 2);
    EXPECT_EQ(slider().value(), 2.0f);
    EXPECT_TRUE(shown("MusicOff"));
    EXPECT_FALSE(shown("MusicOn"));
    EXPECT_TRUE(shown("CarSoundOn"));
    EXPECT_EQ(texts(), kGerman);
}

TEST_F(OptionsTest, LanguageButtonsRelabelTheScreenInTheSameFrame) {
    game::options& screen = open();
    // Languages are picked by exact value, so 1.5 matches neither 1 nor 2 and is not rounded to
    // either.
    store->set_float("dilDeger", 1.5f);  // not a language: every label stays as built
    frames(3);
    EXPECT_EQ(texts(), built());
    EXPECT_EQ(store->get_float("dilDeger"), 1.5f) << "a present value is kept, even one the game never writes";

    // The buttons are held as member pointers, so a single loop drives all three. Each case starts
    // from the labels of the one before it, which shows that every text is replaced.
    struct Case {
        void (game::options::*button)();
        float value;
        const Texts& texts;
    };
    const Case cases[] = {{&game::options::English, 2, kEnglish},
                          {&game::options::Germany, 1, kGerman},
                          {&game::options::Tukey, 3, kTurkish}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        (screen.*c.button)();
        // The store and the field change inside the button call; the labels wait for the next
        // frame, hence the frame before they are compared.
        EXPECT_EQ(store->get_float("dilDeger"), c.value);
        EXPECT_EQ(screen.dilDeger, c.value);
        frames(1);
        EXPECT_EQ(texts(), c.texts);
    }
}

TEST_F(OptionsTest, TheSliderAppliesAndStoresTheWholeLevel) {
    // Without whole-number mode the slider hands fractions on, so reducing them to a level is left
    // to the screen's handler.
    open(options_scene(/*whole=*/false));
    frames(1);
    struct Case {
        float value;
        int level;
    };
    // The fraction is cut, not rounded: 3.7 gives 3 where rounding would give 4, and 0.99 gives 0.
    // Start-up leaves the slider at 5 and each value differs from the one before, so every
    // set_value is a real change.
    for (const Case& c : {Case{3.7f, 3}, Case{0.99f, 0}, Case{4.0f, 4}, Case{5.0f, 5}, Case{1.2f, 1}}) {
        SCOPED_TRACE(c.value);
        slider().set_value(c.value);
        EXPECT_EQ(world->quality().level(), c.level);
        EXPECT_EQ(store->get_int("Quality"), c.level);
    }
}

TEST_F(OptionsTest, MusicToggleMutesAtOnceAndTheShownObjectFollowsOnRequest) {
    game::options& screen = open();
    frames(1);
    // Start-up has to begin the clip first, otherwise the play count at the end would prove
    // nothing.
    ASSERT_TRUE(music().playing());
    EXPECT_EQ(music().volume, 1.0f);

    screen.Music(false);
    EXPECT_EQ(store->get_int("MusicOn"), 0);
    EXPECT_EQ(music().volume, 0.0f) << "muted at once, not at the next load";
    EXPECT_TRUE(shown("MusicOn")) << "the shown object changes only with SetMusicButtons";
    screen.SetMusicButtons();
    EXPECT_TRUE(shown("MusicOff"));
    EXPECT_FALSE(shown("MusicOn"));

    screen.Music(true);
    EXPECT_EQ(music().volume, 1.0f);
    EXPECT_EQ(music().play_count(), 1u) << "the clip is not restarted";
}

TEST_F(OptionsTest, WithoutAMusicComponentTheSettingIsOnlyStored) {
    game::options& screen = open(options_scene(true, false));
    frames(1);
    // There is no MenuMusic to mute here, so the call must cope with finding none and still write
    // the 0.
    screen.Music(false);
    EXPECT_EQ(store->get_int("MusicOn"), 0);
}

TEST_F(OptionsTest, CarSoundIsStoredAndItsObjectFollowsOnRequest) {
    game::options& screen = open();
    frames(1);
    screen.CarSound(false);
    EXPECT_EQ(store->get_int("CarSoundOn"), 0);
    EXPECT_EQ(music().volume, 1.0f) << "the music is not touched";
    screen.SetCarSoundButtons();
    EXPECT_TRUE(shown("CarSoundOff"));
    EXPECT_FALSE(shown("CarSoundOn"));
}

TEST_F(OptionsTest, AStoredToggleValueWithNoObjectShowsNeither) {
    // Only the game writes 0 and 1, but the store is a file on the player's device.
    open(options_scene(true, false));
    // The toggle arrays hold two objects each, so 7 lies past the end and -1 before the start.
    // Both must be caught before the value is used as an index, and both objects of the pair are
    // then hidden.
    store->set_int("MusicOn", 7);
    store->set_int("CarSoundOn", -1);
    frames(1);
    EXPECT_FALSE(shown("MusicOff"));
    EXPECT_FALSE(shown("MusicOn"));
    EXPECT_FALSE(shown("CarSoundOff"));
    EXPECT_FALSE(shown("CarSoundOn"));
    EXPECT_TRUE(logged("OPTIONS: no toggle object for MusicOn = 7"));
}

TEST_F(OptionsTest, BackLoadsTheHub) {
    game::options& screen = open();
    frames(1);
    screen.backButton();
    // The button only records a request; the scene changes when the next frame runs. The assertion
    // stops the test before the null pointer would be read.
    ASSERT_NE(world->pending_scene(), nullptr);
    EXPECT_EQ(world->pending_scene()->name, "Scene selection");
    frames(1);
    EXPECT_EQ(world->active_scene().name, "Scene selection");
}

}  // namespace
}  // namespace rm::test
