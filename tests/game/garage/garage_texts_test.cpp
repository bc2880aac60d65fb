// The captions around the garage: the garage's own labels and the hub's, with its coin label.
#include <gtest/gtest.h>

#include "engine/ui/widgets.h"
#include "game/shell/number_format.h"
#include "support/test_world.h"

namespace rm::test {
namespace {

// Checks that captions and the coin total are written into labels when a scene starts. The fixture
// registers two small scenes whose labels all hold the text "built", so a label the component
// leaves alone is easy to tell from one it writes. Each case puts its values in the store, loads
// the scene through open() and compares label texts. The store lives on through a test's loop
// while every load builds the labels anew, so cases do not inherit captions from each other.
class GarageTextsTest : public WorldFixture {
protected:
    GarageTextsTest() {
        // The separator is global to the process and the last test leaves it at a comma, so it is
        // set again for each test.
        game::set_number_culture({'.'});
        scene("Garage", R"({"objects": [
            {"name": "Texts", "components": [{"type": "garajDil", "freeCoin": "FreeCoin", "fiyat": "Price",
              "buyitem": "Title", "buy": "Buy", "noBuy": "NoBuy", "parayok": "NoMoney", "kilitli": "Locked"}]},
            {"name": "FreeCoin", "components": [{"type": "Label", "text": "built"}]},
            {"name": "Price", "components": [{"type": "Label", "text": "built"}]},
            {"name": "Title", "components": [{"type": "Label", "text": "built"}]},
            {"name": "Buy", "components": [{"type": "Label", "text": "built"}]},
            {"name": "NoBuy", "components": [{"type": "Label", "text": "built"}]},
            {"name": "NoMoney", "components": [{"type": "Label", "text": "built"}]},
            {"name": "Locked", "components": [{"type": "Label", "text": "built"}]}]})");
        scene("Hub", R"({"objects": [
            {"name": "Texts", "components": [{"type": "coinsLabelText", "coinsLabel": "Coins", "saveCoinsAs": "Coins",
              "credi": "Credit", "ayarlar": "Options", "surus": "Drive", "garaj": "Garage", "para": "FreeCoin"}]},
            {"name": "Coins", "components": [{"type": "Label", "text": "built"}]},
            {"name": "Credit", "components": [{"type": "Label", "text": "built"}]},
            {"name": "Options", "components": [{"type": "Label", "text": "built"}]},
            {"name": "Drive", "components": [{"type": "Label", "text": "built"}]},
            {"name": "Garage", "components": [{"type": "Label", "text": "built"}]},
            {"name": "FreeCoin", "components": [{"type": "Label", "text": "built"}]}]})");
        make_world();
    }
    // The language goes into the store before the load, because the captions are chosen during
    // start-up; the single frame runs that start-up.
    void open(const std::string& scene_name, float language) {
        store->set_float("dilDeger", language);
        load(scene_name);
        frames(1);
    }
    std::string text(const std::string& path) { return at(path).get_component<Label>()->text; }
    // Results keep the order of the paths, so the expected captions in a case table must be listed
    // in the same order as the paths at the call.
    std::vector<std::string> texts(std::initializer_list<const char*> paths) {
        std::vector<std::string> out;
        for (const char* p : paths) out.push_back(text(p));
        return out;
    }
};

using Texts = std::vector<std::string>;

TEST_F(GarageTextsTest, GarageCaptionsInEachLanguage) {
    // 2.5 guards the exact match: cut down to 2 it would give "Free 100 Coin" instead of leaving
    // "built".
    const struct { float language; Texts texts; } cases[] = {
        {1, {"Geben Sie 100 Münze frei", "Preis", "Jetzt kaufen?", "Jetzt kaufen", "Stornieren", "Kein geld", "Verschlossen"}},
        {2, {"Free 100 Coin", "Price", "Buy Car?", "Buy", "Don't Buy", "Not enough money", "Locked"}},
        {3, {"100 Para Kazan", "Fiyat", "Satın Almak İstiyormusun?", "Satınal", "Vazgeç", "Yeterli Para Yok", "Kilitli"}},
        {0, Texts(7, "built")},     // never chosen
        {2.5f, Texts(7, "built")},  // not a language
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        open("Garage", c.language);
        EXPECT_EQ(texts({"FreeCoin", "Price", "Title", "Buy", "NoBuy", "NoMoney", "Locked"}), c.texts);
    }
}

TEST_F(GarageTextsTest, HubCaptionsInEachLanguage) {
    const struct { float language; Texts texts; } cases[] = {
        {1, {"Geben Sie 100 Münze frei", "Über", "Einstellungen", "Abspielen", "Garage"}},
        {2, {"Free 100 Coin", "Credit", "Options", "Play", "Garage"}},
        {3, {"100 Para Kazan", "Hakkında", "Ayarlar", "Oyna", "Garaj"}},
        {0, Texts(5, "built")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        open("Hub", c.language);
        EXPECT_EQ(texts({"FreeCoin", "Credit", "Options", "Drive", "Garage"}), c.texts);
        // Nothing in this test stores a coin total, hence the 0, also for language 0, where the
        // other captions stay "built".
        EXPECT_EQ(text("Coins"), "Coins: 0") << "the coin label is written in every language";
    }
}

TEST_F(GarageTextsTest, HubCoinLabelUsesTheGeneralFormatOnceAtStart) {
    // The comma case must stay last: its label, "Coins: 12,5", is what the check after the loop
    // expects to find still standing.
    const struct { float coins; char sep; const char* label; } cases[] = {
        {250, '.', "Coins: 250"}, {12.5f, '.', "Coins: 12.5"}, {0, '.', "Coins: 0"}, {12.5f, ',', "Coins: 12,5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Separator and total are both set before the load, since the label is formatted once, at
        // start.
        game::set_number_culture({c.sep});
        store->set_float("Coins", c.coins);
        open("Hub", 0);
        EXPECT_EQ(text("Coins"), c.label);
    }
    // If the label were refreshed each frame, it would read "Coins: 99" after these frames.
    store->set_float("Coins", 99);
    frames(3);
    EXPECT_EQ(text("Coins"), "Coins: 12,5") << "a later change shows at the next visit";
}

}  // namespace
}  // namespace rm::test
