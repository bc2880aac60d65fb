// Browsing the garage: the start-up and its unlock sweep, the per-frame labels and buttons,
// stepping through the catalogue, and showing each car as a model or a picture.
#include <gtest/gtest.h>

#include "garage_fixture.h"

namespace rm::test {
namespace {

class GarageBrowserTest : public GarageFixture {};

TEST_F(GarageBrowserTest, FirstStartOwnsTheFirstAndTheFreeCarsOnly) {
    // Each entry tests one rule of the sweep: the first place wins over the flag, a price of zero
    // or below is free, a positive price is not, and the flag blocks even a free car. Three of the
    // five end up owned, which gives the 60% below.
    open_garage(json::array({
        car("Starter", 300, {{"doNotUnlockWithCoins", true}}),  // first: owned whatever it is
        car("Free", 0), car("Gift", -5), car("Sale", 500),
        car("Secret", 0, {{"doNotUnlockWithCoins", true}}),
    }));
    EXPECT_EQ(store->get_int("Starter"), 1);
    EXPECT_EQ(store->get_int("Free"), 1);
    EXPECT_EQ(store->get_int("Gift"), 1);
    EXPECT_FALSE(store->has("Sale"));
    EXPECT_FALSE(store->has("Secret")) << "a car that is not for coins is never swept";
    EXPECT_EQ(selected(), 0);
    EXPECT_EQ(text("UI/Coins"), "Coins: 0.0");
    EXPECT_EQ(text("UI/Progress"), "Progress: 60%");
    EXPECT_EQ(text("UI/Name"), "Starter");
    EXPECT_FALSE(shown("UI/Lock"));
    EXPECT_FALSE(shown("UI/Loading"));
    EXPECT_FALSE(shown("UI/Warning"));
    EXPECT_FALSE(shown("UI/Confirm"));
    EXPECT_TRUE(shown("UI/Back")) << "the start-up leaves the way out as the screen was built";
}

TEST_F(GarageBrowserTest, ANegativePriceSelectedAtStartShowsItsPriceUntilBrowsing) {
    write_scenes(json::array({car("A", 0), car("Gift", -5)}));
    make_world();
    // The selection must be stored before start, because the start-up reads it to choose the first
    // car shown.
    select(1);
    start();
    EXPECT_TRUE(shown("UI/Lock")) << "the lock was decided before the sweep made the car owned";
    EXPECT_EQ(text("UI/Lock/Price"), "-5");
    EXPECT_EQ(store->get_int("Gift"), 1);
    // Going from index 1 to 0 and back selects the same car again, which makes the garage decide
    // its lock afresh from the flag that is now stored.
    mgr().left();
    mgr().right();
    EXPECT_FALSE(shown("UI/Lock"));
}

TEST_F(GarageBrowserTest, OneCarHidesBothBrowseButtons) {
    // Index 0 is both the first and the last place here, so both end conditions hold at once.
    open_garage(json::array({car("Only", 0)}));
    EXPECT_FALSE(shown("UI/Left"));
    EXPECT_FALSE(shown("UI/Right"));
}

TEST_F(GarageBrowserTest, BrowseButtonsHideAtTheEndsOfTheList) {
    open_garage(json::array({car("A", 0), car("B", 0), car("C", 0)}));
    const struct { int index; bool left, right; } cases[] = {{0, false, true}, {1, true, true}, {2, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        // This changes the selection without a browse call, so the frame that follows must set the
        // buttons from the index by itself.
        select(c.index);
        frames(1);
        EXPECT_EQ(shown("UI/Left"), c.left);
        EXPECT_EQ(shown("UI/Right"), c.right);
    }
}

TEST_F(GarageBrowserTest, BrowsingToACarOnSaleClosesTheWayOutAndBackOpensIt) {
    // The car on sale sits between two owned ones, so one walk to the right covers both closing
    // and reopening the way out. Only the last car has a description, which makes its button
    // change on the way.
    open_garage(json::array({car("Open", 0), car("Sale", 1500), car("Free", 0, {{"hasDescription", true}})}));
    mgr().right();
    EXPECT_EQ(selected(), 1);
    EXPECT_EQ(text("UI/Name"), "Sale");
    EXPECT_TRUE(shown("UI/Lock"));
    EXPECT_EQ(text("UI/Lock/Price"), "1500");
    EXPECT_FALSE(shown("UI/Back"));
    EXPECT_FALSE(shown("UI/DescButton"));
    mgr().right();
    EXPECT_FALSE(shown("UI/Lock"));
    EXPECT_TRUE(shown("UI/Back"));
    EXPECT_EQ(text("UI/Lock/Price"), "1500") << "an open car leaves the last price written";
    EXPECT_TRUE(shown("UI/DescButton"));
    mgr().left();
    mgr().left();
    EXPECT_EQ(selected(), 0);
    // Two steps right and two left, with one sound for each.
    EXPECT_EQ(plays("Button"), 4u);
}

TEST_F(GarageBrowserTest, BrowsingDoesNotTouchTheConfirmationOrTheWarning) {
    open_garage(json::array({car("A", 0), car("B", 100)}));
    // Both panels are opened by hand, without a purchase or a description call, so that what
    // happens to them afterwards comes from browsing alone.
    at("UI/Confirm").set_shown(true);
    at("UI/Desc").set_shown(true);
    mgr().right();
    EXPECT_TRUE(shown("UI/Confirm"));
    EXPECT_FALSE(shown("UI/Desc")) << "the description closes on every browse";
}

TEST_F(GarageBrowserTest, TheModelStandsOnThePlatformAndAMissingOneLeavesItEmpty) {
    // The three cars cover a model with a rotation of its own, no model at all, and a model
    // without rotation.
    open_garage(json::array({car("Red", 0), car("Bare", 0, {{"model", nullptr}}), car("Blue", 0, {{"model", "blue"}})}));
    SceneObject* first = mgr().current_item();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->parent(), &at("Platform"));
    EXPECT_NEAR(glm::length(first->position()), 0.0f, 1e-5f);
    EXPECT_NEAR(euler_deg_from_quat(first->rotation()).y, 90.0f, 1e-3f) << "the template's own rotation";

    // The turn comes before the next models are made. If a new car took on the platform's
    // rotation, blue would stand at 30 degrees below instead of 0.
    at("Platform").turn(Vec3(0, 30, 0));
    mgr().right();
    EXPECT_EQ(mgr().current_item(), nullptr);
    EXPECT_TRUE(logged("Item 'Bare' doesn't have a model"));
    // The current item is already null after the browse, but the old object leaves the platform
    // only once a frame has ended, so the children are counted after this.
    frames(1);
    EXPECT_TRUE(at("Platform").children().empty()) << "the previous car is gone";

    mgr().right();
    SceneObject* blue = mgr().current_item();
    ASSERT_NE(blue, nullptr);
    EXPECT_EQ(blue->name(), "blue");
    // Made at the origin with its own rotation, whatever the platform's turn.
    EXPECT_NEAR(euler_deg_from_quat(blue->rotation()).y, 0.0f, 1e-3f);
}

TEST_F(GarageBrowserTest, TwoDimensionalModeShowsPicturesAndFallsBackToTheBasePicture) {
    open_garage(json::array({car("Pic", 0, {{"sprite", "pic"}, {"imageWidth", 320}, {"imageHeight", 180}}),
                             car("NoPic", 0)}),
                {{"twoDimensional", true}});
    // Both pointers stay valid through the browsing below, since the picture changes on this one
    // object and no new object is made for each car.
    auto* image = at("UI/Image2D").get_component<Image>();
    auto* layout = at("UI/Image2D").get_component<RectLayout>();
    EXPECT_EQ(image->shown_picture(), "pic");
    EXPECT_EQ(layout->size, Vec2(320, 180));
    EXPECT_EQ(mgr().current_item(), nullptr) << "2D mode makes no model";
    mgr().right();
    // This is the base picture, used for a car without a sprite so that the previous car's picture
    // does not stay up under the new name.
    EXPECT_EQ(image->shown_picture(), "frame");
    EXPECT_TRUE(logged("Item 'NoPic' doesn't have an sprite"));
    EXPECT_EQ(layout->size, Vec2(320, 180)) << "keeps the size of the last car with a picture";
}

TEST_F(GarageBrowserTest, UpdateVersionShowsTheSurfaceOfTheMode) {
    open_garage(json::array({car("A", 0)}), {{"twoDimensional", true}});
    mgr().updateVersion();
    EXPECT_FALSE(shown("Platform"));
    EXPECT_TRUE(shown("UI/Image2D"));
    // The mode is flipped on the live manager and applied by a second call, so each surface is
    // seen both shown and hidden and neither is left over from the earlier mode.
    mgr().twoDimensional = false;
    mgr().updateVersion();
    EXPECT_TRUE(shown("Platform"));
    EXPECT_FALSE(shown("UI/Image2D"));
}

TEST(GarageProgress, SinglePrecisionTruncatedPercentages) {
    // In doubles 0.58 times 100 falls just under 58 and is cut to 57, while single precision
    // rounds the product to 58. 3 of 8 is 37.5 and gives 37, so the result is cut and not rounded.
    // With no cars the answer is 0 and no division by zero is made.
    const struct { int owned, cars, percent; } cases[] = {
        {29, 50, 58},  // doubles would give 57
        {3, 8, 37}, {8, 8, 100}, {0, 8, 0}, {1, 3, 33}, {0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.owned) + " of " + std::to_string(c.cars));
        EXPECT_EQ(game::progress_percent(c.owned, c.cars), c.percent);
    }
}

TEST_F(GarageBrowserTest, OnlyAFlagOfExactlyOneCountsTowardsProgress) {
    write_scenes(json::array({car("A", 0), car("B", 100), car("C", 100), car("D", 100)}));
    make_world();
    // The flag must be in the store before start so that the start-up already sees it. Only A then
    // holds exactly 1, from the sweep, and one of four is 25%.
    store->set_int("B", 2);  // written by something outside the garage
    start();
    EXPECT_EQ(text("UI/Progress"), "Progress: 25%");
    mgr().right();
    EXPECT_FALSE(shown("UI/Lock")) << "any non-zero flag presents the car as owned";
    EXPECT_TRUE(shown("UI/Back"));
}

TEST_F(GarageBrowserTest, CoinLabelShowsOneDecimalOfTheLiteralCoinsKey) {
    // The garage is told to pay from another key, to show that the label does not follow this
    // setting.
    write_scenes(json::array({car("A", 0)}), {{"saveCoinsAs", "Gems"}});
    make_world();
    // 12.36 has to round up to 12.4, whole numbers keep their decimal, and the last case changes
    // only the separator.
    const struct { float coins; char sep; const char* label; } cases[] = {
        {12.36f, '.', "Coins: 12.4"}, {0, '.', "Coins: 0.0"}, {250, '.', "Coins: 250.0"}, {12.36f, ',', "Coins: 12,4"},
    };
    start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        game::set_number_culture({c.sep});
        store->set_float("Coins", c.coins);
        // A value unlike every case, so a label that read this key would be caught at once.
        store->set_float("Gems", 999);
        frames(1);
        EXPECT_EQ(text("UI/Coins"), c.label);
    }
}

TEST_F(GarageBrowserTest, WithoutProgressTheLabelIsHiddenAndNeverWritten) {
    open_garage(json::array({car("A", 0)}), {{"showProgress", false}});
    frames(2);
    EXPECT_FALSE(shown("UI/Progress"));
    // This is the text the scene was built with. It is still there after the start-up and two
    // frames, so neither of them writes to the hidden label.
    EXPECT_EQ(text("UI/Progress"), "built");
}

TEST_F(GarageBrowserTest, LockedLabelShowsForCarsThatAreNotForCoinsUntilOwned) {
    // Secret costs 0, but its flag keeps it out of the start-up sweep, so it is still unowned when
    // browsed to.
    open_garage(json::array({car("A", 0), car("Secret", 0, {{"doNotUnlockWithCoins", true}})}));
    EXPECT_FALSE(shown("UI/Locked"));
    mgr().right();
    // The locked label is set once per frame and not by the browse itself, so it needs this frame
    // before it can be checked.
    frames(1);
    EXPECT_TRUE(shown("UI/Locked"));
    EXPECT_FALSE(shown("UI/Lock")) << "nothing to buy: no lock indicator";
    EXPECT_TRUE(shown("UI/Back"));
    // Only the store changes and nobody browses, so the label must read the flag again on the next
    // frame.
    store->set_int("Secret", 1);  // an unlock volume gave it
    frames(1);
    EXPECT_FALSE(shown("UI/Locked"));
}

TEST_F(GarageBrowserTest, ViewFirstItemOnStartAlwaysOpensOnTheFirstCar) {
    write_scenes(json::array({car("A", 0), car("B", 0)}), {{"viewFirstItemOnStart", true}});
    make_world();
    // Without a stored index other than 0 the test would pass even if the setting did nothing.
    select(1);
    start();
    EXPECT_EQ(selected(), 0);
    EXPECT_EQ(text("UI/Name"), "A");
}

// A stored index outside the catalogue (a shortened list, a hand-edited store) would leave the
// garage without a car to show: it is read as the first car, said once, and written back.
class GarageBadIndexTest : public GarageFixture, public ::testing::WithParamInterface<int> {};

TEST_P(GarageBadIndexTest, IsReadAsTheFirstCarSaidOnceAndWrittenBack) {
    write_scenes(json::array({car("A", 0), car("B", 100)}));
    make_world();
    select(GetParam());
    start();
    // The extra frames would repeat the message if the bad index were still stored. Writing 0 back
    // during the start-up is what keeps the count at one.
    frames(3);
    EXPECT_EQ(text("UI/Name"), "A");
    EXPECT_EQ(selected(), 0);
    EXPECT_EQ(log_lines_with("is outside the 2 cars"), 1u);
    EXPECT_FALSE(shown("UI/Left"));
}

// Just below the range, equal to the count of two cars, and far above it.
INSTANTIATE_TEST_SUITE_P(Garage, GarageBadIndexTest, ::testing::Values(-1, 2, 40));

TEST_F(GarageBrowserTest, AnEmptyCatalogueSaysSoAndLooksNothingUp) {
    open_garage(json::array());
    EXPECT_TRUE(logged("No items found -> Use the manager to add items"));
    // The first-car rule of the sweep has no car to apply to, and even the selected index is not
    // written, so the store stays untouched.
    EXPECT_EQ(store->size(), 0u) << "nothing unlocked, nothing selected";
    EXPECT_FALSE(shown("UI/Loading"));
    // Each of these calls works on the selected car, which does not exist here. They must return
    // without indexing the empty list, and play must not load a scene.
    mgr().buyItem();
    mgr().doBuy();
    mgr().showDescription();
    mgr().play();
    frames(2);
    EXPECT_EQ(world->active_scene().name, "Garage");
    EXPECT_FALSE(shown("UI/Left"));
    EXPECT_FALSE(shown("UI/Right"));
    // Zero owned of zero cars takes the guarded case of the percentage.
    EXPECT_EQ(text("UI/Progress"), "Progress: 0%");
    EXPECT_EQ(mgr().current_item(), nullptr);
}

}  // namespace
}  // namespace rm::test
