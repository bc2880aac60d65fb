// The mode menu: the button sets of its four states, the captions in the player's language, the coin
// label, and the scene each mode and condition loads with the loading indicator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/menus/menu_ac.h"
#include "game/shell/number_format.h"
#include "support/test_world.h"

namespace rm::test {
namespace {

// A button object with a caption child whose scene-built text is "built NAME".
std::string button(const std::string& name) {
    return R"({"name": ")" + name + R"(", "components": [{"type": "Button"}], "children": [
        {"name": "Text", "components": [{"type": "Label", "text": "built )" + name + R"("}]}]})";
}

// Everything is built shown, so the start-up is what hides the condition lists and the indicator.
std::string menu_scene() {
    std::string objects = R"({"name": "Coins", "components": [{"type": "Label", "text": "?"}]},
        {"name": "Loading", "components": [{"type": "Image"}]})";
    for (const char* b : {"Free", "Traffic", "Point", "Drift", "Police", "Day", "Night", "PointNight", "PointDay",
                          "Snow", "Rain", "Back"})
        objects += ",\n" + button(b);
    return R"({"objects": [)" + objects + R"(,
        {"name": "Menu", "components": [{"type": "MenuAc", "saveCoinsAs": "Coins", "coinsLabel": "Coins",
            "serbest": "Free", "trafic": "Traffic", "check": "Point", "driff": "Drift", "polis": "Police",
            "Gunduz": "Day", "Gece": "Night", "GecePoint": "PointNight", "GunduzPoint": "PointDay",
            "Kar": "Snow", "Yagmur": "Rain", "Logiin": "Loading", "BackLeV": "Back",
            "serbesttt": "Free/Text", "trafikk": "Traffic/Text", "cahecpointt": "Point/Text",
            "poliss": "Police/Text", "driftt": "Drift/Text", "karlii": "Snow/Text", "yagmurluu": "Rain/Text",
            "gunduzzz": "Day/Text", "geceee": "Night/Text"}]}]})";
}

const std::vector<std::string> kModeButtons = {"Free", "Traffic", "Point", "Drift", "Police"};
const std::vector<std::string> kConditionButtons = {"Day", "Night", "Snow", "Rain"};
const std::vector<std::string> kPointButtons = {"PointDay", "PointNight"};

class MenuAcTest : public WorldFixture {
protected:
    MenuAcTest() {
        scene("Menu", menu_scene());
        // Stand-ins for every scene the menu can lead to.
        for (const char* name : {"Scene selection", "SerbesGunduz", "SerbesGece", "SerbesGunduzKar",
                                 "SerbesGunduzYagmur", "TrafikGunduz", "TrafikGece", "TrafikGunduzKar",
                                 "TrafikGunduzYagmur", "PointGunduz", "PointGece", "Drif", "Polis"})
            scene(name, R"({"objects": [{"name": "Arrived"}]})");
        game::set_number_culture({'.'});
    }
    // Loads the menu and runs its start-up.
    game::MenuAc& start_menu() {
        if (!world) make_world();
        load("Menu");
        frames(1);
        return *at("Menu").get_component<game::MenuAc>();
    }
    std::string text(const std::string& path) { return at(path).get_component<Label>()->text; }
    // Which of the named objects are shown, as the list of their names.
    std::vector<std::string> shown_of(const std::vector<std::string>& paths) {
        std::vector<std::string> out;
        for (const auto& p : paths)
            if (at(p).shown()) out.push_back(p);
        return out;
    }
    std::vector<std::string> shown_buttons() {
        std::vector<std::string> all = kModeButtons;
        all.insert(all.end(), kConditionButtons.begin(), kConditionButtons.end());
        all.insert(all.end(), kPointButtons.begin(), kPointButtons.end());
        all.push_back("Back");
        return shown_of(all);
    }
    std::string pending() const { return world->pending_scene() ? world->pending_scene()->name : ""; }
};

using Names = std::vector<std::string>;

TEST_F(MenuAcTest, StartShowsTheModeListAndTheCoinTotal) {
    make_world();
    store->set_float("Coins", 12.5f);
    start_menu();
    EXPECT_EQ(shown_buttons(), kModeButtons);
    EXPECT_FALSE(at("Loading").shown());
    EXPECT_EQ(text("Coins"), "Coins: 12.5");
}

TEST_F(MenuAcTest, AnEmptyStoreShowsZeroCoinsAndKeepsEveryCaption) {
    start_menu();
    EXPECT_EQ(text("Coins"), "Coins: 0");
    for (const auto& b : {"Free", "Traffic", "Point", "Police", "Drift", "Day", "Night", "Snow", "Rain"})
        EXPECT_EQ(text(std::string(b) + "/Text"), std::string("built ") + b);
}

TEST_F(MenuAcTest, ModeCaptionsFollowTheStoredLanguage) {
    struct Case {
        float value;
        Names captions;  // free, traffic, checkpoint, police, drift
    };
    const Case cases[] = {
        {1, {"Freier Modus", "Verkehrsmodus", "Kontrollpunkt", "Polizei", "Drift"}},
        {2, {"Free Mode", "Traffic Mode", "Checkpoint", "Police", "Drift"}},
        {3, {"Serbest Mod", "Trafik Mod", "Checkpoint", "Polis", "Drift"}},
        // Not a language the game writes: every caption stays as built.
        {1.5f, {"built Free", "built Traffic", "built Point", "built Police", "built Drift"}},
        {0, {"built Free", "built Traffic", "built Point", "built Police", "built Drift"}},
    };
    make_world();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        store->set_float("dilDeger", c.value);
        game::MenuAc& menu = start_menu();
        EXPECT_EQ(menu.dilDeger, c.value);
        EXPECT_EQ((Names{text("Free/Text"), text("Traffic/Text"), text("Point/Text"), text("Police/Text"),
                         text("Drift/Text")}),
                  c.captions);
        EXPECT_EQ(text("Day/Text"), "built Day") << "conditions are labelled by the free-roam choice only";
    }
}

TEST_F(MenuAcTest, EachStateShowsItsButtonSet) {
    game::MenuAc& menu = start_menu();
    const Names conditions_and_back = {"Day", "Night", "Snow", "Rain", "Back"};

    menu.serbestt();
    EXPECT_EQ(shown_buttons(), conditions_and_back);
    EXPECT_EQ(menu.mode(), 1);
    menu.traficc();
    EXPECT_EQ(shown_buttons(), conditions_and_back);
    EXPECT_EQ(menu.mode(), 2);
    menu.checkk();
    EXPECT_EQ(shown_buttons(), (Names{"PointDay", "PointNight", "Back"})) << "the checkpoint run: day and night only";
    EXPECT_EQ(menu.mode(), 3);

    // The condition lists leave the indicator as it is; the way back to the modes hides it.
    at("Loading").set_shown(true);
    menu.serbestt();
    EXPECT_TRUE(at("Loading").shown());
    menu.GeriGit();
    EXPECT_EQ(shown_buttons(), kModeButtons);
    EXPECT_FALSE(at("Loading").shown());
    EXPECT_EQ(menu.mode(), 0);
}

TEST_F(MenuAcTest, FreeRoamLabelsTheConditionsThatTrafficThenShares) {
    make_world();
    store->set_float("dilDeger", 3);
    game::MenuAc& menu = start_menu();
    menu.traficc();
    EXPECT_EQ(text("Day/Text"), "built Day") << "traffic chosen first keeps the scene-built captions";

    // The language is the one read at start-up, not what the store holds now.
    store->set_float("dilDeger", 2);
    menu.GeriGit();
    menu.serbestt();
    const Names turkish = {"Gündüz", "Gece", "Karlı", "Yağmurlu"};
    EXPECT_EQ((Names{text("Day/Text"), text("Night/Text"), text("Snow/Text"), text("Rain/Text")}), turkish);
    menu.GeriGit();
    menu.traficc();
    EXPECT_EQ((Names{text("Day/Text"), text("Night/Text"), text("Snow/Text"), text("Rain/Text")}), turkish);
}

TEST_F(MenuAcTest, EveryModeAndConditionLoadsItsSceneWithTheIndicator) {
    using Op = void (game::MenuAc::*)();
    using M = game::MenuAc;
    struct Case {
        Op mode;  // nullptr: straight from the mode list
        Op choice;
        const char* scene;
    };
    const Case cases[] = {
        {&M::serbestt, &M::GunduzGit, "SerbesGunduz"},   {&M::serbestt, &M::GeceGit, "SerbesGece"},
        {&M::serbestt, &M::Karali, "SerbesGunduzKar"},   {&M::serbestt, &M::Yamurlu, "SerbesGunduzYagmur"},
        {&M::traficc, &M::GunduzGit, "TrafikGunduz"},    {&M::traficc, &M::GeceGit, "TrafikGece"},
        {&M::traficc, &M::Karali, "TrafikGunduzKar"},    {&M::traficc, &M::Yamurlu, "TrafikGunduzYagmur"},
        {&M::checkk, &M::GunduzGit, "PointGunduz"},      {&M::checkk, &M::GeceGit, "PointGece"},
        {nullptr, &M::DriftAc, "Drif"},                  {nullptr, &M::PolisAc, "Polis"},
        {nullptr, &M::MelvaneGeriGet, "Scene selection"},
        // Drift, police and the way back do not depend on the mode number.
        {&M::checkk, &M::DriftAc, "Drif"},               {&M::traficc, &M::PolisAc, "Polis"},
        {&M::serbestt, &M::MelvaneGeriGet, "Scene selection"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        game::MenuAc& menu = start_menu();
        if (c.mode) (menu.*c.mode)();
        (menu.*c.choice)();
        // Asked for, with the indicator up in the same step, and not yet taken effect.
        EXPECT_EQ(pending(), c.scene);
        EXPECT_TRUE(at("Loading").shown());
        EXPECT_EQ(world->active_scene().name, "Menu");
        if (c.mode == &M::checkk && c.choice != &M::DriftAc) {
            EXPECT_EQ(shown_of(kPointButtons), Names{}) << "a checkpoint load hides both checkpoint buttons";
        }
        frames(1);
        EXPECT_EQ(world->active_scene().name, c.scene);
    }
}

TEST_F(MenuAcTest, ConditionsWithoutASceneDoNothing) {
    using Op = void (game::MenuAc::*)();
    using M = game::MenuAc;
    struct Case {
        Op mode;
        Op choice;
        Names shown_after;
    };
    const Names point_list = {"PointDay", "PointNight", "Back"};
    const Case cases[] = {
        {nullptr, &M::GunduzGit, kModeButtons}, {nullptr, &M::GeceGit, kModeButtons},
        {nullptr, &M::Karali, kModeButtons},    {nullptr, &M::Yamurlu, kModeButtons},
        {&M::checkk, &M::Karali, point_list},   {&M::checkk, &M::Yamurlu, point_list},
        // Back to the modes: the mode number is 0 again.
        {&M::GeriGit, &M::GunduzGit, kModeButtons},
    };
    for (const Case& c : cases) {
        game::MenuAc& menu = start_menu();
        if (c.mode == &M::GeriGit) menu.traficc();
        if (c.mode) (menu.*c.mode)();
        const int mode = menu.mode();
        (menu.*c.choice)();
        EXPECT_EQ(pending(), "");
        EXPECT_FALSE(at("Loading").shown());
        EXPECT_EQ(menu.mode(), mode);
        EXPECT_EQ(shown_buttons(), c.shown_after);
    }
}

}  // namespace
}  // namespace rm::test
