#pragma once
// A small garage built by the test: the catalogue and settings are the test's, the screen holds
// exactly the objects that the garage component shows, hides and writes.
#include <nlohmann/json.hpp>
#include <string>

#include "engine/audio/sound_source.h"
#include "engine/ui/widgets.h"
#include "game/garage/item_manager.h"
#include "game/shell/number_format.h"
#include "support/test_world.h"

namespace rm::test {

using nlohmann::json;

class GarageFixture : public WorldFixture {
protected:
    GarageFixture() {
        game::set_number_culture({'.'});
        // Two display models; the rotation tells whether the template's own rotation is kept.
        templ("red", R"({"name": "red", "rotation": [0, 90, 0], "components": [{"type": "MeshRenderer"}]})");
        templ("blue", R"({"name": "blue", "components": [{"type": "MeshRenderer"}]})");
    }

    // A car entry: name and price, with any further fields of the record.
    static json car(const std::string& name, float price, json more = json::object()) {
        json c = {{"model", "red"}, {"itemName", name}, {"itemPrice", price}, {"loadScene", "Drive"}};
        c.update(more);
        return c;
    }

    // Registers the garage ("Garage", build index 0) and a scene to drive in, then loads the
    // garage and runs its start-up and first frame.
    void open_garage(const json& items, const json& settings = json::object()) {
        write_scenes(items, settings);
        make_world();
        start();
    }
    // For a store prepared before the garage opens: write_scenes, make_world, set keys, start.
    void start() {
        load("Garage");
        frames(1);
    }
    void write_scenes(const json& items, const json& settings = json::object()) {
        json manager = {
            {"type", "ItemManager"},        {"items", items},
            {"managerIndex", 0},            {"showProgress", true},
            {"saveCoinsAs", "Coins"},       {"warningDuration", 2},
            {"rotatingPlatform", "Platform"}, {"leftButton", "UI/Left"},
            {"rightButton", "UI/Right"},    {"itemName", "UI/Name"},
            {"itemLock", "UI/Lock"},        {"itemPrice", "UI/Lock/Price"},
            {"coinsLabel", "UI/Coins"},     {"progressLabel", "UI/Progress"},
            {"lockedLabel", "UI/Locked"},   {"loading", "UI/Loading"},
            {"warning", "UI/Warning"},      {"image2D", "UI/Image2D"},
            {"descriptionPanel", "UI/Desc"}, {"description", "UI/Desc/Text"},
            {"descriptionButton", "UI/DescButton"}, {"buyWarning", "UI/Confirm"},
            {"buyText", "UI/Confirm/Question"}, {"geriButon", "UI/Back"},
            {"buttonSound", "Sounds/Button"}, {"windowSound", "Sounds/Window"},
            {"popUpSound", "Sounds/PopUp"},
        };
        manager.update(settings);
        auto lbl = [](const std::string& name, const std::string& text = "built") {
            return json{{"name", name}, {"components", json::array({{{"type", "Label"}, {"text", text}}})}};
        };
        auto obj = [](const std::string& name, json children = json::array()) {
            return json{{"name", name}, {"children", children}};
        };
        auto snd = [](const std::string& name) {
            return json{{"name", name}, {"components", json::array({{{"type", "SoundSource"}}})}};
        };
        json ui = obj("UI", json::array({
            obj("Left"), obj("Right"), lbl("Name"), obj("Lock", json::array({lbl("Price")})), lbl("Coins"),
            lbl("Progress"), obj("Locked"), obj("Loading"), obj("Warning", json::array({lbl("Text", ""), lbl("Title")})),
            json{{"name", "Image2D"},
                 {"components", json::array({{{"type", "RectLayout"}, {"size", {100, 100}}},
                                             {{"type", "Image"}, {"picture", "frame"}}})}},
            obj("Desc", json::array({lbl("Text", "")})), obj("DescButton"),
            obj("Confirm", json::array({lbl("Question", "")})), obj("Back"),
        }));
        json garage = {{"objects", json::array({
            {{"name", "Garage"}, {"components", json::array({manager})}},
            obj("Platform"), ui,
            obj("Sounds", json::array({snd("Button"), snd("Window"), snd("PopUp")})),
        })}};
        scene("Garage", garage.dump());
        scene("Drive", R"({"objects": [{"name": "Road"}]})");
    }

    game::ItemManager& mgr() { return *at("Garage").get_component<game::ItemManager>(); }
    std::string text(const std::string& path) { return at(path).get_component<Label>()->text; }
    bool shown(const std::string& path) { return at(path).shown(); }
    int selected() { return store->get_int("selectedItem0"); }
    void select(int index) { store->set_int("selectedItem0", index); }
    unsigned plays(const std::string& sound) { return at("Sounds/" + sound).get_component<SoundSource>()->play_count(); }
    std::size_t log_lines_with(const std::string& text) const {
        std::size_t n = 0;
        for (std::size_t from = 0;;) {
            const long at_line = log.find_since(from, text);
            if (at_line < 0) return n;
            ++n;
            from = static_cast<std::size_t>(at_line) + 1;
        }
    }
};

}  // namespace rm::test
