// A language button on the game's own options screen relabels the whole screen in the frame it
// is pressed, the touch-scheme button, the speed caption, the driving aids and the controls panel
// included: what the screen shows then is what a fresh visit in that language shows.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/store/settings_store.h"
#include "engine/ui/widgets.h"
#include "support/test_world.h"

namespace rm::test {
namespace {

class OptionsLanguageTest : public WorldFixture {
protected:
    // Every label of the screen (hidden panels too) by its path.
    std::map<std::string, std::string> labels() {
        std::map<std::string, std::string> out;
        world->each_object([&](SceneObject& o) {
            if (auto* l = o.get_component<Label>()) out[o.path()] = l->text;
        });
        return out;
    }
    std::map<std::string, std::string> fresh_visit(float language) {
        store->set_float("dilDeger", language);
        load("Options");
        frames(2);
        return labels();
    }
};

TEST_F(OptionsLanguageTest, ALanguageButtonRelabelsEveryLabelInTheSameFrame) {
    make_game_world();
    const struct {
        const char* button;
        float value;
    } languages[] = {{"Canvas/Language/German", 1}, {"Canvas/Language/English", 2}, {"Canvas/Language/Turkish", 3}};
    for (const auto& to : languages) {
        const auto expected = fresh_visit(to.value);
        for (const auto& from : languages) {
            if (from.value == to.value) continue;
            SCOPED_TRACE(std::string(from.button) + " to " + to.button);
            fresh_visit(from.value);
            at(to.button).get_component<Button>()->click();
            frames(1);
            const auto shown = labels();
            ASSERT_EQ(shown.size(), expected.size());
            for (const auto& [path, text] : expected) EXPECT_EQ(shown.at(path), text) << path;
        }
    }
    // The controls panel names the keys that have a name in the player's language.
    fresh_visit(1);
    EXPECT_EQ(at("Canvas/Controls/Panel/Rows/Handbrake/Key/Text").get_component<Label>()->text, "Leertaste");
    EXPECT_EQ(at("Canvas/Controls/Panel/Rows/Pause/Key/Text").get_component<Label>()->text, "Esc");
    EXPECT_EQ(at("Canvas/Controls/Panel/Rows/Throttle/Pad/Text").get_component<Label>()->text, "Steuerkreuz hoch");
    fresh_visit(3);
    EXPECT_EQ(at("Canvas/Controls/Panel/Rows/Handbrake/Key/Text").get_component<Label>()->text, "Boşluk");
    EXPECT_EQ(at("Canvas/Controls/Panel/Rows/Throttle/Key/Text").get_component<Label>()->text, "W");
    fresh_visit(2);
    EXPECT_EQ(at("Canvas/Controls/Panel/Rows/Handbrake/Key/Text").get_component<Label>()->text, "Space");
}

}  // namespace
}  // namespace rm::test
