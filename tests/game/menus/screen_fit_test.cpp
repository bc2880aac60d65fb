// Every menu screen on every window shape a player brings: a wide desktop, a long phone held
// sideways, an old 4:3 screen and a phone held upright. On each, every widget a player can press
// or drag lies wholly on the screen, no two of them overlap (so a finger cannot hit the wrong
// one), and every text sits on the screen at a size that can be read. Panels that open over a
// screen (the controls, the customisation sections, the about page, the pause and end panels)
// are checked open, over what they cover.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/widgets.h"
#include "platform/ads/ad_client.h"
#include "platform/ads/test_ad_overlay.h"
#include "support/test_world.h"

namespace rm::test {
namespace {

struct Shape {
    const char* name;
    Vec2 px;
};
const Shape kShapes[] = {{"16:9", {1280, 720}},
                         {"20:9", {2400, 1080}},
                         {"4:3", {1024, 768}},
                         {"9:20 upright", {412, 915}},
                         {"20:9 phone", {915, 412}}};

// What is open on a screen while it is checked: objects shown (a panel and what opens it) by path,
// or by name below the first object of that name; a path after "!" is a button pressed.
struct Screen {
    const char* scene;
    const char* state;
    std::vector<std::string> show;
};

bool is_under(const SceneObject* o, const SceneObject& top) {
    for (; o; o = o->parent())
        if (o == &top) return true;
    return false;
}

bool overlap(const Rect& a, const Rect& b) {
    const float slack = 0.5f;  // rounding of touching edges
    return a.min.x < b.max.x - slack && b.min.x < a.max.x - slack && a.min.y < b.max.y - slack &&
           b.min.y < a.max.y - slack;
}

bool inside(const Rect& r, Vec2 screen) {
    return r.min.x >= -0.5f && r.min.y >= -0.5f && r.max.x <= screen.x + 0.5f && r.max.y <= screen.y + 0.5f;
}

class ScreenFitTest : public WorldFixture {
protected:
    SceneObject* find_named(const std::string& name) {
        SceneObject* found = nullptr;
        world->each_object([&](SceneObject& o) {
            if (!found && o.name() == name) found = &o;
        });
        return found;
    }
    SceneObject* resolve(const std::string& where) {
        if (SceneObject* o = world->find_path(where)) return o;
        // "Name/rest": REST below the first object called NAME (a car's own panel).
        const auto slash = where.find('/');
        SceneObject* top = find_named(where.substr(0, slash));
        if (!top || slash == std::string::npos) return top;
        return top->find_child(where.substr(slash + 1));
    }

    // The widgets a player can reach: shown, interactive, and not lying under a blocking panel
    // drawn later (a dialog over the screen).
    struct Widget {
        SceneObject* object;
        Rect rect;
    };
    std::vector<Widget> reachable() {
        std::vector<SceneObject*> ordered;
        world->each_object([&](SceneObject& o) { ordered.push_back(&o); }, false);
        std::vector<Widget> widgets;
        std::vector<std::pair<std::size_t, Rect>> covers;
        for (std::size_t i = 0; i < ordered.size(); ++i) {
            SceneObject& o = *ordered[i];
            if (!o.get_component<RectLayout>()) continue;
            auto* b = o.get_component<Button>();
            auto* s = o.get_component<Slider>();
            auto* t = o.get_component<TextInput>();
            const bool takes = (b && b->active()) || (s && s->active()) || (t && t->active());
            const Rect r = world->ui().rect_of(o);
            if (takes) widgets.push_back({&o, r});
            else if (auto* img = o.get_component<Image>(); img && img->active() && img->blocks_pointer)
                covers.emplace_back(i, r);
        }
        std::vector<Widget> out;
        for (const Widget& w : widgets) {
            const std::size_t at = static_cast<std::size_t>(
                std::find(ordered.begin(), ordered.end(), w.object) - ordered.begin());
            bool covered = false;
            for (const auto& [ci, cr] : covers)
                if (ci > at && !is_under(w.object, *ordered[ci]) && cr.min.x <= w.rect.min.x && cr.min.y <= w.rect.min.y &&
                    cr.max.x >= w.rect.max.x && cr.max.y >= w.rect.max.y)
                    covered = true;
            if (!covered) out.push_back(w);
        }
        return out;
    }

    void check(const Screen& screen) {
        for (const Shape& shape : kShapes) {
            SCOPED_TRACE(std::string(screen.scene) + " " + screen.state + " at " + shape.name);
            world->input().screen_px = shape.px;
            for (const std::string& entry : screen.show) {
                // "!PATH" presses the button there, as a player opens the next step.
                const bool press = entry.front() == '!';
                SceneObject* o = resolve(press ? entry.substr(1) : entry);
                ASSERT_NE(o, nullptr) << entry;
                if (press && o->get_component<Button>()) o->get_component<Button>()->click();
                else o->set_shown(true);
            }
            frames(1);
            const std::vector<Widget> widgets = reachable();
            EXPECT_GE(widgets.size(), 1u);
            for (std::size_t i = 0; i < widgets.size(); ++i) {
                const Widget& a = widgets[i];
                EXPECT_TRUE(inside(a.rect, shape.px))
                    << a.object->path() << " lies off the screen: " << a.rect.min.x << "," << a.rect.min.y << " - "
                    << a.rect.max.x << "," << a.rect.max.y;
                for (std::size_t j = i + 1; j < widgets.size(); ++j) {
                    const Widget& b = widgets[j];
                    if (is_under(a.object, *b.object) || is_under(b.object, *a.object)) continue;
                    EXPECT_FALSE(overlap(a.rect, b.rect)) << a.object->path() << " overlaps " << b.object->path();
                }
            }
            check_texts(shape);
        }
    }

    // Every text on the screen and at least 12 pixels high (a phone's smallest readable size).
    void check_texts(const Shape& shape) {
        world->each_object(
            [&](SceneObject& o) {
                auto* l = o.get_component<Label>();
                if (!l || !l->active() || l->text.empty() || !o.get_component<RectLayout>()) return;
                const Rect r = world->ui().rect_of(o);
                EXPECT_TRUE(inside(r, shape.px)) << "text '" << l->text << "' of " << o.path() << " lies off the screen";
                EXPECT_GE(l->font_size * world->ui().scale_of(o), 12.0f) << "text '" << l->text << "' is too small";
            },
            false);
    }
};

TEST_F(ScreenFitTest, EveryMenuScreenFitsEveryWindowShape) {
    make_game_world();
    const std::vector<Screen> screens = {
        {"Scene selection", "the hub", {}},
        {"Scene selection", "the about page", {"Canvas/AboutPanel"}},
        {"Mode selection", "the modes", {}},
        {"Mode selection", "the conditions", {"!Canvas/Modes/Traffic"}},
        {"Mode selection", "the checkpoint runs", {"!Canvas/Modes/Checkpoint"}},
        {"Options", "the settings", {}},
        {"Options", "the controls", {"Canvas/Controls/Panel"}},
        {"Garage", "the car", {}},
        {"Garage", "the customisation", {"Customisation/Buttons/Close", "Customisation/Sections/Rims"}},
        {"Garage", "the paint", {"Customisation/Buttons/Close", "Customisation/Sections/Paint"}},
        {"Garage", "the plate", {"Customisation/Buttons/Close", "Customisation/Sections/Plate"}},
        {"Garage", "the description", {"Canvas/DescriptionPanel"}},
        {"Garage", "the purchase", {"Canvas/BuyWarning"}},
        {"PointGunduz", "the pause panel", {"Canvas/PausePanel"}},
        {"PointGunduz", "the wreck panel", {"Canvas/WreckPanel"}},
        {"PointGunduz", "the time-up panel", {"Canvas/TimeUpPanel"}},
        {"PointGunduz", "the finish panel", {"Canvas/FinishPanel"}},
    };
    for (const Screen& s : screens) {
        SCOPED_TRACE(s.state);
        // Each state on a freshly loaded screen, so what one opened does not stay open.
        load(s.scene);
        frames(2);
        check(s);
    }
    // The test ads a player sees over any screen.
    for (const auto kind : {platform::ads::AdKind::rewarded_video, platform::ads::AdKind::interstitial}) {
        SCOPED_TRACE("a test ad over the hub");
        load("Scene selection");
        frames(1);
        platform::ads::build_fullscreen_test_ad(*world, {}, 1, kind, "test-unit", 5);
        check({"Scene selection", "a test ad", {}});
    }
}

}  // namespace
}  // namespace rm::test
