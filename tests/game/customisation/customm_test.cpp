// The customisation panel: one section at a time, the camera orbit stopped by the slider sections
// and started again only by close, the captions in the player's language, and the whole panel kept
// hidden outside the garage.
#include <gtest/gtest.h>

#include "engine/store/settings_store.h"
#include "game/customisation/customm.h"
#include "game/customisation/panel_scene.h"
#include "game/garage/camera_rotate.h"
#include "support/test_world.h"

namespace rm::test {
namespace {

// Fixture for a panel that behaves differently by scene. The tests drive it through its operations
// and then read which objects are shown, the orbit's two values, the captions and the log.
class CustommTest : public WorldFixture {
protected:
    // Build index 0: another scene; 1: the garage; 2: a driving scene.
    void build(bool orbit = true) {
        PanelScene p;
        p.orbit = orbit;
        scene("Start", R"({"objects": []})");
        scene("Garage", p.json());
        // The same JSON as the garage, so a difference between the two comes from which scene is
        // loaded and not from how the panel is built.
        scene("Drive", p.json());
        make_world();
    }
    // Looks the component up on every call, so a test that loads another scene gets that scene's
    // panel and not a stale reference.
    game::Customm& panel() { return *at("Panel").get_component<game::Customm>(); }
    game::CameraRotate& orbit() { return *at("Orbit").get_component<game::CameraRotate>(); }
    // Joins the names of the shown sections in kSections order with single spaces, or gives an
    // empty string when none is shown. Comparing with one name therefore also proves the others
    // closed: two open sections would give two names.
    std::string open_sections() {
        std::string out;
        for (const char* c : kSections)
            if (at(std::string("Panel/") + c).shown()) out += std::string(out.empty() ? "" : " ") + c;
        return out;
    }
};

TEST_F(CustommTest, StartHidesSectionsAndCloseButLeavesSectionButtons) {
    build();
    load("Garage");
    frames(1);
    EXPECT_EQ(open_sections(), "");
    EXPECT_FALSE(at("Panel/Kapat").shown());
    for (const char* b : {"Jant", "Spoiler", "Renk", "Camlar", "Duman", "Plaka"})
        EXPECT_TRUE(at(std::string("Panel/") + b).shown()) << b;
    // Compares addresses: by the end of its first frame the panel must hold this very object, not
    // merely some orbit.
    EXPECT_EQ(panel().CameraRotate.get(), &at("Orbit"));
    EXPECT_EQ(orbit().speed, 2) << "starting the panel leaves the orbit alone";
}

TEST_F(CustommTest, CaptionsFollowTheLanguageValue) {
    struct Case {
        float value;
        bool stored;
        const char *rims, *spoiler, *paint;
    };
    // The unstored row reads back as 0 and keeps the captions the scene was built with. So does
    // 1.5, which shows that a value between two languages is not rounded to either.
    const Case cases[] = {
        {0, false, "built Jant", "built Spoiler", "built Renk"},
        {1, true, "Felge", "Spoiler", "Farbe"},
        {2, true, "Wheel", "Spoiler", "Color"},
        {3, true, "Jant", "Spoiler", "Renk"},
        {1.5f, true, "built Jant", "built Spoiler", "built Renk"},
    };
    build();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Clears the previous row's language. The new value must be stored before the load,
        // because the captions are checked after the panel's first frame.
        store->delete_all();
        if (c.stored) store->set_float("dilDeger", c.value);
        load("Garage");
        frames(1);
        EXPECT_EQ(panel().dilDeger, c.value);
        EXPECT_EQ(at("Panel/Jant/Text").get_component<Label>()->text, c.rims);
        EXPECT_EQ(at("Panel/Spoiler/Text").get_component<Label>()->text, c.spoiler);
        EXPECT_EQ(at("Panel/Renk/Text").get_component<Label>()->text, c.paint);
        // The other captions are never the panel's business.
        EXPECT_EQ(at("Panel/Duman/Text").get_component<Label>()->text, "built Duman");
        EXPECT_EQ(at("Panel/Kapat/Text").get_component<Label>()->text, "built Kapat");
    }
}

TEST_F(CustommTest, EachOperationOpensOneSectionAndOnlySliderSectionsStopTheOrbit) {
    struct Case {
        void (game::Customm::*op)();
        const char* name;
        const char* open;
        bool close_shown;
        float orbit;  // speed and sensitivity afterwards; -1: unchanged (2 and 7)
    };
    // The orbit column uses -1 for unchanged because 0 is itself an expected result. Kapat sets
    // 0.5 even though nothing stopped the orbit first, so closing writes a fixed value and does
    // not bring back the built 2 and 7.
    const Case cases[] = {
        {&game::Customm::Jant, "Jant", "JantC", true, -1},
        {&game::Customm::Spoiler, "Spoiler", "spoilerC", true, -1},
        {&game::Customm::renk, "renk", "RenkC", true, 0},
        {&game::Customm::Duman, "Duman", "dumanC", true, 0},
        {&game::Customm::Plaka, "Plaka", "plakaC", true, -1},
        {&game::Customm::Camlar, "Camlar", "camlarC", true, 0},
        {&game::Customm::Kapat, "Kapat", "", false, 0.5f},
    };
    build();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Loading anew for each row puts the orbit back to 2 and 7. Otherwise the 0 left by Duman
        // would still be there for Plaka, which expects no change.
        load("Garage");
        frames(1);
        // Opening twice leaves the same state as opening once.
        for (int twice = 0; twice < 2; ++twice) {
            (panel().*c.op)();
            frames(1);
            EXPECT_EQ(open_sections(), c.open);
            EXPECT_EQ(at("Panel/Kapat").shown(), c.close_shown);
            // For example, Jant has -1 and expects speed 2, while Camlar has 0 and expects 0.
            EXPECT_EQ(orbit().speed, c.orbit < 0 ? 2 : c.orbit);
            EXPECT_EQ(orbit().sensitivity, c.orbit < 0 ? 7 : c.orbit);
        }
    }
}

TEST_F(CustommTest, OrbitStoppedByPaintStaysStoppedUntilClose) {
    build();
    load("Garage");
    frames(1);
    // Only this call stops the orbit. The three that follow switch sections without touching it,
    // so both values must still be 0 after them.
    panel().renk();
    panel().Jant();
    panel().Plaka();
    panel().Spoiler();
    frames(3);
    EXPECT_EQ(orbit().speed, 0);
    EXPECT_EQ(orbit().sensitivity, 0);
    EXPECT_EQ(open_sections(), "spoilerC");
    panel().Kapat();
    // Checked without running a frame, so closing has to take effect within the call itself.
    EXPECT_EQ(orbit().speed, 0.5f);
    EXPECT_EQ(orbit().sensitivity, 0.5f);
    EXPECT_EQ(open_sections(), "");
    EXPECT_FALSE(at("Panel/Kapat").shown());
}

TEST_F(CustommTest, OutsideTheGarageThePanelIsHiddenEveryFrame) {
    build();
    load("Drive");
    frames(1);
    for (const char* b : kPanelButtons) EXPECT_FALSE(at(std::string("Panel/") + b).shown()) << b;
    EXPECT_EQ(open_sections(), "");
    // Whatever shows a part of it again is undone by the next frame.
    panel().Camlar();
    // Shown directly, bypassing the panel's operations, so the hiding cannot depend on the panel
    // knowing what was opened.
    at("Panel/Renk").set_shown(true);
    // Checked before a frame runs: the operation does open its section here, and it is the frame
    // update that hides it again.
    EXPECT_EQ(open_sections(), "camlarC");
    frames(1);
    EXPECT_EQ(open_sections(), "");
    for (const char* b : kPanelButtons) EXPECT_FALSE(at(std::string("Panel/") + b).shown()) << b;
    // The garage does not hide what a button opened.
    load("Garage");
    frames(1);
    panel().Jant();
    // Several frames, so that hiding done on any of them would be noticed.
    frames(5);
    EXPECT_EQ(open_sections(), "JantC");
}

TEST_F(CustommTest, WithoutACameraOrbitTheSectionsStillWorkAndOneLineSaysSo) {
    build(false);
    load("Garage");
    frames(1);
    // Counted after the first frame, which leaves out the line logged at the start; the three
    // operations must add none.
    const std::size_t before = log.line_count();
    panel().renk();
    panel().Camlar();
    panel().Kapat();
    EXPECT_EQ(open_sections(), "");
    EXPECT_EQ(log.line_count(), before) << "the start already said it once";
    EXPECT_TRUE(logged("no object tagged 'CameraRotate'"));
}

TEST_F(CustommTest, AnOrbitThatGoesAwayIsReportedOnce) {
    build();
    load("Garage");
    frames(1);
    // The orbit was there when the panel started, so this covers losing it later, unlike a scene
    // built without one.
    world->destroy(at("Orbit"));
    frames(1);
    const std::size_t mark = log.line_count();
    panel().renk();
    panel().Kapat();
    // Both operations need the orbit, yet together they add a single line, and the sections still
    // open and close.
    EXPECT_EQ(log.line_count(), mark + 1);
    EXPECT_EQ(open_sections(), "");
}

}  // namespace
}  // namespace rm::test
